// SPDX-License-Identifier: MIT
// The scan's steps of the work context: each hands its inputs to the
// engine's components (the folder walk, the scanner, the parallel scan) and
// applies what they report to the tables, the reject files, the counters
// and the state.

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "app/main_frame.h"
#include "deep/parallel_decode.h"
#include "engine/engine.h"
#include "lists/list_file.h"
#include "engine/parallel_scan.h"
#include "platform/processors.h"

namespace velnor {
namespace {

static_assert(kMaxStoredLength == kMaxSlotText);

// A step's reject lines are written together; a pathological chunk still
// never holds more than this in memory per file.
constexpr std::size_t kRejectFlushBytes = 1 << 20;

// Whether a file named like one of the reject files is among the names to
// scan. When the output folder is the folder walked, the reject files grow
// during the scan, and the one-thread steps read each as it stands at its
// turn, which workers reading ahead cannot. Whether the output folder is this
// folder under another spelling cannot always be told from its path, so any
// such name keeps the scan on one thread, which is only slower.
bool NamesARejectFile(const CNameList& names, std::size_t from = 0) {
  for (std::size_t i = from; i < names.size(); ++i)
    for (const char* reject : kRejectFileNames)
      if (names[i] == reject) return true;
  return false;
}

}  // namespace

// Sends each candidate the scanner reports where its route says.
class CMainFrame::CSink final : public ICandidateSink {
 public:
  explicit CSink(CMainFrame& frame) : frame_(frame) {}
  void Take(const CCandidate& c) override { frame_.DeliverCandidate(c); }

