#include "cli/scan_folder.h"

#include <filesystem>

#include "cli/cli_session.h"

namespace velnor::cli {

std::string CheckScanFolder(CCliSession& session, const std::string& folder) {
  CMainFrame& frame = session.frame();
  // Relative to the folder the command was started in: the steps move the
  // current folder about from start-up on.
  std::string full = (std::filesystem::path(frame.m_szStartDir) / folder).lexically_normal().string();
  while (full.size() > 1 && full.back() == '/') full.pop_back();

  // A folder exists when it can be made the current folder.
  const bool enters = session.fs().ChangeFolder(full);
  session.fs().ChangeFolder(frame.m_szStartDir);
  if (!enters) {
    session.Fail("Could not open folder to scan " + full);
    return {};
  }
  // Set Folder refuses such a path too, but only after the Options dialog
  // may have written: checked here, nothing is stored at all.
  if (full.size() >= sizeof(frame.m_options.szScanFolder)) {
    session.Fail("Folder path is too long!");
    return {};
  }
  return full;
}

bool ChooseScanFolder(CCliSession& session, const std::string& full_path) {
  session.desktop().folders.push_back(full_path);
  session.frame().OnSetFolder();
  return !session.failed();
}

}  // namespace velnor::cli
