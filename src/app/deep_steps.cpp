// SPDX-License-Identifier: MIT
// The deep scan's steps of the work context: the walk of the sub-folders,
// the decoded scan of one file, stream by stream, and the report written
// beside a saved list.

#include <chrono>
#include <cstring>

#include "app/main_frame.h"
#include "deep/decoder_module.h"
#include "deep/folder_tree.h"
#include "deep/parallel_decode.h"
#include "deep/report_path.h"
#include "engine/engine.h"
#include "platform/processors.h"

namespace velnor {
namespace {

// The file-name rule, for files of the sub-folders and members alike.
bool EligibleName(const std::string& name) { return IsEligibleFile(name.c_str()) == 1; }

template <std::size_t N>
void ShowAsCurrentFile(char (&field)[N], const std::string& name) {
  std::memset(field, 0, N);
  name.copy(field, N - 1);
}

}  // namespace

void CMainFrame::PrepareDeepWalk() {
  m_szDeepRoot = m_szCurrentDir;
  CTreeWalkOptions options;
  options.skip_folder = m_options.szOutputFolder;
  if (!ListFolderTree(m_fs, m_szDeepRoot, options, EligibleName, m_deepFiles)) m_deepFiles.Clear();
  m_nDeepNext = 0;
  m_counts.m_nFileCounter = static_cast<std::int32_t>(m_deepFiles.size());
}

void CMainFrame::NextDeepFile() {
  // The files below a sub-folder found gone are passed by, untold.
  while (m_nDeepNext < m_deepFiles.size() && FileInGoneSubFolder(m_deepFiles[m_nDeepNext])) ++m_nDeepNext;
  if (m_nDeepNext >= m_deepFiles.size()) {
    m_bWalkDone = 1;
    FinishWalk();
    return;
  }
  m_szDeepFile = m_deepFiles[m_nDeepNext++];
  ShowAsCurrentFile(m_szCurrentFile, m_szDeepFile);
  RequestState(STATE_OPEN_FILE);
  ++m_counts.m_nFileCounter;
  m_counts.m_nFilesProcessed = m_counts.m_nFileCounter;
  InvalidateStatus();
}

std::string CMainFrame::InputPath() const {
  return m_deep.subfolders ? JoinPath(m_szDeepRoot, m_szDeepFile) : Resolve(m_szCurrentFile);
}

decode::CDecodeOptions CMainFrame::DecodeOptions() const {
  decode::CDecodeOptions options;
  options.documents = m_deep.documents;
  options.mail_and_utf16 = m_deep.mail;
  options.eligible = EligibleName;
  return options;
}

const CDecoderModule& CMainFrame::Decoders() {
  if (m_decoders == nullptr) m_decoders = &DecoderModule();
  return *m_decoders;
}

bool CMainFrame::RequireDecoders() {
  std::string why;
  if (!m_deep.any_decoding() || Decoders().Present(&why)) return true;
  Raise({.id = NoticeId::kDecodersMissing, .reason = why}, {BusyRule::kHeld});
  return false;
}

CDeepScanSettings CMainFrame::DeepScanSettings(int jobs) {
  CDeepScanSettings settings;
  settings.jobs = jobs;
  settings.max_length = m_options.nMaxLength;
  // Without decoding each file is one stream of its raw bytes, as the
  // chunk reader reads it, and the decoders are never loaded; with it, only
  // a file that needs them loads them.
  settings.decode = DecodeOptions();
  if (m_deep.any_decoding()) settings.decoders = &Decoders();
  settings.every_meeting = !m_deep.report.empty();
  return settings;
}

void CMainFrame::StartDecodedInput() {
  const CDeepScanSettings settings = DeepScanSettings(1);
  const std::string folder = m_deep.subfolders ? m_szDeepRoot : m_szCurrentDir;
  m_deepRun = std::make_unique<CDeepScanRun>(m_fs, folder, std::vector<std::string>{m_szStream}, settings);
  m_bFileOpen = 1;
  RequestState(STATE_READ_CHUNK);
}

void CMainFrame::ReadDecodedInput() {
  // What the decoding has ready within a short while; the rest comes with
  // the next ticks, so that a large archive never holds up the window.
  constexpr auto kTickShare = std::chrono::milliseconds(10);
  const auto deadline = std::chrono::steady_clock::now() + kTickShare;
  m_scan.batching = true;
  CDeepBatch batch;
  bool finished = false;
  while (!finished && m_deepRun->Next(batch, deadline)) {
    if (!batch.opened && !ReportUnopenedInput()) {
      // The folder is gone: the walk ends with this file.
      EndWalk();
      finished = true;
      break;
    }
    ApplyDeepBatch(batch);
    if (batch.read_error != 0) ReportUnreadInput(batch.read_error);
    finished = batch.last;
  }
  FlushRejects();
  m_scan.batching = false;
  InvalidateStatus();
  if (!finished) return;
  m_deepRun.reset();
  m_bFileOpen = 0;
  RequestState(STATE_NEXT_FILE);
}

void CMainFrame::ApplyDeepBatch(CDeepBatch& batch) {
  const char* text = batch.texts.data();
  std::uint32_t stream = UINT32_MAX;
  for (std::size_t i = 0; i < batch.routes.size(); ++i) {
    if (batch.stream_of[i] != stream) {
      stream = batch.stream_of[i];
      m_szStream = std::move(batch.streams[stream]);
    }
    m_nStreamOffset = batch.offsets[i];
    Deliver(batch.routes[i], text);
    text += std::strlen(text) + 1;
  }
  if (!batch.problems.empty()) CountUnreadableFile();
  for (std::string& problem : batch.problems) m_decodeProblems.push_back(std::move(problem));
  m_counts.m_nBytesRead += static_cast<std::int64_t>(batch.bytes);
}

void CMainFrame::ScanDeepRestOfWalk(const CNameList& names, int jobs,
                                    const std::function<void()>& progress) {
  const std::string folder = m_deep.subfolders ? m_szDeepRoot : m_scan.walk.folder();
  CDeepScanSettings settings = DeepScanSettings(jobs);
  settings.processors = UsableProcessors();
  m_counts.m_nWorkers = DeepScanWorkers(settings, names.size());

  // Each batch is applied as the steps would: the file taken by the walk,
  // then its candidates in order.
  std::size_t current = names.size();
  bool folder_gone = false;
  m_scan.batching = true;
  DecodeFilesInParallel(m_fs, folder, names, settings, [&](CDeepBatch& batch) {
    // As the steps go: the walk ends where the folder was found gone, and
    // a sub-folder found gone passes by its files, unless their batches
    // came first.
    if (folder_gone) return;
    if (batch.file != current && FileInGoneSubFolder(names[batch.file])) return;
    if (batch.file != current) {
      current = batch.file;
      m_szDeepFile = names[current];
      ShowAsCurrentFile(m_szCurrentFile, m_szDeepFile);
      ++m_counts.m_nFileCounter;
      m_counts.m_nFilesProcessed = m_counts.m_nFileCounter;
      InvalidateStatus();
    }
    if (!batch.opened && !ReportUnopenedInput()) {
      folder_gone = true;
      return;
    }
    ApplyDeepBatch(batch);
    if (batch.read_error != 0) ReportUnreadInput(batch.read_error);
    if (progress) progress();
  });
  FlushRejects();
  m_scan.batching = false;
  m_scan.walk.Close();
  m_nDeepNext = m_deepFiles.size();
  m_bWalkDone = 1;
  InvalidateStatus();
}

std::string CMainFrame::ReportRefusal() {
  return ReportPathRefusalReason(m_fs, m_szStartDir, SettingsFolder(m_options.szOutputFolder),
                                 ReportPath(m_szStartDir, m_deep.report));
}

bool CMainFrame::RequireReportPath() {
  if (m_deep.report.empty()) return true;
  const std::string refusal = ReportRefusal();
  if (refusal.empty()) return true;
  Raise({.id = NoticeId::kReportRefused, .path = ReportPath(m_szStartDir, m_deep.report), .reason = refusal},
        {BusyRule::kHeld});
  return false;
}

void CMainFrame::WriteReport() {
  // Asked again: what stands at the path may have changed during the scan.
  const std::string path = ReportPath(m_szStartDir, m_deep.report);
  const std::string refusal = ReportRefusal();
  if (!refusal.empty()) {
    Raise({.id = NoticeId::kReportRefused, .path = path, .reason = refusal});
    return;
  }
  const std::string csv = m_report.Csv(SavedAddresses(*m_addresses, m_counts.m_nAddressCount, m_options.bCapitals != 0));
  if (WriteReportFile(m_fs, path, csv)) m_szReportWritten = path;
  else Raise({.id = NoticeId::kReportUnwritten, .path = path});
}

}  // namespace velnor
