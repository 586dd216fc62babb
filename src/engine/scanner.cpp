// The chunk reader and candidate scanner. A file is read in chunks of
// 1,000,000 bytes, one per tick, and scanned as one continuous stream: the
// run of address characters that ends a chunk and a candidate the chunk's
// end interrupted are carried into the next chunk, so the candidates of a
// file are those of scanning it whole.

#include <cstring>

#include "app/main_frame.h"
#include "engine/engine.h"

namespace velnor {
namespace {

static_assert(sizeof(CScanState::partial) == sizeof(CMainFrame::m_szLine));
static_assert(sizeof(CScanState::tail) == kMaxLookBack);
static_assert(kMaxLookBack + 1 == kMaxCandidate);

// Byte q of the stream as this chunk sees it: negative positions lie in the
// carried tail of the previous chunk.
inline unsigned char ByteAt(const CMainFrame& f, int q) {
  return q >= 0 ? f.m_chunk[q] : static_cast<unsigned char>(f.m_scan.tail[f.m_scan.tail_length + q]);
}

// Goes on copying a candidate that holds k characters into line from
// position q; returns the position that ended it (m_nChunkBytes when the
// chunk's data did).
int CopyFrom(const CMainFrame& f, char* line, int q, int& k, bool& seen_at) {
  // Only address characters lie in the tail: they are copied without a test.
  for (; q < 0; ++q) line[k++] = f.m_scan.tail[f.m_scan.tail_length + q];
  while (q < f.m_nChunkBytes) {
    const unsigned char c = f.m_chunk[q];
    if (IsAddressChar(c) == 1 || (IsAtSign(c) == 1 && !seen_at)) {
      line[k++] = static_cast<char>(c);
      if (c == '@') seen_at = true;
      if (k == kMaxCandidate) break;  // stop on the 99th character, without advancing
      ++q;
    } else {
      break;  // any other byte, or a second at sign
    }
  }
  line[k] = 0;
  return q;
}

// CopyFrom for a candidate whose first characters are known: those from s
// to the at sign at p, all address characters, as ExtendBackward found them.
// They are copied in one go, and only the rest is looked at byte by byte.
int CopyAround(const CMainFrame& f, char* line, int s, int p, int& k) {
  k = 0;
  for (; s < 0; ++s) line[k++] = f.m_scan.tail[f.m_scan.tail_length + s];
  const int known = p + 1 - s;
  std::memcpy(line + k, f.m_chunk + s, static_cast<std::size_t>(known));
  k += known;
  // The at sign may be the 99th character: the copy stops on it.
  if (k == kMaxCandidate) {
    line[k] = 0;
    return p;
  }
  const int room = kMaxCandidate - k;
  const int n = f.m_nChunkBytes;
  const int stop = n - (p + 1) < room ? n : p + 1 + room;
  int q = p + 1;
  while (q < stop && IsAddressChar(f.m_chunk[q]) == 1) ++q;
  const int more = q - (p + 1);
  std::memcpy(line + k, f.m_chunk + p + 1, static_cast<std::size_t>(more));
  k += more;
  line[k] = 0;
  // Stopped on the 99th character, which stays the candidate's last.
  if (more == room) return q - 1;
  return q;
}

}  // namespace

void CMainFrame::ClearLine() { std::memset(m_szLine, 0, sizeof(m_szLine)); }

int CMainFrame::ExtendBackward(int p) {
  // Never past the carried tail, and never more than 98 characters, so that
  // the at sign is always inside its own candidate.
  const int tail_start = -m_scan.tail_length;
  const int limit = p - kMaxLookBack > tail_start ? p - kMaxLookBack : tail_start;
  int s = p;
  if (limit >= 0) {
    while (s > limit && IsAddressChar(m_chunk[s - 1]) == 1) --s;
    return s;
  }
  while (s > limit && IsAddressChar(ByteAt(*this, s - 1)) == 1) --s;
  return s;
}

int CMainFrame::CopyCandidate(int s) {
  // Only the bytes up to the terminating zero are ever read, so the line is
  // not cleared first.
  int k = 0;
  bool seen_at = false;
  return CopyFrom(*this, m_szLine, s, k, seen_at);
}

void CMainFrame::ScanChunk() {
  const int n = m_nChunkBytes;
  int i = 0;

  // Hold on to a candidate that runs into the chunk's end.
  const auto keep_open = [this] {
    m_scan.partial_length = static_cast<int>(std::strlen(m_szLine));
    std::memcpy(m_scan.partial, m_szLine, sizeof(m_szLine));
    m_scan.partial_seen_at = std::memchr(m_szLine, '@', sizeof(m_szLine)) != nullptr;
    m_scan.partial_open = true;
  };

  if (m_scan.partial_open) {
    std::memcpy(m_szLine, m_scan.partial, sizeof(m_szLine));
    int k = m_scan.partial_length;
    bool seen_at = m_scan.partial_seen_at;
    m_scan.partial_open = false;
    const int q = CopyFrom(*this, m_szLine, 0, k, seen_at);
    if (q >= n) {
      keep_open();
    } else {
      CleanCandidate(static_cast<std::size_t>(k));
      i = q + 1;  // the byte that ended it is never an anchor
    }
  }

  if (!m_scan.partial_open) {
    while (i < n) {
      const void* at = std::memchr(m_chunk + i, '@', static_cast<std::size_t>(n - i));
      if (at == nullptr) break;
      const int p = static_cast<int>(static_cast<const unsigned char*>(at) - m_chunk);
      int k = 0;
      const int q = CopyAround(*this, m_szLine, ExtendBackward(p), p, k);
      if (q >= n) {
        keep_open();
        break;
      }
      CleanCandidate(static_cast<std::size_t>(k));
      i = q + 1;
    }
  }

  // The run of address characters that ends the stream so far, for the
  // at signs of the next chunk to reach back into.
  int run = 0;
  while (run < n && run < kMaxLookBack && IsAddressChar(m_chunk[n - 1 - run]) == 1) ++run;
  if (run == n && run < kMaxLookBack) {
    // The whole chunk is one run: it lengthens the run carried before it.
    int carried = m_scan.tail_length;
    if (carried + run > kMaxLookBack) carried = kMaxLookBack - run;
    std::memmove(m_scan.tail, m_scan.tail + m_scan.tail_length - carried, static_cast<std::size_t>(carried));
    std::memcpy(m_scan.tail + carried, m_chunk, static_cast<std::size_t>(run));
    m_scan.tail_length = carried + run;
  } else {
    std::memcpy(m_scan.tail, m_chunk + n - run, static_cast<std::size_t>(run));
    m_scan.tail_length = run;
  }
}

void CMainFrame::FinishInput() {
  if (m_scan.partial_open) {
    std::memcpy(m_szLine, m_scan.partial, sizeof(m_szLine));
    m_scan.partial_open = false;
    CleanCandidate();
  }
  m_scan.ResetCarry();
}

void CMainFrame::ReadChunk() {
  if (m_bFileOpen != 1 || !m_pInputFile) return;
  // The chunk is not zeroed first: only the bytes just read are ever looked at.
  m_nChunkBytes = static_cast<std::int32_t>(m_pInputFile->Read(m_chunk, kChunkSize));
  m_nBytesRead += m_nChunkBytes;
  // A short read ends the file, whether at its end or on an error.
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
    m_pInputFile->Close();
    m_pInputFile.reset();
    m_bFileOpen = 0;
    RequestState(STATE_NEXT_FILE);
  }
}

}  // namespace velnor
