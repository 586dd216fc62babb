// SPDX-License-Identifier: MIT
// The list operations at full table size: a mailing-list build of a
// 100,000-address list against a 100,000-address exclude list, and a merge of
// two 100,000-address lists, each including its file writes (atomic, with
// their fsync) on the file system of the temporary folder.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/main_frame.h"
#include "platform/headless/headless_desktop.h"
#include "support/frame_access.h"

namespace velnor {
namespace {

// n addresses as list lines, numbered from `from`: "exclude" holds the second
// half of "chosen" and 50,000 others; "same" is "chosen" in other letters, so
// merging the two fills the table exactly.
void WriteList(const std::string& path, int n, int from, bool capitals = false) {
  std::ofstream out(path, std::ios::binary);
  for (int i = from; i < from + n; ++i) {
    out << (capitals ? "PERSON" : "person") << (1000003LL * i % 9999991) << ".name" << i << "@example" << (i % 97)
        << ".org";
    if (i + 1 < from + n) out << ",\r\n";
  }
}

class ListsBench {
 public:
  ListsBench() {
    std::string templ = std::filesystem::temp_directory_path().string() + "/velnor-bench-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    folder_ = templ;
    std::filesystem::current_path(folder_);
    ::setenv("HOME", folder_.c_str(), 1);
    std::filesystem::create_directories(folder_ + "/Lists");
    WriteList(folder_ + "/Lists/chosen", 100000, 0);
    WriteList(folder_ + "/Lists/exclude", 100000, 50000);
    WriteList(folder_ + "/Lists/same", 100000, 0, /*capitals=*/true);
    frame_ = std::make_unique<CMainFrame>(desktop_, RealFileSystem(), kTitleString);
  }
  ~ListsBench() {
    frame_.reset();
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(folder_, ec);
  }
  int Row(const std::string& name) { return desktop_.ListFindExact(ID_LISTS_BOX, name); }
  // Selects exactly these two lists (each in the box given) for a step.
  void Choose(int first_box, const std::string& first, int second_box, const std::string& second) {
    for (auto& [id, box] : desktop_.list_boxes) box.selected.assign(box.items.size(), false);
    desktop_.Select(first_box, Row(first));
    desktop_.Select(second_box, Row(second));
  }

  std::string folder_;
  HeadlessDesktop desktop_;
  std::unique_ptr<CMainFrame> frame_;
};

void BM_MailingListBuild(benchmark::State& state) {
  ListsBench b;
  for (auto _ : state) {
    state.PauseTiming();
    b.Choose(ID_LISTS_BOX, "chosen", ID_EXCLUDE_BOX, "exclude");
    // A fresh build each round: the last round's files go, so no prompt.
    std::filesystem::remove(b.folder_ + "/Lists/caught.txt");
    for (int k = 0; k < b.frame_->View().Counters().m_nListsCreated; ++k)
      std::filesystem::remove(b.folder_ + "/Lists/Email-Me" + std::to_string(k) + ".txt");
    velnor::test::CFrameAccess::RequestState(*b.frame_, STATE_EXCLUDE);
    state.ResumeTiming();
    b.desktop_.Tick();  // load, exclude, log
    b.desktop_.Tick();  // compact, sort, write the files
  }
  if (b.frame_->View().State() != STATE_LISTS_CREATED || b.frame_->View().Counters().m_nExcluded != 50000)
    state.SkipWithError("wrong result");
  state.counters["files"] = b.frame_->View().Counters().m_nListsCreated;
}
BENCHMARK(BM_MailingListBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Merge(benchmark::State& state) {
  ListsBench b;
  for (auto _ : state) {
    state.PauseTiming();
    b.Choose(ID_LISTS_BOX, "chosen", ID_LISTS_BOX, "same");
    b.desktop_.dialog_scripts.push_back([](HeadlessDialog& d) {
      d.Type(1023, "merged");
      d.Press(1);
    });
    velnor::test::CFrameAccess::RequestState(*b.frame_, STATE_MERGE);
    state.ResumeTiming();
    b.desktop_.Tick();  // read both, ask for the name
    b.desktop_.Tick();  // read both again, sort, write
    state.PauseTiming();
    if (b.frame_->View().State() != STATE_MERGED || b.frame_->View().Counters().m_nUnique != 100000 ||
        !b.desktop_.messages.empty()) {
      state.SkipWithError("wrong result");
      break;
    }
    const int row = b.Row("merged");
    b.desktop_.ListDelete(ID_LISTS_BOX, row);
    b.desktop_.ListDelete(ID_EXCLUDE_BOX, row);
    std::filesystem::remove(b.folder_ + "/Lists/merged");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velnor

BENCHMARK_MAIN();
