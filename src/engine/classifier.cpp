// SPDX-License-Identifier: MIT
// The plausibility classifier: fixed heuristics on the two halves of a
// cleaned candidate.

#include <cstring>

#include "engine/engine.h"
#include "engine/short_text.h"

namespace velnor {
namespace {

// Splits a candidate at its at sign, counts the kinds of character in each half, and runs a fixed
// series of tests over those counts and a few known words. The verdict starts as accept and is
// carried through the tests in order. A drop is final: the later tests that would reject first
// check for it, while a reject may still turn into a drop.
constexpr int kMaxPart = 99;

using engine_detail::Contains;
using engine_detail::Pattern;
constexpr Pattern kSubscribe("SUBSCRIBE");
constexpr Pattern kMailAndNews("MAILANDNEWS");
constexpr Pattern kNntp("NNTP");
constexpr Pattern kDialIn("DIALIN");
constexpr Pattern kReader3("READER3");
constexpr Pattern kInvalid("INVALID");
constexpr Pattern kNews("NEWS");
constexpr Pattern kRemarq("REMARQ");

struct PartCounts {
  int digits = 0;
  int dots = 0;
  int joins = 0;  // "-" and "_"
  int letters = 0;
  int length = 0;
  std::uint64_t mask = 0;  // the characters it holds
};

// Whatever is no digit, dot, "-" or "_" counts as a letter. The mask gathered in the same pass is
// what Contains is later given along with the part.
PartCounts Count(const char* part, std::size_t n) {
  PartCounts c;
  c.length = static_cast<int>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = part[i];
    c.mask |= engine_detail::CharBit(static_cast<unsigned char>(ch));
    if (ch >= '0' && ch <= '9') ++c.digits;
    else if (ch == '.') ++c.dots;
    else if (ch == '-' || ch == '_') ++c.joins;
    else ++c.letters;
  }
  return c;
}

// Whether the share of letters among letters and digits is below percent,
// computed exactly in integers.
bool LetterShareBelow(const PartCounts& c, int percent) {
  // Strictly below: at 45 percent, 4 letters and 5 digits give 400 < 405, true, but 5 and 6 give
  // 500 < 495, false. With neither letters nor digits it is 0 < 0, false.
  return 100 * c.letters < percent * (c.letters + c.digits);
}

}  // namespace

int ClassifyCandidate(const char* text) {
  // Split at the first at sign from the second character on; each half
  // counts as at most 99 characters.
  const std::size_t length = strnlen(text, 2 * kMaxPart + 1);
  // A text of one character or none has no at sign to find, and the test keeps length - 1 from
  // wrapping round. The host is then empty and is dropped below for having no dot.
  const char* at = length > 1 ? static_cast<const char*>(std::memchr(text + 1, '@', length - 1)) : nullptr;
  const std::size_t k = at != nullptr ? static_cast<std::size_t>(at - text) : length;
  const char* const local = text;
  const std::size_t local_length = k < kMaxPart ? k : kMaxPart;
  const char* const host = at != nullptr ? at + 1 : text + length;
  std::size_t host_length = at != nullptr ? length - k - 1 : 0;
  if (host_length > kMaxPart) host_length = kMaxPart;
  const auto has = [](const char* part, const PartCounts& c, const Pattern& word) {
    return Contains(part, static_cast<std::size_t>(c.length), c.mask, word);
  };

  const PartCounts l = Count(local, local_length);
  int v = kVerdictAccept;
  if (l.dots >= 1 && l.digits >= 1) {
    if (LetterShareBelow(l, 45)) v = kVerdictReject;
    // More dots demand more letters: one letter and one digit, 50 percent, pass with one dot but
    // are rejected with two.
    if (l.dots == 2 && LetterShareBelow(l, 60)) v = kVerdictReject;
    if (l.dots > 2 && LetterShareBelow(l, 80)) v = kVerdictReject;
    // Eight characters, a dot, eight characters: a generated message id.
    if (l.length == 17 && local[8] == '.') v = kVerdictDrop;
  }
  if (l.joins == 0 && l.length > 30 && v != kVerdictDrop) v = kVerdictReject;
  if (has(local, l, kSubscribe) && v != kVerdictDrop) v = kVerdictReject;

  const PartCounts h = Count(host, host_length);
  if (h.dots >= 1 && h.digits >= 1) {
    if (LetterShareBelow(h, 40) && v != kVerdictDrop) v = kVerdictReject;
    if (h.dots == 2 && LetterShareBelow(h, 50) && v != kVerdictDrop) v = kVerdictReject;
    if (h.dots > 2 && LetterShareBelow(h, 75) && v != kVerdictDrop) v = kVerdictReject;
  }
  if (h.letters == 0) v = kVerdictDrop;
  if (h.dots == 0) v = kVerdictDrop;
  if (h.dots > 3 && v != kVerdictDrop) v = kVerdictReject;
  if (has(host, h, kMailAndNews)) v = kVerdictDrop;
  if (has(host, h, kNntp)) v = kVerdictDrop;
  if (has(host, h, kDialIn) && v != kVerdictDrop) v = kVerdictReject;
  if (has(host, h, kReader3) && v != kVerdictDrop) v = kVerdictReject;
  if (has(host, h, kInvalid) && v != kVerdictDrop) v = kVerdictReject;
  // These words count only in a host of two dots or more: NEWS.COM passes, NEWS.A.COM is rejected.
  if (h.dots > 1) {
    if (has(host, h, kNews) && v != kVerdictDrop) v = kVerdictReject;
    if (has(host, h, kRemarq)) v = kVerdictDrop;
    if (h.joins > 1 && v != kVerdictDrop) v = kVerdictReject;
  }
  if (host_length > 0 && host[0] == '_') v = kVerdictDrop;
  return v;
}

}  // namespace velnor
