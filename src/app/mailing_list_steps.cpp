// SPDX-License-Identifier: MIT
// Building mailing lists: one list minus the exclude lists, sorted and cut
// into numbered files of at most nMaxPerList addresses; every removed address
// is logged to caught.txt.

#include <cstring>

#include "app/main_frame.h"
#include "lists/list_file.h"

namespace velnor {

void CMainFrame::ExcludeAddresses() {
  m_counts.m_nExcluded = 0;
  const std::vector<int> selection = m_desktop.ListSelection(ID_LISTS_BOX);
  if (selection.empty()) {
    Raise({.id = NoticeId::kNoListSelected}, {BusyRule::kAsItStands, STATE_ERROR});
    return;
  }
  // Nothing is read, logged or written for a build that could not be cut.
  if (m_options.nMaxPerList < 1) {
    Raise({.id = NoticeId::kMaxPerListBelowOne}, {BusyRule::kAsItStands, STATE_ERROR});
    return;
  }
  if (!RequireOutputFolder()) {
    RequestState(STATE_ERROR);
    return;
  }
  const std::string list_name = m_desktop.ListText(ID_LISTS_BOX, selection[0]);
  m_bBusy = 1;
  ClearAddressTable();
  ClearExcludeTable();
  ResetNotStored();
  m_szCaughtLines.clear();

  // Every line takes a slot, duplicates and junk included; lines beyond the
  // last slot are counted, not stored.
  const std::string path = OutputPath(list_name);
  int lines = 0;
  const ListRead read = ReadListFile(m_fs, path, [&](const char* line) {
    if (lines < kTableSlots) m_addresses.Write(lines++, line);
    else ++m_counts.m_nNotStored;
  });
  if (read != ListRead::kWhole) {
    StopMailingBuild(ListReadNotice(read, path));
    return;
  }
  m_counts.m_nAddressCount = lines;

  const int excludes = LoadExcludeLists();
  if (excludes < 0) return;
  if (excludes == 1) {
    m_bBusy = 1;
    for (int i = 0; i < m_counts.m_nAddressCount; ++i) {
      if (!m_excludes.Contains(m_counts.m_nExcludeCount, m_addresses.Slot(i))) continue;
      LogCaught(m_addresses.Slot(i));
      m_addresses.ClearSlot(i);
    }
  }
  ReportNotStored();
  RequestState(STATE_SPLIT);
  m_bBusy = 0;
}

int CMainFrame::LoadExcludeLists() {
  m_counts.m_nExcludeCount = 0;
  const std::vector<int> selection = m_desktop.ListSelection(ID_EXCLUDE_BOX);
  if (selection.empty()) return 0;
  m_bBusy = 1;
  for (int index : selection) {
    const std::string path = OutputPath(m_desktop.ListText(ID_EXCLUDE_BOX, index));
    // The count grows after the whole file, so only earlier files' entries
    // are searched: repeats inside one file are all stored.
    int c = 0;
    const ListRead read = ReadListFile(m_fs, path, [&](const char* line) {
      if (m_excludes.Contains(m_counts.m_nExcludeCount, line)) return;
      if (m_counts.m_nExcludeCount + c < kTableSlots) m_excludes.Write(m_counts.m_nExcludeCount + c++, line);
      else ++m_counts.m_nNotStored;
    });
    // Without all of an exclude list the mailing lists would reach the very
    // addresses it holds: the build stops as for the chosen list.
    if (read != ListRead::kWhole) {
      StopMailingBuild(ListReadNotice(read, path));
      return -1;
    }
    m_counts.m_nExcludeCount += c;
  }
  m_bBusy = 0;
  return 1;
}

void CMainFrame::StopMailingBuild(const CNotice& notice) {
  Raise(notice, {BusyRule::kFreedFirst, STATE_ERROR});
}

void CMainFrame::LogCaught(const char* entry) {
  // Gathered here and appended in one write by FlushCaught (at the split):
  // the file ends up
  // as appending line by line leaves it.
  m_szCaughtLines += entry;
  m_szCaughtLines += WrittenSeparator(m_options.chSeparator);
  m_szCaughtLines += '\n';
  m_counts.m_nExcluded += 1;
}

void CMainFrame::FlushCaught() {
  if (m_szCaughtLines.empty()) return;
  const std::string path = OutputPath(kCaughtFile);
  auto file = m_fs.Open(path, OpenMode::kAppendText);
  bool ok = file != nullptr && file->Write(m_szCaughtLines.data(), m_szCaughtLines.size());
  if (file) ok = file->Close() && ok;
  m_szCaughtLines.clear();
  if (ok) return;
  // The addresses are removed all the same; the log is what failed, and the
  // message says whether it could not be opened or not be written.
  if (file) Raise({.id = NoticeId::kCaughtUnwritten, .path = path}, {BusyRule::kHeld});
  else Raise(WithNotedFailureOfPath({.id = NoticeId::kCaughtUnopened, .path = path}), {BusyRule::kHeld});
}

void CMainFrame::SplitMailingLists() {
  // The exclusion's log is written here, one tick after it was gathered, so
  // that a build refused in between (the command line's look-ahead) leaves
  // caught.txt as it was.
  FlushCaught();
  if (m_options.nMaxPerList < 1) {
    Raise({.id = NoticeId::kMaxPerListBelowOne}, {BusyRule::kAsItStands, STATE_ERROR});
    return;
  }
  // Emptied slots go to the end; what is left is cut into files in order.
  m_addresses.Sort(m_counts.m_nAddressCount, /*ascending=*/false);
  const std::vector<CMailingListFile> plan = MailingPlan();
  m_addresses.Sort(plan.empty() ? 0 : plan.back().end, /*ascending=*/true);

  const std::string folder = SettingsFolder(m_options.szOutputFolder);
  const std::string base = m_options.szMailingListName;
  m_counts.m_nListsCreated = static_cast<std::int32_t>(plan.size());
  m_mailingListsWritten.clear();
  const auto shown_name = [&base](std::int64_t number) { return MailingListFileName(base, number); };
  const CListFormat format{m_options.chSeparator, m_options.bCapitals != 0, /*longer_than=*/1};

  for (std::size_t k = 0; k < plan.size(); ++k) {
    std::string shown = plan[k].name;
    std::string path = JoinPath(folder, shown);
    // Asked at the time of writing: a file written by this build under
    // another number may have taken this one's name.
    if (k == 0 ? plan[k].exists : m_fs.Exists(path)) {
      const Answer answer =
          Raise({.id = NoticeId::kOverwriteQuestion, .name = shown}, {BusyRule::kHeldThenFree});
      if (answer != Answer::kYes) {
        for (std::int64_t m = static_cast<std::int64_t>(k) + 1;; ++m) {
          shown = shown_name(m);
          path = JoinPath(folder, shown);
          if (!m_fs.Exists(path)) break;
        }
      }
    }
    const std::string content = FormatListEntries(*m_addresses, plan[k].first, plan[k].end, format);
    if (!WriteFileAtomically(m_fs, path, content, /*text=*/true)) {
      Raise({.id = NoticeId::kMailingListUnwritten, .path = path}, {BusyRule::kHeldThenFree});
      continue;
    }
    AddListName(shown);
    m_mailingListsWritten.push_back(shown);
  }
  RequestState(STATE_LISTS_CREATED);
}

std::vector<CMailingListFile> CMainFrame::MailingPlan() const {
  if (m_options.nMaxPerList < 1) return {};
  const std::string folder = SettingsFolder(m_options.szOutputFolder);
  return PlanMailingLists(CountRealEntries(*m_addresses, m_counts.m_nAddressCount), m_options.nMaxPerList,
                          m_options.szMailingListName,
                          [&](const std::string& name) { return m_fs.Exists(JoinPath(folder, name)); });
}

}  // namespace velnor
