// SPDX-License-Identifier: MIT
#pragma once
// A desktop without a screen: list boxes in memory, scripted answers for
// message boxes, dialogs and the folder picker, a record of everything shown,
// and a tick driver that runs the timer back to back without waiting.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/name_list.h"
#include "platform/desktop.h"
#include "platform/item_index.h"

namespace velnor {

struct MessageRecord {
  std::string text;
  std::string caption;
  Icon icon = Icon::kNone;
  Buttons buttons = Buttons::kOk;
  Answer answer = Answer::kOk;
  std::string owner;  // "" for the main window, else the dialog's template
  MessageKind kind = MessageKind::kError;  // KindOf(caption, buttons)
};

struct DrawnText {
  int x = 0;
  int y = 0;
  Color color;
  std::string text;
};

struct HeadlessButton {
  std::string caption;
  Rect rect;
  bool enabled = false;
};

// A box of a million lists is held as one block of names; the exact-match
// index is made by the first search (a box never searched needs none) and
// then kept by the desktop's list operations.
struct HeadlessListBox {
  Rect rect;
  CNameList items;
  std::vector<bool> selected;
  CItemIndex index;
  bool indexed = false;
};

class HeadlessDesktop;

// A dialog shown by the headless desktop: control texts in memory.
class HeadlessDialog final : public IDialogControls {
 public:
  HeadlessDialog(HeadlessDesktop& desktop, IDialogLogic& logic) : desktop_(desktop), logic_(logic) {}
  std::string GetText(int control_id) override { return texts_[control_id]; }
  void SetText(int control_id, const std::string& text) override { texts_[control_id] = text; }
  bool IsChecked(int control_id) override { return checks_[control_id]; }
  void SetChecked(int control_id, bool checked) override { checks_[control_id] = checked; }
  void SetFocus(int control_id) override { focus_ = control_id; }
  Answer MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override;
  void EndDialog(int result) override {
    ended_ = true;
    result_ = result;
  }

  // What a user does: type into a box, tick, press a button (1 is Enter, 2 Esc).
  void Type(int control_id, const std::string& text) { texts_[control_id] = text; }
  void Press(int command_id) {
    if (!ended_) logic_.OnCommand(command_id, *this);
  }
  bool ended() const { return ended_; }
  int result() const { return result_; }
  int focus() const { return focus_; }
  const char* name() const { return logic_.TemplateName(); }

 private:
  HeadlessDesktop& desktop_;
  IDialogLogic& logic_;
  std::map<int, std::string> texts_;
  std::map<int, bool> checks_;
  int focus_ = 0;
  bool ended_ = false;
  int result_ = 0;
};

class HeadlessDesktop : public IDesktop {
 public:
  using DialogScript = std::function<void(HeadlessDialog&)>;

  // ---- scripting ----
  // Answers for the next message boxes, in order. Without one, an OK box
  // answers OK and a Yes/No box answers default_yes_no.
  std::deque<Answer> answers;
  Answer default_yes_no = Answer::kNo;
  // Called for every message box before the scripted answer is taken; may
  // give the answer itself (the command line asks on a terminal).
  std::function<bool(const MessageRecord&, Answer&)> on_message;
  // Scripts for the next dialogs, in order. A dialog without a script is
  // accepted as it opened (button 1), unless unscripted_dialogs_refused is
  // set: it is then closed untouched and recorded in unscripted_dialogs. A
  // dialog a script leaves open is recorded in abandoned_dialogs and closed.
  std::deque<DialogScript> dialog_scripts;
  bool unscripted_dialogs_refused = false;
  // Called as each dialog opens, before its logic starts.
  std::function<void(const char* template_name)> on_dialog;
  // Paths for the next folder pickers; an empty string is a cancel.
  std::deque<std::string> folders;
  // Make the next button or list-box creation fail.
  bool fail_button_create = false;
  bool fail_list_box_create = false;
  bool fail_accelerators = false;
  int screen_width = 1024;
  int screen_height = 768;
  // The tick's clock; without one a tick runs one step.
  IClock* clock = nullptr;

