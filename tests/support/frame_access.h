// SPDX-License-Identifier: MIT
#pragma once
// The way into the work context for tests that drive one step by hand: they
// seed a table or the chunk, put the work into a state, run the step and look
// at what it left. Everything else reads CMainFrame::View() and changes the
// work only through commands, ticks and ApplyOptions.

#include <cstring>
#include <string>

#include "app/main_frame.h"
#include "engine/engine.h"

namespace velnor::test {

struct CFrameAccess {
  static auto& Counts(CMainFrame& f) { return f.m_counts; }
  static auto& CurrentFile(CMainFrame& f) { return f.m_szCurrentFile; }
  static auto& ListName(CMainFrame& f) { return f.m_szListName; }
  static auto& Addresses(CMainFrame& f) { return f.m_addresses; }
  static auto& Excludes(CMainFrame& f) { return f.m_excludes; }
  static auto& Chunk(CMainFrame& f) { return f.m_chunk; }
  static auto& ChunkBytes(CMainFrame& f) { return f.m_nChunkBytes; }
  static auto& Scan(CMainFrame& f) { return f.m_scan; }
  static auto& Decoders(CMainFrame& f) { return f.m_decoders; }

  // The state machine, put into a state by hand.
  static void RequestState(CMainFrame& f, int state) { f.RequestState(state); }
  static void RefreshButtons(CMainFrame& f) { f.RefreshButtons(); }
  static void DestroyAllButtons(CMainFrame& f) { f.DestroyAllButtons(); }
  static Answer Raise(CMainFrame& f, const CNotice& notice) { return f.Raise(notice); }
  // A name shown in both list boxes, as a saved list is.
  static void AddListName(CMainFrame& f, const std::string& name) { f.AddListName(name); }
  static void LoadOptions(CMainFrame& f) { f.LoadOptions(); }
  static void OnSaveAs(CMainFrame& f) { f.OnSaveAs(); }
  static void OnRename(CMainFrame& f) { f.OnRename(); }

  // The tables' steps.
  static void ClearAddressTable(CMainFrame& f) { f.ClearAddressTable(); }
  static bool AddUnique(CMainFrame& f, const std::string& text) { return f.AddUnique(text.c_str()); }
  static void ReportNotStored(CMainFrame& f) { f.ReportNotStored(); }

  // The scan of the chunk as it stands, and the end of its input.
  static void ScanChunk(CMainFrame& f) { f.ScanChunk(); }
  static void FinishInput(CMainFrame& f) { f.FinishInput(); }
  // Cleans one candidate as the scanner cut it (at most kMaxCandidate
  // characters) and sends it where its route says, as the scan does.
  static void CleanCandidate(CMainFrame& f, const std::string& text) {
    struct Sink final : ICandidateSink {
      explicit Sink(CMainFrame& frame) : frame_(frame) {}
      void Take(const CCandidate& c) override { frame_.DeliverCandidate(c); }
      CMainFrame& frame_;
    } sink(f);
    char line[kMaxCandidate + 1]{};
    text.copy(line, kMaxCandidate);
    f.m_scan.scanner.set_max_length(f.m_options.nMaxLength);
    f.m_scan.scanner.Clean(line, std::strlen(line), sink);
  }
};

}  // namespace velnor::test
