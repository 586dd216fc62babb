// SPDX-License-Identifier: MIT
// The same scripted commands on the Qt desktop and on the headless one raise
// the same notices, and each desktop shows every one with the caption and
// text the notice table gives it.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_frame.h"
#include "desktop/qt_desktop.h"
#include "platform/headless/headless_desktop.h"
#include "support/options_support.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

using Box = std::pair<std::string, std::string>;  // caption, text

class Recorder final : public INoticeListener {
 public:
  void OnNotice(const CNotice& notice) override {
    ids.push_back(notice.id);
    const CRenderedNotice box = RenderNotice(notice);
    rendered.emplace_back(box.caption, box.text);
  }
  std::vector<NoticeId> ids;
  std::vector<Box> rendered;
};

// A start folder whose scan folder is gone; one list in the output folder.
void Prepare(const test::TempFolder& start) {
  COptionsRecord rec{};
  ApplyDefaults(rec, DefaultsKind::kCreation);
  SetField(rec.szScanFolder, (start / "gone").c_str());
  SetField(rec.szOutputFolder, (start / "Lists").c_str());
  test::WriteFile(start / "options.dat", test::RecordBytes(rec));
  test::MakeFolder(start / "Lists");
  test::WriteFile(start / "Lists/first.txt", "ann@example.de,\r\n");
}

// The script: start-up and the preparation, Create Mailing List with no list
// selected, then Exit (answered No by whoever answers).
void RunScript(CMainFrame& frame) {
  for (int i = 0; i < 3; ++i) frame.OnTimer(kTimerId);
  frame.OnCommand(ID_MAILING_LIST);
  for (int i = 0; i < 3; ++i) frame.OnTimer(kTimerId);
  frame.OnCommand(ID_EXIT);
}

class NoticeContractTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void bothDesktopsRaiseAndShowTheSameNotices() {
    std::vector<NoticeId> headless_ids;
    std::vector<Box> headless_boxes;
    {
      test::TempFolder start;
      Prepare(start);
      HeadlessDesktop desktop;
      desktop.default_yes_no = Answer::kNo;
      Recorder recorder;
      CMainFrame frame(desktop, RealFileSystem(), kTitleString, start.path(), nullptr, &recorder);
      RunScript(frame);
      headless_ids = recorder.ids;
      for (const MessageRecord& m : desktop.messages) headless_boxes.emplace_back(m.caption, m.text);
      // The folder differs between the runs; the boxes are compared as the
      // table renders each run's notices.
      QCOMPARE(headless_boxes, recorder.rendered);
    }

    test::TempFolder start;
    Prepare(start);
    QtDesktop desktop;
    Recorder recorder;
    // Every box is answered as it comes up: No where it asks, else OK.
    std::vector<Box> shown;
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&shown] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      shown.emplace_back(box->windowTitle().toStdString(), box->text().toStdString());
      QAbstractButton* button = box->button(QMessageBox::No);
      if (button == nullptr) button = box->button(QMessageBox::Ok);
      if (button != nullptr) button->click();
      else box->done(0);
    });
    answerer.start();
    CMainFrame frame(desktop, RealFileSystem(), kTitleString, start.path(), nullptr, &recorder);
    // Ticks come from the script only.
    desktop.StopTimer(kTimerId);
    desktop.setTickClock(nullptr);
    RunScript(frame);
    answerer.stop();

    QCOMPARE(recorder.ids, headless_ids);
    QCOMPARE(recorder.ids, (std::vector<NoticeId>{NoticeId::kScanFolderUnopened, NoticeId::kNoListSelected,
                                                  NoticeId::kQuitQuestion}));
    QCOMPARE(shown, recorder.rendered);
    QVERIFY(!desktop.quitPosted());
  }
};

}  // namespace
}  // namespace velnor

QTEST_MAIN(velnor::NoticeContractTest)
#include "notice_contract_test.moc"
