// SPDX-License-Identifier: MIT
// The start folder a program is told to use: the per-user data folder from
// the environment, and the folder made when missing.

#include "platform/start_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/memory_file_system.h"
#include "support/posix_calls.h"

namespace velnor::test {
namespace {

// Sets an environment variable for one scope (nullptr unsets it).
class CScopedEnv {
 public:
  // The old value is copied into old_ before Set runs, since a later setenv may overwrite the text
  // getenv points to. A variable that was not set leaves old_ empty, which differs from one set to
  // an empty text.
  CScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(name, value);
  }
  // What had no value before is unset again rather than left empty, so the next user of the
  // environment finds it as it was.
  ~CScopedEnv() { Set(name_, old_ ? old_->c_str() : nullptr); }
  CScopedEnv(const CScopedEnv&) = delete;
  CScopedEnv& operator=(const CScopedEnv&) = delete;

 private:
  static void Set(const char* name, const char* value) {
#ifdef _WIN32
    // An empty value removes the variable there.
    ::_putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
#endif
  }

  // Just the pointer is kept, and the destructor still needs it: the name must outlive the object,
  // as a literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StartFolder, UserDataFolderFollowsTheBaseDirectoryRules) {
  VELNOR_SKIP_ON_WINDOWS("the base directory rules are Linux's; Windows takes LOCALAPPDATA");
  // A nullptr leaves the variable unset. An empty or relative XDG_DATA_HOME counts as none:
  // "relative/data" with HOME "/home/u" gives the folder below /home/u/.local/share. With no
  // usable HOME either, the answer is an empty text.
  const struct {
    const char* data_home;
    const char* home;
    std::string folder;
  } cases[] = {
      {"/data", "/home/u", "/data/velnor-extractor"},
      {nullptr, "/home/u", "/home/u/.local/share/velnor-extractor"},
      {"", "/home/u", "/home/u/.local/share/velnor-extractor"},
      {"relative/data", "/home/u", "/home/u/.local/share/velnor-extractor"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.data_home ? c.data_home : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    // Both objects live to the end of the pass, so the call sees this row's values and the next
    // row starts from the real environment.
    CScopedEnv data_home("XDG_DATA_HOME", c.data_home);
    CScopedEnv home("HOME", c.home);
    EXPECT_EQ(UserDataStartFolder(), c.folder);
  }
}

TEST(StartFolder, IsMadeWithItsMissingParents) {
  MemoryFileSystem fs;
  fs.AddFolder("/home/u");
  fs.AddFile("/home/u/file", "");
  std::string error;
  ASSERT_TRUE(MakeStartFolder(fs, "/home/u/.local/share/velnor-extractor", error)) << error;
  EXPECT_TRUE(fs.HasFolder("/home/u/.local/share/velnor-extractor"));
  // Only the missing levels are made; an existing folder is simply taken.
  EXPECT_EQ(fs.PathsOf(FsOp::kCreateFolder),
            (std::vector<std::string>{"/home/u/.local", "/home/u/.local/share", "/home/u/.local/share/velnor-extractor"}));
  ASSERT_TRUE(MakeStartFolder(fs, "/home/u", error)) << error;

  // The text after the colon names the level that blocks, which need not be the folder asked for:
  // /home/u/file stops /home/u/file/below.
  const struct {
    std::string folder;
    std::string error;
  } refusals[] = {
      {"/home/u/file", "The start folder /home/u/file cannot be made: /home/u/file is not a folder"},
      {"/home/u/file/below", "The start folder /home/u/file/below cannot be made: /home/u/file is not a folder"},
      {"relative", "The start folder must be a full path: relative"},
      {"", "The start folder must be a full path: "},
  };
  for (const auto& r : refusals) {
    EXPECT_FALSE(MakeStartFolder(fs, r.folder, error));
    EXPECT_EQ(error, r.error);
  }
  // The failure is set on the missing parent, yet the message names the whole folder asked for.
  fs.Fail(FsOp::kCreateFolder, "/home/u/denied");
  EXPECT_FALSE(MakeStartFolder(fs, "/home/u/denied/x", error));
  EXPECT_EQ(error, "Could not create the start folder /home/u/denied/x");
}

}  // namespace
}  // namespace velnor::test
