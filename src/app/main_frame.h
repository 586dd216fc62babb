// SPDX-License-Identifier: MIT
#pragma once
// CMainFrame: the one main window and the whole work context. It holds the
// settings copy, both address tables, the chunk buffer, every counter, flag,
// text and path, and runs the 30 ms work cycle. It reaches the screen only
// through IDesktop and files only through IFileSystem. Its public face is
// what the timer, the buttons, the menu and the dialogs call, and the view;
// the steps of each subsystem are defined in a file of their own here, and
// hand explicit inputs to the components (engine, lists, settings, deep).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/notices.h"
#include "app/status_area.h"
#include "app/window_ids.h"
#include "app/work_counters.h"
#include "app/work_view.h"
#include "common/name_list.h"
#include "deep/address_report.h"
#include "engine/scan_state.h"
#include "lists/fingerprint_set.h"
#include "lists/indexed_table.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "settings/deep_settings.h"
#include "settings/handoff.h"
#include "settings/options_record.h"

namespace velnor {

namespace decode {
struct CDecodeOptions;
}
class CDecoderModule;
struct CDeepBatch;
class CDeepScanRun;
struct CDeepScanSettings;
struct CMailingListFile;

namespace test {
struct CFrameAccess;
}

// Work states; no other value is ever requested.
enum : int {
  STATE_PREPARE = 0,
  STATE_OPEN_FILE = 1,
  STATE_READ_CHUNK = 2,
  STATE_NEXT_FILE = 3,
  STATE_SAVE_LIST = 4,
  STATE_LIST_SAVED = 6,
  STATE_EXCLUDE = 10,
  STATE_SPLIT = 11,
  STATE_LISTS_CREATED = 12,
  STATE_MERGED = 14,
  STATE_RENAMED = 15,
  STATE_MERGE = 20,
  STATE_DELETE = 21,
  STATE_RENAME = 22,
  STATE_SET_FOLDER = 23,
  STATE_ERROR = 99,
  STATE_READY = 100,
  STATE_QUIT = 500,
};

// Button indexes and states.
enum : int {
  BTN_CREATE_LIST = 0,
  BTN_MERGE = 1,
  BTN_DELETE = 2,
  BTN_MAILING_LIST = 3,
  BTN_RENAME = 4,
  BTN_SET_FOLDER = 5,
  BTN_CANCEL = 6,
  kButtonCount = 7,
};
enum : int { BUTTON_ABSENT = 0, BUTTON_ENABLED = 1, BUTTON_DISABLED = 2 };

// Work a tick does back to back during a scan, when the desktop has a clock:
// half the period, so input and painting keep their share.
constexpr long long kTickBudgetMicroseconds = 15000;

// The title, string resource 1.
extern const char* const kTitleString;

// How to get the three large buffers; tests replace it to make one fail.
struct CAllocator {
  virtual ~CAllocator() = default;
  // Page-aligned and all zero, its pages backed only once written; nullptr
  // on failure.
  virtual void* Allocate(std::size_t bytes);
  virtual void Release(void* block, std::size_t bytes);
};

// What start-up may change on disk. A run that works does what the desktop
// does: it deletes the hand-off files of an earlier run, writes options.dat
// with the defaults when there is none and makes a missing output folder. A
// run that only reads (a front end that lists or prints) changes nothing:
// it takes the defaults in memory and leaves the hand-off files alone,
// trusting none of them.
enum class StartUpWrites { kAsDesktop, kNone };

class CMainFrame : public IWindowClient {
 public:
  // Runs the whole start-up order: start folder, hand-off files, window,
  // accelerators, work context, list boxes, listing of the output folder,
  // timer. start_folder is the folder the program works from (options.dat,
  // named and default.dat); a relative one is taken from the process's
  // current folder. listener, when given, is told of every notice, from the
  // first of start-up on.
  CMainFrame(IDesktop& desktop, IFileSystem& fs, const char* title, const std::string& start_folder,
             CAllocator* allocator = nullptr, INoticeListener* listener = nullptr,
             StartUpWrites writes = StartUpWrites::kAsDesktop);
  // The same, started in the process's current folder.
  CMainFrame(IDesktop& desktop, IFileSystem& fs, const char* title, CAllocator* allocator = nullptr);
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // IWindowClient
  void OnTimer(int timer_id) override;
  void OnCommand(int command_id) override;
  void OnClose() override;
  void PaintStatus(IDrawingSurface& surface) override;
  void OnDropFolder(const std::string& path) override;
  void OnListDetails(int list_box, int index) override;
  void OnSaveListChart(const std::string& path, const std::string& png) override;

