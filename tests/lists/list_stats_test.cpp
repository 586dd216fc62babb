// SPDX-License-Identifier: MIT
// A list's make-up by domain: which entries count, how domains are told
// apart and ranked, the shares, and the rest taken together.

#include "lists/list_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_file_system.h"

namespace velnor {
namespace {

// The details in one line: "addresses/domains | domain count share, ... |
// other: N domains count share".
std::string Text(const CListDetails& d) {
  // With no domains to list, nothing stands between the two bars, as in "0/0 | | other: 0 0 0.0%".
  std::string text = std::to_string(d.addresses) + "/" + std::to_string(d.domains) + " |";
  for (const CDomainShare& s : d.top) text += " " + s.domain + " " + std::to_string(s.count) + " " + PercentText(s.tenths);
  text += " | other: " + std::to_string(d.other_domains) + " " + std::to_string(d.other.count) + " " +
          PercentText(d.other.tenths);
  return text;
}

struct TallyCase {
  const char* name;
  std::vector<std::string> entries;
  // How many domains are listed singly; those beyond it are summed up as other.
  int top;
  std::string details;
};

std::vector<std::string> Domains(int n) {
  std::vector<std::string> entries;
  for (int i = 0; i < n; ++i) entries.push_back("A@D" + std::string(1, static_cast<char>('a' + i)) + ".COM");
  return entries;
}

// 18 addresses in 17 domains: da.com has 2 of 18, or 11.1%, the others 1 of 18, or 5.6%. With 15
// listed, dp.com and dq.com are left over and together make 11.1%.
std::vector<std::string> SeventeenDomainsFirstTwice() {
  std::vector<std::string> entries = Domains(17);
  entries.push_back("B@DA.COM");
  return entries;
}

// Shares are rounded one by one and need not add up to 100: three domains with one address each
// show 33.3% three times.
const TallyCase kTallyCases[] = {
    {"empty_list", {}, 15, "0/0 | | other: 0 0 0.0%"},
    {"entries_without_at_sign_are_not_counted", {"NOBODY", "", "\n", "ANN@EXAMPLE.DE"}, 15,
     "1/1 | example.de 1 100.0% | other: 0 0 0.0%"},
    {"case_does_not_tell_domains_apart", {"ANN@Example.COM", "bob@EXAMPLE.com", "CID@example.com\n"}, 15,
     "3/1 | example.com 3 100.0% | other: 0 0 0.0%"},
    {"the_domain_follows_the_last_at_sign", {"A@B@C.ORG", "D@C.ORG"}, 15, "2/1 | c.org 2 100.0% | other: 0 0 0.0%"},
    {"ties_go_by_the_domains_bytes", {"X@B.COM", "Y@A.COM", "Z@C.COM", "W@B.COM", "V@A.COM"}, 15,
     "5/3 | a.com 2 40.0% b.com 2 40.0% c.com 1 20.0% | other: 0 0 0.0%"},
    {"shares_round_half_up_to_one_decimal", {"A@X.COM", "B@X.COM", "C@Y.COM"}, 15,
     "3/2 | x.com 2 66.7% y.com 1 33.3% | other: 0 0 0.0%"},
    {"fewer_than_the_top_leave_no_rest", Domains(3), 15,
     "3/3 | da.com 1 33.3% db.com 1 33.3% dc.com 1 33.3% | other: 0 0 0.0%"},
    {"the_rest_is_one_share",
     SeventeenDomainsFirstTwice(), 15,
     "18/17 | da.com 2 11.1% db.com 1 5.6% dc.com 1 5.6% dd.com 1 5.6% de.com 1 5.6% df.com 1 5.6% dg.com 1 5.6% "
     "dh.com 1 5.6% di.com 1 5.6% dj.com 1 5.6% dk.com 1 5.6% dl.com 1 5.6% dm.com 1 5.6% dn.com 1 5.6% "
     "do.com 1 5.6% | other: 2 2 11.1%"},
    {"a_smaller_top", Domains(4), 2, "4/4 | da.com 1 25.0% db.com 1 25.0% | other: 2 2 50.0%"},
};

class DomainTallyTest : public ::testing::TestWithParam<TallyCase> {};

TEST_P(DomainTallyTest, Details) {
  CDomainTally tally;
  for (const std::string& entry : GetParam().entries) tally.Take(entry);
  const CListDetails details = tally.Details("L", GetParam().top);
  EXPECT_EQ(Text(details), GetParam().details);
  EXPECT_EQ(details.name, "L");
}

INSTANTIATE_TEST_SUITE_P(Cases, DomainTallyTest, ::testing::ValuesIn(kTallyCases),
                         [](const ::testing::TestParamInfo<TallyCase>& row) { return std::string(row.param.name); });

TEST(ShareTenthsTest, RoundsHalfUpAndNeverDividesByZero) {
  // The result is in tenths of a percent. 62.5 tenths is a tie and goes up to 63; further down,
  // 0.33 tenths becomes 0 and 0.5 becomes 1.
  EXPECT_EQ(ShareTenths(1, 16), 63);  // 6.25 %
  EXPECT_EQ(ShareTenths(1, 8), 125);
  EXPECT_EQ(ShareTenths(1, 3000), 0);  // 0.033 %
  EXPECT_EQ(ShareTenths(1, 2000), 1);  // 0.05 %
  // A total of zero gives a share of 0, which an empty list relies on.
  EXPECT_EQ(ShareTenths(5, 0), 0);
  EXPECT_EQ(PercentText(1000), "100.0%");
  EXPECT_EQ(PercentText(3), "0.3%");
  EXPECT_EQ(OtherDomainsLabel(42), "Other (42 domains)");
}

// Through the list-reading rule: separators and line ends go, and a list
// that cannot be read whole gives no numbers.
TEST(ReadListDetailsTest, ReadsByTheListRuleAndGivesNothingForAHalfReadList) {
  test::MemoryFileSystem fs;
  fs.AddFile("/o/L", "ann@example.de;\r\nbob@EXAMPLE.de;\r\ncid@example.net");
  CListDetails details;
  EXPECT_EQ(ReadListDetails(fs, "/o/L", "L", kTopDomains, details), ListRead::kWhole);
  EXPECT_EQ(Text(details), "3/2 | example.de 2 66.7% example.net 1 33.3% | other: 0 0 0.0%");

  // The first line takes 17 bytes, so a fault at 20 strikes inside the second line, when one
  // address has already been read.
  fs.Fail(test::FsOp::kReadLine, "/o/L", 20);
  EXPECT_EQ(ReadListDetails(fs, "/o/L", "L", kTopDomains, details), ListRead::kReadFailed);
  // details still holds the three addresses of the reading before, so a failed reading has to
  // reset it to the bare name rather than leave it untouched.
  CListDetails nothing;
  nothing.name = "L";
  EXPECT_EQ(details, nothing);
  EXPECT_EQ(ReadListDetails(fs, "/o/none", "none", kTopDomains, details), ListRead::kNotOpened);
}

}  // namespace
}  // namespace velnor
