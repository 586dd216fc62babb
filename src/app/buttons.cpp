// SPDX-License-Identifier: MIT
// The seven command buttons and the two list boxes. Buttons are not enabled
// in place: a button whose wanted state changed is destroyed and made anew.

#include <cstring>

#include "app/main_frame.h"

namespace velnor {
namespace {

struct ButtonSpec {
  int command;
  const char* caption;
  Rect rect;
  const char* named;  // how a failure to create it names it
};

// Indexed by the same BTN_ values as m_nButtonState, so a row's place must match its constant.
// Create New List and Cancel share one rectangle, so the two must not be shown together.
constexpr ButtonSpec kButtons[kButtonCount] = {
    {ID_CREATE_LIST, "Create New List", {415, 225, 615, 265}, "Create"},
    {ID_MERGE, "Merge", {415, 380, 505, 420}, "Merge"},
    {ID_DELETE, "Delete", {525, 380, 615, 420}, "Delete"},
    {ID_MAILING_LIST, "Create Mailing List", {415, 275, 615, 315}, "Filtered List"},
    {ID_RENAME, "Rename List", {415, 325, 615, 365}, "Rename"},
    {ID_SET_FOLDER, "Set Folder to Scan", {415, 175, 615, 215}, "Set Folder"},
    {ID_CANCEL, "Cancel", {415, 225, 615, 265}, "Cancel"},
};

constexpr Rect kListsBoxRect{20, 195, 200, 430};
constexpr Rect kExcludeBoxRect{220, 195, 400, 430};

}  // namespace

void CMainFrame::RefreshButtons() { RefreshButtonsAs(m_bBusy == 1); }

// Works out the wanted state of every button first, then touches only those that differ from
// m_nButtonState, so repeated calls with nothing changed make no button calls to the desktop. The
// rules run in order and a later assignment overrides an earlier one.
void CMainFrame::RefreshButtonsAs(bool busy) {
  const int s = m_nState;
  const bool scanning = s == STATE_OPEN_FILE || s == STATE_READ_CHUNK || s == STATE_NEXT_FILE;
  // Without a Lists box the selection counts as empty, which disables the buttons that work on
  // lists.
  const int n = m_pListsBox ? static_cast<int>(m_desktop.ListSelection(ID_LISTS_BOX).size()) : 0;

  int want[kButtonCount];
  for (int& w : want) w = BUTTON_ENABLED;
  want[BTN_CREATE_LIST] = BUTTON_ABSENT;
  want[BTN_CANCEL] = BUTTON_ABSENT;
  const auto disable_list_buttons = [&want] {
    want[BTN_MERGE] = want[BTN_DELETE] = want[BTN_MAILING_LIST] = want[BTN_RENAME] = BUTTON_DISABLED;
  };
  if (n == 0) disable_list_buttons();
  if (busy || scanning) {
    want[BTN_CREATE_LIST] = BUTTON_ABSENT;
    want[BTN_SET_FOLDER] = BUTTON_DISABLED;
    disable_list_buttons();
  }
  // Cancel is wanted only during a scan and Create New List only outside one, which keeps their
  // common place to one button.
  if (scanning) want[BTN_CANCEL] = BUTTON_ENABLED;
  if (!scanning) want[BTN_CREATE_LIST] = BUTTON_ENABLED;
  // Merge needs two lists or more, while a mailing list or a rename takes exactly one. When idle,
  // one selected row leaves Delete, Create Mailing List and Rename List enabled; three rows leave
  // Merge and Delete.
  if (n < 2) want[BTN_MERGE] = BUTTON_DISABLED;
  if (n > 1) want[BTN_MAILING_LIST] = want[BTN_RENAME] = BUTTON_DISABLED;

  for (int i = 0; i < kButtonCount; ++i) {
    if (want[i] == m_nButtonState[i]) continue;
    if (want[i] == BUTTON_ENABLED) ShowButtonEnabled(i);
    else if (want[i] == BUTTON_DISABLED) ShowButtonDisabled(i);
    else DestroyButton(i);
  }
}

// The state changes only on success: after a failure the button stays BUTTON_ABSENT, so the next
// refresh that wants it tries again. Once m_bClosing is 1 nothing new is made.
void CMainFrame::CreateButton(int index) {
  if (m_nButtonState[index] != BUTTON_ABSENT || m_bClosing == 1) return;
  const ButtonSpec& b = kButtons[index];
  if (m_desktop.CreateButton(b.command, b.caption, b.rect, true)) m_nButtonState[index] = BUTTON_ENABLED;
  else Raise({.id = NoticeId::kButtonUncreated, .name = b.named});
}

void CMainFrame::CreateDisabledButton(int index) {
  if (m_nButtonState[index] != BUTTON_ABSENT || m_bClosing == 1) return;
  const ButtonSpec& b = kButtons[index];
  if (m_desktop.CreateButton(b.command, b.caption, b.rect, false)) m_nButtonState[index] = BUTTON_DISABLED;
  else Raise({.id = NoticeId::kButtonUncreated, .name = b.named});
}

void CMainFrame::ShowButtonEnabled(int index) {
  // The old button has to go first, since CreateButton returns at once unless the state is
  // BUTTON_ABSENT.
  DestroyButton(index);
  CreateButton(index);
}

void CMainFrame::ShowButtonDisabled(int index) {
  DestroyButton(index);
  CreateDisabledButton(index);
}

void CMainFrame::DestroyButton(int index) {
  if (m_nButtonState[index] == BUTTON_ABSENT) return;
  m_desktop.DestroyButton(kButtons[index].command);
  m_nButtonState[index] = BUTTON_ABSENT;
}

void CMainFrame::DestroyAllButtons() {
  for (int index : {BTN_CREATE_LIST, BTN_MERGE, BTN_DELETE, BTN_MAILING_LIST, BTN_CANCEL, BTN_RENAME,
                    BTN_SET_FOLDER})
    DestroyButton(index);
}

// A box that fails is reported and its flag stays false; the other is still tried.
void CMainFrame::CreateListBoxes() {
  m_pListsBox = m_desktop.CreateListBox(ID_LISTS_BOX, kListsBoxRect);
  if (!m_pListsBox) Raise({.id = NoticeId::kListsBoxUncreated});
  m_pExcludeBox = m_desktop.CreateListBox(ID_EXCLUDE_BOX, kExcludeBoxRect);
  if (!m_pExcludeBox) Raise({.id = NoticeId::kExcludeBoxUncreated});
}

// Clearing the flags makes a second call do nothing and lets RefreshButtonsAs count no selection.
void CMainFrame::DestroyListBoxes() {
  if (m_pListsBox) m_desktop.DestroyListBox(ID_LISTS_BOX);
  m_pListsBox = false;
  if (m_pExcludeBox) m_desktop.DestroyListBox(ID_EXCLUDE_BOX);
  m_pExcludeBox = false;
}

void CMainFrame::AddListName(const std::string& name) {
  // Every item is compared exactly: a name is never shown twice, while names
  // that differ only in case are different files here and both are shown.
  if (m_desktop.ListFindExact(ID_LISTS_BOX, name) >= 0) return;
  // Searching one box is enough because both get each name together; deleting and renaming rely on
  // a row having the same index in both.
  m_desktop.ListAppend(ID_LISTS_BOX, name);
  m_desktop.ListAppend(ID_EXCLUDE_BOX, name);
}

}  // namespace velnor