  // Command handlers: the buttons, the menu and the keys.
  void OnCreateNewList();
  void OnMerge();
  void OnDelete();
  void OnCreateMailingList();
  void OnRenameList();
  void OnSetFolder();
  void OnCancelScan();
  void OnSetOptions();
  void OnAbout();
  void OnHelp();
  void OnExit();
  void OnOpenOutputFolder();

  // The steps of the work cycle: the timer runs the one of the current state.
  void PrepareScan();
  void NextFile();
  void OpenInputFile();
  void ReadChunk();
  void SaveNewList();
  void ExcludeAddresses();
  void SplitMailingLists();
  void MergeLists();
  void DeleteLists();
  void RenameList();

  // Takes rec as the settings, as a saved Options dialog does: options.dat
  // and memory change together (neither when the file cannot be written), and
  // the list boxes follow a new output folder. False when it was not written.
  bool ApplyOptions(const COptionsRecord& rec);
  // The deep scan's switches for the scans from now on, as a front end sets
  // them; deep.ini is then no longer read.
  void SetDeepScan(const CDeepSettings& settings) {
    m_deep = settings;
    m_bDeepSettingsFile = false;
  }
  // Runs the rest of the walk with `jobs` threads that read and scan the
  // files, applying what they find here in walk order: the table, the reject
  // files, the counters and the messages end as the one-thread steps leave
  // them, and the walk is done. progress is called after each chunk. False,
  // with nothing applied, when the threads cannot be had or a reject file
  // is to be scanned: the one-thread steps then go on from where the walk
  // stands.
  bool ScanRestOfWalk(int jobs, const std::function<void()>& progress);

  // The files the scans read from now on instead of the folder to scan's,
  // each named as given, relative to `folder` or absolute, in their order;
  // `source` names the list where the folder would be shown. The settings
  // are not touched, options.dat's folder to scan stays as it is.
  void SetScanFiles(std::string source, std::string folder, std::vector<std::string> names) {
    m_scanFiles = CScanFiles{std::move(source), std::move(folder), std::move(names)};
    m_bScanFiles = true;
  }
  // The read-only view the command line and tests look through.
  CWorkView View() const { return CWorkView(*this); }

 private:
  friend class CWorkView;
  friend struct test::CFrameAccess;

  // ---- the work context (members named as the system knows them) ----
  // Read through View(); tests that drive one step by hand reach them
  // through test::CFrameAccess.
  COptionsRecord m_options{};
  std::unique_ptr<IFile> m_pInputFile;
  // What the status area shows: composed by painting from the state, except
  // in the states whose steps set it (merge and rename).
  CStatusArea m_status;
  char m_szCurrentFile[350]{};
  char m_szListName[250]{};
  // Where the candidate being delivered was cut from in its stream (a report
  // names it).
  std::uint64_t m_nStreamOffset = 0;
  unsigned char* m_chunk = nullptr;
  CIndexedTable m_addresses;  // reads as a CAddressTable*: m_addresses->slots[i]
  CIndexedTable m_excludes;
  std::int32_t m_bWalkDone = 0;
  std::int32_t m_bFileOpen = 0;
  std::int32_t m_nChunkBytes = 0;
  CWorkCounters m_counts;

  // Beyond the original context: what the safe behaviour needs.
  CScanState m_scan;  // the walk, the scanner and its carry, the step's reject lines

