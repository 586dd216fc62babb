// SPDX-License-Identifier: MIT
// The candidate scanner. An input is scanned as one continuous stream
// whatever the pieces it comes in: the run of address characters that ends
// a piece and a candidate the piece's end interrupted are carried into the
// next piece.

#include "engine/scanner.h"

#include <cstring>

namespace velnor {

static_assert(kMaxLookBack + 1 == kMaxCandidate);

int CScanner::CopyFrom(const unsigned char* piece, int n, char* line, int q, int& k, bool& seen_at) const {
  // Only address characters lie in the tail: they are copied without a test.
  for (; q < 0; ++q) line[k++] = tail_[tail_length_ + q];
  while (q < n) {
    const unsigned char c = piece[q];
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
int CScanner::CopyAround(const unsigned char* piece, int n, char* line, int s, int p, int& k) const {
  k = 0;
  for (; s < 0; ++s) line[k++] = tail_[tail_length_ + s];
  const int known = p + 1 - s;
  std::memcpy(line + k, piece + s, static_cast<std::size_t>(known));
  k += known;
  // The at sign may be the 99th character: the copy stops on it.
  if (k == kMaxCandidate) {
    line[k] = 0;
    return p;
  }
  const int room = kMaxCandidate - k;
  const int stop = n - (p + 1) < room ? n : p + 1 + room;
  int q = p + 1;
  while (q < stop && IsAddressChar(piece[q]) == 1) ++q;
  const int more = q - (p + 1);
  std::memcpy(line + k, piece + p + 1, static_cast<std::size_t>(more));
  k += more;
  line[k] = 0;
  // Stopped on the 99th character, which stays the candidate's last.
  if (more == room) return q - 1;
  return q;
}

int CScanner::ExtendBackward(const unsigned char* piece, int p) const {
  // Never past the carried tail, and never more than 98 characters, so that
  // the at sign is always inside its own candidate.
  const int tail_start = -tail_length_;
  const int limit = p - kMaxLookBack > tail_start ? p - kMaxLookBack : tail_start;
  int s = p;
  if (limit >= 0) {
    while (s > limit && IsAddressChar(piece[s - 1]) == 1) --s;
    return s;
  }
  while (s > limit && IsAddressChar(ByteAt(piece, s - 1)) == 1) --s;
  return s;
}

int CScanner::CopyCandidate(const unsigned char* piece, int n, int s, char* line) const {
  int k = 0;
  bool seen_at = false;
  return CopyFrom(piece, n, line, s, k, seen_at);
}

void CScanner::Clean(char* line, std::size_t n, ICandidateSink& sink) {
  // Early rejects, on the text as cut, are cheaper than the memo.
  if (n == 0 || line[n - 1] == '@' || line[0] == '@' || line[0] == '-' || line[0] == '.' || line[1] == '@') {
    sink.Take(CCandidate{line, n, CleanRoute::kDrop, false});
    return;
  }
  bool hit = false;
  CCleanMemo::Entry* e = nullptr;
  std::uint64_t hash = 0;
  if (memo_.enabled) {
    hash = CCleanMemo::Hash(line, n);
    e = memo_.Find(line, n, hash, max_length_, &hit);
  }
  if (e == nullptr) {
    const CleanRoute route = CleanCandidateText(line, n, max_length_);
    sink.Take(CCandidate{line, std::strlen(line), route, false});
    return;
  }
  if (!hit) {
    std::memcpy(e->key, line, n);
    const CleanRoute route = CleanCandidateText(line, n, max_length_);
    const std::size_t length = std::strlen(line);
    e->hash = hash;
    e->max_length = max_length_;
    e->key_length = static_cast<std::uint8_t>(n);
    e->route = route;
    e->result_length = static_cast<std::uint8_t>(length);
    std::memcpy(e->result, line, length + 1);
  }
  sink.Take(CCandidate{e->result, e->result_length, e->route, hit});
}

void CScanner::KeepOpen(const char* line, int k, bool seen_at) {
  std::memcpy(partial_, line, static_cast<std::size_t>(k) + 1);
  partial_length_ = k;
  partial_seen_at_ = seen_at;
  partial_open_ = true;
}

void CScanner::FeedPiece(const unsigned char* piece, int n, ICandidateSink& sink) {
  int i = 0;
  if (partial_open_) {
    std::memcpy(line_, partial_, static_cast<std::size_t>(partial_length_) + 1);
    int k = partial_length_;
    bool seen_at = partial_seen_at_;
    partial_open_ = false;
    const int q = CopyFrom(piece, n, line_, 0, k, seen_at);
    if (q >= n) {
      KeepOpen(line_, k, seen_at);
    } else {
      Clean(line_, static_cast<std::size_t>(k), sink);
      i = q + 1;  // the byte that ended it is never an anchor
    }
  }

  if (!partial_open_) {
    while (i < n) {
      const void* at = std::memchr(piece + i, '@', static_cast<std::size_t>(n - i));
      if (at == nullptr) break;
      const int p = static_cast<int>(static_cast<const unsigned char*>(at) - piece);
      int k = 0;
      const int q = CopyAround(piece, n, line_, ExtendBackward(piece, p), p, k);
      if (q >= n) {
        // The candidate holds its at sign: ExtendBackward never reaches
        // further back than the cap allows.
        KeepOpen(line_, k, true);
        break;
      }
      Clean(line_, static_cast<std::size_t>(k), sink);
      i = q + 1;
    }
  }

  // The run of address characters that ends the stream so far, for the
  // at signs of the next piece to reach back into.
  int run = 0;
  while (run < n && run < kMaxLookBack && IsAddressChar(piece[n - 1 - run]) == 1) ++run;
  if (run == n && run < kMaxLookBack) {
    // The whole piece is one run: it lengthens the run carried before it.
    int carried = tail_length_;
    if (carried + run > kMaxLookBack) carried = kMaxLookBack - run;
    std::memmove(tail_, tail_ + tail_length_ - carried, static_cast<std::size_t>(carried));
    std::memcpy(tail_ + carried, piece, static_cast<std::size_t>(run));
    tail_length_ = carried + run;
  } else {
    std::memcpy(tail_, piece + n - run, static_cast<std::size_t>(run));
    tail_length_ = run;
  }
}

void CScanner::Feed(const unsigned char* bytes, std::size_t n, ICandidateSink& sink) {
  // Positions are ints: a huge piece is scanned as several, which the carry
  // makes the same.
  constexpr std::size_t kMaxPiece = std::size_t{1} << 30;
  while (n > 0) {
    const std::size_t piece = n < kMaxPiece ? n : kMaxPiece;
    FeedPiece(bytes, static_cast<int>(piece), sink);
    bytes += piece;
    n -= piece;
  }
}

void CScanner::Finish(ICandidateSink& sink) {
  if (partial_open_) {
    std::memcpy(line_, partial_, static_cast<std::size_t>(partial_length_) + 1);
    partial_open_ = false;
    Clean(line_, static_cast<std::size_t>(partial_length_), sink);
  }
  Reset();
}

void CScanner::Reset() {
  tail_length_ = 0;
  partial_length_ = 0;
  partial_open_ = false;
  partial_seen_at_ = false;
}

}  // namespace velnor
