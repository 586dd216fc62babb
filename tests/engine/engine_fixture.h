// SPDX-License-Identifier: MIT
#pragma once
// A started frame for the engine's tests: settings written beforehand (scan
// folder, output folder, maximum length), helpers to feed bytes to the
// scanner as chunks and to read what a scan produced.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/frame_fixture.h"
#include "support/options_support.h"

namespace velnor::test {

class EngineTest : public FrameTest {
 protected:
  explicit EngineTest(FrameFiles where = FrameFiles::kInMemory) : FrameTest(where) {}
  std::string scan_folder() const { return start() / "scan"; }
  std::string output_folder() const { return start() / "Lists"; }

  // Writes options.dat with the test folders, then starts the program.
  CMainFrame& StartWith(int max_length = 30, const std::string& scan = "") {
    WriteSettings(max_length, scan);
    return Start();
  }

  void WriteSettings(int max_length = 30, const std::string& scan = "") {
    COptionsRecord rec{};
    ApplyDefaults(rec, DefaultsKind::kCreation);
    SetField(rec.szScanFolder, (scan.empty() ? scan_folder() : scan).c_str());
    SetField(rec.szOutputFolder, output_folder().c_str());
    rec.nMaxLength = max_length;
    WriteFile(start() / "options.dat", test::RecordBytes(rec));
  }

  // The stored texts, in slot order.
  std::vector<std::string> Stored() {
    std::vector<std::string> out;
    for (int i = 0; i < frame().View().Counters().m_nUnique; ++i) out.emplace_back(test::CFrameAccess::Addresses(frame())->slots[i]);
    return out;
  }

  std::string Reject(const char* name) {
    const std::string path = JoinPath(output_folder(), name);
    return FileExists(path) ? ReadFile(path) : std::string();
  }

  // Scans bytes as one file cut into chunks of `piece` bytes, the reject
  // lines kept in memory. Returns the stored texts and the three reject
  // files' lines, all in one text.
  std::string ScanInPieces(const std::string& bytes, std::size_t piece) {
    CMainFrame& f = frame();
    CFrameAccess::ClearAddressTable(f);
    test::CFrameAccess::Counts(f).m_nUnique = 0;
    test::CFrameAccess::Scan(f).ResetCarry();
    test::CFrameAccess::Scan(f).batching = true;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      const std::size_t n = std::min(piece, bytes.size() - at);
      std::memcpy(test::CFrameAccess::Chunk(f), bytes.data() + at, n);
      test::CFrameAccess::ChunkBytes(f) = static_cast<int>(n);
      CFrameAccess::ScanChunk(f);
    }
    CFrameAccess::FinishInput(f);
    std::string out;
    for (const auto& text : Stored()) out += "stored " + text + "\n";
    for (auto& lines : test::CFrameAccess::Scan(f).rejects) {
      out += "file:\n" + lines;
      lines.clear();
    }
    test::CFrameAccess::Scan(f).batching = false;
    return out;
  }
};

}  // namespace velnor::test
