// SPDX-License-Identifier: MIT
// The status area: six lines composed from the work state and the counters,
// and the two list-box labels.

#include <charconv>
#include <cstring>

#include "app/main_frame.h"
#include "common/text.h"

namespace velnor {
namespace {

constexpr Color kLabelColor{230, 230, 230};
constexpr Color kStatusColor{30, 250, 0};
constexpr Color kHintColor{230, 170, 0};
constexpr int kLineY[kStatusLines] = {5, 30, 55, 80, 115, 140};

// Composes a status line from texts and numbers, cut at its 300 bytes (the
// window's edge cuts it sooner), as printing it with a format would. A scan
// paints on every tick, so this stays cheap.
class LineWriter {
 public:
  explicit LineWriter(char* line) : line_(line) {}
  ~LineWriter() { line_[n_] = 0; }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  LineWriter& operator<<(const char* text) {
    while (*text != 0 && n_ < kStatusLineSize - 1) line_[n_++] = *text++;
    return *this;
  }
  LineWriter& operator<<(int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof(digits) - 1, value).ptr;
    *end = 0;
    return *this << digits;
  }

 private:
  char* line_;
  int n_ = 0;
};

bool KeepsItsLines(int state) {
  return state == STATE_MERGE || state == STATE_MERGED || state == STATE_RENAME || state == STATE_RENAMED;
}

}  // namespace

void CMainFrame::PaintStatus(IDrawingSurface& surface) {
  if (m_bFirstPaint) {
    surface.DrawRectangle(Rect{0, 0, kWindowWidth, kWindowHeight}, m_brBackground);
    m_bFirstPaint = false;
  }
  if (!KeepsItsLines(m_nState)) m_szStatus.Clear();

  // The folder is shown in capitals from a copy: painting never changes the
  // settings.
  char folder[sizeof(m_options.szScanFolder)];
  std::memcpy(folder, m_options.szScanFolder, sizeof(folder));
  folder[sizeof(folder) - 1] = 0;
  ToUpperInPlace(folder);

  const auto line = [this](int i) { return m_szStatus[i]; };
  const int s = m_nState;
  if (s == STATE_READY) {
    if (m_bScanFiles) LineWriter(line(0)) << "Files to Scan:  " << m_scanFiles.source.c_str();
    else LineWriter(line(0)) << "Folder to Scan:  " << folder;
    LineWriter(line(1)) << "Files Found: " << m_counts.m_nFilesFound
                        << "         Processed: " << m_counts.m_nFilesProcessed;
    LineWriter(line(4)) << "To begin creating list,";
    LineWriter(line(5)) << "Click <Create New List> button";
  } else if (s >= 1 && s <= 9) {
    if (m_bScanFiles) LineWriter(line(0)) << "Files to Scan:  " << m_scanFiles.source.c_str();
    else LineWriter(line(0)) << "Folder to Scan:  " << folder;
    LineWriter(line(1)) << "Files Found: " << m_counts.m_nFilesFound
                        << "         Processed: " << m_counts.m_nFilesProcessed;
    LineWriter(line(2)) << "Processing: " << m_szCurrentFile;
    LineWriter(line(3)) << "Unique Addresses: " << m_counts.m_nUnique;
    if (s == STATE_LIST_SAVED) LineWriter(line(4)) << "New list name: " << m_szListName;
  } else if (s == STATE_LISTS_CREATED) {
    const char* name = m_options.szMailingListName;
    if (m_counts.m_nListsCreated == 1)
      LineWriter(line(0)) << "1 list created: (" << name << "0.txt)";
    else
      LineWriter(line(0)) << m_counts.m_nListsCreated << " lists created: (" << name << "0.txt - " << name
                          << (m_counts.m_nListsCreated - 1) << ".txt)";
    LineWriter(line(1)) << "E-mail Addresses: " << (m_counts.m_nAddressCount - m_counts.m_nExcluded);
    LineWriter(line(2)) << "Addresses excluded: " << m_counts.m_nExcluded;
  }

  surface.SetTransparentText();
  surface.SetTextColor(kLabelColor);
  surface.DrawText(70, 175, "Source List", 11);
  surface.DrawText(265, 175, "Exclude Lists", 13);
  for (int i = 0; i < kStatusLines; ++i) {
    if (i == 0) surface.SetTextColor(kStatusColor);
    if (i == 4) surface.SetTextColor(kHintColor);
    const int length = static_cast<int>(std::strlen(m_szStatus[i]));
    if (length > 0) surface.DrawText(20, kLineY[i], m_szStatus[i], length);
  }
}

}  // namespace velnor