  // ---- what happened ----
  std::vector<MessageRecord> messages;
  std::vector<std::string> dialogs_shown;
  std::vector<std::string> abandoned_dialogs;
  std::vector<std::string> unscripted_dialogs;
  std::vector<std::string> folder_picker_titles;
  std::vector<std::string> opened_addresses;
  std::vector<std::string> opened_folders;
  std::vector<CListDetails> details_shown;  // each List Details window shown
  struct Progress {
    bool running = false;
    int processed = 0;
    int found = 0;
  } progress;
  // What the frame last said of the deep scan.
  DeepScanSign deep_scan;
  int ticks_asked_soon = 0;
  std::vector<DrawnText> drawn;  // texts drawn by the last paint
  std::map<int, HeadlessButton> buttons;
  std::map<int, HeadlessListBox> list_boxes;
  std::string title;
  Rect window_rect;
  int help_shown = 0;
  int paints = 0;
  int invalidations = 0;
  bool timer_running = false;
  int timer_period = 0;
  bool quit_posted = false;
  int exit_code = 0;

  // ---- driving ----
  // One timer tick, when the timer runs and no quit was posted; false if not.
  bool Tick();
  // Ticks until pred() holds or quit is posted or max_ticks ran; true if pred.
  bool RunUntil(const std::function<bool()>& pred, int max_ticks = 1000000);
  void Command(int command_id);
  void Close();
  // Selects or unselects an item of a list box, as a click would.
  void Select(int control_id, int index, bool selected = true);
  std::vector<std::string> Items(int control_id) const;
  IWindowClient* client() const { return client_; }

  // ---- IDesktop ----
  bool CreateMainWindow(IWindowClient& client, const std::string& title, const Rect& rect) override;
  bool LoadAccelerators() override { return !fail_accelerators; }
  int ScreenWidth() override { return screen_width; }
  int ScreenHeight() override { return screen_height; }
  Answer MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override;
  bool CreateListBox(int control_id, const Rect& rect) override;
  void DestroyListBox(int control_id) override { list_boxes.erase(control_id); }
  void ListAppend(int control_id, const std::string& text) override;
  void ListInsert(int control_id, int index, const std::string& text) override;
  void ListDelete(int control_id, int index) override;
  int ListCount(int control_id) override;
  std::string ListText(int control_id, int index) override;
  int ListFindExact(int control_id, const std::string& text) override;
  std::vector<int> ListSelection(int control_id) override;
  bool CreateButton(int command_id, const std::string& caption, const Rect& rect, bool enabled) override;
  void DestroyButton(int command_id) override { buttons.erase(command_id); }
  int RunDialog(IDialogLogic& logic) override;
  bool BrowseForFolder(const std::string& title, std::string& path) override;
  void StartTimer(int, int period_ms) override {
    timer_running = true;
    timer_period = period_ms;
  }
  void StopTimer(int) override { timer_running = false; }
  void PostQuit(int code) override {
    quit_posted = true;
    exit_code = code;
  }
  void Invalidate(const Rect&, bool) override {
    invalid_ = true;
    ++invalidations;
  }
  void PaintNow() override;
  void OpenAddress(const std::string& url) override { opened_addresses.push_back(url); }
  void ShowHelp() override { ++help_shown; }
  void OpenFolder(const std::string& path) override { opened_folders.push_back(path); }
  IClock* TickClock() override { return clock; }
  void TickAgainSoon() override { ++ticks_asked_soon; }
  void ShowScanProgress(bool running, int processed, int found) override { progress = {running, processed, found}; }
  void ShowListDetails(const CListDetails& details) override { details_shown.push_back(details); }
  void ShowDeepScan(const DeepScanSign& sign) override { deep_scan = sign; }

  // Records a message box and decides its answer.
  Answer Decide(MessageRecord record);

 private:
  friend class HeadlessDialog;
  IWindowClient* client_ = nullptr;
  bool invalid_ = true;
};

}  // namespace velnor
