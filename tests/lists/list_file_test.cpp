// SPDX-License-Identifier: MIT
// The list-file format: what the writer puts on disk and what every reader
// gets back, side by side.

#include "lists/list_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/memory_file_system.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

// Checks the list-file format from both ends against an in-memory file system. Slots are copied
// into an address table, formatted, written through the atomic writer and compared byte for byte,
// then read back piece by piece, so one case pins writer and reader together. The later tests
// cover slot ranges, what may be opened, folder comparison, reserved names and how a reading ends.
// The noted file failure outlives a single read, so tests that check it clear it first.
struct FormatCase {
  const char* name;
  std::vector<std::string> slots;
  CListFormat format;
  // Separator and line end follow an entry unless it sits in the last slot of the range. If that
  // last slot is too short to be written, the file therefore ends with the separator and line end
  // of the entry before it.
  std::string on_disk;
  std::vector<std::string> read_back;
};

// The reader hands out at most 79 characters at a time. These 78 and the comma fill that exactly,
// so the line end is left over as a piece of its own.
const std::string k78(78, 'Q');
// 79 letters fill a piece by themselves, so the comma and the line end follow together as the next
// one.
const std::string k79(79, 'R');

const FormatCase kCases[] = {
    {"comma_lower_case_skips_seven", {"AB@CD.EF", "A@B.COM", "ZED@EXAMPLE.ORG"}, {',', false, 7},
     "ab@cd.ef,\r\nzed@example.org", {"AB@CD.EF", "ZED@EXAMPLE.ORG"}},
    {"semicolon_capitals", {"AB@CD.EF", "ZED@EXAMPLE.ORG"}, {';', true, 7},
     "AB@CD.EF;\r\nZED@EXAMPLE.ORG", {"AB@CD.EF", "ZED@EXAMPLE.ORG"}},
    {"blank", {"AB@CD.EF", "ZED@EXAMPLE.ORG"}, {' ', false, 7}, "ab@cd.ef \r\nzed@example.org",
     {"AB@CD.EF", "ZED@EXAMPLE.ORG"}},
    {"nul_is_written_as_blank", {"AB@CD.EF", "ZED@EXAMPLE.ORG"}, {'\0', false, 7},
     "ab@cd.ef \r\nzed@example.org", {"AB@CD.EF", "ZED@EXAMPLE.ORG"}},
    {"letter_is_lowered_and_stays_attached", {"AB@CD.EF", "ZED@EXAMPLE.ORG"}, {'X', false, 7},
     "ab@cd.efx\r\nzed@example.org", {"AB@CD.EFX", "ZED@EXAMPLE.ORG"}},
    {"letter_with_capitals", {"AB@CD.EF", "ZED@EXAMPLE.ORG"}, {'X', true, 7},
     "AB@CD.EFX\r\nZED@EXAMPLE.ORG", {"AB@CD.EFX", "ZED@EXAMPLE.ORG"}},
    {"one_entry_has_no_line_end", {"AB@CD.EF"}, {',', false, 7}, "ab@cd.ef", {"AB@CD.EF"}},
    {"eight_written_seven_not", {"ABCDEFGH", "ABCDEFG"}, {',', false, 7}, "abcdefgh,\r\n", {"ABCDEFGH"}},
    {"short_last_slot_leaves_the_line_end", {"AB@CD.EF", "ZED@EXAMPLE.ORG", "A@B.CO"}, {',', false, 7},
     "ab@cd.ef,\r\nzed@example.org,\r\n", {"AB@CD.EF", "ZED@EXAMPLE.ORG"}},
    {"last_entry_ending_in_a_digit_loses_it", {"AB@CD.EF", "X@HOST.NET1"}, {',', false, 7},
     "ab@cd.ef,\r\nx@host.net1", {"AB@CD.EF", "X@HOST.NET"}},
    {"mailing_filter_keeps_two", {"AB", "C", "DE"}, {',', false, 1}, "ab,\r\nde", {"AB", "DE"}},
    {"entry_of_78_leaves_its_line_end", {k78, "AB@CD.EF"}, {',', true, 7}, k78 + ",\r\nAB@CD.EF",
     {k78, "\n", "AB@CD.EF"}},
    {"entry_of_79_leaves_separator_and_line_end", {k79, "AB@CD.EF"}, {',', true, 7}, k79 + ",\r\nAB@CD.EF",
     {k79, ",\n", "AB@CD.EF"}},
};

class ListFileFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ListFileFormat, WritesTheFormatAndReadsItBack) {
  const FormatCase& c = GetParam();
  test::MemoryFileSystem fs;
  fs.AddFolder("/out");
  auto table = std::make_unique<CAddressTable>();
  for (std::size_t i = 0; i < c.slots.size(); ++i) std::strcpy(table->slots[i], c.slots[i].c_str());

  const std::string path = "/out/list";
  // The entries are formatted with a bare line feed; text mode turns it into the CR LF that
  // on_disk expects.
  ASSERT_TRUE(WriteFileAtomically(fs, path, FormatListEntries(*table, 0, static_cast<int>(c.slots.size()), c.format),
                                  /*text=*/true));
  EXPECT_EQ(fs.FileBytes(path), c.on_disk);
  EXPECT_EQ(fs.Names("/out"), std::vector<std::string>{"list"});  // no temporary left

  CListReader reader(fs, path);
  ASSERT_TRUE(reader.opened());
  std::vector<std::string> pieces;
  while (const char* line = reader.Next()) pieces.push_back(line);
  // Next returns null at the end of the file and after a failed read alike, so it takes End to
  // tell a whole list from a cut one.
  EXPECT_EQ(reader.End(), ListRead::kWhole);
  EXPECT_EQ(pieces, c.read_back);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListFileFormat, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ListFileTest, ARangeUsesItsOwnLastSlot) {
  auto table = std::make_unique<CAddressTable>();
  for (int i = 0; i < 4; ++i) std::strcpy(table->slots[i], ("ENTRY" + std::to_string(i) + "@A.B").c_str());
  // Slots 2 and 3 are taken and 4 is the excluded end, so ENTRY3 counts as last and gets no
  // separator. An empty range gives an empty text.
  EXPECT_EQ(FormatListEntries(*table, 2, 4, {',', false, 1}), "entry2@a.b,\nentry3@a.b");
  EXPECT_EQ(FormatListEntries(*table, 2, 2, {',', false, 1}), "");
}

TEST(ListFileTest, TheReadingRuleRefusesWhatCannotBeWritten) {
  test::MemoryFileSystem fs;
  fs.AddFolder("/out/a folder");
  EXPECT_FALSE(OpenListFile(fs, "/out/a folder"));
  EXPECT_FALSE(OpenListFile(fs, "/out/missing"));
}

