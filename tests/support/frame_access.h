// SPDX-License-Identifier: MIT
#pragma once
// The way into the work context for tests that drive one step by hand: they
// seed a table, the line or the chunk, run the step and look at what it
// left. Everything else reads CMainFrame::View() and changes the work only
// through commands, ticks and ApplyOptions.

#include "app/main_frame.h"

namespace velnor::test {

struct CFrameAccess {
  static auto& Counts(CMainFrame& f) { return f.m_counts; }
  static auto& CurrentFile(CMainFrame& f) { return f.m_szCurrentFile; }
  static auto& ListName(CMainFrame& f) { return f.m_szListName; }
  static auto& Line(CMainFrame& f) { return f.m_szLine; }
  static auto& Addresses(CMainFrame& f) { return f.m_addresses; }
  static auto& Excludes(CMainFrame& f) { return f.m_excludes; }
  static auto& Chunk(CMainFrame& f) { return f.m_chunk; }
  static auto& ChunkBytes(CMainFrame& f) { return f.m_nChunkBytes; }
  static auto& Scan(CMainFrame& f) { return f.m_scan; }
  static auto& Decoders(CMainFrame& f) { return f.m_decoders; }
};

}  // namespace velnor::test
