// SPDX-License-Identifier: MIT
#pragma once
// What the decoding layer's tests record of a file's streams, and the
// fixtures they decode (made once per test suite by make_fixtures.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "decode/decode.h"
#include "deep/file_source.h"
#include "support/string_source.h"
#include "support/temp_folder.h"

namespace velnor::decode {

using test::CStringSource;

struct CRecord {
  std::vector<std::string> routes;  // in the order they came
  std::map<std::string, std::string> text;
  std::map<std::string, std::string> tail;  // each stream's last bytes, however long it is
  std::map<std::string, std::uint64_t> size;  // each stream's length
  std::vector<std::string> problems;
  std::size_t largest_piece = 0;
};

class CRecordingSink : public IStreamSink {
 public:
  explicit CRecordingSink(CRecord& record) : r_(record) {}
  void BeginStream(const std::string& route) override {
    EXPECT_FALSE(open_) << route;
    open_ = true;
    current_ = route;
    r_.routes.push_back(route);
    r_.text[route];
  }
  void Write(const unsigned char* bytes, std::size_t n) override {
    EXPECT_TRUE(open_);
    r_.largest_piece = std::max(r_.largest_piece, n);
    std::string& t = r_.text[current_];
    // Enough to look at, never the whole of a bomb.
    if (t.size() < (1u << 20)) t.append(reinterpret_cast<const char*>(bytes), n);
    r_.size[current_] += n;
    std::string& tail = r_.tail[current_];
    tail.append(reinterpret_cast<const char*>(bytes), n);
    if (tail.size() > 64) tail.erase(0, tail.size() - 64);
  }
  void EndStream() override {
    EXPECT_TRUE(open_);
    open_ = false;
  }
  void Problem(const std::string& route, const std::string& text) override {
    r_.problems.push_back(route + ": " + text);
  }

 private:
  CRecord& r_;
  std::string current_;
  bool open_ = false;
};

// An address planted in a fixture, and the stream it must be found in.
struct CPlanted {
  const char* file;
  const char* route;
  const char* address;
};

// A budget that records what the decoders hold of it.
class CRecordingBudget final : public IMemoryBudget {
 public:
  bool Reserve(std::uint64_t bytes) override {
    held += bytes;
    peak = std::max(peak, held);
    return true;
  }
  void Release(std::uint64_t bytes) override {
    EXPECT_LE(bytes, held);
    held -= bytes;
  }
  std::uint64_t held = 0;
  std::uint64_t peak = 0;
};

// The file at path as the deep scan opens it, through the real file system:
// its source lies on disk, so a document read at random is read there.
inline SourceOpener DiskOpener(const std::string& path) { return OpenerOf(RealFileSystem(), path); }

inline CDecodeOptions Options() {
  CDecodeOptions options;
  options.eligible = [](const std::string& name) { return name.find(".exe") == std::string::npos; };
  return options;
}

inline CRecord DecodeBytes(const std::string& name, const std::string& bytes,
                           const CDecodeOptions& options = Options()) {
  CRecord record;
  CRecordingSink sink(record);
  EXPECT_TRUE(DecodeFile(name, [&] { return std::make_unique<CStringSource>(bytes); }, sink, options));
  return record;
}

class DecodeFixtures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test::TempFolder();
    const std::string command = "python3 " VELNOR_SOURCE_DIR "/tests/fixtures/deep/make_fixtures.py " +
                                folder_->path() + "/fx";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::string Path(const std::string& name) { return folder_->path() + "/fx/" + name; }
  static CRecord Decode(const std::string& name, const CDecodeOptions& options = Options()) {
    return DecodeBytes(name, test::ReadFile(Path(name)), options);
  }

  inline static test::TempFolder* folder_ = nullptr;
};

}  // namespace velnor::decode
