// SPDX-License-Identifier: MIT
// velnor-cli stats: the numbers the list component works out, as text and
// as JSON, and no numbers for a list that cannot be read whole.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "cli/cli_runner.h"
#include "lists/list_stats.h"
#include "settings/options_record.h"
#include "support/memory_file_system.h"
#include "support/options_support.h"

namespace velnor {
namespace {

// Runs the stats command in this process on an in-memory file system and compares its output with
// the numbers ReadListDetails gives for the same list. The fixture stores the settings and one
// list; each test then runs the command through RunCliOn and parses what it printed. Since both
// sides read the same files, most expected values come from the component, and a few fixed numbers
// pin down the component itself. The failure test arms a read error before its run, so the list
// has to be in place first.
constexpr const char* kStart = "/w";
constexpr const char* kList = "/w/Lists/L";

class CliStatsTest : public ::testing::Test {
 protected:
  // The settings must name /w/Lists as the output folder, because the command gets only the name L
  // and finds the list through them.
  CliStatsTest() {
    fs_.AddFolder("/w/Lists");
    COptionsRecord rec{};
    ApplyDefaults(rec, DefaultsKind::kCreation);
    SetField(rec.szOutputFolder, "/w/Lists");
    fs_.AddFile("/w/options.dat", test::RecordBytes(rec));
    // 18 domains, one of them in two spellings and three times, two tied
    // at two; entries without an at sign.
    std::string list = "no-address,\r\nA@Big.example,\r\nb@BIG.EXAMPLE,\r\nc@big.example,\r\n";
    list += "d@tie-b.org,\r\ne@tie-b.org,\r\nf@tie-a.org,\r\ng@tie-a.org,\r\n";
    for (int i = 0; i < 14; ++i) list.append("u").append(std::to_string(i)).append("@d").append(std::to_string(i + 10)).append(".net,\r\n");
    list += "last@zz.net";
    fs_.AddFile(kList, list);
  }
  // Reads the list directly, with the same limit the command was given. EXPECT_EQ is used because
  // a fatal assertion cannot stand in a function that returns a value.
  CListDetails Expected(int top) {
    CListDetails details;
    EXPECT_EQ(ReadListDetails(fs_, kList, "L", top, details), ListRead::kWhole);
    return details;
  }

  test::MemoryFileSystem fs_;
};

TEST_F(CliStatsTest, TheJsonHoldsTheComponentsNumbers) {
  // 15 leaves 3 of the 18 domains in the rest. 2 cuts between the two tied domains, leaving 16
  // domains with 17 addresses.
  for (const int top : {15, 2}) {
    SCOPED_TRACE(top);
    const std::string top_text = std::to_string(top);
    const test::CliResult r = test::RunCliOn(fs_, kStart, {"stats", "L", "--json", "--top", top_text.c_str()});
    ASSERT_EQ(r.status, 0) << r.err;
    const CListDetails want = Expected(top);
    const nlohmann::json got = nlohmann::json::parse(r.out);
    EXPECT_EQ(got["schema"], 1);
    EXPECT_EQ(got["list"], "L");
    EXPECT_EQ(got["addresses"], want.addresses);
    EXPECT_EQ(got["domains"], want.domains);
    // Fatal, so that the loop below never indexes past the end of a shorter array.
    ASSERT_EQ(got["top"].size(), want.top.size());
    for (std::size_t i = 0; i < want.top.size(); ++i) {
      EXPECT_EQ(got["top"][i]["domain"], want.top[i].domain);
      EXPECT_EQ(got["top"][i]["count"], want.top[i].count);
      // Shares are kept in whole tenths of a percent, so 136 must appear in the JSON as 13.6.
      EXPECT_DOUBLE_EQ(got["top"][i]["percent"].get<double>(), want.top[i].tenths / 10.0);
    }
    EXPECT_EQ(got["other"]["domains"], want.other_domains);
    EXPECT_EQ(got["other"]["count"], want.other.count);
    EXPECT_DOUBLE_EQ(got["other"]["percent"].get<double>(), want.other.tenths / 10.0);
  }
  // What the case is about: the spellings are one domain, ties by bytes, a rest.
  const CListDetails want = Expected(15);
  EXPECT_EQ(want.addresses, 22);
  // 3 of 22 addresses is 13.63 percent, hence 136 tenths.
  EXPECT_EQ(want.top[0], (CDomainShare{"big.example", 3, 136}));
  EXPECT_EQ(want.top[1].domain, "tie-a.org");
  EXPECT_EQ(want.top[2].domain, "tie-b.org");
  EXPECT_EQ(want.other_domains, 3);
}

TEST_F(CliStatsTest, TheTextShowsTheSameRowsAsTheChart) {
  const test::CliResult r = test::RunCliOn(fs_, kStart, {"stats", "L"});
  ASSERT_EQ(r.status, 0) << r.err;
  const CListDetails want = Expected(kTopDomains);
  std::istringstream lines(r.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "List: L");
  std::getline(lines, line);
  EXPECT_EQ(line, "Addresses: " + std::to_string(want.addresses));
  std::getline(lines, line);
  EXPECT_EQ(line, "Domains: " + std::to_string(want.domains));
  std::vector<CDomainShare> rows = want.top;
  // The text ends with the rest as one more row, so it is added to the copy and checked like the
  // others.
  rows.push_back({OtherDomainsLabel(want.other_domains), want.other.count, want.other.tenths});
  for (const CDomainShare& row : rows) {
    ASSERT_TRUE(std::getline(lines, line));
    // The label is cut off by its length instead of being read as a word, so spaces in it would
    // not shift the count and the percentage.
    std::istringstream words(line.substr(row.domain.size()));
    std::string count;
    std::string percent;
    words >> count >> percent;
    EXPECT_EQ(line.substr(0, row.domain.size()), row.domain);
    EXPECT_EQ(count, std::to_string(row.count));
    EXPECT_EQ(percent, PercentText(row.tenths));
  }
  EXPECT_FALSE(std::getline(lines, line));
}

TEST_F(CliStatsTest, AListThatCannotBeReadWholeGivesNoNumbers) {
  fs_.Fail(test::FsOp::kReadLine, kList, 40);
  const test::CliResult r = test::RunCliOn(fs_, kStart, {"stats", "L", "--json"});
  EXPECT_EQ(r.status, 1);
  // No numbers: one object with the error alone.
  const nlohmann::json reply = nlohmann::json::parse(r.out);
  EXPECT_EQ(reply["schema"], 1);
  EXPECT_FALSE(reply.contains("addresses")) << r.out;
  EXPECT_EQ(reply["error"]["id"], "list-unread");
  EXPECT_EQ(reply["error"]["list"], "L");
  // Only the start of the message is compared; the text after the last colon is left open.
  EXPECT_EQ(r.err.rfind("Error: Unable to read " + test::SystemPath(kList) + ": ", 0), 0u) << r.err;

  const test::CliResult missing = test::RunCliOn(fs_, kStart, {"stats", "nope"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Error: There is no list \"nope\" in " + test::SystemPath("/w/Lists") + "\n");
}

}  // namespace
}  // namespace velnor
