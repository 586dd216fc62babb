// SPDX-License-Identifier: MIT
#pragma once
// The desktop as the work logic sees it: message boxes, the two list boxes,
// push buttons, modal dialogs, the folder picker, the timer, painting, quit,
// links and help. CMainFrame talks to the screen only through IDesktop; the
// Qt layer and the headless layer implement it.

#include <string>
#include <vector>

#include "platform/list_details.h"

namespace velnor {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct Color {
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  bool operator==(const Color&) const = default;
};

enum class Icon { kNone, kWarning, kQuestion };
enum class Buttons { kOk, kYesNo };
enum class Answer { kOk, kYes, kNo };
// What a message box says: a failure, a question, or a notice that needs no
// action. The command line's exit status follows the kind.
enum class MessageKind { kError, kQuestion, kInformation };
// The caption of every box that tells of a failure.
constexpr const char* kErrorCaption = "Error";
// The question before lists are deleted. Its Yes destroys, so its default
// button is No: Enter alone keeps the lists.
constexpr const char* kConfirmDeleteCaption = "Please Confirm Delete!";
inline bool DefaultsToNo(const std::string& caption) { return caption == kConfirmDeleteCaption; }
// A box's kind follows from how it is shown, so that no box can say "Error"
// and pass for a notice: captioned "Error" it is an error, else a Yes/No box
// is a question and any other a notice.
inline MessageKind KindOf(const std::string& caption, Buttons buttons) {
  if (caption == kErrorCaption) return MessageKind::kError;
  return buttons == Buttons::kYesNo ? MessageKind::kQuestion : MessageKind::kInformation;
}

// What the main window says of the deep scan, as facts: which of its
// switches the scans use, and the report the last scan wrote. The desktop
// words it; nothing is learnt from a text.
struct DeepScanSign {
  bool subfolders = false;
  bool documents = false;
  bool mail = false;
  std::string report;  // the full path of the report the last scan wrote; empty: none

  // Whether there is anything to say: without a switch on and a report
  // written, the window shows nothing of the deep scan.
  bool Shown() const { return subfolders || documents || mail || !report.empty(); }
  bool operator==(const DeepScanSign&) const = default;
};

// What painting may do: a surface clipped to the invalid part of the window.
class IDrawingSurface {
 public:
  virtual ~IDrawingSurface() = default;
  // Outline with the default pen (one pixel, black) and fill with the colour.
  virtual void DrawRectangle(const Rect& rect, Color fill) = 0;
  virtual void SetTransparentText() = 0;
  virtual void SetTextColor(Color color) = 0;
  virtual void DrawText(int x, int y, const char* text, int length) = 0;
};

// What a tick measures its work with, in microseconds from any fixed start.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual long long NowMicroseconds() = 0;
};

// A shown dialog as its logic sees it. Control ids are the templates' own.
class IDialogControls {
 public:
  virtual ~IDialogControls() = default;
  virtual std::string GetText(int control_id) = 0;
  virtual void SetText(int control_id, const std::string& text) = 0;
  virtual bool IsChecked(int control_id) = 0;
  virtual void SetChecked(int control_id, bool checked) = 0;
  virtual void SetFocus(int control_id) = 0;
  // A message box owned by the dialog.
  virtual Answer MessageBox(const std::string& text, const std::string& caption, Icon icon,
                            Buttons buttons) = 0;
  virtual void EndDialog(int result) = 0;
};

// The behaviour of one modal dialog, independent of how it is drawn.
class IDialogLogic {
 public:
  virtual ~IDialogLogic() = default;
  // The template: "OPTIONS_DIALOG", "SAVE_AS", "RENAME" or "ABOUT".
  virtual const char* TemplateName() const = 0;
  virtual void OnInitDialog(IDialogControls& dialog) = 0;
  // 1 is the default button and Enter; 2 is Cancel, Esc and the close box.
  // A dialog stays open until its logic calls EndDialog.
  virtual void OnCommand(int command_id, IDialogControls& dialog) = 0;
};