 private:
  CMainFrame& frame_;
};

void CMainFrame::DeliverCandidate(const CCandidate& c) {
  m_nStreamOffset = c.offset;
  Deliver(c.route, c.text);
}

void CMainFrame::PrepareScan() {
  // Lines gathered outside a step still belong to the folder they were
  // routed under.
  FlushRejects();
  m_counts.m_nFileCounter = 0;
  m_counts.m_nBytesRead = 0;
  ResetNotStored();
  if (m_bDeepSettingsFile) m_deep = LoadDeepSettings(m_fs, JoinPath(m_szStartDir, kDeepSettingsName));
  m_report.Clear();
  m_decodeProblems.clear();
  m_scanFolderGone = FolderGone::kNo;
  m_goneSubFolders.clear();
  m_counts.m_nFilesUnreadable = 0;
  m_nUnreadableFile = 0;
  m_counts.m_nWorkers = 1;
  // Named files are resolved against the folder their list was given in.
  if (m_bScanFiles) m_szCurrentDir = m_scanFiles.folder;
  const bool entered = m_bScanFiles || ChangeFolder(m_options.szScanFolder) == 0;

  // Whatever an earlier scan left open goes: its walk, and the input file of
  // a scan cancelled in the middle of a file.
  m_scan.walk.Close();
  m_deepRun.reset();
  if (m_pInputFile) m_pInputFile->Close();
  m_pInputFile.reset();
  m_bFileOpen = 0;
  m_scan.ResetCarry();

  // A folder that cannot be entered is never stood in for by the one that
  // happens to be current. One listing gives the count and the walk.
  // The program's own report files are no input: scanning them again would
  // feed every scan's rejects into the next.
  std::vector<std::string> own_files;
  const std::string output = SettingsFolder(m_options.szOutputFolder);
  if (entered && !output.empty() && IsSameFolder(m_fs, m_szCurrentDir, output))
    own_files = {kRejectFileNames[0], kRejectFileNames[1], kRejectFileNames[2], kCaughtFile};
  bool listed = false;
  if (m_bScanFiles) {
    // The same files are left out when a list names them.
    const auto own_file = [&](const std::string& path) {
      const auto [folder, name] = SplitPath(path);
      for (const char* own : {kRejectFileNames[0], kRejectFileNames[1], kRejectFileNames[2], kCaughtFile})
        if (name == own) return !output.empty() && IsSameFolder(m_fs, folder, output);
      return false;
    };
    m_scan.walk.OpenNamed(m_fs, m_szCurrentDir, m_scanFiles.names, own_file);
    listed = true;
  } else {
    listed = entered && m_scan.walk.Open(m_fs, m_szCurrentDir, own_files);
  }
  if (listed) m_counts.m_nFileCounter = m_scan.walk.CountScanned();
  const bool listed_nothing = listed && m_scan.walk.done();
  if (listed && m_deep.subfolders) {
    // The tree's walk lists the folder again with the rest: this listing
    // has told that it can be read, and goes first.
    m_scan.walk.Close();
    PrepareDeepWalk();
  }

  ClearExcludeTable();
  ClearAddressTable();
  m_counts.m_nUnique = 0;
  m_counts.m_nFilesFound = m_counts.m_nFileCounter;
  RequestState(STATE_READY);
  m_counts.m_nFilesProcessed = 0;
  m_counts.m_nFileCounter = 0;
  m_bWalkDone = 0;
  InvalidateStatus();

  m_scan.reject_write_reported.fill(false);
  if (listed_nothing) {
    m_findData = FindEntry{};
    m_bWalkDone = 1;
  } else if (listed) {
    m_findData = m_deep.subfolders ? FindEntry{} : m_scan.walk.entry();
  } else {
    // A walk that yields nothing: the first step of it ends it.
    m_findData = FindEntry{};
    m_bWalkDone = 1;
    m_scanFolderGone = FolderGone::kAtPreparation;
    Raise({.id = NoticeId::kScanFolderUnopened, .path = m_options.szScanFolder}, {BusyRule::kHeldThenFree});
  }
}

void CMainFrame::NextFile() {
  if (m_deep.subfolders && m_bWalkDone != 1) {
    NextDeepFile();
    return;
  }
  if (m_bWalkDone == 1) {
    FinishWalk();
    return;
  }
  if (CFolderWalk::IsScanned(m_findData)) {
    // Entry names are at most 255 bytes here, well inside the 350.
    std::memset(m_szCurrentFile, 0, sizeof(m_szCurrentFile));
    m_findData.name.copy(m_szCurrentFile, sizeof(m_szCurrentFile) - 1);
    RequestState(STATE_OPEN_FILE);
    ++m_counts.m_nFileCounter;
    m_counts.m_nFilesProcessed = m_counts.m_nFileCounter;
    InvalidateStatus();
  }
  // The walk stays one entry ahead of the file being scanned.
  if (m_scan.walk.Advance()) {
    m_findData = m_scan.walk.entry();
  } else {
    m_bWalkDone = 1;
    m_scan.walk.Close();
  }
}

void CMainFrame::OpenInputFile() {
  const std::string path = InputPath();
  m_szStream = m_deep.subfolders ? m_szDeepFile : std::string(m_szCurrentFile);
  if (m_deep.any_decoding()) {
    StartDecodedInput();
    return;
  }
  m_pInputFile = m_fs.Open(path, OpenMode::kReadBinary);
  if (m_pInputFile) {
    m_bFileOpen = 1;
    m_scan.ResetCarry();
    RequestState(STATE_READ_CHUNK);
    return;
  }
  // One unreadable file does not end the scan: the walk goes on, unless the
  // folder itself is gone.
  if (!ReportUnopenedInput()) EndWalk();
  RequestState(STATE_NEXT_FILE);
}

bool CMainFrame::ReportUnopenedInput() {
  // A folder gone in the middle of the scan is said once; what was scanned
  // is saved as usual.
  const std::string& root = m_scan.walk.folder();
  CountUnreadableFile();
  if (!m_fs.IsFolder(root)) {
    m_scanFolderGone = FolderGone::kTold;
    Raise({.id = NoticeId::kScanFolderUnopened, .path = root}, {BusyRule::kHeldThenFree});
    return false;
  }
  if (m_deep.subfolders) {
    // The highest folder on the file's way down that is gone: its sub-tree
    // ends there, the rest of the walk goes on.
    for (std::size_t slash = m_szDeepFile.find(kPathSeparator); slash != std::string::npos;
         slash = m_szDeepFile.find(kPathSeparator, slash + 1)) {
      const std::string folder = m_szDeepFile.substr(0, slash);
      if (m_fs.IsFolder(JoinPath(root, folder))) continue;
      if (!FileInGoneSubFolder(m_szDeepFile)) {
        m_goneSubFolders.push_back(folder + kPathSeparator);
        Raise({.id = NoticeId::kScanFolderUnopened, .path = JoinPath(root, folder)}, {BusyRule::kHeldThenFree});
      }
      return true;
    }
  }
  Raise({.id = NoticeId::kInputUnopened, .name = m_szCurrentFile}, {BusyRule::kHeldThenFree});
  return true;
}

bool CMainFrame::FileInGoneSubFolder(std::string_view file) const {
  for (const std::string& folder : m_goneSubFolders)
    if (file.starts_with(folder)) return true;
  return false;
}

void CMainFrame::FinishWalk() {
  ReportNotStored();
  if (m_scanFolderGone != FolderGone::kNo && m_counts.m_nUnique == 0) {
    // Nothing to save from a folder that is not there: no name is asked
    // for, no empty list written. A scan started on a folder that could
    // not be listed says so again, as it was told before the scan.
    if (m_scanFolderGone == FolderGone::kAtPreparation) {
      m_scanFolderGone = FolderGone::kTold;
      Raise({.id = NoticeId::kScanFolderUnopened, .path = m_options.szScanFolder},
            {BusyRule::kHeldThenFree, STATE_ERROR});
      return;
    }
    RequestState(STATE_ERROR);
    return;
  }
  RequestState(STATE_SAVE_LIST);
}

void CMainFrame::EndWalk() {
  m_scan.walk.Close();
  m_bWalkDone = 1;
}

void CMainFrame::ReadChunk() {
  if (m_deepRun) {
    ReadDecodedInput();
    return;
  }
  if (m_bFileOpen != 1 || !m_pInputFile) return;
  // The chunk is not zeroed first: only the bytes just read are ever looked at.
  m_nChunkBytes = static_cast<std::int32_t>(m_pInputFile->Read(m_chunk, kChunkSize));
  m_counts.m_nBytesRead += m_nChunkBytes;
  // A short read ends the file, whether at its end or on an error; what was
  // read before an error is kept, and the user is told of it.
  const bool finished = m_nChunkBytes != kChunkSize;

  m_scan.batching = true;
  if (m_nChunkBytes > 0) {
    ScanChunk();
    InvalidateStatus();
  }
  if (finished) FinishInput();
  FlushRejects();
  m_scan.batching = false;

  if (finished) {
    const int error = m_pInputFile->Error();
    m_pInputFile->Close();
    m_pInputFile.reset();
    m_bFileOpen = 0;
    if (error != 0) ReportUnreadInput(error);
    RequestState(STATE_NEXT_FILE);
  }
}

void CMainFrame::ReportUnreadInput(int error) {
  // Told after what the file gave is written, as the steps on one thread
  // do it, so that every scan says the same at the same point. The box
  // names the file; a terminal adds the reason.
  FlushRejects();
  Raise({.id = NoticeId::kInputUnread, .path = InputPath(), .name = m_szCurrentFile, .error = error},
        {BusyRule::kHeldThenFree});
}

void CMainFrame::CountUnreadableFile() {
  if (m_nUnreadableFile == m_counts.m_nFilesProcessed) return;
  m_nUnreadableFile = m_counts.m_nFilesProcessed;
  ++m_counts.m_nFilesUnreadable;
}

void CMainFrame::ScanChunk() {
  CSink sink(*this);
  m_scan.scanner.set_max_length(m_options.nMaxLength);
  m_scan.scanner.Feed(m_chunk, static_cast<std::size_t>(m_nChunkBytes), sink);
}

void CMainFrame::FinishInput() {
  CSink sink(*this);
  m_scan.scanner.Finish(sink);
}

void CMainFrame::Deliver(CleanRoute route, const char* text) {
  switch (route) {
    case CleanRoute::kDrop: break;
    case CleanRoute::kRejected: AppendReject(kRejectedFile, text); break;
    case CleanRoute::kTooShort: AppendReject(kTooShortFile, text); break;
    case CleanRoute::kTooLong: AppendReject(kTooLongFile, text); break;
    case CleanRoute::kStore:
      if (AddUnique(text) && !m_deep.report.empty()) m_report.Meet(text, m_szStream, m_nStreamOffset);
      break;
  }
}

void CMainFrame::AppendReject(int file, const char* text) {
  std::string& lines = m_scan.rejects[file];
  lines += text;
  lines += ",\n";
  if (!m_scan.batching || lines.size() >= kRejectFlushBytes) FlushRejects();
}

void CMainFrame::FlushRejects() {
  for (int i = 0; i < kRejectFileCount; ++i) {
    std::string& lines = m_scan.rejects[i];
    if (lines.empty()) continue;
    // A reject file that cannot be opened or written loses its lines, and
    // the user is told so once a scan.
    const std::string path = OutputPath(kRejectFileNames[i]);
    auto file = m_fs.Open(path, OpenMode::kAppendText);
    const bool written = file && file->WriteText(lines) && file->Close();
    lines.clear();
    if (!written && !m_scan.reject_write_reported[static_cast<std::size_t>(i)]) {
      m_scan.reject_write_reported[static_cast<std::size_t>(i)] = true;
      Raise({.id = NoticeId::kRejectUnwritten, .path = path}, {BusyRule::kHeld});
    }
  }
}

bool CMainFrame::ScanRestOfWalk(int jobs, const std::function<void()>& progress) {
  if (m_bWalkDone == 1) return true;
  // A deep scan, or one that reports where it met each address, needs the
  // decoding layer and every meeting of each address.
  if (m_deep.subfolders || m_deep.any_decoding() || !m_deep.report.empty()) {
    CNameList names;
    if (m_deep.subfolders) {
      if (NamesARejectFile(m_deepFiles, m_nDeepNext)) return false;
      // The scan takes the walk to its end: its list is handed over, not
      // copied.
      names = std::move(m_deepFiles);
      names.EraseFront(m_nDeepNext);
      m_deepFiles.Clear();
      m_nDeepNext = 0;
    } else {
      names = m_scan.walk.RemainingScanned();
      if (NamesARejectFile(names)) return false;
      m_scan.walk.Close();
    }
    ScanDeepRestOfWalk(names, jobs, progress);
    return true;
  }
  const CNameList names = m_scan.walk.RemainingScanned();
  if (NamesARejectFile(names)) return false;
  CParallelScanSettings settings;
  settings.jobs = jobs;
  settings.processors = UsableProcessors();
  settings.max_length = m_options.nMaxLength;
  // Found candidates held by all workers together stay within about 16 MB,
  // however many there are.
  const auto workers = static_cast<std::size_t>(ParallelScanWorkers(settings, names.size()));
  settings.bytes_per_worker = std::max<std::size_t>(std::size_t{256} << 10, (std::size_t{16} << 20) / workers);
  m_counts.m_nWorkers = static_cast<std::int32_t>(workers);

  // Each chunk is applied as the steps would: the file taken by the walk
  // (NextFile), its opening (OpenInputFile), its candidates (ReadChunk).
  std::size_t current = names.size();
  bool applied = false;
  bool folder_gone = false;
  m_scan.batching = true;
  try {
    ScanFilesInParallel(m_fs, m_scan.walk.folder(), names, settings, [&](CChunkResult& chunk) {
      // From the first chunk on the steps can no longer take over, and the
      // walk's listing of the folder is no longer needed.
      if (!applied) m_scan.walk.Close();
      applied = true;
      // The walk ended where the folder was found gone: what workers read
      // ahead of that point is not taken, as the steps would not take it.
      if (folder_gone) return;
      if (chunk.file != current) {
        current = chunk.file;
        const std::string_view name = names[current];
        std::memset(m_szCurrentFile, 0, sizeof(m_szCurrentFile));
        name.copy(m_szCurrentFile, sizeof(m_szCurrentFile) - 1);
        ++m_counts.m_nFileCounter;
        m_counts.m_nFilesProcessed = m_counts.m_nFileCounter;
        InvalidateStatus();
        if (!chunk.opened) {
          if (!folder_gone) folder_gone = !ReportUnopenedInput();
          return;
        }
      }
      const char* text = chunk.texts.data();
      for (const CleanRoute route : chunk.routes) {
        Deliver(route, text);
        text += std::strlen(text) + 1;
      }
      m_nChunkBytes = static_cast<std::int32_t>(chunk.bytes);
      m_counts.m_nBytesRead += static_cast<std::int64_t>(chunk.bytes);
      if (chunk.error != 0) ReportUnreadInput(chunk.error);
      if (progress) progress();
    });
  } catch (const std::system_error&) {
    // No thread could be started, or not all: nothing was taken yet.
    m_scan.batching = false;
    if (applied) throw;
    m_counts.m_nWorkers = 1;
    return false;
  }
  FlushRejects();
  m_scan.batching = false;
  m_scan.walk.Close();
  m_bWalkDone = 1;
  InvalidateStatus();
  return true;
}

}  // namespace velnor
