// SPDX-License-Identifier: MIT
#pragma once
// A started frame for the list steps: the default output folder (HOME/Lists,
// inside the test's start folder), helpers to put lists there and addresses
// into the table, and a file system that fails chosen operations (over the
// one in memory, or the disk's).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/frame_fixture.h"

namespace velnor::test {

class ListsTest : public FrameTest {
 protected:
  explicit ListsTest(FrameFiles where = FrameFiles::kInMemory) : FrameTest(where) {}
  // Starts on the faulty file system (which fails nothing until told).
  CMainFrame& StartLists() { return StartOn(fs_); }
  std::string Out() const { return start() / "Lists"; }
  std::string OutFile(const std::string& name) const { return JoinPath(Out(), name); }

  // Changes the settings in memory and in options.dat.
  void SetOptions(const std::function<void(COptionsRecord&)>& change) {
    COptionsRecord changed = frame().View().Settings();
    change(changed);
    ASSERT_TRUE(frame().ApplyOptions(changed));
  }
  // A list file in the output folder, shown in both boxes.
  void AddList(const std::string& name, const std::string& bytes) {
    WriteFile(OutFile(name), bytes);
    CFrameAccess::AddListName(frame(), name);
  }
  // Puts texts into the address table as a scan would.
  void Fill(const std::vector<std::string>& texts) {
    for (const auto& text : texts) CFrameAccess::AddUnique(frame(), text);
  }
  // Runs one tick of the current state's step.
  void Tick() { desktop().Tick(); }
  void RunState(int state) {
    CFrameAccess::RequestState(frame(), state);
    Tick();
  }
  // Answers the next Save-As dialog with a typed name.
  void AnswerSaveAs(const std::string& name) {
    desktop().dialog_scripts.push_back([name](HeadlessDialog& d) {
      d.Type(1023, name);
      d.Press(1);
    });
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : desktop_.messages) texts.push_back(m.text);
    return texts;
  }

  FaultyFileSystem fs_{files()};
};

}  // namespace velnor::test
