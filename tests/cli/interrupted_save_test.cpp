// SPDX-License-Identifier: MIT
// Both programs ended by SIGINT, SIGTERM or SIGHUP halfway through a save. A
// preloaded library signals the program at the same point of every run: at
// the first write to a named temporary (the run's first save then changes
// nothing: the folder is as it was), or as a temporary name is about to be
// renamed over its target (the save then ends first: the folder is as an
// uninterrupted run leaves it). Either way no temporary is left and the run
// ends by the signal.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

const std::string kSamples = std::string(VELNOR_SOURCE_DIR) + "/samples";
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

enum class Program { kCommandLine, kDesktop };

struct InterruptCase {
  const char* name;
  Program program;
  std::vector<std::string> args;
  bool with_options;  // options.dat there before the run, naming samples/ as the folder to scan
  const char* point;  // "write" or "rename"
  // A file the run writes before its first save, kept as a whole run leaves
  // it; nullptr when there is none.
  const char* written_before = nullptr;
};

// A command that works makes options.dat at start-up; setting a value to its
// default then saves the same bytes again.
const std::vector<std::string> kStartUpSave = {"options", "--max-per-list", "300"};

const InterruptCase kCases[] = {
    {"options.dat made at start-up", Program::kCommandLine, kStartUpSave, false, "write"},
    {"options.dat made at start-up, at the rename", Program::kCommandLine, kStartUpSave, false, "rename"},
    {"options.dat replaced", Program::kCommandLine, {"options", "--max-per-list", "7"}, true, "write"},
    {"options.dat replaced, at the rename", Program::kCommandLine, {"options", "--max-per-list", "7"}, true,
     "rename"},
    // The scan appends to rejected.txt as it goes; its first save is the
    // hand-off file default.dat, before the list.
    {"a scan", Program::kCommandLine, {"scan", "--name", "Caught"}, true, "write", "rejected.txt"},
    {"the desktop's options.dat", Program::kDesktop, {}, false, "write"},
    {"the desktop's options.dat, at the rename", Program::kDesktop, {}, false, "rename"},
};

// Starts the program in folder with home as its home, signalled at point by
// signal_number (no signal when it is 0); the raw status of waitpid.
int RunProgram(const InterruptCase& c, const std::string& folder, const std::string& home, int signal_number,
               const char* start_folder_variable = nullptr) {
  const std::string program = c.program == Program::kDesktop ? VELNOR_DESKTOP_PATH : VELNOR_CLI_PATH;
  std::vector<std::string> words{program};
  if (c.program == Program::kDesktop) words.insert(words.end(), {"-platform", "offscreen"});
  words.insert(words.end(), c.args.begin(), c.args.end());
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // A program started the ordinary way: the signals at their default
    // action and let through, whatever this test was started with.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int s : kEndingSignals) ::signal(s, SIG_DFL);
    const int null = ::open("/dev/null", O_RDWR);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, fd);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (start_folder_variable != nullptr) ::setenv("VELNOR_START_FOLDER", start_folder_variable, 1);
    else ::unsetenv("VELNOR_START_FOLDER");
    if (signal_number != 0) {
      ::setenv("LD_PRELOAD", VELNOR_INTERRUPT_PRELOAD, 1);
      ::setenv("VELNOR_INTERRUPT", (std::to_string(signal_number) + ":" + c.point).c_str(), 1);
      // A sanitizer's runtime would insist on coming first.
      const char* asan = std::getenv("ASAN_OPTIONS");
      ::setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
    }
    ::alarm(60);  // a run that never ends dies of SIGALRM instead of hanging the test
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return status;
}

void Prepare(const InterruptCase& c, const std::string& folder) {
  MakeFolder(folder);
  if (!c.with_options) return;
  Settings settings;
  settings.scan_folder = kSamples;
  settings.output_folder = folder;
  WriteFile(folder + "/options.dat", OptionsBytes(settings));
}

std::string DescribeStatus(int status) {
  if (WIFSIGNALED(status)) return std::string("killed by ") + ::strsignal(WTERMSIG(status));
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  return "status " + std::to_string(status);
}

TEST(InterruptedSave, NoProgramLeavesATemporaryAndEachEndsByTheSignal) {
  TempFolder home;
  const std::string folder = home / "start";
  for (const InterruptCase& c : kCases) {
    if (c.program == Program::kDesktop && std::strlen(VELNOR_DESKTOP_PATH) == 0) continue;
    // What a run in the same folder leaves when nothing stops it; the
    // desktop's start-up writes the same options.dat as the command line's.
    InterruptCase whole = c;
    if (c.program == Program::kDesktop) whole = {c.name, Program::kCommandLine, kStartUpSave, false, c.point};
    for (const int signal_number : kEndingSignals) {
      SCOPED_TRACE(std::string(c.name) + ", " + ::strsignal(signal_number));
      Prepare(whole, folder);
      const std::map<std::string, std::string> before = Snapshot(folder);
      ASSERT_EQ(DescribeStatus(RunProgram(whole, folder, home.path(), 0)), "exit 0");
      const std::map<std::string, std::string> completed = Snapshot(folder);
      std::filesystem::remove_all(folder);
      std::map<std::string, std::string> expected = completed;
      if (std::strcmp(c.point, "write") == 0) {
        expected = before;
        if (c.written_before != nullptr) expected[c.written_before] = completed.at(c.written_before);
      }

      Prepare(c, folder);
      const int status = RunProgram(c, folder, home.path(), signal_number);
      EXPECT_EQ(DescribeStatus(status), std::string("killed by ") + ::strsignal(signal_number));
      EXPECT_EQ(Snapshot(folder), expected);
      std::filesystem::remove_all(folder);
    }
  }
}

// Both programs take the start folder VELNOR_START_FOLDER names, relative to
// the folder they were started in: the desktop's first save, options.dat,
// lands there (the run ends by the signal just after it).
TEST(InterruptedSave, BothProgramsStartInTheFolderTheEnvironmentNames) {
  TempFolder home;
  const std::string folder = home / "start";
  const InterruptCase cases[] = {
      {"the desktop", Program::kDesktop, {}, false, "rename"},
      {"the command line", Program::kCommandLine, kStartUpSave, false, "rename"},
  };
  for (const InterruptCase& c : cases) {
    if (c.program == Program::kDesktop && std::strlen(VELNOR_DESKTOP_PATH) == 0) continue;
    SCOPED_TRACE(c.name);
    MakeFolder(folder);
    const int status = RunProgram(c, folder, home.path(), SIGTERM, "elsewhere/velnor");
    EXPECT_EQ(DescribeStatus(status), std::string("killed by ") + ::strsignal(SIGTERM));
    EXPECT_TRUE(FileExists(folder + "/elsewhere/velnor/options.dat"));
    EXPECT_FALSE(FileExists(folder + "/options.dat"));
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace velnor::test
