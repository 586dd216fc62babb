// SPDX-License-Identifier: MIT
// The Windows layer's paths: drive letters, shares, the normal form with
// "\", the "\\?\" form past the old 260-character limit, names that differ
// only in case, and UTF-8 names, on paper and on the disk. The joins are in
// file_system_test.cpp, beside Linux's.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/run_lock.h"
#include "platform/windows/path_rules.h"
#include "platform/windows/wide_path.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

std::string ReadAll(IFileSystem& fs, const std::string& path) {
  auto file = fs.Open(path, OpenMode::kReadBinary);
  if (!file) return "<none>";
  std::string bytes;
  char buffer[64];
  while (const std::size_t n = file->Read(buffer, sizeof(buffer))) bytes.append(buffer, n);
  file->Close();
  return bytes;
}

// FindFirst already fills the first entry, so the loop takes an entry before it asks for the next.
// The names come in the order of the search, unsorted, and a search that fails gives the same
// empty list as an empty folder.
std::vector<std::string> Names(IFileSystem& fs, const std::string& folder) {
  std::vector<std::string> names;
  FindEntry entry;
  auto search = fs.FindFirst(folder, entry);
  if (!search) return names;
  do {
    if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
  } while (search->Next(entry));
  return names;
}

// Wine's ntdll exports wine_get_version and that of Windows does not. GetModuleHandleW adds no
// reference to the module, so there is nothing to free.
bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(WindowsPaths, FullPathsAndTheirNormalForm) {
  // The base counts only for a path that is not absolute. "C:relative" is taken as such a path and
  // joined whole, while "/from/the/drive" is absolute and gets no drive letter from the base. In
  // "c:\Other\.\x\..\y\" the "." goes, ".." cancels x and the last separator is dropped, which
  // leaves "c:\Other\y" with its small drive letter.
  const struct {
    std::string base, path;
    bool absolute;
    std::string full;
  } cases[] = {
      {"C:\\work", "lists", false, "C:\\work\\lists"},
      {"C:/work", "lists", false, "C:\\work\\lists"},
      {"C:\\work", "c:\\Other\\.\\x\\..\\y\\", true, "c:\\Other\\y"},
      {"C:\\work", "D:/", true, "D:\\"},
      {"C:\\", "..", false, "C:\\"},
      {"C:\\work", "C:relative", false, "C:\\work\\C:relative"},
      {"C:\\work", "//server/share/a/../b", true, "\\\\server\\share\\b"},
      {"C:\\work", "\\\\server\\share", true, "\\\\server\\share"},
      {"C:\\work", "\\\\server\\share\\..", true, "\\\\server\\share"},
      {"C:\\work", "/from/the/drive", true, "\\from\\the\\drive"},
      {"C:\\work", "\\\\?\\C:\\long", true, "\\\\?\\C:\\long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute);
    EXPECT_EQ(AbsolutePath(c.base, c.path), c.full);
  }
}

TEST(WindowsPaths, TheNormalFormByTheTextAlone) {
  // A ".." cannot climb above a root, and for a share the root includes the share's name:
  // "//server/share/../../x" stays in the share. A relative path keeps what it cannot cancel: in
  // "a/../../b" the first ".." takes away a and the second remains, giving "..\b". Where
  // everything cancels the result is ".", but an empty path stays empty.
  const struct {
    std::string path, normal;
  } cases[] = {
      {"C:\\work\\.\\lists\\", "C:\\work\\lists"},
      {"c:/a//b/../c", "c:\\a\\c"},
      {"C:/..", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:/", "C:\\"},
      {"\\\\server\\share\\a\\..", "\\\\server\\share"},
      {"//server/share/../../x", "\\\\server\\share\\x"},
      {"/a/../..", "\\"},
      {"a/../../b", "..\\b"},
      {"a/..", "."},
      {"..\\x\\.", "..\\x"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LexicallyNormalPath(c.path), c.normal);
  }
}

TEST(WindowsPaths, WideFormsForTheSystemCalls) {
  // 300 characters pass the limit of 260 by themselves, so both rows with this name need the long
  // form whatever stands before it.
  const std::string long_name(300, 'n');
  const struct {
    std::string path;
    std::wstring wide;
  } cases[] = {
      {"C:/work/list", L"C:\\work\\list"},
      {"//server/share/list", L"\\\\server\\share\\list"},
      {"C:/M\xC3\xBCller/\xE2\x82\xAC.txt", L"C:\\M\u00FCller\\\u20AC.txt"},
      // Past the old limit: normalised, then taken literally.
      {"C:/work/./x/../" + long_name, L"\\\\?\\C:\\work\\" + std::wstring(300, L'n')},
      {"//server/share/" + long_name, L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'n')},
  };
  for (const auto& c : cases) {
    // The first 40 characters are enough to tell the rows apart and keep the long name out of the
    // trace.
    SCOPED_TRACE(c.path.substr(0, 40));
    std::wstring wide;
    ASSERT_TRUE(windows::WidePath(c.path, wide));
    EXPECT_EQ(wide, c.wide);
  }
  std::wstring wide;
  // The byte FF occurs nowhere in UTF-8, so the conversion must refuse the path instead of putting
  // another character in its place. An empty path is refused as well.
  EXPECT_FALSE(windows::WidePath("C:/not\xFFutf-8", wide));
  EXPECT_EQ(errno, EILSEQ);
  EXPECT_FALSE(windows::WidePath("", wide));
}

TEST(WindowsPaths, NamesCompareWithoutRegardToCase) {
  // The last row's literal is in two pieces because a hex escape takes in every hex digit that
  // follows, and "e" is one: unsplit, it would read as \x9Fe.
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"List", "LIST", true},
      {"C:/Work/list", "c:/WORK/List", true},
      {"M\xC3\xBCller", "M\xC3\x9CLLER", true},  // ü and Ü
      {"list", "list2", false},
      {"stra\xC3\x9F" "e", "STRASSE", false},  // ß is no SS to the file system
  };
  for (const auto& c : cases) EXPECT_EQ(windows::SameName(c.a, c.b), c.same) << c.a << " " << c.b;
}

