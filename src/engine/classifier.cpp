// The plausibility classifier: fixed heuristics on the two halves of a
// cleaned candidate.

#include <cstring>

#include "common/text.h"
#include "engine/engine.h"

namespace velnor {
namespace {

constexpr int kMaxPart = 99;

struct PartCounts {
  int digits = 0;
  int dots = 0;
  int joins = 0;  // "-" and "_"
  int letters = 0;
  int length = 0;
};

PartCounts Count(const char* part) {
  PartCounts c;
  for (; part[c.length] != 0; ++c.length) {
    const char ch = part[c.length];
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
  return 100 * c.letters < percent * (c.letters + c.digits);
}

}  // namespace

int ClassifyCandidate(const char* text) {
  // Split at the first at sign from the second character on; each half is
  // a copy of at most 99 characters.
  const std::size_t length = strnlen(text, 2 * kMaxPart + 1);
  const char* at = length > 1 ? static_cast<const char*>(std::memchr(text + 1, '@', length - 1)) : nullptr;
  const std::size_t k = at != nullptr ? static_cast<std::size_t>(at - text) : length;
  char local[kMaxPart + 1]{};
  char host[kMaxPart + 1]{};
  std::memcpy(local, text, k < kMaxPart ? k : kMaxPart);
  if (at != nullptr) {
    const std::size_t rest = length - k - 1;
    std::memcpy(host, at + 1, rest < kMaxPart ? rest : kMaxPart);
  }

  const PartCounts l = Count(local);
  int v = kVerdictAccept;
  if (l.dots >= 1 && l.digits >= 1) {
    if (LetterShareBelow(l, 45)) v = kVerdictReject;
    if (l.dots == 2 && LetterShareBelow(l, 60)) v = kVerdictReject;
    if (l.dots > 2 && LetterShareBelow(l, 80)) v = kVerdictReject;
    // Eight characters, a dot, eight characters: a generated message id.
    if (l.length == 17 && local[8] == '.') v = kVerdictDrop;
  }
  if (l.joins == 0 && l.length > 30 && v != kVerdictDrop) v = kVerdictReject;
  if (ContainsText(local, "SUBSCRIBE") == 1 && v != kVerdictDrop) v = kVerdictReject;

  const PartCounts h = Count(host);
  if (h.dots >= 1 && h.digits >= 1) {
    if (LetterShareBelow(h, 40) && v != kVerdictDrop) v = kVerdictReject;
    if (h.dots == 2 && LetterShareBelow(h, 50) && v != kVerdictDrop) v = kVerdictReject;
    if (h.dots > 2 && LetterShareBelow(h, 75) && v != kVerdictDrop) v = kVerdictReject;
  }
  if (h.letters == 0) v = kVerdictDrop;
  if (h.dots == 0) v = kVerdictDrop;
  if (h.dots > 3 && v != kVerdictDrop) v = kVerdictReject;
  if (ContainsText(host, "MAILANDNEWS") == 1) v = kVerdictDrop;
  if (ContainsText(host, "NNTP") == 1) v = kVerdictDrop;
  if (ContainsText(host, "DIALIN") == 1 && v != kVerdictDrop) v = kVerdictReject;
  if (ContainsText(host, "READER3") == 1 && v != kVerdictDrop) v = kVerdictReject;
  if (ContainsText(host, "INVALID") == 1 && v != kVerdictDrop) v = kVerdictReject;
  if (h.dots > 1) {
    if (ContainsText(host, "NEWS") == 1 && v != kVerdictDrop) v = kVerdictReject;
    if (ContainsText(host, "REMARQ") == 1) v = kVerdictDrop;
    if (h.joins > 1 && v != kVerdictDrop) v = kVerdictReject;
  }
  if (host[0] == '_') v = kVerdictDrop;
  return v;
}

}  // namespace velnor
