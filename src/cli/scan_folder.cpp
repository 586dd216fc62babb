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
  if (full.size() >= sizeof(frame.m_options.szScanFolder)) {
    session.Fail("The folder to scan has more than " +
                 std::to_string(sizeof(frame.m_options.szScanFolder) - 1) + " characters: " + full);
    return {};
  }
  return full;
}

void ChooseScanFolder(CCliSession& session, const std::string& full_path) {
  HeadlessDesktop& desktop = session.desktop();
  desktop.folders.push_back(full_path);
  desktop.folder_picker_titles.clear();
  session.frame().OnSetFolder();
  if (!desktop.folder_picker_titles.empty()) return;

  // Set Folder to Scan has not shown its picker: do its work here.
  desktop.folders.clear();
  CMainFrame& frame = session.frame();
  SetField(frame.m_options.szScanFolder, full_path.c_str());
  frame.ChangeFolder(frame.m_szStartDir);
  if (!frame.WriteOptions()) session.Fail("Could not write file!");
  frame.RequestState(STATE_PREPARE);
}

}  // namespace velnor::cli