// The real disk: a folder and file deeper than 260 characters, names in
// other cases, UTF-8 names, and the temporary file of an atomic save.
TEST(WindowsFileSystem, LongPathsCaseAndUtf8NamesOnTheDisk) {
  test::TempFolder temp;
  IFileSystem& fs = RealFileSystem();
  std::string deep = temp.path();
  // Each pass adds a separator and 50 characters, so the path passes 260 while each single name
  // stays short. The folders are made one level at a time because CreateFolder fails with ENOENT
  // when the parent is missing.
  while (deep.size() < 320) {
    deep = JoinPath(deep, std::string(50, 'd'));
    ASSERT_TRUE(fs.CreateFolder(deep)) << deep.size();
  }
  const std::string list = JoinPath(deep, "list");
  // Text mode writes "\n" as "\r\n", which the binary read below makes visible.
  ASSERT_TRUE(WriteFileAtomically(fs, list, "a@b.de\n", /*text=*/true));
  EXPECT_EQ(ReadAll(fs, list), "a@b.de\r\n");
  EXPECT_TRUE(fs.IsRegularFile(list));
  EXPECT_EQ(Names(fs, deep), std::vector<std::string>{"list"});
  EXPECT_TRUE(fs.RenameFile(list, JoinPath(deep, "other")));
  EXPECT_TRUE(fs.DeleteFile(JoinPath(deep, "other")));
  // An empty folder here also shows that the atomic save left no temporary file behind.
  EXPECT_TRUE(Names(fs, deep).empty());

  // Another case names the same file; a rename never replaces it.
  const std::string name = JoinPath(temp.path(), "Name.txt");
  ASSERT_TRUE(WriteFileAtomically(fs, name, "x", false));
  EXPECT_TRUE(fs.Exists(JoinPath(temp.path(), "NAME.TXT")));
  EXPECT_EQ(ReadAll(fs, JoinPath(temp.path(), "name.txt")), "x");
  ASSERT_TRUE(WriteFileAtomically(fs, JoinPath(temp.path(), "b"), "b", false));
  EXPECT_FALSE(fs.RenameFile(JoinPath(temp.path(), "b"), JoinPath(temp.path(), "NAME.txt")));
  EXPECT_EQ(WriteNewFileAtomically(fs, JoinPath(temp.path(), "name.TXT"), "y", false), NewFileResult::kExists);
  // The one byte is still "x", so neither the refused rename nor the refused new file touched what
  // was there.
  EXPECT_EQ(ReadAll(fs, name), "x");

  const std::string utf8 = JoinPath(temp.path(), "M\xC3\xBCller \xE2\x82\xAC");
  ASSERT_TRUE(WriteFileAtomically(fs, utf8, "m", false));
  const auto names = Names(fs, temp.path());
  // The folder also holds the files and the deep folder made above, so the name is looked for
  // among them.
  EXPECT_NE(std::find(names.begin(), names.end(), "M\xC3\xBCller \xE2\x82\xAC"), names.end());

  // While an atomic save works, its file is a hidden temporary one whose
  // name has "%"; finished, the file is an ordinary one.
  auto file = fs.OpenAtomic(JoinPath(temp.path(), "saved"), /*text=*/false);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write("s", 1));
  std::string temporary;
  // No other name made in this folder has a "%", so the match can only be the save's own file. Its
  // name is kept for the check after Close that it is gone.
  for (const std::string& n : Names(fs, temp.path()))
    if (n.find('%') != std::string::npos) temporary = n;
  ASSERT_FALSE(temporary.empty());
  std::wstring wide;
  ASSERT_TRUE(windows::WidePath(JoinPath(temp.path(), temporary), wide));
  const DWORD working = ::GetFileAttributesW(wide.c_str());
  EXPECT_NE(working & FILE_ATTRIBUTE_HIDDEN, 0u);
  // Wine keeps only the attributes that FAT has; Windows keeps this one too.
  if (!UnderWine()) {
    EXPECT_NE(working & FILE_ATTRIBUTE_TEMPORARY, 0u);
  }
  ASSERT_TRUE(file->Close());
  ASSERT_TRUE(windows::WidePath(JoinPath(temp.path(), "saved"), wide));
  // A missing file would fail this too: INVALID_FILE_ATTRIBUTES has all bits set, so the masked
  // value would not be 0.
  EXPECT_EQ(::GetFileAttributesW(wide.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY), 0u);
  EXPECT_FALSE(fs.Exists(JoinPath(temp.path(), temporary)));
}

