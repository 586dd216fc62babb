// SPDX-License-Identifier: MIT
// The pieces of a deep scan that stand alone: the walk of a folder tree,
// the CSV of where each address was found, the deep-scan settings file, and
// the offsets the scanner gives its candidates.

#include <gtest/gtest.h>
#include <unistd.h>

#include "deep/address_report.h"
#include "deep/folder_tree.h"
#include "engine/engine.h"
#include "engine/scanner.h"
#include "settings/deep_settings.h"
#include "support/memory_file_system.h"
#include "support/posix_calls.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

using test::FsOp;
using test::MakeFolder;
using test::MemoryFileSystem;
using test::WriteFile;

bool Eligible(const std::string& name) { return IsEligibleFile(name.c_str()) == 1; }

// On disk: links and a folder reached by two paths are what it is about.
TEST(FolderTree, ListsEligibleFilesOfEveryFolderOnceSortedByPath) {
  VELNOR_SKIP_ON_WINDOWS("a symbolic link needs a privilege there");
  test::TempFolder tmp;
  const std::string root = tmp / "scan";
  MakeFolder(root);
  MakeFolder(root + "/b");
  MakeFolder(root + "/b/c");
  MakeFolder(root + "/a.dir");
  MakeFolder(root + "/Lists");
  WriteFile(root + "/z.txt", "");
  WriteFile(root + "/a.txt", "");
  WriteFile(root + "/SETUP.EXE", "");
  WriteFile(root + "/b/c/deep.txt", "");
  WriteFile(root + "/b/setup.exe", "");
  WriteFile(root + "/a.dir/x", "");
  WriteFile(root + "/Lists/list.txt", "");
  // A link to a folder is not followed (here it would loop); a link to a
  // file is a file.
  ASSERT_EQ(::symlink(root.c_str(), (root + "/b/loop").c_str()), 0);
  ASSERT_EQ(::symlink((root + "/a.txt").c_str(), (root + "/b/link.txt").c_str()), 0);

  CNameList files;
  CTreeWalkOptions options;
  options.skip_folder = root + "/b/../Lists";
  ASSERT_TRUE(ListFolderTree(RealFileSystem(), root, options, Eligible, files));
  EXPECT_EQ(files.Strings(), (std::vector<std::string>{"a.dir/x", "a.txt", "b/c/deep.txt", "b/link.txt", "z.txt"}));

  // Depth bound: one level below the start at most.
  options.max_depth = 1;
  ASSERT_TRUE(ListFolderTree(RealFileSystem(), root, options, Eligible, files));
  EXPECT_EQ(files.Strings(), (std::vector<std::string>{"a.dir/x", "a.txt", "b/link.txt", "z.txt"}));

  EXPECT_FALSE(ListFolderTree(RealFileSystem(), tmp / "missing", options, Eligible, files));
  EXPECT_TRUE(files.empty());
}

TEST(FolderTree, APathDeeperThanTheBoundIsNotEntered) {
  MemoryFileSystem fs;
  std::string folder = "/scan";
  fs.AddFolder(folder);
  for (int i = 0; i < 34; ++i) {
    folder += "/d";
    fs.AddFile(folder + "/f.txt", "");
  }
  CNameList files;
  ASSERT_TRUE(ListFolderTree(fs, "/scan", CTreeWalkOptions{}, Eligible, files));
  EXPECT_EQ(files.size(), 32u);
}

TEST(FolderTree, TheSkippedFolderIsLeftOutByWhicheverPathItIsNamed) {
  MemoryFileSystem fs;
  fs.AddFile("/scan/a.txt", "");
  fs.AddFile("/scan/Lists/list.txt", "");
  fs.AddFile("/scan/b/Lists/kept.txt", "");
  CNameList files;
  CTreeWalkOptions options;
  options.skip_folder = "/scan/b/../Lists/";
  ASSERT_TRUE(ListFolderTree(fs, "/scan", options, Eligible, files));
  EXPECT_EQ(files.Strings(), (std::vector<std::string>{"a.txt", test::SystemPath("b/Lists/kept.txt")}));
  // A skipped folder that is not there skips nothing.
  options.skip_folder = "/elsewhere";
  ASSERT_TRUE(ListFolderTree(fs, "/scan", options, Eligible, files));
  EXPECT_EQ(files.size(), 3u);
}

TEST(FolderTree, AFolderThatCannotBeReadIsPassedByAndAnUnreadableRootListsNothing) {
  MemoryFileSystem fs;
  fs.AddFile("/scan/a.txt", "");
  fs.AddFile("/scan/locked/secret.txt", "");
  fs.AddFile("/scan/locked/inner/deeper.txt", "");
  fs.AddFile("/scan/open/b.txt", "");
  fs.Fail(FsOp::kList, "/scan/locked");
  CNameList files;
  ASSERT_TRUE(ListFolderTree(fs, "/scan", CTreeWalkOptions{}, Eligible, files));
  EXPECT_EQ(files.Strings(), (std::vector<std::string>{"a.txt", test::SystemPath("open/b.txt")}));

  fs.Fail(FsOp::kList, "/scan");
  EXPECT_FALSE(ListFolderTree(fs, "/scan", CTreeWalkOptions{}, Eligible, files));
  EXPECT_TRUE(files.empty());
  // A file is no root to walk.
  EXPECT_FALSE(ListFolderTree(fs, "/scan/a.txt", CTreeWalkOptions{}, Eligible, files));
}

