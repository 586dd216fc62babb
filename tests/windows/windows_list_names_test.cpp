// SPDX-License-Identifier: MIT
// List names that Windows keeps for its devices or cannot give a file are
// refused as the program's own names are: by the command line as taken, by
// the rename as a failed one.

#include <gtest/gtest.h>

#include <string>

#include "cli/list_names.h"
#include "lists/list_file.h"
#include "platform/name_rules.h"
#include "support/memory_file_system.h"

namespace velnor {
namespace {

TEST(WindowsListNames, TheNamesWindowsKeepsAreRefusedLikeTheProgramsOwn) {
  const struct {
    const char* name;
    bool refused;
  } cases[] = {
      {"CON", true},        {"con", true},           {"Nul.txt", true},      {"PRN.list.old", true},
      {"aux ", true},       {"COM1", true},          {"com9.csv", true},     {"LPT1", true},
      {"lpt9", true},       {"list.", true},         {"list ", true},        {"a<b", true},
      {"a>b", true},        {"a:b", true},           {"say \"hi\"", true},   {"a|b", true},
      {"why?", true},       {"all*", true},          {"back\\slash", true},  {"CONSOLE", false},
      {"COM10", false},     {"LPT0", false},         {"COM", false},         {"con-list", false},
      {"Nul_txt", false},   {"list.txt", false},     {".hidden", false},     {"M\xC3\xBC" "ller", false},
  };
  test::MemoryFileSystem fs;
  fs.AddFolder("/start");
  fs.AddFolder("/out");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsNameTheSystemRefuses(c.name), c.refused);
    EXPECT_EQ(cli::RefusalOfListName(fs, "/start", "/out", c.name),
              c.refused ? std::string("A list named \"") + c.name + "\" exists already in /out" : "");
  }
}

TEST(WindowsListNames, NamesThatDifferOnlyInCaseAreOneFile) {
  EXPECT_TRUE(IsSameFileName("Promo-List", "PROMO-list"));
  EXPECT_TRUE(IsSameFileName("\xC3\xA4rger", "\xC3\x84RGER"));
  EXPECT_FALSE(IsSameFileName("list1", "list2"));
}

// The program's own files and the start folder's are taken names in any
// case, and the start folder is itself in any case of its name.
TEST(WindowsListNames, TheProgramsOwnNamesAreTakenInAnyCase) {
  const struct {
    const char* name;
    const char* output_folder;
    bool reserved;
  } cases[] = {
      {"REJECTED.TXT", "/out", true},     {"Too_Shrt.txt", "/out", true},   {"too_long.TXT", "/out", true},
      {"Caught.txt", "/out", true},       {"OPTIONS.DAT", "/out", false},   {"Named", "/out", false},
      {"OPTIONS.DAT", "/START/", true},   {"Named", "/Start", true},        {"Default.Dat", "\\start\\.", true},
      {"options.dat.old", "/START/", false}, {"rejected", "/out", false},
  };
  test::MemoryFileSystem fs;
  fs.AddFolder("/start");
  fs.AddFolder("/out");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.output_folder);
    EXPECT_EQ(IsReservedListName(fs, c.name, c.output_folder, "/start"), c.reserved);
  }
  EXPECT_TRUE(IsSameFolder(fs, "C:/Work/Lists/", "c:\\work\\LISTS"));
  EXPECT_FALSE(IsSameFolder(fs, "C:/Work/Lists", "C:/Work/Lists2"));
}

}  // namespace
}  // namespace velnor
