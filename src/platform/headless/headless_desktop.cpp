// SPDX-License-Identifier: MIT
#include "platform/headless/headless_desktop.h"

#include <algorithm>

namespace velnor {
namespace {

// Records a paint over the records of the one before: a scan paints on
// every tick, and the texts' storage is kept rather than allocated anew.
class RecordingSurface final : public IDrawingSurface {
 public:
  explicit RecordingSurface(std::vector<DrawnText>& out) : out_(out) {}
  // Cuts off what a longer earlier paint left behind: after five texts and then a paint of three,
  // the last two records go here. Until the surface is destroyed, out_ may still end in old
  // records.
  ~RecordingSurface() override { out_.resize(used_); }
  void DrawRectangle(const Rect&, Color) override {}
  void SetTransparentText() override {}
  void SetTextColor(Color color) override { color_ = color; }
  void DrawText(int x, int y, const char* text, int length) override {
    // Records are overwritten from the front, so the vector grows only once this paint has drawn
    // more texts than it already holds.
    if (used_ == out_.size()) out_.emplace_back();
    DrawnText& d = out_[used_++];
    d.x = x;
    d.y = y;
    d.color = color_;
    d.text.assign(text, static_cast<std::size_t>(length));
  }

 private:
  std::vector<DrawnText>& out_;
  std::size_t used_ = 0;
  Color color_;
};

}  // namespace

// The kOk in the record only fills the field: Decide puts the real answer there before the record
// is kept.
Answer HeadlessDialog::MessageBox(const std::string& text, const std::string& caption, Icon icon,
                                  Buttons buttons) {
  return desktop_.Decide(MessageRecord{text, caption, icon, buttons, Answer::kOk, logic_.TemplateName(),
                                       KindOf(caption, buttons)});
}

// The default comes first, then on_message, then the queue of scripted answers. A Yes/No box with
// default kNo and kYes queued gives kYes, unless on_message returns true: its answer then stands
// and the queue keeps its kYes for the next box.
Answer HeadlessDesktop::Decide(MessageRecord record) {
  Answer answer = record.buttons == Buttons::kOk ? Answer::kOk : default_yes_no;
  bool decided = false;
  if (on_message) decided = on_message(record, answer);
  if (!decided && !answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  // An OK box can end only in kOk, yet a queued answer has been used up by now, so a script must
  // count OK boxes too.
  if (record.buttons == Buttons::kOk) answer = Answer::kOk;
  record.answer = answer;
  messages.push_back(record);
  return answer;
}

Answer HeadlessDesktop::MessageBox(const std::string& text, const std::string& caption, Icon icon,
                                   Buttons shown) {
  return Decide(MessageRecord{text, caption, icon, shown, Answer::kOk, "", KindOf(caption, shown)});
}

bool HeadlessDesktop::CreateMainWindow(IWindowClient& client, const std::string& window_title,
                                       const Rect& rect) {
  client_ = &client;
  title = window_title;
  window_rect = rect;
  return true;
}

bool HeadlessDesktop::Tick() {
  if (client_ == nullptr || !timer_running || quit_posted) return false;
  client_->OnTimer(1);
  return true;
}

// pred is asked before each tick and once more at the end, so a condition met by the very last
// tick still counts. With max_ticks 0 it is asked once and nothing ticks.
bool HeadlessDesktop::RunUntil(const std::function<bool()>& pred, int max_ticks) {
  for (int i = 0; i < max_ticks; ++i) {
    if (pred()) return true;
    if (!Tick()) return pred();
  }
  return pred();
}

void HeadlessDesktop::Command(int command_id) {
  if (client_ != nullptr) client_->OnCommand(command_id);
}

void HeadlessDesktop::Close() {
  if (client_ != nullptr) client_->OnClose();
}

// Unlike the list operations below, which pass over an unknown box, at() throws std::out_of_range
// for a missing box or index.
void HeadlessDesktop::Select(int control_id, int index, bool selected) {
  auto& box = list_boxes.at(control_id);
  box.selected.at(static_cast<std::size_t>(index)) = selected;
}

std::vector<std::string> HeadlessDesktop::Items(int control_id) const {
  const auto it = list_boxes.find(control_id);
  return it == list_boxes.end() ? std::vector<std::string>{} : it->second.items.Strings();
}

// A box already under control_id is replaced by an empty one whose index is not yet made.
bool HeadlessDesktop::CreateListBox(int control_id, const Rect& rect) {
  if (fail_list_box_create) return false;
  list_boxes[control_id] = HeadlessListBox{rect, {}, {}, {}, false};
  return true;
}

void HeadlessDesktop::ListAppend(int control_id, const std::string& text) {
  ListInsert(control_id, ListCount(control_id), text);
}

void HeadlessDesktop::ListInsert(int control_id, int index, const std::string& text) {
  auto it = list_boxes.find(control_id);
  if (it == list_boxes.end()) return;
  auto& box = it->second;
  // In a box of three items, index 7 becomes 3 (the end) and -2 becomes 0.
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(box.items.size())));
  box.items.Insert(at, text);
  // selected holds one flag for each item at the same position, so both must shift together or
  // later selections would move to other items.
  box.selected.insert(box.selected.begin() + static_cast<std::ptrdiff_t>(at), false);
  if (box.indexed) box.index.Added(text);
}

