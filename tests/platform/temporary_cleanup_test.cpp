// SPDX-License-Identifier: MIT
// A run ended by SIGINT, SIGTERM or SIGHUP in the middle of an atomic save:
// the named temporary goes with it, the target stays as it was, and the run
// still ends by that signal. Each case runs in a child process that takes the
// named fallback (the one that keeps a name on disk while it writes) and
// signals itself halfway through the save.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/temporary_cleanup.h"
#include "support/named_temporaries.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

using test::ListFolder;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

enum class Save { kReplacing, kNew, kSignalledToAnotherThread };

struct SaveCase {
  const char* name;
  Save save;
};

constexpr SaveCase kSaves[] = {
    {"a save that replaces its target", Save::kReplacing},
    {"a save of a new file", Save::kNew},
    // As in the desktop, whose threads of Qt may be the one the signal finds.
    {"a signal that reaches another thread", Save::kSignalledToAnotherThread},
};

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// More than a buffer's worth, so that bytes are on disk when the signal comes.
const std::string kNewBytes(200 * 1024, 'n');

// The child's part: it returns only when something went wrong before the
// signal, so the death test sees an exit instead of the signal.
void SaveAndSignal(const TempFolder& dir, Save save, int signal_number) {
  ::alarm(60);  // a child that never ends dies of SIGALRM instead of hanging the test
  InstallTemporaryCleanupOnSignals();
  AllowUnnamedTemporaryFiles(false);
  auto file = save == Save::kNew ? RealFileSystem().OpenAtomicNew(dir / "new", false)
                                 : RealFileSystem().OpenAtomic(dir / "target", false);
  if (!file || !file->Write(kNewBytes.data(), kNewBytes.size())) ::_exit(3);
  // The fault to mend must be there: a temporary name beside the target.
  if (ListFolder(dir.path()).size() != 2) ::_exit(4);
  if (save != Save::kSignalledToAnotherThread) {
    ::raise(signal_number);
    ::_exit(5);
  }
  std::thread other([] {
    for (;;) ::pause();
  });
  other.detach();
  sigset_t ending;
  sigemptyset(&ending);
  for (const int s : kEndingSignals) sigaddset(&ending, s);
  ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  ::kill(::getpid(), signal_number);
  for (;;) ::pause();  // still blocked here: only the other thread can take it
}

TEST(InterruptedSave, EveryEndingSignalRemovesTheTemporaryAndEndsTheRunByIt) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child works in this test's folder
  for (const SaveCase& c : kSaves) {
    for (const int signal_number : kEndingSignals) {
      SCOPED_TRACE(std::string(c.name) + ", " + ::strsignal(signal_number));
      TempFolder dir;
      WriteFile(dir / "target", "old bytes");
      EXPECT_EXIT(SaveAndSignal(dir, c.save, signal_number), testing::KilledBySignal(signal_number), "");
      EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"target"});
      EXPECT_EQ(ReadFile(dir / "target"), "old bytes");
    }
  }
}

// A worker process forked with a copy of the table removes nothing of its
// parent's when it is ended.
TEST(InterruptedSave, AForkedChildEndedByASignalLeavesItsParentsSaveAlone) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::NamedTemporariesOnly named_only;
  TempFolder dir;
  WriteFile(dir / "target", "old bytes");
  auto file = RealFileSystem().OpenAtomic(dir / "target", false);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write(kNewBytes.data(), kNewBytes.size()));
  EXPECT_EXIT(
      {
        InstallTemporaryCleanupOnSignals();
        ::raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(ListFolder(dir.path()).size(), 2u);
  ASSERT_TRUE(file->Close());
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"target"});
  EXPECT_EQ(ReadFile(dir / "target"), kNewBytes);
}

// Started under nohup, a run must outlive a hang-up and finish its save.
TEST(InterruptedSave, AnIgnoredSignalStaysIgnored) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempFolder dir;
  WriteFile(dir / "target", "old bytes");
  const auto save_through_a_hang_up = [&dir] {
    ::signal(SIGHUP, SIG_IGN);
    InstallTemporaryCleanupOnSignals();
    AllowUnnamedTemporaryFiles(false);
    auto file = RealFileSystem().OpenAtomic(dir / "target", false);
    if (!file || !file->Write(kNewBytes.data(), kNewBytes.size())) ::_exit(3);
    ::raise(SIGHUP);
    ::_exit(file->Close() ? 0 : 6);
  };
  EXPECT_EXIT(save_through_a_hang_up(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"target"});
  EXPECT_EQ(ReadFile(dir / "target"), kNewBytes);
}

}  // namespace
}  // namespace velnor
