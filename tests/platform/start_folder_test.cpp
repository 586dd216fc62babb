// The start folder a program is told to use: the per-user data folder from
// the environment, made when missing, and paths typed where the command was.

#include "platform/start_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace velnor::test {
namespace {

// Sets an environment variable for one scope (nullptr unsets it).
class CScopedEnv {
 public:
  CScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~CScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  CScopedEnv(const CScopedEnv&) = delete;
  CScopedEnv& operator=(const CScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StartFolder, UserDataFolderFollowsTheBaseDirectoryRules) {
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
    CScopedEnv data_home("XDG_DATA_HOME", c.data_home);
    CScopedEnv home("HOME", c.home);
    EXPECT_EQ(UserDataStartFolder(), c.folder);
  }
}

TEST(StartFolder, IsMadeWithItsParentsAndEntered) {
  TempFolder temp;
  std::string error;
  ASSERT_TRUE(EnterStartFolder(temp / "a/b/c", error)) << error;
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
  EXPECT_EQ(std::string(cwd), temp / "a/b/c");
  // An existing folder is simply entered.
  ASSERT_TRUE(EnterStartFolder(temp / "a", error)) << error;

  WriteFile(temp / "file", "");
  for (const std::string& folder : {temp / "file", temp / "file/below"}) {
    EXPECT_FALSE(EnterStartFolder(folder, error));
    EXPECT_EQ(error, "Could not create the start folder " + folder + ": Not a directory");
  }
  EXPECT_FALSE(EnterStartFolder("", error));
  EXPECT_EQ(error, "The start folder cannot be empty.");
  ASSERT_EQ(::chdir(temp.path().c_str()), 0);
}

TEST(StartFolder, PathsAreTakenWhereTheyWereTyped) {
  EXPECT_EQ(FromInvocationFolder("scan", "/home/u"), "/home/u/scan");
  EXPECT_EQ(FromInvocationFolder("/abs/scan", "/home/u"), "/abs/scan");
  EXPECT_EQ(FromInvocationFolder("", "/home/u"), "");
  EXPECT_EQ(FromInvocationFolder("scan", ""), "scan");
}

}  // namespace
}  // namespace velnor::test
