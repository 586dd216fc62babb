// SPDX-License-Identifier: MIT
#pragma once
// The About box: OK closes it; two buttons open the maker's web pages.

#include "platform/desktop.h"

namespace velnor {

// The maker's web server; the About box's links are paths on it.
inline constexpr const char* kMakerServer = "http://www.velnor.example";

enum : int { IDC_ABOUT_WEBSITE = 1025, IDC_ABOUT_FORUM = 1026 };

class CAboutDlg final : public IDialogLogic {
 public:
  explicit CAboutDlg(IDesktop& desktop) : m_desktop(desktop) {}
  const char* TemplateName() const override { return "ABOUT"; }
  void OnInitDialog(IDialogControls&) override {}
  void OnCommand(int command_id, IDialogControls& dialog) override;

 private:
  IDesktop& m_desktop;
};

}  // namespace velnor
