// SPDX-License-Identifier: MIT
#pragma once
// A bounded memo of what cleaning made of a candidate. Cleaning is a pure
// function of the text as the scanner cut it and of the maximum length, and
// real folders repeat the same addresses (and the same junk) over and over:
// the memo keeps the route and the resulting text, and a repeat replays them
// without cleaning anew. It is a fixed table that forgets on collision, so
// its memory never grows; its pages come from the system as zero pages and
// are touched only as entries are written. Each outcome carries the maximum
// length it was judged under, so a change of settings needs no clearing.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/zero_pages.h"

namespace velnor {

// Where cleaning sends a candidate.
enum class CleanRoute : std::uint8_t { kDrop, kRejected, kTooShort, kTooLong, kStore };

class CCleanMemo {
 public:
  static constexpr std::size_t kMaxText = 99;  // a candidate holds at most 99 characters

  // All zero is a free entry: a key is never empty.
  struct Entry {
    std::uint64_t hash;
    std::int32_t max_length;  // the maximum length the outcome was judged with
    std::uint8_t key_length;  // 0: the entry is free
    CleanRoute route;
    std::uint8_t result_length;
    char key[kMaxText];
    char result[kMaxText + 1];
  };

  // 16,384 entries of 216 bytes: 3.5 MB of address space.
  static constexpr std::size_t kEntries = std::size_t{1} << 14;

  // entries is rounded down to a power of two, at least 1.
  explicit CCleanMemo(std::size_t entries = kEntries) {
    std::size_t n = 1;
    while (n * 2 <= entries) n *= 2;
    capacity_ = n;
  }

  // Off, cleaning runs for every candidate (for comparing both ways).
  bool enabled = true;

  static std::uint64_t Hash(const char* text, std::size_t n) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull * (n + 1);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, text + i, 8);
      h = Mix(h ^ w);
    }
    std::uint64_t w = 0;
    std::memcpy(&w, text + i, n - i);
    return Mix(h ^ w);
  }

  // The entry for this text: *hit tells whether it holds the text's outcome
  // under max_length; otherwise it is the one to overwrite. nullptr when the
  // memo's pages cannot be had (cleaning then runs for every candidate).
  Entry* Find(const char* text, std::size_t n, std::uint64_t hash, std::int32_t max_length, bool* hit) {
    if (!entries_) {
      // Pages refused once are not asked for again at every candidate.
      if (refused_) return nullptr;
      entries_ = CZeroBlock<Entry>(capacity_);
      refused_ = !entries_;
      if (refused_) return nullptr;
    }
    Entry& e = entries_[static_cast<std::size_t>(hash >> 32) & (capacity_ - 1)];
    *hit = e.hash == hash && e.key_length == n && e.max_length == max_length &&
           std::memcmp(e.key, text, n) == 0;
    return &e;
  }

  std::size_t capacity() const { return capacity_; }

  // Takes the memo's pages now and writes them all. A memo's entries are
  // read before they are written, and the first write to a page that was
  // only read costs a round of every processor the threads run on; a memo
  // of a worker among many is better taken whole at once.
  void TakeAllPages() {
    if (!entries_ && !refused_) {
      entries_ = CZeroBlock<Entry>(capacity_);
      refused_ = !entries_;
    }
    if (entries_) std::memset(static_cast<void*>(entries_.get()), 0, capacity_ * sizeof(Entry));
  }

 private:
  static std::uint64_t Mix(std::uint64_t h) {
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
  }

  std::size_t capacity_ = kEntries;
  CZeroBlock<Entry> entries_;
  bool refused_ = false;
};

}  // namespace velnor
