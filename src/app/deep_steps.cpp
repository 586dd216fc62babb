// The deep scan's steps of the work context: the walk of the sub-folders,
// the decoded scan of one file, stream by stream, and the report written
// beside a saved list.

#include <cstring>

#include "app/main_frame.h"
#include "decode/decode.h"
#include "deep/file_source.h"
#include "deep/folder_tree.h"
#include "deep/parallel_decode.h"
#include "engine/engine.h"

namespace velnor {
namespace {

// The candidates of every stream, delivered as the chunk reader's are, with
// where they began.
class CDeliverSink final : public ICandidateSink {
 public:
  explicit CDeliverSink(CMainFrame& frame) : frame_(frame) {}
  void Take(const CCandidate& c) override {
    if (c.text != frame_.m_szLine) std::memcpy(frame_.m_szLine, c.text, c.length + 1);
    frame_.m_nStreamOffset = c.offset;
    frame_.Deliver(c.route);
  }

 private:
  CMainFrame& frame_;
};

// Each stream of the file through the scanner, from a fresh carry.
class CScanStreams final : public decode::IStreamSink {
 public:
  CScanStreams(CMainFrame& frame, const std::string& file) : frame_(frame), file_(file), candidates_(frame) {}
  void BeginStream(const std::string& route) override {
    frame_.m_szStream = Name(route);
    frame_.m_scan.scanner.Reset();
  }
  void Write(const unsigned char* bytes, std::size_t n) override {
    frame_.m_scan.scanner.Feed(bytes, n, candidates_);
  }
  void EndStream() override { frame_.m_scan.scanner.Finish(candidates_); }
  void Problem(const std::string& route, const std::string& text) override {
    frame_.m_decodeProblems.push_back(Name(route) + ": " + text);
  }

 private:
  std::string Name(const std::string& route) const { return route.empty() ? file_ : file_ + "!" + route; }

  CMainFrame& frame_;
  const std::string& file_;
  CDeliverSink candidates_;
};

void ShowAsCurrentFile(CMainFrame& frame, const std::string& name) {
  std::memset(frame.m_szCurrentFile, 0, sizeof(frame.m_szCurrentFile));
  name.copy(frame.m_szCurrentFile, sizeof(frame.m_szCurrentFile) - 1);
}

}  // namespace

void CMainFrame::PrepareDeepWalk() {
  m_szDeepRoot = m_szCurrentDir;
  CTreeWalkOptions options;
  options.skip_folder = m_options.szOutputFolder;
  const auto eligible = [](const std::string& name) { return IsEligibleFile(name.c_str()) == 1; };
  if (!ListFolderTree(m_szDeepRoot, options, eligible, m_deepFiles)) m_deepFiles.clear();
  m_nDeepNext = 0;
  m_nFileCounter = static_cast<std::int32_t>(m_deepFiles.size());
}

void CMainFrame::NextDeepFile() {
  if (m_nDeepNext >= m_deepFiles.size()) {
    m_bWalkDone = 1;
    ReportNotStored();
    RequestState(STATE_SAVE_LIST);
    return;
  }
  m_szDeepFile = m_deepFiles[m_nDeepNext++];
  ShowAsCurrentFile(*this, m_szDeepFile);
  RequestState(STATE_OPEN_FILE);
  ++m_nFileCounter;
  m_nFilesProcessed = m_nFileCounter;
  InvalidateStatus();
}

std::string CMainFrame::InputPath() const {
  return m_deep.subfolders ? JoinPath(m_szDeepRoot, m_szDeepFile) : Resolve(m_szCurrentFile);
}

decode::CDecodeOptions CMainFrame::DecodeOptions() const {
  decode::CDecodeOptions options;
  options.documents = m_deep.documents;
  options.mail_and_utf16 = m_deep.mail;
  options.eligible = [](const std::string& name) { return IsEligibleFile(name.c_str()) == 1; };
  return options;
}

void CMainFrame::ScanDecodedInput(const std::string& path) {
  const decode::CDecodeOptions options = DecodeOptions();
  const std::string file = m_szStream;
  CScanStreams streams(*this, file);
  m_scan.scanner.set_max_length(m_options.nMaxLength);
  m_scan.batching = true;
  const bool opened = decode::DecodeFile(path, OpenerOf(m_fs, path), streams, options, /*disk_path=*/path);
  FlushRejects();
  m_scan.batching = false;
  m_scan.ResetCarry();
  if (!opened) ReportUnopenedInput();
  InvalidateStatus();
  RequestState(STATE_NEXT_FILE);
}

void CMainFrame::ScanDeepRestOfWalk(int jobs, const std::function<void()>& progress) {
  std::vector<std::string> names;
  std::string folder;
  if (m_deep.subfolders) {
    names.assign(m_deepFiles.begin() + static_cast<std::ptrdiff_t>(std::min(m_nDeepNext, m_deepFiles.size())),
                 m_deepFiles.end());
    folder = m_szDeepRoot;
  } else {
    names = m_scan.walk.RemainingScanned();
    folder = m_scan.walk.folder();
  }
  CDeepScanSettings settings;
  settings.jobs = jobs;
  settings.max_length = m_options.nMaxLength;
  // Without decoding each file is one stream of its raw bytes, as the
  // chunk reader reads it.
  settings.decode = DecodeOptions();
  settings.every_meeting = !m_deep.report.empty();

  // Each batch is applied as the steps would: the file taken by the walk,
  // then its candidates in order.
  std::vector<std::string> streams;
  std::size_t current = names.size();
  m_scan.batching = true;
  DecodeFilesInParallel(m_fs, folder, names, settings, [&](CDeepBatch& batch) {
    if (batch.file != current) {
      current = batch.file;
      streams.clear();
      m_szDeepFile = names[current];
      ShowAsCurrentFile(*this, m_szDeepFile);
      ++m_nFileCounter;
      m_nFilesProcessed = m_nFileCounter;
      InvalidateStatus();
    }
    if (!batch.opened) ReportUnopenedInput();
    for (std::string& stream : batch.streams) streams.push_back(std::move(stream));
    const char* text = batch.texts.data();
    std::uint32_t stream = UINT32_MAX;
    for (std::size_t i = 0; i < batch.routes.size(); ++i) {
      const std::size_t length = std::strlen(text);
      std::memcpy(m_szLine, text, length + 1);
      if (batch.stream_of[i] != stream) {
        stream = batch.stream_of[i];
        m_szStream = streams[stream];
      }
      m_nStreamOffset = batch.offsets[i];
      Deliver(batch.routes[i]);
      text += length + 1;
    }
    for (std::string& problem : batch.problems) m_decodeProblems.push_back(std::move(problem));
    m_nBytesRead += static_cast<std::int64_t>(batch.bytes);
    if (progress) progress();
  });
  FlushRejects();
  m_scan.batching = false;
  m_scan.walk.Close();
  m_nDeepNext = m_deepFiles.size();
  m_bWalkDone = 1;
  InvalidateStatus();
}

void CMainFrame::WriteReport() {
  const std::string& name = m_deep.report;
  const std::string path = name[0] == '/' ? name : JoinPath(m_szStartDir, name);
  const std::string csv = m_report.Csv(SavedAddresses(*m_addresses, m_nAddressCount, m_options.bCapitals != 0));
  if (!WriteFileAtomically(m_fs, path, csv, /*text=*/false)) ShowMessage("Could not write report " + path);
}

}  // namespace velnor
