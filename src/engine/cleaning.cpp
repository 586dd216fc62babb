// Candidate cleaning and routing: every candidate the scanner cuts out is
// upper-cased, stripped of anti-spam disguises, judged, and then stored,
// appended to a reject file or dropped.

#include <array>
#include <cstdint>
#include <cstring>

#include "app/main_frame.h"
#include "common/text.h"
#include "engine/engine.h"
#include "engine/short_text.h"

namespace velnor {
namespace {

constexpr const char* kRejectFileNames[kRejectFileCount] = {"rejected.txt", "too_shrt.txt", "too_long.txt"};

// Shortest text that is stored; shorter ones go to too_shrt.txt.
constexpr int kMinAddressLength = 10;
// What a leading "NOSPAM" leaves at most behind it.
constexpr int kMaxAfterNoSpam = 90;
// A step's reject lines are written together; a pathological chunk still
// never holds more than this in memory per file.
constexpr std::size_t kRejectFlushBytes = 1 << 20;
// Room for a candidate and its terminating zero.
constexpr std::size_t kLineSize = sizeof(CMainFrame::m_szLine);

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
  if (!fits || length > kMaxSlotText) return CleanRoute::kTooLong;
  return CleanRoute::kStore;
}

}  // namespace

void CMainFrame::CleanCandidate() {
  m_szLine[sizeof(m_szLine) - 1] = 0;
  CleanCandidate(std::strlen(m_szLine));
}

void CMainFrame::CleanCandidate(std::size_t n) {
  char* const t = m_szLine;

  // Early rejects, on the text as cut.
  if (n == 0) return;
  if (t[n - 1] == '@') return;
  if (IsEdgeChar(t[0])) return;
  if (t[1] == '@') return;

  const std::int32_t max_length = m_options.nMaxLength;
  if (!m_scan.memo.enabled) {
    Deliver(CleanText(t, n, max_length));
    return;
  }
  bool hit = false;
  const std::uint64_t hash = CCleanMemo::Hash(t, n);
  CCleanMemo::Entry& e = m_scan.memo.Find(t, n, hash, max_length, &hit);
  if (hit) {
    std::memcpy(t, e.result, e.result_length + 1u);
  } else {
    std::memcpy(e.key, t, n);
    const CleanRoute route = CleanText(t, n, max_length);
    const std::size_t length = std::strlen(t);
    e.hash = hash;
    e.max_length = max_length;
    e.key_length = static_cast<std::uint8_t>(n);
    e.route = route;
    e.result_length = static_cast<std::uint8_t>(length);
    std::memcpy(e.result, t, length + 1);
    e.slot = route == CleanRoute::kStore ? m_addressIndex.Find(*m_addresses, m_nUnique, t) : -1;
  }
  if (e.route != CleanRoute::kStore) {
    Deliver(e.route);
    return;
  }
  // A slot still holding the text answers what the table's search would:
  // it is stored already.
  if (e.slot >= 0 && e.slot < m_nUnique && std::strcmp(m_addresses->slots[e.slot], t) == 0) return;
  const std::int32_t before = m_nUnique;
  AddUnique();
  e.slot = m_nUnique > before ? before : -1;
}

void CMainFrame::Deliver(CleanRoute route) {
  switch (route) {
    case CleanRoute::kDrop: break;
    case CleanRoute::kRejected: AppendReject(kRejectedFile); break;
    case CleanRoute::kTooShort: AppendReject(kTooShortFile); break;
    case CleanRoute::kTooLong: AppendReject(kTooLongFile); break;
    case CleanRoute::kStore: AddUnique(); break;
  }
}

void CMainFrame::AppendReject(int file) {
  std::string& lines = m_scan.rejects[file];
  lines += m_szLine;
  lines += ",\n";
  if (!m_scan.batching || lines.size() >= kRejectFlushBytes) FlushRejects();
}

void CMainFrame::FlushRejects() {
  for (int i = 0; i < kRejectFileCount; ++i) {
    std::string& lines = m_scan.rejects[i];
    if (lines.empty()) continue;
    // A reject file that cannot be opened loses its lines without a word.
    auto file = m_fs.Open(OutputPath(kRejectFileNames[i]), OpenMode::kAppendText);
    if (file) {
      file->WriteText(lines);
      file->Close();
    }
    lines.clear();
  }
}

}  // namespace velnor
