// SPDX-License-Identifier: MIT
#pragma once
// A started CMainFrame on the headless desktop, in a fresh start folder.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/main_frame.h"
#include "support/frame_access.h"
#include "platform/headless/headless_desktop.h"
#include "support/temp_folder.h"

namespace velnor::test {

class FrameTest : public ::testing::Test {
 protected:
  // Starts the program; call after preparing the start folder.
  CMainFrame& Start(CAllocator* allocator = nullptr) {
    frame_ = std::make_unique<CMainFrame>(desktop_, RealFileSystem(), kTitleString, allocator);
    return *frame_;
  }
  CMainFrame& frame() { return *frame_; }
  HeadlessDesktop& desktop() { return desktop_; }
  const TempFolder& start() const { return start_; }
  // Runs body while the About box is up: the program is busy then, as it is
  // whenever a dialog or confirmation of its own is shown.
  void WhileBusy(const std::function<void()>& body) {
    desktop_.dialog_scripts.push_back([body](HeadlessDialog& d) {
      body();
      d.Press(1);
    });
    desktop_.Command(ID_ABOUT);
  }
  // Runs ticks until the state is `state` (or nothing runs any more).
  bool TickUntilState(int state, int max_ticks = 100000) {
    return desktop_.RunUntil([&] { return frame_->View().State() == state; }, max_ticks);
  }

  TempFolder start_;
  HeadlessDesktop desktop_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace velnor::test
