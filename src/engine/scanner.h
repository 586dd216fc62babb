// SPDX-License-Identifier: MIT
#pragma once
// The candidate scanner as a component: bytes in, in pieces of any size;
// every finished candidate out, cleaned and with its route, to a sink. It
// owns what it carries from one piece to the next (the run of address
// characters that ended the last piece, a candidate the piece's end
// interrupted) and its memo of cleaning, so the candidates of an input are
// those of scanning it whole, however it is cut. It knows no frame, no
// table and no file: what becomes of a candidate is the sink's business.

#include <cstddef>
#include <cstdint>

#include "engine/clean_memo.h"
#include "engine/engine.h"

namespace velnor {

// One finished candidate.
struct CCandidate {
  // The text as cleaning left it: what is stored or written as a reject
  // line. For a candidate dropped before cleaning, the text as cut.
  // Zero-terminated; good only during the sink's call.
  const char* text;
  std::size_t length;
  CleanRoute route;
  // This scanner cleaned the same cut text to the same outcome before and
  // reported it then (its memo still held it).
  bool repeated;
};

class ICandidateSink {
 public:
  virtual ~ICandidateSink() = default;
  virtual void Take(const CCandidate& candidate) = 0;
};

class CScanner {
 public:
  explicit CScanner(int max_length = 30, std::size_t memo_entries = CCleanMemo::kEntries)
      : max_length_(max_length), memo_(memo_entries) {}

  // The maximum address length of cleaning (the settings' nMaxLength).
  void set_max_length(int max_length) { max_length_ = max_length; }
  int max_length() const { return max_length_; }
  CCleanMemo& memo() { return memo_; }

  // Scans the next n bytes of the input.
  void Feed(const unsigned char* bytes, std::size_t n, ICandidateSink& sink);
  // The end of the input: a candidate the last piece left open is finished,
  // and the carry is forgotten.
  void Finish(ICandidateSink& sink);
  // Forgets the carry without finishing anything (a new input).
  void Reset();

  // Cleans the candidate of n characters in line (room for kMaxCandidate + 1
  // bytes) in place and reports it.
  void Clean(char* line, std::size_t n, ICandidateSink& sink);

  // The single steps over one piece of n bytes, as the next Feed would see
  // it: where the candidate of the at sign at p begins (positions below 0
  // lie in the carried run), and the copy of the candidate from s into line
  // (kMaxCandidate + 1 bytes), returning the position that ended it.
  int ExtendBackward(const unsigned char* piece, int p) const;
  int CopyCandidate(const unsigned char* piece, int n, int s, char* line) const;

 private:
  unsigned char ByteAt(const unsigned char* piece, int q) const {
    return q >= 0 ? piece[q] : static_cast<unsigned char>(tail_[tail_length_ + q]);
  }
  int CopyFrom(const unsigned char* piece, int n, char* line, int q, int& k, bool& seen_at) const;
  int CopyAround(const unsigned char* piece, int n, char* line, int s, int p, int& k) const;
  void FeedPiece(const unsigned char* piece, int n, ICandidateSink& sink);
  void KeepOpen(const char* line, int k, bool seen_at);

  int max_length_;
  CCleanMemo memo_;

  // The run of address characters that ended the data scanned so far (its
  // last kMaxLookBack at most): an at sign early in the next piece reaches
  // back into it.
  char tail_[kMaxLookBack]{};
  int tail_length_ = 0;

  // A candidate whose copy the piece's end interrupted; it goes on with the
  // next piece's first byte, or is finished as it is at the end of the input.
  char partial_[kMaxCandidate + 1]{};
  int partial_length_ = 0;
  bool partial_open_ = false;
  bool partial_seen_at_ = false;

  char line_[kMaxCandidate + 1]{};
};

}  // namespace velnor
