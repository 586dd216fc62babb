// SPDX-License-Identifier: MIT
// The decoders' module as the programs find it: built beside them, loaded
// once, refused with the reason when it is missing or not a module.

#include <gtest/gtest.h>

#include <memory>

#include "deep/decoder_module.h"
#include "support/string_source.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

class CTextSink final : public decode::IStreamSink {
 public:
  void BeginStream(const std::string& route) override { text += "[" + route + "]"; }
  void Write(const unsigned char* bytes, std::size_t n) override { text.append(reinterpret_cast<const char*>(bytes), n); }
  void EndStream() override {}
  void Problem(const std::string& route, const std::string& what) override { text += "{" + route + ": " + what + "}"; }
  std::string text;
};

// Text as a Windows program writes it: UTF-16LE after a byte-order mark.
std::string Utf16(const std::string& ascii) {
  std::string out = "\xff\xfe";
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

TEST(DecoderModuleTest, TheModuleBuiltBesideTheProgramDecodes) {
  const CDecoderModule& module = DecoderModule();
  EXPECT_TRUE(module.Present(nullptr));
  const decode::DecodeFileFunction decode_file = module.Get();
  ASSERT_NE(decode_file, nullptr) << module.error();
  EXPECT_EQ(module.Get(), decode_file);  // loaded once

  const std::string wide = Utf16("met wide.person@example.com here");
  CTextSink sink;
  const decode::SourceOpener open = [&] { return std::make_unique<test::CStringSource>(wide); };
  EXPECT_TRUE(decode_file("notes.txt", open, sink, decode::CDecodeOptions{}));
  EXPECT_EQ(sink.text, "[]met wide.person@example.com here");
}

TEST(DecoderModuleTest, AMissingOrForeignModuleIsRefusedWithItsPath) {
  test::TempFolder folder;
  const std::string missing = folder.path() + "/velnor-decoders.so";
  const CDecoderModule none(missing);
  std::string why;
  EXPECT_FALSE(none.Present(&why));
  EXPECT_EQ(why, missing + ": No such file or directory");
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_NE(none.error().find(missing), std::string::npos) << none.error();

  // There, but no module: only loading it tells.
  const std::string text = folder.path() + "/text.so";
  test::WriteFile(text, "not a shared object\n");
  const CDecoderModule foreign(text);
  EXPECT_TRUE(foreign.Present(nullptr));
  EXPECT_EQ(foreign.Get(), nullptr);
  EXPECT_NE(foreign.error().find(text), std::string::npos) << foreign.error();
}

}  // namespace
}  // namespace velnor
