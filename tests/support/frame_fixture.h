// SPDX-License-Identifier: MIT
#pragma once
// A started CMainFrame on the headless desktop, in a fresh start folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/main_frame.h"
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
  // Runs ticks until the state is `state` (or nothing runs any more).
  bool TickUntilState(int state, int max_ticks = 100000) {
    return desktop_.RunUntil([&] { return frame_->m_nState == state; }, max_ticks);
  }

  TempFolder start_;
  HeadlessDesktop desktop_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace velnor::test
