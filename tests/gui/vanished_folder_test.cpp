// SPDX-License-Identifier: MIT
// The Qt desktop when the folder to scan goes before its files are read:
// one message box, then no Save List As and no list, and the work rests in
// its error state with the buttons as after any failure.

#include <QtTest>
#include <filesystem>

#include "gui/gui_support.h"
#include "settings/options_record.h"
#include "support/options_support.h"

using namespace velnor;

class VanishedFolderTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void AFolderGoneWithNothingFoundAsksForNoName() {
    test::GuiProgram program([](const test::TempFolder& start) {
      test::MakeFolder(start / "scan");
      test::MakeFolder(start / "Lists");
      test::WriteFile(start / "scan/a.txt", "ann@example.de");
      COptionsRecord rec{};
      ApplyDefaults(rec, DefaultsKind::kCreation);
      SetField(rec.szScanFolder, (start / "scan").c_str());
      SetField(rec.szOutputFolder, (start / "Lists").c_str());
      test::WriteFile(start / "options.dat", test::RecordBytes(rec));
    });
    QVERIFY(program.started());
    QVERIFY(program.TickUntilState(STATE_READY));
    std::filesystem::remove_all(program.start() / "scan");

    test::SeenMessage seen;
    test::AnswerNextMessage(QMessageBox::Ok, &seen);
    // Should Save List As open after the box, it is shut and told of.
    bool asked_for_name = false;
    auto* guard = new QTimer(&program.desktop());
    guard->setInterval(20);
    QObject::connect(guard, &QTimer::timeout, guard, [&asked_for_name] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || qobject_cast<QMessageBox*>(dialog) != nullptr) return;
      asked_for_name = true;
      dialog->done(0);
    });
    guard->start();
    program.desktop().button(ID_CREATE_LIST)->click();
    QVERIFY(program.TickUntil([&] { return program.frame().View().AtRest(); }));
    QCOMPARE(seen.caption, QStringLiteral("Error"));
    QCOMPARE(seen.text, QString::fromStdString("Could not open folder to scan " + program.start() / "scan"));
    guard->stop();
    QVERIFY(!asked_for_name);
    QCOMPARE(program.frame().View().State(), STATE_ERROR);
    QCOMPARE(test::ListFolder(program.start() / "Lists"), std::vector<std::string>{});
    QCOMPARE(program.lists()->count(), 0);
  }
};

QTEST_MAIN(VanishedFolderTest)
#include "vanished_folder_test.moc"
