// The status area: six lines composed from the work state and the counters,
// and the two list-box labels.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/main_frame.h"
#include "common/text.h"

namespace velnor {
namespace {

bool s_bFirstPaint = true;

constexpr Color kLabelColor{230, 230, 230};
constexpr Color kStatusColor{30, 250, 0};
constexpr Color kHintColor{230, 170, 0};
constexpr int kLineY[kStatusLines] = {5, 30, 55, 80, 115, 140};

// A status line is cut at its 300 bytes; the window's edge cuts it sooner.
[[gnu::format(printf, 2, 3)]] void FormatLine(char* line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, kStatusLineSize, format, args);
  va_end(args);
}

bool KeepsItsLines(int state) {
  return state == STATE_MERGE || state == STATE_MERGED || state == STATE_RENAME || state == STATE_RENAMED;
}

}  // namespace

void CMainFrame::PaintStatus(IDrawingSurface& surface) {
  if (s_bFirstPaint) {
    surface.DrawRectangle(Rect{0, 0, kWindowWidth, kWindowHeight}, m_brBackground);
    s_bFirstPaint = false;
  }
  if (!KeepsItsLines(m_nState)) std::memset(m_szStatus, 0, sizeof(m_szStatus));

  // The folder is shown in capitals from a copy: painting never changes the
  // settings.
  char folder[sizeof(m_options.szScanFolder)];
  std::memcpy(folder, m_options.szScanFolder, sizeof(folder));
  folder[sizeof(folder) - 1] = 0;
  ToUpperInPlace(folder);

  const auto line = [this](int i) { return m_szStatus[i]; };
  const int s = m_nState;
  if (s == STATE_READY) {
    FormatLine(line(0), "Folder to Scan:  %s", folder);
    FormatLine(line(1), "Files Found: %d         Processed: %d", m_nFilesFound, m_nFilesProcessed);
    FormatLine(line(4), "To begin creating list,");
    FormatLine(line(5), "Click <Create New List> button");
  } else if (s >= 1 && s <= 9) {
    FormatLine(line(0), "Folder to Scan:  %s", folder);
    FormatLine(line(1), "Files Found: %d         Processed: %d", m_nFilesFound, m_nFilesProcessed);
    FormatLine(line(2), "Processing: %s", m_szCurrentFile);
    FormatLine(line(3), "Unique Addresses: %d", m_nUnique);
    if (s == STATE_LIST_SAVED) FormatLine(line(4), "New list name: %s", m_szListName);
  } else if (s == STATE_LISTS_CREATED) {
    const char* name = m_options.szMailingListName;
    if (m_nListsCreated == 1)
      FormatLine(line(0), "1 list created: (%s0.txt)", name);
    else
      FormatLine(line(0), "%d lists created: (%s0.txt - %s%d.txt)", m_nListsCreated, name, name,
                    m_nListsCreated - 1);
    FormatLine(line(1), "E-mail Addresses: %d", m_nAddressCount - m_nExcluded);
    FormatLine(line(2), "Addresses excluded: %d", m_nExcluded);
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
