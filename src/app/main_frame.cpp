// SPDX-License-Identifier: MIT
// The work cycle: construction and start-up order, the tick and its dispatch,
// state requests, the command handlers and the quit sequence.

#include "app/main_frame.h"
#include "common/notice_texts.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "deep/parallel_decode.h"
#include "platform/zero_pages.h"

namespace velnor {

const char* const kTitleString = "Velnor E-Mail Extractor v0.8b";

void* CAllocator::Allocate(std::size_t bytes) {
  // Page-aligned: read() into a buffer that starts mid-page copies markedly
  // slower. Zero pages: start-up touches none of the 17 MB, and a table is
  // backed by memory only as far as it is filled.
  return AllocateZeroPages(bytes);
}

void CAllocator::Release(void* block, std::size_t bytes) { ReleaseZeroPages(block, bytes); }

CMainFrame::CMainFrame(IDesktop& desktop, IFileSystem& fs, const char* title, CAllocator* allocator)
    : CMainFrame(desktop, fs, title, ProcessCurrentFolder(), allocator) {}

CMainFrame::CMainFrame(IDesktop& desktop, IFileSystem& fs, const char* title, const std::string& start_folder,
                       CAllocator* allocator, INoticeListener* listener, StartUpWrites writes)
    : m_desktop(desktop),
      m_fs(fs),
      m_noticeListener(listener),
      m_allocator(allocator != nullptr ? allocator : &m_defaultAllocator) {
  m_bClosing = 0;
  m_bReadOnlyStart = writes == StartUpWrites::kNone;
  Rect window;
  window.left = (m_desktop.ScreenWidth() - kWindowWidth) / 2;
  window.top = (m_desktop.ScreenHeight() - kWindowHeight) / 2;
  window.right = window.left + kWindowWidth;
  window.bottom = window.top + kWindowHeight;

  m_szStartDir = AbsolutePath(IsAbsolutePath(start_folder) ? std::string() : ProcessCurrentFolder(), start_folder);
  m_szCurrentDir = m_szStartDir;
  // Hand-off files of an earlier run must not be taken for answers. One that
  // stays is told of once the window exists, and the run then neither writes
  // nor trusts the hand-off files. A run that only reads deletes none, and so
  // trusts none.
  std::vector<std::string> undeletable;
  if (!m_bReadOnlyStart) {
    for (const char* name : {kDefaultFile, kNamedFile}) {
      const std::string path = Resolve(name);
      if (!m_fs.DeleteFile(path) && m_fs.Exists(path)) undeletable.push_back(path);
    }
  }
  m_bHandOffFilesTrusted = !m_bReadOnlyStart && undeletable.empty();

  m_brBackground = kBackgroundColor;
  m_desktop.CreateMainWindow(*this, title, window);
  if (!m_desktop.LoadAccelerators()) Raise({.id = NoticeId::kAcceleratorsUnloaded});
  for (const std::string& path : undeletable) Raise({.id = NoticeId::kHandOffFileUndeletable, .path = path});

  RequestState(STATE_READY);
  m_bBusy = 1;
  InitWorkContext();
  if (m_bInitFailed) {
    // Nothing may run with a missing buffer: the program ends here.
    RequestState(STATE_QUIT);
    m_bBusy = 0;
    return;
  }
  CreateListBoxes();
  ListExistingLists();
  m_bBusy = 0;
  m_desktop.StartTimer(kTimerId, kTimerPeriodMs);
}

CMainFrame::~CMainFrame() {
  m_pInputFile.reset();
  if (m_chunk != nullptr) m_allocator->Release(m_chunk, kChunkSize);
  if (m_addresses.allocated()) m_allocator->Release(m_addresses.get(), sizeof(CAddressTable));
  if (m_excludes.allocated()) m_allocator->Release(m_excludes.get(), sizeof(CAddressTable));
}

void CMainFrame::InitWorkContext() {
  for (auto& state : m_nButtonState) state = BUTTON_ABSENT;
  std::strcpy(m_szCurrentFile, "--");
  m_rcStatus = Rect{15, 5, 550, 155};

  m_addresses.Attach(static_cast<CAddressTable*>(m_allocator->Allocate(sizeof(CAddressTable))));
  if (!m_addresses.allocated()) {
    Raise({.id = NoticeId::kAddressMemoryUnallocated});
    m_bInitFailed = true;
    return;
  }
  ClearAddressTable();
  m_excludes.Attach(static_cast<CAddressTable*>(m_allocator->Allocate(sizeof(CAddressTable))));
  if (!m_excludes.allocated()) {
    Raise({.id = NoticeId::kExcludeMemoryUnallocated});
    m_bInitFailed = true;
    return;
  }
  ClearExcludeTable();
  m_chunk = static_cast<unsigned char*>(m_allocator->Allocate(kChunkSize));
  if (m_chunk == nullptr) {
    Raise({.id = NoticeId::kChunkMemoryUnallocated});
    m_bInitFailed = true;
    return;
  }

  m_szNamedPath = JoinPath(m_szStartDir, "named");
  m_szOptionsPath = JoinPath(m_szStartDir, "options.dat");
  LoadOptions();
  const std::string too_long = m_fs.Exists(m_szOptionsPath) ? std::string() : DefaultFolderTooLong();
  if (!too_long.empty()) {
    // The defaults in memory are cut: nothing is created from them.
    Raise({.id = NoticeId::kDefaultFolderTooLong, .path = too_long});
  } else if (!m_bReadOnlyStart) {
    // A folder that cannot be entered is missing: make it (one level).
    const std::string output = SettingsFolder(m_options.szOutputFolder);
    if (!output.empty() && !m_fs.IsFolder(output)) m_fs.CreateFolder(output);
  }

  m_counts.m_nFilesFound = 0;
  m_counts.m_nUnique = 0;
  m_counts.m_nSaveAsCount = 0;
  m_counts.m_nFilesProcessed = 0;
  RequestState(STATE_PREPARE);
}

void CMainFrame::RequestState(int state) {
  if (state != m_nState) {
    // A step of another state begins: what a hand-off dialog of the step
    // that ends answered, or that its dialog was shown, is not its business.
    m_bSaveAsShown = false;
    m_bRenameShown = false;
    m_handOff.answered = false;
  }
  m_nState = state;
  InvalidateStatus();
}

bool CMainFrame::AtRest() const {
  switch (m_nState) {
    case STATE_PREPARE:
    case STATE_OPEN_FILE:
    case STATE_READ_CHUNK:
    case STATE_NEXT_FILE:
    case STATE_SAVE_LIST:
    case STATE_EXCLUDE:
    case STATE_SPLIT:
    case STATE_MERGE:
    case STATE_DELETE:
    case STATE_RENAME:
      return false;
    default:
      return m_bBusy == 0 || m_nState == STATE_QUIT;
  }
}

void CMainFrame::InvalidateStatus() { m_desktop.Invalidate(m_rcStatus, true); }

void CMainFrame::OnPaint() { m_desktop.PaintNow(); }

Answer CMainFrame::Raise(const CNotice& notice, CBoxRule rule) {
  if (rule.next_state >= 0) RequestState(rule.next_state);
  const std::int32_t was_busy = m_bBusy;
  if (rule.busy == BusyRule::kFreedFirst) m_bBusy = 0;
  else if (rule.busy != BusyRule::kAsItStands) m_bBusy = 1;
  if (m_noticeListener != nullptr) m_noticeListener->OnNotice(notice);
  const CRenderedNotice box = RenderNotice(notice);
  BeforeModal();
  const Answer answer = m_desktop.MessageBox(box.text, box.caption, box.icon, box.buttons);
  if (rule.busy == BusyRule::kHeld) m_bBusy = was_busy;
  else if (rule.busy == BusyRule::kHeldThenFree) m_bBusy = 0;
  return answer;
}

int CMainFrame::RunStepDialog(IDialogLogic& dialog) {
  BeforeModal();
  return m_desktop.RunDialog(dialog);
}

void CMainFrame::BeforeModal() {
  ++m_nModalsShown;
  if (m_bStepRunning) RefreshButtonsAs(/*busy=*/true);
}

namespace {

// The states whose steps are the scan's small pieces.
bool IsScanState(int state) {
  return state == STATE_PREPARE || state == STATE_OPEN_FILE || state == STATE_READ_CHUNK || state == STATE_NEXT_FILE;
}

bool IsScanning(int state) {
  return state == STATE_OPEN_FILE || state == STATE_READ_CHUNK || state == STATE_NEXT_FILE;
}

}  // namespace

void CMainFrame::OnTimer(int timer_id) {
  if (timer_id != kTimerId) return;
  OnPaint();
  Dispatch();
  m_desktop.ShowScanProgress(IsScanning(m_nState), m_counts.m_nFilesProcessed, m_counts.m_nFilesFound);
  m_desktop.ShowDeepScan(DeepSign());
}

void CMainFrame::Dispatch() {
  RefreshButtons();
  if (m_bBusy == 1) return;
  // Without a clock, one step; with one, scan steps back to back until the
  // budget is spent, the scan leaves its states, or a step showed a box or
  // dialog (the user then saw a moment worth painting first). Each step
  // still names its successor, so the files and texts are those of one step
  // per tick.
  IClock* clock = m_desktop.TickClock();
  const long long start = clock != nullptr ? clock->NowMicroseconds() : 0;
  for (;;) {
    const int state = m_nState;
    const int modals = m_nModalsShown;
    RunStep();
    if (clock == nullptr || !IsScanState(state)) return;
    if (!IsScanState(m_nState)) {
      // The walk is done and the list waits to be saved: no reason to wait
      // for the timer.
      if (m_nState == STATE_SAVE_LIST) m_desktop.TickAgainSoon();
      return;
    }
    if (m_bBusy == 1 || m_bClosing == 1 || m_nModalsShown != modals) return;
    if (clock->NowMicroseconds() - start >= kTickBudgetMicroseconds) {
      m_desktop.TickAgainSoon();
      return;
    }
  }
}

void CMainFrame::RunStep() {
  const bool outer = m_bStepRunning;
  m_bStepRunning = true;
  switch (m_nState) {
    case STATE_PREPARE: PrepareScan(); break;
    case STATE_OPEN_FILE: OpenInputFile(); break;
    case STATE_READ_CHUNK: ReadChunk(); break;
    case STATE_NEXT_FILE: NextFile(); break;
    case STATE_SAVE_LIST: SaveNewList(); break;
    case STATE_EXCLUDE: ExcludeAddresses(); break;
    case STATE_SPLIT: SplitMailingLists(); break;
    case STATE_MERGE: MergeLists(); break;
    case STATE_DELETE: DeleteLists(); break;
    case STATE_RENAME: RenameList(); break;
    case STATE_QUIT: m_desktop.PostQuit(1); break;
    default: break;  // end states only repaint
  }
  m_bStepRunning = outer;
}

void CMainFrame::OnCommand(int command_id) {
  switch (command_id) {
    case ID_CREATE_LIST: OnCreateNewList(); break;
    case ID_MERGE: OnMerge(); break;
    case ID_DELETE:
    case ID_DELETE_KEY: OnDelete(); break;
    case ID_MAILING_LIST: OnCreateMailingList(); break;
    case ID_RENAME: OnRenameList(); break;
    case ID_SET_FOLDER: OnSetFolder(); break;
    case ID_CANCEL: OnCancelScan(); break;
    case ID_SET_OPTIONS: OnSetOptions(); break;
    case ID_ABOUT: OnAbout(); break;
    case ID_HELP:
    case ID_HELP_KEY: OnHelp(); break;
    case ID_EXIT: OnExit(); break;
    case ID_OPEN_OUTPUT_FOLDER: OnOpenOutputFolder(); break;
    default: break;
  }
}

void CMainFrame::OnCreateNewList() {
  if (m_nState == STATE_READY) {
    // A scan writes its reject files and its list into the output folder:
    // without one it does not start.
    if (!RequireOutputFolder() || !RequireDecoders() || !RequireReportPath()) return;
    m_szReportWritten.clear();  // the earlier scan's report is no longer this one's
    RequestState(STATE_NEXT_FILE);
    return;
  }
  m_counts.ZeroScanFigures();
  RequestState(STATE_PREPARE);
}

void CMainFrame::OnMerge() {
  if (m_bBusy == 1) return;
  RequestState(STATE_MERGE);
}

void CMainFrame::OnDelete() {
  if (m_bBusy == 1) return;
  if (m_nButtonState[BTN_DELETE] != BUTTON_ENABLED) return;
  if (m_desktop.ListSelection(ID_LISTS_BOX).empty()) return;
  RequestState(STATE_DELETE);
}

void CMainFrame::OnCreateMailingList() {
  if (m_bBusy == 1) return;
  RequestState(STATE_EXCLUDE);
}

void CMainFrame::OnRenameList() {
  if (m_bBusy == 1) return;
  RequestState(STATE_RENAME);
}

void CMainFrame::OnCancelScan() {
  m_counts.ZeroScanFigures();
  m_bWalkDone = 0;
  RequestState(STATE_PREPARE);
  m_bBusy = 0;
}

void CMainFrame::OnClose() { OnExit(); }

void CMainFrame::OnExit() {
  if (m_bBusy == 1) return;
  if (m_nState == STATE_OPEN_FILE || m_nState == STATE_READ_CHUNK || m_nState == STATE_NEXT_FILE) {
    m_desktop.ShowNote(kCancelScanFirst);  // the scan goes on
    return;
  }
  if (Raise({.id = NoticeId::kQuitQuestion}) != Answer::kYes) return;
  m_desktop.StopTimer(kTimerId);
  m_bClosing = 1;
  DestroyListBoxes();
  DestroyAllButtons();
  m_desktop.PostQuit(1);
}

}  // namespace velnor
