// SPDX-License-Identifier: MIT
// What every build decodes alike, the one with all the decoding libraries
// and the one with zlib alone (the Windows build, whose UTF-16 converter is
// its own): the same cases, the same streams, the same warnings.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decode/decode_record.h"
#include "decode/decoder.h"
#include "support/gzip_bytes.h"

namespace velnor::decode {
namespace {

// Little-endian UTF-16 code units after a byte-order mark.
std::string Le(const std::vector<unsigned> units) {
  std::string out = "\xff\xfe";
  for (const unsigned u : units) {
    out += static_cast<char>(u & 0xff);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

std::vector<unsigned> Units(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

std::vector<unsigned> operator+(std::vector<unsigned> a, const std::vector<unsigned>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(GzipAndUtf16, Utf16TextComesOutAsUtf8WithBrokenUnitsStandingAsNoAddressCharacter) {
  // A surrogate pair across the end of the first read (the mark and 32765
  // units before it): its first half is carried to the next.
  const std::vector<unsigned> before_cut = Units(std::string(32765 - 1, 'x') + "@");
  const struct {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"ASCII", Le(Units("ann@example.de")), "ann@example.de"},
      {"big-endian", std::string("\xfe\xff\0a\0@\0b", 8), "a@b"},
      {"Latin-1, the euro sign and a pair", Le({0xe9, 0x20ac, 0xd83d, 0xde00}), "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"a lone low surrogate", Le(Units("a") + std::vector<unsigned>{0xdc00} + Units("b")), "a?b"},
      {"a high surrogate without its pair", Le(Units("a") + std::vector<unsigned>{0xd83d} + Units("b")), "a?b"},
      {"a high surrogate at the end", Le(Units("a") + std::vector<unsigned>{0xd83d}), "a"},
      {"an odd byte at the end", Le(Units("ab")) + "c", "ab"},
      {"a pair across two reads", Le(before_cut + std::vector<unsigned>{0xd83d, 0xde00} + Units("z")),
       std::string(32765 - 1, 'x') + "@\xf0\x9f\x98\x80z"},
  };
  for (const auto& c : cases) {
    const CRecord r = DecodeBytes("wide.txt", c.bytes);
    EXPECT_EQ(r.routes, std::vector<std::string>{""}) << c.what;
    EXPECT_EQ(r.text.at(""), c.text) << c.what;
    EXPECT_TRUE(r.problems.empty()) << c.what;
  }
}

TEST(GzipAndUtf16, AGzipFileIsItsOneMemberWithinTheBoundsOfAMember) {
  const std::string notes = "Write to gz.user@example.com\n";
  CDecodeOptions small = Options();
  small.max_decoded_bytes = 100000;
  CDecodeOptions low_floor = Options();
  low_floor.ratio_floor = 1 << 20;
  const std::string whole = test::Gzip("cut.user@example.com\n" + test::Noise(200000));
  const struct {
    const char* name;
    std::string bytes;
    CDecodeOptions options;
    std::vector<std::string> routes;
    std::vector<std::string> problems;
  } cases[] = {
      {"notes.txt.gz", test::Gzip(notes), Options(), {"notes.txt"}, {}},
      {"joined.txt.gz", test::Gzip("one\n") + test::Gzip("two\n"), Options(), {"joined.txt"}, {}},
      {"cut.txt.gz", whole.substr(0, whole.size() / 2), Options(), {"cut.txt"}, {": damaged (truncated gzip input)"}},
      {"large.txt.gz", test::Gzip(std::string(300000, 'x')), small, {"large.txt"},
       {"large.txt: stopped: decodes to more than 100000 bytes"}},
      {"bomb.txt.gz", test::Gzip(std::string(8 << 20, '\0')), low_floor, {"bomb.txt"},
       {"bomb.txt: stopped: decodes to more than 200 times its size"}},
      {"a.txt.gz.gz", test::Gzip(test::Gzip(notes)), Options(), {"a.txt.gz!a.txt"}, {}},
      {"deep.txt.gz.gz.gz.gz", test::Gzip(test::Gzip(test::Gzip(test::Gzip(notes)))), Options(), {"deep.txt.gz.gz.gz!deep.txt.gz.gz!deep.txt.gz"},
       {"deep.txt.gz.gz.gz!deep.txt.gz.gz!deep.txt.gz: nested too deep, read as it is"}},
  };
  for (const auto& c : cases) {
    CRecordingBudget budget;
    CDecodeOptions options = c.options;
    options.memory = &budget;
    const CRecord r = DecodeBytes(c.name, c.bytes, options);
    EXPECT_EQ(r.routes, c.routes) << c.name;
    EXPECT_EQ(r.problems, c.problems) << c.name;
    // A gzip window is a few pages: nothing is held of the budget.
    EXPECT_EQ(budget.peak, 0u) << c.name;
  }
  EXPECT_EQ(DecodeBytes("notes.txt.gz", test::Gzip(notes)).text.at("notes.txt"), notes);
  // Joined members read on; what came before a cut is kept.
  EXPECT_EQ(DecodeBytes("joined.txt.gz", test::Gzip("one\n") + test::Gzip("two\n")).text.at("joined.txt"), "one\ntwo\n");
  EXPECT_EQ(DecodeBytes("cut.txt.gz", whole.substr(0, whole.size() / 2)).text.at("cut.txt").rfind("cut.user@", 0), 0u);
  // A bomb stops soon after the floor.
  CDecodeOptions floor = low_floor;
  EXPECT_LT(DecodeBytes("bomb.txt.gz", test::Gzip(std::string(8 << 20, '\0')), floor).size.at("bomb.txt"),
            std::uint64_t{2} << 20);
}

}  // namespace
}  // namespace velnor::decode