TEST(WindowsFileSystem, OneFolderOrFileByPathsThatDifferInCaseOrSeparators) {
  test::TempFolder temp;
  IFileSystem& fs = RealFileSystem();
  const std::string folder = JoinPath(temp.path(), "Lists");
  ASSERT_TRUE(fs.CreateFolder(folder));
  ASSERT_TRUE(WriteFileAtomically(fs, JoinPath(folder, "Promo"), "x", false));
  // The second spelling differs in both ways at once: the last name in capitals, and each "/"
  // turned into "\". The call for b adds a separator at the end as well.
  std::string other_form = JoinPath(temp.path(), "LISTS");
  std::replace(other_form.begin(), other_form.end(), '/', '\\');
  FolderIdentity a;
  FolderIdentity b;
  ASSERT_TRUE(fs.IdentifyFolder(folder, a));
  ASSERT_TRUE(fs.IdentifyFolder(other_form + "\\", b));
  EXPECT_EQ(a, b);
  EXPECT_TRUE(fs.IsSameFile(folder, other_form));
  EXPECT_TRUE(fs.IsSameFile(JoinPath(folder, "Promo"), other_form + "\\PROMO"));
  EXPECT_FALSE(fs.IsSameFile(folder, JoinPath(folder, "Promo")));
  // A file has no folder identity, even though the path exists. The content of a is not used after
  // this.
  EXPECT_FALSE(fs.IdentifyFolder(JoinPath(folder, "Promo"), a));

  // The folder a walk holds open is that folder until it is closed: it
  // cannot be renamed away meanwhile.
  auto open = fs.OpenFolder(other_form);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->Identity(), b);
  if (!UnderWine()) {
    EXPECT_FALSE(fs.RenameFile(folder, JoinPath(temp.path(), "Moved")));
  }
  std::string name;
  // Starts as the kind that is not expected, so kFile below must have been set by Next.
  EntryKind kind = EntryKind::kFolder;
  ASSERT_TRUE(open->Next(name, kind));
  EXPECT_EQ(name, "Promo");
  EXPECT_EQ(kind, EntryKind::kFile);
  // One entry and then the end: the walk reports neither "." nor "..", which Names has to filter
  // out of its search.
  EXPECT_FALSE(open->Next(name, kind));
}

// A symbolic link to a folder is listed as one and never entered, as on
// Linux; where links cannot be made without a privilege, there is nothing
// to see.
TEST(WindowsFileSystem, AWalkNeverEntersALinkToAFolder) {
  test::TempFolder temp;
  IFileSystem& fs = RealFileSystem();
  ASSERT_TRUE(fs.CreateFolder(JoinPath(temp.path(), "real")));
  ASSERT_TRUE(WriteFileAtomically(fs, JoinPath(temp.path(), "real/inside"), "x", false));
  std::wstring link;
  std::wstring target;
  ASSERT_TRUE(windows::WidePath(JoinPath(temp.path(), "link"), link));
  ASSERT_TRUE(windows::WidePath(JoinPath(temp.path(), "real"), target));
  // Wine answers the call with success and makes nothing.
  if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
      ::GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    // Reached when the call fails, and also when it reports success but no link can be found
    // afterwards.
    GTEST_SKIP() << "no symbolic link can be made here";
  }
  auto open = fs.OpenFolder(temp.path());
  ASSERT_TRUE(open);
  std::string name;
  // Neither entry expected here is a plain file, so a kind that Next left unset would fail the
  // checks in the loop.
  EntryKind kind = EntryKind::kFile;
  std::vector<std::string> seen;
  while (open->Next(name, kind)) {
    seen.push_back(name);
    if (name == "link") {
      EXPECT_EQ(kind, EntryKind::kLinkToFolder);
    }
    if (name == "real") {
      EXPECT_EQ(kind, EntryKind::kFolder);
    }
  }
  std::sort(seen.begin(), seen.end());
  // The order of a walk is not relied on, hence the sort. Finding both names also proves that both
  // checks of the kind in the loop have run.
  EXPECT_EQ(seen, (std::vector<std::string>{"link", "real"}));
  // Opening by name from the folder held open refuses the link, while IdentifyFolder below follows
  // it when given the full path.
  EXPECT_FALSE(open->OpenFolder("link"));
  EXPECT_TRUE(open->OpenFolder("real"));
  // The folder named by the link itself is followed, as a start is.
  FolderIdentity through_link;
  FolderIdentity real;
  ASSERT_TRUE(fs.IdentifyFolder(JoinPath(temp.path(), "link"), through_link));
  ASSERT_TRUE(fs.IdentifyFolder(JoinPath(temp.path(), "real"), real));
  EXPECT_EQ(through_link, real);
  ::RemoveDirectoryW(link.c_str());
}

