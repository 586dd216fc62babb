// SPDX-License-Identifier: MIT
// Candidate cleaning and routing: every candidate the scanner cuts out is
// upper-cased, stripped of anti-spam disguises, judged, and then sent to be
// stored, to one of the reject files, or nowhere.

#include <array>
#include <cstdint>
#include <cstring>

#include "common/text.h"
#include "engine/engine.h"
#include "engine/short_text.h"

namespace velnor {
namespace {

// Shortest text that is stored; shorter ones go to too_shrt.txt.
constexpr int kMinAddressLength = 10;
// What a leading "NOSPAM" leaves at most behind it.
constexpr int kMaxAfterNoSpam = 90;
// Room for a candidate and its terminating zero.
constexpr std::size_t kLineSize = kMaxCandidate + 1;

template <std::size_t N>
bool StartsWith(const char* text, std::size_t n, const char (&word)[N]) {
  return n >= N - 1 && std::memcmp(text, word, N - 1) == 0;
}

// Removes the first `count` characters, keeping at most `keep` of the rest;
// returns the new length.
std::size_t DropPrefix(char* text, std::size_t count, std::size_t keep) {
  std::size_t rest = std::strlen(text + count);
  if (rest > keep) rest = keep;
  std::memmove(text, text + count, rest);
  text[rest] = 0;
  return rest;
}

// What may neither begin nor end an address.
bool IsEdgeChar(char c) { return c == '@' || c == '-' || c == '.'; }

using engine_detail::Pattern;
constexpr Pattern kAbuse("ABUSE");
constexpr auto kDropHosts = [] {
  std::array<Pattern, std::size(kDropHostNames)> hosts{};
  for (std::size_t i = 0; i < hosts.size(); ++i) hosts[i] = Pattern(kDropHostNames[i]);
  return hosts;
}();
constexpr Pattern kDotCom(".COM");
constexpr Pattern kDotNet(".NET");
constexpr Pattern kDotOrg(".ORG");
constexpr Pattern kNoSpam("NOSPAM");
constexpr Pattern kInvalid("INVALID");
constexpr Pattern kNo("NO");
constexpr Pattern kSpam("SPAM");
constexpr Pattern kAtDot("@.");
constexpr Pattern kDotDot("..");
constexpr Pattern kHotmail("HOTMAIL");
constexpr Pattern kYahoo("YAHOO");

}  // namespace

void RemovePattern(char* text, const char* pattern, int keep, int skip) {
  if (text[0] == 0 || pattern[0] == 0) return;
  char* found = std::strstr(text + 1, pattern);
  if (found == nullptr) return;  // absent, or only at position 0
  const std::size_t length = std::strlen(text);
  const std::size_t p = static_cast<std::size_t>(found - text);
  std::size_t from = p + (skip > 0 ? static_cast<std::size_t>(skip) : std::strlen(pattern));
  if (from > length) from = length;
  std::size_t kept = p + (keep > 0 ? static_cast<std::size_t>(keep) : 0);
  if (kept > from) kept = from;
  std::memmove(text + kept, text + from, length - from + 1);
}

void CutAfter(char* text, const char* pattern) {
  char* found = std::strstr(text, pattern);
  if (found != nullptr) found[std::strlen(pattern)] = 0;
}

namespace {

// Everything cleaning does after the early rejects: the upper-casing, the
// disguises removed, the verdicts. t holds n characters and has room for a
// candidate; it is left holding the text that is stored or written.
CleanRoute CleanText(char* const t, std::size_t n, int max_length) {
  using engine_detail::Contains;
  ToUpperInPlace(t);
  // Cleaning only ever removes characters, so this mask of the text as cut
  // stays good for every test below.
  const std::uint64_t mask = engine_detail::TextMask(t, n);
  if (Contains(t, n, mask, kAbuse)) return CleanRoute::kDrop;
  for (const auto& host : kDropHosts)
    if (Contains(t, n, mask, host)) return CleanRoute::kDrop;

  // Whatever follows the first of these endings goes, country suffix and all.
  for (const auto* ending : {&kDotCom, &kDotNet, &kDotOrg}) {
    if (Contains(t, n, mask, *ending)) {
      CutAfter(t, ending->text);
      n = std::strlen(t);
    }
  }

  const auto remove_once = [&](const engine_detail::Pattern& pattern, int keep, int skip) {
    if (!Contains(t, n, mask, pattern)) return false;
    RemovePattern(t, pattern.text, keep, skip);
    const std::size_t before = n;
    n = std::strlen(t);
    return n < before;
  };
  remove_once(kNoSpam, 0, 0);
  remove_once(kInvalid, 0, 0);
  if (Contains(t, n, mask, kNo) && Contains(t, n, mask, kSpam)) {
    remove_once(kNo, 0, 0);
    remove_once(kSpam, 0, 0);
  }
  remove_once(kAtDot, 1, 2);
  // Each pass removes one dot of the first pair; a pass that changes
  // nothing (a pair only at the very start) would never end the loop.
  while (remove_once(kDotDot, 1, 2)) {
  }

  const int verdict = ClassifyCandidate(t);
  if (verdict == kVerdictDrop) return CleanRoute::kDrop;
  if (verdict == kVerdictReject) return CleanRoute::kRejected;

  // Leading words, each tested on what the one before left.
  n = std::strlen(t);
  if (StartsWith(t, n, "FROM")) n = DropPrefix(t, 4, kLineSize);
  if (StartsWith(t, n, "NOSPAM")) n = DropPrefix(t, 6, kMaxAfterNoSpam);
  if (StartsWith(t, n, "EMAIL")) n = DropPrefix(t, 5, kLineSize);
  if (StartsWith(t, n, "ADDRESS")) n = DropPrefix(t, 7, kLineSize);

  if (n >= 1 && t[n - 1] == '.') t[--n] = 0;

  // Late rejects.
  if (n == 0) return CleanRoute::kDrop;
  if (IsEdgeChar(t[n - 1])) return CleanRoute::kDrop;
  if (IsEdgeChar(t[0])) return CleanRoute::kDrop;
  if (t[1] == '@') return CleanRoute::kDrop;
  // Fewer than six characters after the at sign.
  const std::size_t last_six = n < 6 ? n : 6;
  if (std::memchr(t + n - last_six, '@', last_six) != nullptr) return CleanRoute::kDrop;
  if (n >= 2 && (t[n - 2] == '.' || t[n - 2] == '-')) return CleanRoute::kDrop;

  const int length = BoundedLength(t);
  if (length < kMinAddressLength) return CleanRoute::kTooShort;
  const bool fits = length <= max_length || Contains(t, n, mask, kHotmail) || Contains(t, n, mask, kYahoo);
  // A slot holds 79 characters: a longer text is never cut into one.
  if (!fits || length > kMaxStoredLength) return CleanRoute::kTooLong;
  return CleanRoute::kStore;
}

}  // namespace

CleanRoute CleanCandidateText(char* text, std::size_t n, int max_length) {
  // Early rejects, on the text as cut.
  if (n == 0) return CleanRoute::kDrop;
  if (text[n - 1] == '@') return CleanRoute::kDrop;
  if (IsEdgeChar(text[0])) return CleanRoute::kDrop;
  if (text[1] == '@') return CleanRoute::kDrop;
  return CleanText(text, n, max_length);
}

}  // namespace velnor
