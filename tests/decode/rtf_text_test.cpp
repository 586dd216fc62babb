// SPDX-License-Identifier: MIT
// Compressed RTF undone on the example streams published with the format's
// description, fed whole and byte by byte; and the text of RTF, where an
// address set partly in bold, escaped or wrapped in encapsulated HTML
// comes out whole and tables, pictures and binary data do not come out.

#include <gtest/gtest.h>

#include <string>

#include "decode/decoder.h"
#include "decode/rtf_text.h"
#include "decode/text_out.h"

namespace velnor::decode {
namespace {

// Runs two readers over strings held in memory and compares their exact output: compressed RTF
// back to RTF, and RTF to plain text. Decompression checks the header first, then feeds the data
// after it in pieces and appends to one string. For text, RTF goes through the reader and its text
// output into a decoder, whose sink gathers the bytes. Cases are run both in one piece and byte by
// byte, so state kept between calls is tested too.
class CTextSink : public IStreamSink {
 public:
  // The route is dropped, so text from several streams would run together without a mark.
  void BeginStream(const std::string&) override {}
  void Write(const unsigned char* bytes, std::size_t n) override {
    text.append(reinterpret_cast<const char*>(bytes), n);
  }
  void EndStream() override {}
  void Problem(const std::string& route, const std::string& why) override { problems += route + ": " + why + "\n"; }
  std::string text;
  std::string problems;
};

// The piece must not be 0, or the loop never advances. The stream must reach its end, since
// ended() is expected; one without an end mark cannot use this helper.
std::string Decompress(const std::string& stream, std::size_t piece) {
  CLzfuDecoder lzfu;
  const auto* p = reinterpret_cast<const unsigned char*>(stream.data());
  EXPECT_TRUE(lzfu.Begin(p, stream.size()));
  std::string out;
  // Begin has already taken the header, so feeding starts after it; the last piece is cut to what
  // is left.
  for (std::size_t at = CLzfuDecoder::kHeaderBytes; at < stream.size(); at += piece)
    lzfu.Feed(p + at, std::min(piece, stream.size() - at), out);
  EXPECT_TRUE(lzfu.ended());
  return out;
}

// The streams hold zero bytes, so each is built with its length: the first header gives 0x2d = 45,
// plus the 4 bytes of that field makes 49.
TEST(CompressedRtf, ThePublishedExamplesDecodeWholeAndByteByByte) {
  const struct {
    const char* name;
    std::string stream;
    std::string text;
  } cases[] = {
      {"literals and a reference to the preamble",
       std::string("\x2d\x00\x00\x00\x2b\x00\x00\x00\x4c\x5a\x46\x75\xf1\xc5\xc7\xa7\x03\x00\x0a\x00\x72\x63\x70\x67"
                   "\x31\x32\x35\x42\x32\x0a\xf3\x20\x68\x65\x6c\x09\x00\x20\x62\x77\x05\xb0\x6c\x64\x7d\x0a\x80\x0f"
                   "\xa0",
                   49),
       "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n"},
      {"a reference that overlaps what it writes",
       std::string("\x1a\x00\x00\x00\x1c\x00\x00\x00LZFu\xe2\xd4KQA\x00\x04 WXYZ\rn}\x01\x0e\xb0", 30),
       "{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decompress(c.stream, c.stream.size()), c.text);
    EXPECT_EQ(Decompress(c.stream, 1), c.text);
  }
  // Stored rather than compressed: the bytes as they are, to the size given.
  const std::string stored = std::string("\x14\x00\x00\x00\x05\x00\x00\x00MELA\x00\x00\x00\x00", 16) + "{\\rtfjunk";
  // The header gives a size of 5. The pieces are "{\r", "tfj" and "unk": output stops inside the
  // second, and the third must add nothing.
  EXPECT_EQ(Decompress(stored, 3), "{\\rtf");
  // No known compression: refused.
  CLzfuDecoder lzfu;
  // A full header's length is passed, so the refusal comes from the unknown type and not from
  // missing bytes.
  EXPECT_FALSE(lzfu.Begin(reinterpret_cast<const unsigned char*>("\0\0\0\0\0\0\0\0XXXX\0\0\0\0"), 16));
}

TEST(CompressedRtf, AStreamThatSaysItIsHugeDecodesOnlyWhatItHolds) {
  // The size says 4 GB; the data holds a few literals and no end mark.
  const std::string stream =
      std::string("\x10\x00\x00\x00\xff\xff\xff\xff\x4c\x5a\x46\x75\0\0\0\0\x00", 17) + "abcdefgh";
  CLzfuDecoder lzfu;
  ASSERT_TRUE(lzfu.Begin(reinterpret_cast<const unsigned char*>(stream.data()), stream.size()));
  std::string out;
  // The zero control byte marks the next eight items as literals, which are "abcdefgh". ended() is
  // not expected here.
  lzfu.Feed(reinterpret_cast<const unsigned char*>(stream.data()) + 16, stream.size() - 16, out);
  EXPECT_EQ(out, "abcdefgh");
}

std::string RtfText(const std::string& rtf, std::size_t piece) {
  CTextSink sink;
  CDecodeOptions options;
  CDecoder decoder(sink, options);
  {
    // The inner scope destroys the reader, then the text output, before the sink is read, so
    // whatever they pass on by then is included.
    CTextOut out(decoder, "body.rtf");
    CRtfText text(out);
    for (std::size_t at = 0; at < rtf.size(); at += piece)
      text.Feed(reinterpret_cast<const unsigned char*>(rtf.data()) + at, std::min(piece, rtf.size() - at));
    // Called even for empty input, where the loop feeds nothing.
    text.End();
  }
  return sink.text;
}

TEST(RtfText, TextComesOutWholeAndMarkupDoesNot) {
  const struct {
    const char* name;
    const char* rtf;
    const char* text;
  } cases[] = {
      {"bold in the middle", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Mail rtf.{\\b bold}.user@example.com\\par}",
       "Mail rtf.bold.user@example.com\n"},
      {"control words around", "{\\rtf1 a\\b b\\b0 c@d.example\\i0\\par}", "abc@d.example\n"},
      {"escapes", "{\\rtf1 J\\'f6rg <j\\'40x.example> \\{x\\} back\\\\slash}",
       "J\xc3\xb6rg <j@x.example> {x} back\\slash"},
      {"unicode with its fallback", "{\\rtf1\\uc1 \\u321?ukasz}", "\xc5\x81ukasz"},
      {"tables, pictures, ignorable groups",
       "{\\rtf1{\\colortbl;\\red0;}{\\*\\generator x@y.example;}"
       "{\\pict\\pngblip 89504e47}{\\*\\unknown no@no.example}text}",
       "text"},
      {"binary data", "{\\rtf1 a{\\object\\bin4 @@@@}b}", "ab"},
      {"encapsulated HTML",
       "{\\rtf1\\fromhtml1 {\\*\\htmltag <a href=\"mailto:h@t.example\">}"
       "\\htmlrtf {\\b\\htmlrtf0 link\\htmlrtf }\\htmlrtf0 {\\*\\htmltag </a>}}",
       "<a href=\"mailto:h@t.example\">link</a>"},
      {"line ends of the RTF are none of the text", "{\\rtf1 ab\r\ncd\\line ef}", "abcd\nef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 1 << 20 is longer than any case, so Feed is called once.
    EXPECT_EQ(RtfText(c.rtf, 1 << 20), c.text);
    // Single bytes split control words, \' escapes and the \bin count between calls.
    EXPECT_EQ(RtfText(c.rtf, 1), c.text);
  }
}

}  // namespace
}  // namespace velnor::decode
