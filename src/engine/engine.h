// SPDX-License-Identifier: MIT
#pragma once
// The pure pieces of the extraction engine: the file filter, the character
// classes of address text, the two text rewrites of cleaning and the
// plausibility classifier. They take explicit inputs and touch nothing but
// the text they are given.

#include <array>
#include <cstddef>

#include "engine/clean_memo.h"

namespace velnor {

// Host names whose addresses are never kept: a spam-report service and a
// throw-away mailbox service. Upper case, as cleaning compares upper case.
inline constexpr const char* kDropHostNames[] = {"SPAMCOP.NET", "MAILINATOR.COM"};

// How far an at sign reaches back for its local part. With the at sign
// itself that is 99 characters, the most a candidate holds, so a candidate
// always holds its at sign.
inline constexpr int kMaxLookBack = 98;

// The most characters a candidate holds.
inline constexpr int kMaxCandidate = 99;

// A file is read in chunks of this many bytes.
inline constexpr int kChunkSize = 1000000;

// The longest text that is stored: an address-table slot holds 79
// characters, and a longer text is never cut into one.
inline constexpr int kMaxStoredLength = 79;

// Verdicts of ClassifyCandidate.
enum : int { kVerdictDrop = 0, kVerdictAccept = 1, kVerdictReject = 2 };

namespace detail {
inline constexpr std::array<unsigned char, 256> kAddressChars = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = 1;
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = 1;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = 1;
  table['-'] = table['_'] = table['.'] = 1;
  return table;
}();
}  // namespace detail

// 1 for the letters, the digits, "-", "_" and "."; 0 for every other byte.
inline int IsAddressChar(unsigned char c) { return detail::kAddressChars[c]; }
inline int IsAtSign(unsigned char c) { return c == '@' ? 1 : 0; }

// 1 when a file of this name is scanned (or offered as a list): no "=", "&"
// or "%" in it, and the at most three characters after its first dot (never
// the first character) are none of the excluded extensions, in any case.
int IsEligibleFile(const char* name);

// Removes one occurrence of pattern from text in place: the first one that
// begins at position 1 or later. The text becomes its first p + keep
// characters followed by the rest from p + skip (p + the pattern's length
// when skip is 0). An occurrence at position 0 alone leaves the text as it
// is. The text never grows: keep is held to what is skipped.
void RemovePattern(char* text, const char* pattern, int keep, int skip);

// Ends text right after the first occurrence of pattern, if there is one.
void CutAfter(char* text, const char* pattern);

// Judges an upper-case candidate by its local and host parts: kVerdictDrop,
// kVerdictAccept or kVerdictReject.
int ClassifyCandidate(const char* text);

// Cleans the candidate of n characters in text (room for kMaxCandidate + 1
// bytes), as the scanner cut it, in place, and tells where it goes; the text
// is left as it is stored or written. max_length is the longest address
// stored unless it names one of the two big free-mail hosts.
CleanRoute CleanCandidateText(char* text, std::size_t n, int max_length);

}  // namespace velnor
