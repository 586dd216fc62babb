// SPDX-License-Identifier: MIT
#include "cli/scan_folder.h"

#include "cli/cli_session.h"

namespace velnor::cli {

std::string CheckScanFolder(CCliSession& session, const std::string& folder) {
  CMainFrame& frame = session.frame();
  // Relative to the folder the command was started in, the start folder.
  const std::string full = AbsolutePath(frame.View().StartFolder(), folder);
  if (!session.fs().IsFolder(full)) {
    session.Fail(NoticeId::kScanFolderUnopened, "Could not open folder to scan " + full, {.path = full});
    return {};
  }
  // Set Folder refuses such a path too, but only after the Options dialog
  // may have written: checked here, nothing is stored at all.
  if (full.size() >= sizeof(COptionsRecord::szScanFolder)) {
    session.Fail(NoticeId::kScanFolderTooLong, "Folder path is too long!", {.path = full});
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