TEST(WindowsFileSystem, AFailedChangeSaysWhyInTheErrnoOfItsWindowsError) {
  test::TempFolder temp;
  IFileSystem& fs = RealFileSystem();
  const std::string file = JoinPath(temp.path(), "file");
  ASSERT_TRUE(WriteFileAtomically(fs, file, "x", false));
  // The calls run while the table is built, one row after the other. Each FsResult keeps its own
  // error, so a later call cannot change what an earlier row reports.
  const struct {
    const char* what;
    FsResult result;
    int error;
  } cases[] = {
      {"a folder made twice", fs.CreateFolder(temp.path()), EEXIST},
      {"a folder in a missing one", fs.CreateFolder(JoinPath(temp.path(), "none/sub")), ENOENT},
      {"a missing file deleted", fs.DeleteFile(JoinPath(temp.path(), "none")), ENOENT},
      {"a folder deleted as a file", fs.DeleteFile(temp.path()), EISDIR},
      {"a rename of a missing file", fs.RenameFile(JoinPath(temp.path(), "none"), JoinPath(temp.path(), "x")), ENOENT},
      {"a name that is not UTF-8", fs.CreateFolder(JoinPath(temp.path(), "\xff")), EILSEQ},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result.error(), c.error);
  }
  // A rename never replaces, whatever the case of the name it meets.
  ASSERT_TRUE(WriteFileAtomically(fs, JoinPath(temp.path(), "taken"), "t", false));
  EXPECT_EQ(fs.RenameFile(file, JoinPath(temp.path(), "TAKEN")).error(), EEXIST);
}

TEST(WindowsFileSystem, DevicesAreNoFilesToOpen) {
  test::TempFolder temp;
  IFileSystem& fs = RealFileSystem();
  // A device name counts inside an ordinary folder too, in small letters and with an extension, as
  // "nul.txt" shows. Both modes are tried because a write to NUL could otherwise seem to succeed
  // while its bytes vanish.
  for (const char* device : {"NUL", "CON", "nul.txt"}) {
    SCOPED_TRACE(device);
    EXPECT_FALSE(fs.Open(JoinPath(temp.path(), device), OpenMode::kReadBinary));
    EXPECT_FALSE(fs.Open(JoinPath(temp.path(), device), OpenMode::kWriteText));
  }
  EXPECT_FALSE(fs.Open(temp.path(), OpenMode::kReadBinary));
}

TEST(WindowsRunLock, OneRunPerFolderWhateverTheCaseOfItsName) {
  test::TempFolder temp;
  std::string upper = temp.path();
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // byte of a UTF-8 name can have as a plain char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  CRunLock first;
  CRunLock second;
  ASSERT_EQ(first.Acquire(temp.path(), false), CRunLock::Outcome::kHeld);
  // The lock is held against another CRunLock of the same process too, not just against other
  // processes.
  EXPECT_EQ(second.Acquire(upper, false), CRunLock::Outcome::kBusy);
  first.Release();
  // Release frees the folder at once, and a separator at the end of the path makes no difference.
  EXPECT_EQ(second.Acquire(upper + "/", false), CRunLock::Outcome::kHeld);
  // A folder that does not exist gives kUnlockable, not kBusy, so a caller can tell a wrong path
  // from another run at work. A released lock object can be asked again.
  EXPECT_EQ(first.Acquire(JoinPath(temp.path(), "missing"), false), CRunLock::Outcome::kUnlockable);
}

}  // namespace
}  // namespace velnor