  void InitWorkContext();
  void Dispatch();
  // The one step of the current state.
  void RunStep();
  void RequestState(int state);
  // True when no step will run at the next tick by itself: the state is an
  // end state (its tick only repaints) or the program is quitting. Work that
  // was started has then got as far as it will without a new command.
  bool AtRest() const;
  void InvalidateStatus();
  void OnPaint();

  // ---- buttons and list boxes ----
  void RefreshButtons();
  void RefreshButtonsAs(bool busy);
  void CreateButton(int index);
  void CreateDisabledButton(int index);
  void ShowButtonEnabled(int index);
  void ShowButtonDisabled(int index);
  void DestroyButton(int index);
  void DestroyAllButtons();
  void CreateListBoxes();
  void DestroyListBoxes();
  void AddListName(const std::string& name);
  void ListExistingLists();
  // Empties both list boxes and lists the output folder into them again.
  void RefillListBoxes();

  // ---- settings and folders: the recorded current folder, and the one way
  // names are resolved ----
  void LoadOptions();
  // Sets the folder to scan to path, as a choice in the folder picker does.
  void TakeScanFolder(const std::string& path);
  // Makes folder (relative ones from the start folder) the folder that bare
  // names are resolved against: the scan folder, which the preparation
  // enters and whose files the walk then opens. 0 on success, -1 (and no
  // change) when it is no usable folder.
  int ChangeFolder(const std::string& folder);
  // name as a full path: itself when absolute, else in the folder the last
  // successful ChangeFolder chose. Every bare file name goes through here.
  std::string Resolve(const std::string& name) const;
  // A folder of the settings as a full path (relative ones from the start
  // folder); empty when the field is empty.
  std::string SettingsFolder(const char* field) const;
  // name in the output folder of the settings; empty when no output folder is
  // set (an empty path names nothing and opens nothing).
  std::string OutputPath(const std::string& name) const;
  // True when the settings name an output folder; otherwise tells the user
  // (naming options.dat) and nothing may be written.
  bool RequireOutputFolder();

  // ---- the address tables ----
  void ClearAddressTable();
  void ClearExcludeTable();
  // Stores text unless it is there already; false when it was not stored
  // because the table is full (each such address counted once in
  // m_counts.m_nNotStored) or the text does not fit a slot.
  bool AddUnique(const char* text);
  // Shows the table-full message once for the operation that just ended, when
  // anything was not stored, and resets the count.
  void ReportNotStored();
  // Starts the count of addresses a full table refused for a new operation.
  void ResetNotStored();

  // ---- the scan: chunks, candidates, reject files ----
  void ScanChunk();
  // The end of the input file: a candidate the last chunk left open is
  // finished and cleaned, and the carry is forgotten.
  void FinishInput();
  // Takes a candidate the scanner reports, with where it was met, and sends
  // it where its route says; CSink hands them in.
  class CSink;
  void DeliverCandidate(const CCandidate& c);
  // Sends text where cleaning routed it.
  void Deliver(CleanRoute route, const char* text);
  // Appends text and ",\n" to one of the reject files (kRejectedFile,
  // kTooShortFile, kTooLongFile), at once or, while m_scan.batching is set,
  // at the next FlushRejects.
  void AppendReject(int file, const char* text);
  // Writes the gathered reject lines: one open, write and close per file.
  void FlushRejects();
  // Tells of an input file that cannot be opened; false (after telling that
  // instead) when the folder being scanned is gone. A sub-folder of a deep
  // walk that is gone is told once instead, and the files still to come
  // below it are passed by (FileInGoneSubFolder); the walk goes on.
  bool ReportUnopenedInput();
  // Whether a file of the deep walk (relative to its root) lies below a
  // sub-folder found gone during this scan.
  bool FileInGoneSubFolder(std::string_view file) const;
  // The walk has passed its last entry: on to saving, unless the folder to
  // scan was gone and nothing was found, when there is nothing to save and
  // no name is asked for.
  void FinishWalk();
  // Tells of an input file whose reading failed with errno `error`.
  void ReportUnreadInput(int error);
  // Counts the current file of the walk among those not read whole, once.
  void CountUnreadableFile();
  // The walk ends here: the next NextFile goes on to saving.
  void EndWalk();
  // Whether the folder to scan was found gone in this scan: when it could
  // not be listed by the preparation (told then, and again if a scan is
  // started on it), or while the walk ran (told once, then the walk ended).
  enum class FolderGone { kNo, kAtPreparation, kTold };
  FolderGone m_scanFolderGone = FolderGone::kNo;
  // The sub-folders of a deep walk found gone, relative to its root, each
  // with its trailing separator.
  std::vector<std::string> m_goneSubFolders;

