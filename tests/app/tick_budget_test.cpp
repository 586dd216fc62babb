// SPDX-License-Identifier: MIT
// Several scan steps per tick when the desktop has a clock: the tick's
// budget, where it stops early, and that the files and texts are those of one
// step per tick.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <memory>

#include "app/main_frame.h"
#include "platform/headless/headless_desktop.h"
#include "support/frame_fixture.h"
#include "support/memory_file_system.h"

namespace velnor {
namespace {

// A clock that moves only when read: by a fixed step, or not at all.
class SteppingClock final : public IClock {
 public:
  explicit SteppingClock(long long step_us) : step_us_(step_us) {}
  long long NowMicroseconds() override {
    ++readings;
    now_ += step_us_;
    return now_;
  }
  int readings = 0;

 private:
  long long step_us_;
  long long now_ = 0;
};

// Files of the folder to scan (the start folder): good addresses, rejects of
// every kind, duplicates, and one file of three chunks with a candidate cut
// by a chunk border.
void WriteScanFixture(test::MemoryFileSystem& fs, const test::TestFolder& start) {
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    fs.AddFile(start / ("note" + n + ".txt"), "from person" + n + "@example.com to all@example.org; " + n +
                                                 "2345@67890.com averyveryverylongname" + n +
                                                 "@exampledomain.com \"Joe\" <joe" + std::to_string(i % 3) +
                                                 "@mail.example>\n");
  }
  std::string big(2500000, 'q');
  big.replace(999990, 22, " edge.case@border.net ");
  big.replace(2000000, 19, " tail@example.info ");
  fs.AddFile(start / "big.txt", big);
}

// What the scan left: every file of the output folder with its bytes, and
// what the user was shown.
struct ScanResult {
  std::map<std::string, std::string> files;
  std::vector<std::string> messages;
  std::vector<std::string> status;
  int ticks = 0;  // from "Create New List" to the Save-As dialog's step
  int asked_soon = 0;
};

// One run of the program in its own start folder, the fixture written there.
struct Program {
  Program() {
    WriteScanFixture(fs, start);
    if (test::kDefaultsNameTheDrive) fs.AddFile(start / "options.dat", test::HomeDefaults(start.path()));
    frame = std::make_unique<CMainFrame>(desktop, fs, kTitleString, start.path());
  }
  bool TickUntilState(int state) {
    return desktop.RunUntil([&] { return frame->View().State() == state; }, 100000);
  }