TEST(AddressReport, OneRowPerSavedAddressInListOrderWithItsFirstMeeting) {
  CAddressReport report;
  report.Meet("ANNA@EXAMPLE.COM", "b.zip!x/1.txt", 17);
  report.Meet("BERT@EXAMPLE.COM", "a,\"odd\".txt", 0);
  report.Meet("ANNA@EXAMPLE.COM", "a.txt", 3);
  report.Meet("NOT.SAVED@EXAMPLE.COM", "a.txt", 9);
  EXPECT_EQ(report.Csv({"anna@example.com", "bert@example.com", "cleo@example.com"}),
            "address,count,first_file,first_offset\r\n"
            "anna@example.com,2,b.zip!x/1.txt,17\r\n"
            "bert@example.com,1,\"a,\"\"odd\"\".txt\",0\r\n");
  EXPECT_EQ(report.Csv({}), "address,count,first_file,first_offset\r\n");
}

// A cell a spreadsheet would take for a formula starts with "'"; the
// quoting then sees that cell, so the quote and a CR inside it are quoted.
TEST(AddressReport, CellsThatBeginAFormulaAreWrittenAsText) {
  const struct {
    std::string text;
    std::string field;
  } rows[] = {
      {"=1+2", "'=1+2"},
      {"+HYPERLINK(\"x\").txt", "\"'+HYPERLINK(\"\"x\"\").txt\""},
      {"-a@example.com", "'-a@example.com"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tb@example.com", "'\tb@example.com"},
      {"\rc@example.com", "\"'\rc@example.com\""},
      {"=a,b", "\"'=a,b\""},
      // Only the first character counts.
      {"a=b+c-d@e", "a=b+c-d@e"},
      {"'quoted", "'quoted"},
      {std::string("\0=", 2), std::string("\0=", 2)},
      {"", ""},
      {"a,b", "\"a,b\""},
  };
  for (const auto& row : rows) EXPECT_EQ(CsvField(row.text), row.field) << row.text;
}

TEST(DeepSettings, RoundTripDefaultsAndRefusals) {
  test::TempFolder tmp;
  IFileSystem& fs = RealFileSystem();
  const std::string path = tmp / kDeepSettingsName;
  EXPECT_EQ(LoadDeepSettings(fs, path), CDeepSettings{});

  CDeepSettings settings{true, false, true, "reports/where found.csv"};
  ASSERT_TRUE(SaveDeepSettings(fs, path, settings));
  EXPECT_EQ(test::ReadFile(path),
            "[deep]\nsubfolders = 1\ndocuments = 0\nmail = 1\nreport = reports/where found.csv\n");
  EXPECT_EQ(LoadDeepSettings(fs, path), settings);

  // Names the file could not give back as they are: refused, the file kept.
  for (const std::string& report : {std::string("a\nb.csv"), std::string(" lead.csv"), std::string("x ;y.csv"),
                                   std::string(300, 'r')}) {
    EXPECT_FALSE(SaveDeepSettings(fs, path, CDeepSettings{false, false, false, report})) << report;
  }
  EXPECT_EQ(LoadDeepSettings(fs, path), settings);

  // Anything but 1 is off; unknown keys and sections are passed by.
  EXPECT_EQ(ParseDeepSettings("[other]\nsubfolders=1\n[deep]\ndocuments=yes\nmail=1\ncolour=red\n"),
            (CDeepSettings{false, false, true, ""}));
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// Where each candidate began, whatever pieces the input came in: across a
// piece's end, a run carried from the piece before, and a new input.
TEST(ScannerOffsets, EachCandidateKnowsWhereItsTextBeganInTheInput) {
  const std::string input = "xx anna@example.com, " + std::string(50, 'y') + " bob.smith@example.org; carl@example.net";
  struct CCollect : ICandidateSink {
    std::vector<std::pair<std::string, std::uint64_t>> seen;
    void Take(const CCandidate& c) override {
      if (c.route == CleanRoute::kStore) seen.emplace_back(c.text, c.offset);
    }
  };
  const std::vector<std::pair<std::string, std::uint64_t>> expected = {
      {"ANNA@EXAMPLE.COM", 3}, {"BOB.SMITH@EXAMPLE.ORG", 72}, {"CARL@EXAMPLE.NET", 95}};
  for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{74}, input.size()}) {
    CScanner scanner(40);
    CCollect sink;
    for (int round = 0; round < 2; ++round) {
      for (std::size_t at = 0; at < input.size(); at += piece)
        scanner.Feed(reinterpret_cast<const unsigned char*>(input.data()) + at, std::min(piece, input.size() - at), sink);
      scanner.Finish(sink);  // a new input counts from 0 again
    }
    ASSERT_EQ(sink.seen.size(), 6u) << piece;
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(sink.seen[i], expected[i % 3]) << piece;
  }
}

}  // namespace
}  // namespace velnor