  // ---- lists: the name hand-off, mailing lists ----
  void OnSaveAs();
  void OnRename();
  // 0 when no exclude list is selected, 1 when all were loaded, -1 when one
  // could not be read whole and the build was stopped.
  int LoadExcludeLists();
  // A list of the build that could not be read: the error state, then the box.
  void StopMailingBuild(const CNotice& notice);
  void LogCaught(const char* entry);
  // The files a split would write now: the plan of the entries the table
  // holds (those longer than two characters), cut at nMaxPerList; empty when
  // nMaxPerList allows no split. The split and the command line's look-ahead
  // both work from it.
  std::vector<CMailingListFile> MailingPlan() const;

  // Raises a notice: the listener is told, then its box (rendered by the
  // notice table) is shown by the main window, the buttons behind it as
  // rule says.
  Answer Raise(const CNotice& notice, CBoxRule rule = {});

  // ---- the list-name hand-off ----
  // The Save-As / Rename dialog has been opened for the current save or
  // rename step. They belong to the frame: every step of a state starts with
  // them clear (RequestState of another state clears them).
  bool m_bSaveAsShown = false;
  bool m_bRenameShown = false;
  // The conversation with the last hand-off dialog; its answer is taken once.
  CHandOff m_handOff;
  // False when start-up could not delete a hand-off file of the start folder.
  bool m_bHandOffFilesTrusted = true;
  // The ordinal of the file last counted as unreadable, so that a file that
  // fails in several ways counts once.
  std::int32_t m_nUnreadableFile = 0;
  // Start-up writes and deletes nothing (StartUpWrites::kNone).
  bool m_bReadOnlyStart = false;
  CHandOff NewHandOff() const;
  // Moves the dialog's answer into m_szListName and deletes the record of it;
  // false when no answer has come.
  bool TakeHandOffName();
  std::string m_szCaughtLines;  // caught.txt lines of this build, appended in one write by the split
  // The names of the mailing-list files the last split wrote, in order: the
  // numbers they went to, which an overwrite prompt answered No can move.
  std::vector<std::string> m_mailingListsWritten;
  // Appends the lines LogCaught gathered to caught.txt; tells the user once
  // per build when it cannot be opened.
  void FlushCaught();
  // A save or rename step whose dialog gave no name ends instead of waiting.
  void EndHandOffWithoutName(bool& shown_flag, int next_state);

  // ---- the rest of the context ----
  std::int32_t m_nState = 0;  // written by RequestState only; read through View()
  std::int32_t m_bBusy = 0;   // set by whatever shows a dialog or box, or runs long
  std::string m_szStartDir;
  std::string m_szOptionsPath;
  std::string m_szNamedPath;
  std::int32_t m_bClosing = 0;
  std::int32_t m_nButtonState[kButtonCount]{};
  bool m_bInitFailed = false;  // a buffer could not be allocated; the program ends
  Color m_brBackground = kBackgroundColor;
  bool m_pListsBox = false;    // the Lists box exists
  bool m_pExcludeBox = false;  // the Exclude Lists box exists
  Rect m_rcStatus{};
  std::string m_szCurrentDir;  // the folder bare names are resolved against
  std::string m_szItemText;
  FindEntry m_findData;
  bool m_bFirstPaint = true;  // the first paint of this window fills its background
  // The status area as painting would show it now.
  CStatusArea ComposedStatus() const;
  // What the window says of the deep scan: the switches the scans use now,
  // and the report the last one wrote.
  DeepScanSign DeepSign() const;