TEST(ListFileTest, TwoPathsNameOneFolderByTheirTextOrOnTheFileSystem) {
  test::MemoryFileSystem fs;
  fs.AddFolder("/s/Lists");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Text alone settles gone/..//a against a, though neither exists here. Two different missing
  // folders must not match merely because neither can be looked up.
  const Case cases[] = {
      {"/s/Lists", "/s/Lists/", true},        {"/s/./Lists", "/s//Lists", true},
      {"/s/x/../Lists", "/s/Lists", true},    {"/s/Lists", "/s", false},
      {"gone/..//a", "a", true},              {"/s/none", "/s/other", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSameFolder(fs, c.a, c.b), c.same) << c.a << " " << c.b;
  // The start folder's own files are reserved only where it is the output folder.
  EXPECT_TRUE(IsReservedListName(fs, "options.dat", "/s/Lists/", "/s/Lists"));
  // With the output in /s/Lists and the start folder at /s, options.dat is free as a list name.
  // caught.txt stays reserved, because the mailing-list build writes it into the output folder.
  EXPECT_FALSE(IsReservedListName(fs, "options.dat", "/s/Lists", "/s"));
  EXPECT_TRUE(IsReservedListName(fs, "caught.txt", "/s/Lists", "/s"));
}

// Every way a whole list read ends, by a fault on the open or on a read
// after so many bytes: the lines before a failed read are taken (normalised),
// and the failure is noted with the file and the reason for the message.
TEST(ListFileTest, AListReadEndsWholeOrSaysWhereAndWhyItStopped) {
  // The first line is 14 characters, a comma and CR LF, 17 bytes in all. The read fault below is
  // set at 17, so ANN is delivered and the next read fails.
  const std::string bytes = "ANN@EXAMPLE.DE,\r\nBOB@EXAMPLE.DE,\r\nCY@EXAMPLE.DE";
  struct Case {
    const char* name;
    std::function<void(test::MemoryFileSystem&)> arrange;
    ListRead how;
    std::vector<std::string> taken;
    std::string failure;  // LastFileFailure().Describe()
  };
  const std::string path = "/out/list";
  const Case cases[] = {
      {"whole", [](test::MemoryFileSystem&) {}, ListRead::kWhole,
       {"ANN@EXAMPLE.DE", "BOB@EXAMPLE.DE", "CY@EXAMPLE.DE"}, ""},
      {"open refused", [&](test::MemoryFileSystem& fs) { fs.Fail(test::FsFault{test::FsOp::kOpen, path, 0, EACCES}); },
       ListRead::kNotOpened, {}, path + ": " + std::strerror(EACCES)},
      {"a folder", [&](test::MemoryFileSystem& fs) {
         fs.RemoveTree(path);
         fs.AddFolder(path);
       },
       ListRead::kNotOpened, {}, path + ": it is not a regular file"},
      {"read fails after the first line", [&](test::MemoryFileSystem& fs) { fs.Fail(test::FsOp::kReadLine, path, 17); },
       ListRead::kReadFailed, {"ANN@EXAMPLE.DE"}, path + ": " + std::strerror(EIO)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::MemoryFileSystem fs;
    fs.AddFile(path, bytes);
    c.arrange(fs);
    // The failure note is shared between reads, so a leftover would show up in the case that
    // expects an empty text.
    ClearFileFailure();
    std::vector<std::string> taken;
    EXPECT_EQ(ReadListFile(fs, path, [&](const char* line) { taken.emplace_back(line); }), c.how);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(LastFileFailure().Describe(), c.failure);
  }
}

// The one reader of list lines, by how a reading ends: each case the lines
// it gave and its end (an empty line keeps its line end, as the reading rule
// has it). A read that fails part way has given the lines before it and says
// so, with the reason noted for the message.
TEST(ListReaderTest, GivesEveryLineAndTellsHowTheReadingEnded) {
  struct Case {
    const char* name;
    bool fail_read;
    CListReader::Letters letters;
    std::vector<std::string> lines;
    ListRead end;
  };
  const Case cases[] = {
      {"whole_upper_case", false, CListReader::Letters::kUpperCase, {"AB@CD.EF", "\n", "ZED@EXAMPLE.ORG"},
       ListRead::kWhole},
      {"whole_as_written", false, CListReader::Letters::kAsWritten, {"ab@cd.ef", "\n", "Zed@Example.org"},
       ListRead::kWhole},
      {"read_fails_after_the_first_line", true, CListReader::Letters::kUpperCase, {"AB@CD.EF"},
       ListRead::kReadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::MemoryFileSystem fs;
    fs.AddFile("/out/list", "ab@cd.ef,\r\n\r\nZed@Example.org");
    // Byte 11 is the end of the first line: 8 characters, the comma and CR LF.
    if (c.fail_read) fs.Fail(test::FsOp::kReadLine, "/out/list", 11);
    ClearFileFailure();
    CListReader reader(fs, "/out/list", c.letters);
    ASSERT_TRUE(reader.opened());
    std::vector<std::string> lines;
    while (const char* line = reader.Next()) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader.End(), c.end);
    EXPECT_EQ(LastFileFailure().path, c.fail_read ? "/out/list" : "");
    EXPECT_EQ(reader.Next(), nullptr);  // closed: nothing more
  }

  test::MemoryFileSystem fs;
  CListReader missing(fs, "/out/missing");
  EXPECT_FALSE(missing.opened());
  EXPECT_EQ(missing.Next(), nullptr);
  EXPECT_EQ(missing.End(), ListRead::kNotOpened);
  EXPECT_EQ(ReadListFile(fs, "/out/missing", [](const char*) { FAIL() << "no line of a missing list"; }),
            ListRead::kNotOpened);
}

}  // namespace
}  // namespace velnor
