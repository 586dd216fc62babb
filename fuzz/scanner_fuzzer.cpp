// Arbitrary bytes through the scanner, the cleaning and the classifier, on a
// frame of the headless desktop in a temporary folder. The bytes are scanned
// as one chunk and again cut into small chunks: both must give the same
// stored addresses and reject lines, and nothing may crash or overrun. The
// whole scan cleans every candidate afresh, the one in pieces replays what
// the memo of cleaning kept, from this input and from earlier ones under
// other maximum lengths: that must not change anything either.
//
// Input: byte 0 chooses the chunk size (1 to 128), byte 1 the maximum
// length; the rest is the file.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/main_frame.h"
#include "engine/engine.h"
#include "platform/headless/headless_desktop.h"

namespace {

using velnor::CMainFrame;

CMainFrame& Frame() {
  static velnor::HeadlessDesktop desktop;
  static CMainFrame* frame = [] {
    // Settings and the output folder land in a folder of our own.
    static char folder[] = "/tmp/velnor-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) abort();
    setenv("HOME", folder, 1);
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return new CMainFrame(desktop, velnor::RealFileSystem(), velnor::kTitleString);
  }();
  return *frame;
}

// Stored texts and reject lines after scanning bytes in chunks of `piece`.
std::string Scan(CMainFrame& f, const std::uint8_t* bytes, std::size_t size, std::size_t piece, bool memo) {
  f.m_scan.memo.enabled = memo;
  for (int i = 0; i < f.m_nUnique; ++i) f.ClearSlot(i);
  f.m_nUnique = 0;
  f.m_nNotStored = 0;
  f.m_scan.ResetCarry();
  f.m_scan.batching = true;  // lines stay in memory: nothing is written
  for (std::size_t at = 0; at < size; at += piece) {
    const std::size_t n = size - at < piece ? size - at : piece;
    std::memcpy(f.m_chunk, bytes + at, n);
    f.m_nChunkBytes = static_cast<int>(n);
    f.ScanChunk();
  }
  f.FinishInput();
  std::string out;
  for (int i = 0; i < f.m_nUnique; ++i) {
    if (std::strlen(f.m_addresses->slots[i]) > velnor::kMaxSlotText) abort();
    out += f.m_addresses->slots[i];
    out += '\n';
  }
  for (auto& lines : f.m_scan.rejects) {
    out += "--\n" + lines;
    lines.clear();
  }
  f.m_scan.batching = false;
  return out;
}

// The pure pieces on the bytes as a text.
void PurePieces(const std::uint8_t* bytes, std::size_t size) {
  char text[200]{};
  std::memcpy(text, bytes, size < sizeof(text) - 1 ? size : sizeof(text) - 1);
  velnor::IsEligibleFile(text);
  const int verdict = velnor::ClassifyCandidate(text);
  if (verdict < 0 || verdict > 2) abort();
  char line[100]{};
  std::memcpy(line, text, sizeof(line) - 1);
  const std::size_t before = std::strlen(line);
  velnor::RemovePattern(line, "..", 1, 2);
  velnor::RemovePattern(line, text + 150, bytes[0] % 4, size > 1 ? bytes[1] % 8 : 0);
  velnor::CutAfter(line, ".COM");
  if (std::strlen(line) > before) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size - 2 > static_cast<std::size_t>(velnor::kChunkSize)) return 0;
  PurePieces(data, size);
  CMainFrame& f = Frame();
  const std::size_t piece = 1 + data[0] % 128;
  f.m_options.nMaxLength = data[1] % 82;
  const std::string whole = Scan(f, data + 2, size - 2, size - 2 > 0 ? size - 2 : 1, false);
  const std::string pieces = Scan(f, data + 2, size - 2, piece, true);
  if (whole != pieces) abort();  // a chunk border changed what the file yields
  return 0;
}
