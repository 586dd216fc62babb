// SPDX-License-Identifier: MIT
#pragma once
// The application object: loads the title, makes the one main window and
// shows it.

#include <memory>
#include <string>

#include "app/main_frame.h"
#include "platform/run_lock.h"

namespace velnor {

constexpr Color kDialogBackground{192, 192, 192};
constexpr Color kDialogText{0, 0, 0};

class CExtractorApp {
 public:
  CExtractorApp(IDesktop& desktop, IFileSystem& fs) : CExtractorApp(desktop, fs, ProcessCurrentFolder()) {}
  // Working in start_folder (a full path) instead of the current folder.
  CExtractorApp(IDesktop& desktop, IFileSystem& fs, std::string start_folder)
      : m_desktop(desktop), m_fs(fs), m_startFolder(std::move(start_folder)) {}

  // The start-up of the program; true to go on and run the message loop.
  // False when the main window could not be made ready (another run works in
  // the start folder, or a buffer could not be allocated); the program then
  // ends with status 1.
  bool InitInstance();

  CMainFrame* m_pMainFrame = nullptr;

 private:
  IDesktop& m_desktop;
  IFileSystem& m_fs;
  std::string m_startFolder;
  CRunLock m_runLock;  // before the frame: released after it is gone
  std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace velnor