  // ---- deep scan: further state ----
  // The switches of the next scan. The desktop reads them from deep.ini at
  // each preparation; SetDeepScan sets them once and for all.
  CDeepSettings m_deep;
  bool m_bDeepSettingsFile = true;
  // The files named by SetScanFiles, while m_bScanFiles is set.
  struct CScanFiles {
    std::string source;
    std::string folder;
    std::vector<std::string> names;
  };
  CScanFiles m_scanFiles;
  bool m_bScanFiles = false;
  // The files below the scan folder (relative paths, sorted) when
  // sub-folders are walked, the next one to take, and the folder they lie in.
  CNameList m_deepFiles;
  std::size_t m_nDeepNext = 0;
  std::string m_szDeepRoot;
  // The path of the file being scanned, relative to the scan folder, never
  // cut; m_szCurrentFile shows it.
  std::string m_szDeepFile;
  // Where the candidate being delivered was met: the file, and the member
  // inside it (its offset there is m_nStreamOffset).
  std::string m_szStream;
  CAddressReport m_report;
  // The full path of the report the last scan wrote; empty when it wrote
  // none. Named in the window until the next scan starts.
  std::string m_szReportWritten;
  // What could not be read inside the files of this scan, one line each.
  std::vector<std::string> m_decodeProblems;
  // Lists the files of a deep walk (PrepareScan).
  void PrepareDeepWalk();
  // Takes the next file of the deep walk (NextFile's work then).
  void NextDeepFile();
  // The input file decoded and scanned by a worker (OpenInputFile's work
  // then), and what it has ready taken each tick (ReadChunk's).
  std::unique_ptr<CDeepScanRun> m_deepRun;
  void StartDecodedInput();
  void ReadDecodedInput();
  // Applies one batch of the decoded scan: its candidates, problems, bytes.
  void ApplyDeepBatch(CDeepBatch& batch);
  // The files the walk has still to take (names), decoded and scanned on
  // jobs threads with the result of the steps (ScanRestOfWalk's work for a
  // deep scan).
  void ScanDeepRestOfWalk(const CNameList& names, int jobs, const std::function<void()>& progress);
  // What the deep switches ask of the decoding layer.
  decode::CDecodeOptions DecodeOptions() const;
  // The decoders' module, loaded by the first file that needs it; tests may
  // hand in another.
  const CDecoderModule* m_decoders = nullptr;
  const CDecoderModule& Decoders();
  // A scan that decodes does not start when its decoders' module is not
  // there: false, after a message saying why.
  bool RequireDecoders();
  // The deep scan's settings for `jobs` threads.
  CDeepScanSettings DeepScanSettings(int jobs);
  // Writes the report of the list just saved; a message when it cannot, or
  // when its path is no longer one a report may be written to.
  void WriteReport();
  // Why the report of the deep settings cannot be written where they say
  // (the reason alone); empty when it can.
  std::string ReportRefusal();
  // A scan with a report does not start when the report's path is refused:
  // false, after a message saying why.
  bool RequireReportPath();
  // The full path of the input file being taken.
  std::string InputPath() const;

  // ---- desktop: further state ----
  // Runs a step's own modal dialog, the buttons first shown as busy work
  // leaves them: no tick repaints them while a step waits in its dialog.
  int RunStepDialog(IDialogLogic& dialog);
  // Before a modal box or dialog: while a step runs, the buttons are
  // refreshed as for busy work.
  void BeforeModal();

  bool m_bStepRunning = false;  // a step of the work cycle is running now
  int m_nModalsShown = 0;       // boxes and dialogs shown so far

  IDesktop& m_desktop;
  IFileSystem& m_fs;
  INoticeListener* m_noticeListener = nullptr;
  CAllocator m_defaultAllocator;
  CAllocator* m_allocator;
  CFingerprintSet m_notStoredTexts;  // distinct texts a full table refused
};

}  // namespace velnor
