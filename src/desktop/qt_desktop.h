// SPDX-License-Identifier: MIT
#pragma once
// The desktop on Qt Widgets: the fixed main window with its menu, shortcuts,
// timer and painted client area, the push buttons and list boxes, modal
// dialogs from the .ui templates, message boxes, the folder chooser, links
// and the help page.

#include <QElapsedTimer>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QRegion>
#include <map>
#include <memory>
#include <vector>

#include "platform/desktop.h"
#include "platform/item_index.h"

class QLabel;
class QListWidget;
class QMessageBox;
class QProgressBar;
class QTimer;
class QWidget;

namespace velnor {

class QtMainWindow;

// What the band under the status area says of the deep scan: "Deep scan: "
// and the switches on, in the Options dialog's order (sub-folders,
// documents, mail), then "Report: " and the report the last scan wrote;
// empty when there is nothing to say.
QString DeepScanLineText(const DeepScanSign& sign);
class QtClientArea;
class QtStatusArea;
struct PaintedText;

class QtDesktop final : public QObject, public IDesktop, private IClock {
 public:
  QtDesktop();
  ~QtDesktop() override;

  // Runs the message loop until PostQuit; its exit code. A quit posted before
  // the loop runs ends it at once.
  int Exec();

  // What the tests look at.
  QWidget* window() const;
  QWidget* clientArea() const;
  QPushButton* button(int command_id) const;
  QListWidget* listBox(int control_id) const;
  QTextBrowser* helpViewer() const { return help_; }
  QProgressBar* progressBar() const { return progress_; }
  QWidget* statusArea() const;
  QLabel* note() const { return note_; }
  QLabel* deepScanLine() const { return deep_line_; }
  // Tests choose the ticks' clock: nullptr for one step per tick.
  void setTickClock(IClock* clock) { tick_clock_ = clock; }
  bool quitPosted() const { return quit_posted_; }
  int exitCode() const { return exit_code_; }

  // IDesktop
  bool CreateMainWindow(IWindowClient& client, const std::string& title, const Rect& rect) override;
  void ShowMainWindow() override;
  void SetDialogColors(Color background, Color text) override;
  bool LoadAccelerators() override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  Answer MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override;
  bool CreateListBox(int control_id, const Rect& rect) override;
  void DestroyListBox(int control_id) override;
  void ListAppend(int control_id, const std::string& text) override;
  void ListInsert(int control_id, int index, const std::string& text) override;
  void ListDelete(int control_id, int index) override;
  int ListCount(int control_id) override;
  std::string ListText(int control_id, int index) override;
  int ListFindExact(int control_id, const std::string& text) override;
  std::vector<int> ListSelection(int control_id) override;
  bool CreateButton(int command_id, const std::string& caption, const Rect& rect, bool enabled) override;
  void DestroyButton(int command_id) override;
  int RunDialog(IDialogLogic& logic) override;
  bool BrowseForFolder(const std::string& title, std::string& path) override;
  void StartTimer(int timer_id, int period_ms) override;
  void StopTimer(int timer_id) override;
  void PostQuit(int exit_code) override;
  void Invalidate(const Rect& rect, bool erase) override;
  void PaintNow() override;
  void OpenAddress(const std::string& url) override;
  void ShowHelp() override;
  void OpenFolder(const std::string& path) override;
  IClock* TickClock() override { return tick_clock_; }
  void TickAgainSoon() override;
  void ShowScanProgress(bool running, int processed, int found) override;
  void ShowNote(const std::string& text) override;
  void ShowDeepScan(const DeepScanSign& sign) override;
  void ShowListDetails(const CListDetails& details) override;

 private:
  long long NowMicroseconds() override { return clock_.nsecsElapsed() / 1000; }
  void FitCaption(QMessageBox& box);
  // After a modal window has closed: its owner is the active window again,
  // also where no window manager would make it so.
  void ReturnFocus(QWidget* owner);
  Answer ShowMessageBox(QWidget* owner, const std::string& text, const std::string& caption, Icon icon,
                        Buttons buttons);
  void Command(int command_id);
  void Tick();
  // Buttons taken away are deleted only when no handler of theirs can still
  // be running: at a tick outside every command and modal loop.
  void DeleteRetiredButtons();
  QListWidget* List(int control_id) const;
  // Runs the desktop's opener on a folder or an address and tells the user
  // when it reports a failure.
  void RunOpener(const std::string& target);
  // The band under the status area, by precedence and never overlapping:
  // the bar of a running scan always, a note at its left (the bar then
  // starts after it), and the deep-scan line only when neither shows.
  void PlaceBand();
  // What the last paint drew, for assistive technology.
  void ReadPaintedTexts(const std::vector<PaintedText>& texts);
  void UpdateFocusRing();
  void ApplyTabOrder();
  // The layout's one factor, and what it does to the frame's rectangles and
  // the desktop's fonts.
  QRect AvailableArea() const;
  void ChooseScale();
  QRect Scaled(const Rect& r) const;
  QFont ScaledFont(QFont font) const;
  QFont NoteFont() const;
  // Keeps the window with its frame inside the working area.
  void FitFrame();
  void Relayout(double scale);

  IWindowClient* client_ = nullptr;
  std::unique_ptr<QtMainWindow> window_;
  QtClientArea* client_area_ = nullptr;
  QTimer* timer_ = nullptr;
  QTimer* soon_ = nullptr;  // the next tick when the last one left scan work
  QElapsedTimer clock_;
  IClock* tick_clock_ = this;
  QProgressBar* progress_ = nullptr;
  QtStatusArea* status_area_ = nullptr;
  QLabel* note_ = nullptr;
  QTimer* note_timer_ = nullptr;
  QLabel* deep_line_ = nullptr;
  QString deep_text_;  // the deep-scan line whole; the label may show it cut
  // Where the button with the focus stood when it was taken away; the next
  // enabled button made there gets the focus.
  QRect focus_rect_;
  std::map<int, QPushButton*> buttons_;
  std::vector<QPointer<QPushButton>> retired_;
  std::map<int, QListWidget*> lists_;
  // Where the work logic put them, at scale 1.
  std::map<int, Rect> list_frame_rects_;
  std::map<int, Rect> button_rects_;
  std::map<int, CItemIndex> list_index_;  // the texts of each list box
  QRegion invalid_;
  QPalette dialog_palette_;
  QPointer<QTextBrowser> help_;
  double scale_ = 1.0;
  double font_scale_ = 1.0;
  double font_factor_ = 1.0;
  bool fitting_ = false;
  bool frame_fitted_ = false;  // the frame came, and the window was fitted to it  // of the fonts, when the layout had to shrink to fit
  int nesting_ = 0;  // commands and modal loops running now
  bool loop_running_ = false;
  bool quit_posted_ = false;
  int exit_code_ = 0;
};

}  // namespace velnor
