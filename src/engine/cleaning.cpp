// Candidate cleaning and routing: every candidate the scanner cuts out is
// upper-cased, stripped of anti-spam disguises, judged, and then stored,
// appended to a reject file or dropped.

#include <cstring>

#include "app/main_frame.h"
#include "common/text.h"
#include "engine/engine.h"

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

bool StartsWith(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }

// Removes the first `count` characters, keeping at most `keep` of the rest.
void DropPrefix(char* text, std::size_t count, std::size_t keep) {
  std::size_t rest = std::strlen(text + count);
  if (rest > keep) rest = keep;
  std::memmove(text, text + count, rest);
  text[rest] = 0;
}

char LastChar(const char* text, std::size_t n) { return n >= 1 ? text[n - 1] : 0; }

bool IsOneOf(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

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

void CMainFrame::CleanCandidate() {
  char* const t = m_szLine;
  t[sizeof(m_szLine) - 1] = 0;
  std::size_t n = std::strlen(t);

  // Early rejects, on the text as cut.
  if (n == 0) return;
  if (t[n - 1] == '@') return;
  if (IsOneOf(t[0], "@-.")) return;
  if (t[1] == '@') return;

  ToUpperInPlace(t);
  if (ContainsText(t, "ABUSE") == 1) return;
  for (const char* host : kDropHostNames)
    if (ContainsText(t, host) == 1) return;

  // Whatever follows the first of these endings goes, country suffix and all.
  CutAfter(t, ".COM");
  CutAfter(t, ".NET");
  CutAfter(t, ".ORG");

  RemovePattern(t, "NOSPAM", 0, 0);
  RemovePattern(t, "INVALID", 0, 0);
  if (ContainsText(t, "NO") == 1 && ContainsText(t, "SPAM") == 1) {
    RemovePattern(t, "NO", 0, 0);
    RemovePattern(t, "SPAM", 0, 0);
  }

  RemovePattern(t, "@.", 1, 2);
  // Each pass removes one dot of the first pair; a pass that changes
  // nothing (a pair only at the very start) would never end the loop.
  n = std::strlen(t);
  while (ContainsText(t, "..") == 1) {
    RemovePattern(t, "..", 1, 2);
    const std::size_t shorter = std::strlen(t);
    if (shorter == n) break;
    n = shorter;
  }

  const int verdict = ClassifyCandidate(t);
  if (verdict == kVerdictDrop) return;
  if (verdict == kVerdictReject) {
    AppendReject(kRejectedFile);
    return;
  }

  // Leading words, each tested on what the one before left.
  if (StartsWith(t, "FROM")) DropPrefix(t, 4, sizeof(m_szLine));
  if (StartsWith(t, "NOSPAM")) DropPrefix(t, 6, kMaxAfterNoSpam);
  if (StartsWith(t, "EMAIL")) DropPrefix(t, 5, sizeof(m_szLine));
  if (StartsWith(t, "ADDRESS")) DropPrefix(t, 7, sizeof(m_szLine));

  n = std::strlen(t);
  if (LastChar(t, n) == '.') t[--n] = 0;

  // Late rejects.
  if (n == 0) return;
  if (IsOneOf(t[n - 1], "@.-")) return;
  if (IsOneOf(t[0], "@.-")) return;
  if (t[1] == '@') return;
  // Fewer than six characters after the at sign.
  const std::size_t tail = n < 6 ? n : 6;
  if (std::memchr(t + n - tail, '@', tail) != nullptr) return;
  if (n >= 2 && IsOneOf(t[n - 2], ".-")) return;

  const int length = BoundedLength(t);
  if (length < kMinAddressLength) {
    AppendReject(kTooShortFile);
    return;
  }
  const bool fits = length <= m_options.nMaxLength ||
                    ContainsText(t, "HOTMAIL") == 1 || ContainsText(t, "YAHOO") == 1;
  // A slot holds 79 characters: a longer text is never cut into one.
  if (!fits || length > kMaxSlotText) {
    AppendReject(kTooLongFile);
    return;
  }
  AddUnique();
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
    auto file = m_fs.Open(JoinPath(m_options.szOutputFolder, kRejectFileNames[i]), OpenMode::kAppendText);
    if (file) {
      file->WriteText(lines);
      file->Close();
    }
    lines.clear();
  }
}

}  // namespace velnor