  test::MemoryFileSystem fs;
  test::TestFolder start{test::kMemoryStart};
  test::ScopedHome home{start.path()};
  HeadlessDesktop desktop;
  std::unique_ptr<CMainFrame> frame;
};

// A whole scan, from "Create New List" to the saved list, with the given
// clock (none: one step per tick).
ScanResult Scan(IClock* clock) {
  Program p;
  EXPECT_TRUE(p.TickUntilState(STATE_READY));
  p.desktop.clock = clock;
  p.desktop.Command(ID_CREATE_LIST);
  ScanResult result;
  while (p.frame->View().State() != STATE_SAVE_LIST && result.ticks < 100000 && p.desktop.Tick()) ++result.ticks;
  p.desktop.dialog_scripts.push_back([](HeadlessDialog& d) {
    d.Type(1023, "Found");
    d.Press(1);
  });
  EXPECT_TRUE(p.TickUntilState(STATE_LIST_SAVED));
  p.desktop.Tick();
  for (const std::string& name : p.fs.Names(p.start / "Lists")) result.files[name] = p.fs.FileBytes(p.start / ("Lists/" + name));
  for (const MessageRecord& m : p.desktop.messages) result.messages.push_back(m.caption + ": " + m.text);
  // Each run has its own start folder, which the folder line names.
  for (const DrawnText& t : p.desktop.drawn)
    if (t.text.rfind("Folder to Scan:", 0) != 0) result.status.push_back(t.text);
  result.asked_soon = p.desktop.ticks_asked_soon;
  return result;
}

TEST(TickBudget, AScanRunsInFarFewerTicksAndWritesTheSameFiles) {
  const ScanResult one_step = Scan(nullptr);
  SteppingClock clock(1000);  // 1 ms per reading: about 15 steps a tick
  const ScanResult budget = Scan(&clock);

  ASSERT_EQ(one_step.files.size(), 3u);  // the list and two reject files
  EXPECT_NE(one_step.files.at("Found").find("edge.case@border.net"), std::string::npos);
  EXPECT_EQ(budget.files, one_step.files);
  EXPECT_EQ(budget.messages, one_step.messages);
  EXPECT_EQ(budget.status, one_step.status);
  EXPECT_GT(one_step.ticks, 30);
  EXPECT_LE(budget.ticks * 10, one_step.ticks);
  EXPECT_GT(budget.ticks, 1);  // the budget did end ticks
  EXPECT_GE(budget.asked_soon, budget.ticks - 1);
  EXPECT_EQ(one_step.asked_soon, 0);
}

TEST(TickBudget, ATickStopsWhereTheScanStatesEndOrItsBudgetIsSpent) {
  for (const long long step_us : {0LL, 20000LL}) {
    SCOPED_TRACE(step_us == 0 ? "a clock that stands still" : "a clock past the budget at once");
    Program p;
    SteppingClock clock(step_us);
    p.desktop.clock = &clock;
    // The first tick prepares and stops in STATE_READY, outside the scan.
    ASSERT_TRUE(p.desktop.Tick());
    EXPECT_EQ(p.frame->View().State(), STATE_READY);
    ASSERT_GT(p.frame->View().Counters().m_nFilesFound, 12);

    p.desktop.Command(ID_CREATE_LIST);
    p.desktop.Tick();
    if (step_us == 0) {
      // The whole walk in one tick, up to the save step, which waits for
      // the next tick.
      EXPECT_EQ(p.frame->View().State(), STATE_SAVE_LIST);
      EXPECT_EQ(p.frame->View().Counters().m_nFilesProcessed, p.frame->View().Counters().m_nFilesFound);
      EXPECT_TRUE(p.desktop.dialogs_shown.empty());
      EXPECT_EQ(p.desktop.ticks_asked_soon, 1);  // the save step need not wait for the timer
    } else {
      // Still one step per tick: NextFile looks at one entry a tick, the
      // tick after the one that took a file opens it.
      EXPECT_EQ(p.desktop.ticks_asked_soon, 1);
      while (p.frame->View().State() == STATE_NEXT_FILE) p.desktop.Tick();
      EXPECT_EQ(p.frame->View().State(), STATE_OPEN_FILE);
      p.desktop.Tick();
      EXPECT_EQ(p.frame->View().State(), STATE_READ_CHUNK);
    }
  }
}

TEST(TickBudget, ATickEndsWithTheStepThatShowedAMessage) {
  Program p;
  // A name the walk lists but nobody can open.
  p.fs.AddFile(p.start / "dangling.txt", "");
  p.fs.Fail(test::FsOp::kOpen, p.start / "dangling.txt");
  ASSERT_TRUE(p.TickUntilState(STATE_READY));
  SteppingClock clock(0);
  p.desktop.clock = &clock;
  bool shown = false;
  p.desktop.on_message = [&](const MessageRecord& m, Answer&) {
    shown = shown || m.text == "Could not open input file dangling.txt";
    return false;
  };
  p.desktop.Command(ID_CREATE_LIST);
  for (int ticks = 0; !shown && ticks < 100; ++ticks) p.desktop.Tick();
  ASSERT_TRUE(shown);
  // The tick stopped after the step that showed it although the frozen
  // clock left budget: the walk goes on at the next tick.
  EXPECT_EQ(p.frame->View().State(), STATE_NEXT_FILE);
  const int processed = p.frame->View().Counters().m_nFilesProcessed;
  p.desktop.Tick();
  EXPECT_EQ(p.frame->View().State(), STATE_SAVE_LIST);
  EXPECT_GT(p.frame->View().Counters().m_nFilesProcessed, processed);
}

TEST(TickBudget, TheProgressFollowsTheScanAndIsHiddenOutsideIt) {
  Program p;
  ASSERT_TRUE(p.TickUntilState(STATE_READY));
  EXPECT_FALSE(p.desktop.progress.running);
  const int found = p.frame->View().Counters().m_nFilesFound;
  p.desktop.Command(ID_CREATE_LIST);
  std::vector<int> seen;
  while (p.desktop.Tick() && p.frame->View().State() != STATE_SAVE_LIST) {
    EXPECT_TRUE(p.desktop.progress.running);
    EXPECT_EQ(p.desktop.progress.found, found);
    if (seen.empty() || seen.back() != p.desktop.progress.processed) seen.push_back(p.desktop.progress.processed);
  }
  // The walk's first entries are folders: none taken yet.
  if (!seen.empty() && seen.front() == 0) seen.erase(seen.begin());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 1);
  EXPECT_EQ(seen.back(), found);
  EXPECT_EQ(static_cast<int>(seen.size()), found);
  EXPECT_FALSE(p.desktop.progress.running);  // the walk is done: the save step is next
}

}  // namespace
}  // namespace velnor