// The main window's side of the conversation: what the desktop delivers.
class IWindowClient {
 public:
  virtual ~IWindowClient() = default;
  virtual void OnTimer(int timer_id) = 0;
  virtual void OnCommand(int command_id) = 0;
  virtual void OnClose() = 0;
  // Draws into the invalid part of the window.
  virtual void PaintStatus(IDrawingSurface& surface) = 0;
  // A folder the user dropped onto the window (an existing directory).
  virtual void OnDropFolder(const std::string& /*path*/) {}
  // The user asked for the details of the list at index of a list box (its
  // context menu), in whatever state the work is.
  virtual void OnListDetails(int /*list_box*/, int /*index*/) {}
  // The user chose to save a list's chart, drawn as the PNG bytes png, at
  // path (a full path).
  virtual void OnSaveListChart(const std::string& /*path*/, const std::string& /*png*/) {}
};

class IDesktop {
 public:
  virtual ~IDesktop() = default;

  // The main window: created once, with its title, outer rectangle and the
  // menu "DialogMenu"; the client receives its timer, commands and paints.
  virtual bool CreateMainWindow(IWindowClient& client, const std::string& title, const Rect& rect) = 0;
  // Shows the main window and paints it at once.
  virtual void ShowMainWindow() {}
  // The colours of every dialog and message box the program shows.
  virtual void SetDialogColors(Color /*background*/, Color /*text*/) {}
  // The accelerators Delete, F1 and F5; false when they cannot be set up.
  virtual bool LoadAccelerators() = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;

  virtual Answer MessageBox(const std::string& text, const std::string& caption, Icon icon,
                            Buttons buttons) = 0;

  // Multiple-selection list boxes, addressed by control id.
  virtual bool CreateListBox(int control_id, const Rect& rect) = 0;
  virtual void DestroyListBox(int control_id) = 0;
  virtual void ListAppend(int control_id, const std::string& text) = 0;
  virtual void ListInsert(int control_id, int index, const std::string& text) = 0;
  virtual void ListDelete(int control_id, int index) = 0;
  virtual int ListCount(int control_id) = 0;
  virtual std::string ListText(int control_id, int index) = 0;
  // First item, from the top, whose text equals text byte for byte; -1 when
  // there is none.
  virtual int ListFindExact(int control_id, const std::string& text) = 0;
  // Every selected index, ascending.
  virtual std::vector<int> ListSelection(int control_id) = 0;

  // Push buttons, addressed by command id.
  virtual bool CreateButton(int command_id, const std::string& caption, const Rect& rect, bool enabled) = 0;
  virtual void DestroyButton(int command_id) = 0;

  // Runs a modal dialog; returns the result passed to EndDialog.
  virtual int RunDialog(IDialogLogic& logic) = 0;
  // Modal folder chooser: true and the full path of an existing folder, or
  // false when nothing was chosen.
  virtual bool BrowseForFolder(const std::string& title, std::string& path) = 0;

  virtual void StartTimer(int timer_id, int period_ms) = 0;
  virtual void StopTimer(int timer_id) = 0;
  virtual void PostQuit(int exit_code) = 0;

  // Marks a rectangle for repainting (with its background erased).
  virtual void Invalidate(const Rect& rect, bool erase) = 0;
  // Paints whatever is marked invalid now, then marks it valid.
  virtual void PaintNow() = 0;

  virtual void OpenAddress(const std::string& url) = 0;
  virtual void ShowHelp() = 0;
  // Shows a folder in the user's file manager; a failure is not reported.
  virtual void OpenFolder(const std::string& /*path*/) {}

  // The clock a tick measures its work with. Without one a tick runs one
  // step; with one it runs scan steps for the tick's budget.
  virtual IClock* TickClock() { return nullptr; }
  // Work waits that need not wait for the timer (a tick ran out of budget in
  // a scan, the walk ended before the save): the next tick may come as soon
  // as the input that waits has been handled.
  virtual void TickAgainSoon() {}
  // Shows a list's details beside the main window (no modal loop).
  virtual void ShowListDetails(const CListDetails& /*details*/) {}
  // How far a scan has come: shown while it runs, hidden otherwise.
  virtual void ShowScanProgress(bool /*running*/, int /*processed*/, int /*found*/) {}
  // A short note that needs no answer, shown for a few seconds: why a
  // request was not carried out. No box, and the work goes on.
  virtual void ShowNote(const std::string& /*text*/) {}
  // What the deep scan is set to and where the last report went: told after
  // every tick, shown in the band under the status area when nothing of
  // more weight (a scan's progress, a note) stands there.
  virtual void ShowDeepScan(const DeepScanSign& /*sign*/) {}
};

}  // namespace velnor