void HeadlessDesktop::ListDelete(int control_id, int index) {
  auto it = list_boxes.find(control_id);
  if (it == list_boxes.end()) return;
  auto& box = it->second;
  if (index < 0 || index >= static_cast<int>(box.items.size())) return;
  // The index must be told first, while the item's text can still be read from the box.
  if (box.indexed) box.index.Removed(box.items[static_cast<std::size_t>(index)]);
  box.items.Erase(static_cast<std::size_t>(index));
  box.selected.erase(box.selected.begin() + index);
}

int HeadlessDesktop::ListCount(int control_id) {
  auto it = list_boxes.find(control_id);
  return it == list_boxes.end() ? 0 : static_cast<int>(it->second.items.size());
}

std::string HeadlessDesktop::ListText(int control_id, int index) {
  auto it = list_boxes.find(control_id);
  if (it == list_boxes.end() || index < 0 || index >= static_cast<int>(it->second.items.size())) return {};
  return std::string(it->second.items[static_cast<std::size_t>(index)]);
}

// The first search enters every item in the index. After that, a text the index lacks is answered
// without walking the list; one it holds is looked for from the top, so of duplicates the lowest
// position is returned.
int HeadlessDesktop::ListFindExact(int control_id, const std::string& text) {
  auto it = list_boxes.find(control_id);
  if (it == list_boxes.end()) return -1;
  auto& box = it->second;
  if (!box.indexed) {
    for (std::size_t i = 0; i < box.items.size(); ++i) box.index.Added(box.items[i]);
    box.indexed = true;
  }
  if (!box.index.Contains(text)) return -1;
  for (std::size_t i = 0; i < box.items.size(); ++i)
    if (box.items[i] == text) return static_cast<int>(i);
  return -1;
}

std::vector<int> HeadlessDesktop::ListSelection(int control_id) {
  std::vector<int> selection;
  auto it = list_boxes.find(control_id);
  if (it == list_boxes.end()) return selection;
  for (std::size_t i = 0; i < it->second.selected.size(); ++i)
    if (it->second.selected[i]) selection.push_back(static_cast<int>(i));
  return selection;
}

bool HeadlessDesktop::CreateButton(int command_id, const std::string& caption, const Rect& rect, bool enabled) {
  if (fail_button_create) return false;
  buttons[command_id] = HeadlessButton{caption, rect, enabled};
  return true;
}

// OnInitDialog runs before the script, which therefore finds the controls as the logic filled
// them. The result stays 0 when nothing ended the dialog.
int HeadlessDesktop::RunDialog(IDialogLogic& logic) {
  dialogs_shown.push_back(logic.TemplateName());
  if (on_dialog) on_dialog(logic.TemplateName());
  HeadlessDialog dialog(*this, logic);
  logic.OnInitDialog(dialog);
  if (!dialog_scripts.empty()) {
    // Taken off the queue before it runs, so that a dialog opened from within the script gets the
    // next script and not this one again.
    DialogScript script = std::move(dialog_scripts.front());
    dialog_scripts.pop_front();
    script(dialog);
  } else if (unscripted_dialogs_refused) {
    unscripted_dialogs.push_back(logic.TemplateName());
    return 0;
  } else {
    dialog.Press(1);
  }
  if (!dialog.ended()) abandoned_dialogs.push_back(logic.TemplateName());
  return dialog.result();
}

// An empty queue returns false and leaves path alone, while a queued empty string also returns
// false but empties path.
bool HeadlessDesktop::BrowseForFolder(const std::string& picker_title, std::string& path) {
  folder_picker_titles.push_back(picker_title);
  if (folders.empty()) return false;
  path = folders.front();
  folders.pop_front();
  return !path.empty();
}

void HeadlessDesktop::PaintNow() {
  if (!invalid_ || client_ == nullptr) return;
  {
    // The inner block destroys the surface, and so trims drawn to this paint's texts, before the
    // paint is counted.
    RecordingSurface surface(drawn);
    client_->PaintStatus(surface);
  }
  ++paints;
  invalid_ = false;
}

}  // namespace velnor
