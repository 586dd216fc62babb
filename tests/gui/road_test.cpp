// SPDX-License-Identifier: MIT
// A whole road by clicks and keys: choose the folder, scan it, save the list
// under a typed name, then build a mailing list without an exclude list's
// addresses.

#include <QFileDialog>
#include <QLineEdit>

#include "gui_support.h"

using namespace velnor;
using velnor::test::GuiProgram;
using velnor::test::ReadFile;
using velnor::test::WhenModal;

namespace {

// Lays out the folder the whole road runs on. Alice stands in both readable files in different
// letter case, so four addresses found must come down to three unique ones. Exclude holds bob's
// address, which the mailing list later has to lose.
void Fixture(const test::TempFolder& start) {
  test::MakeFolder(start / "scan");
  test::WriteFile(start / "scan/letter.txt", "Write to Alice.Smith@example.com or bob.jones@example.org today.\n");
  test::WriteFile(start / "scan/page.htm",
                  "<a href=\"mailto:carol.white@mail.example.net\">Carol</a> alice.smith@example.com\n");
  // This address must never turn up: the folder counts as two files, not three, and dave is in
  // none of the lists checked below.
  test::WriteFile(start / "scan/photo.jpg", "not read: dave@example.com");
  test::MakeFolder(start / "Lists");
  test::WriteFile(start / "Lists/Exclude", "bob.jones@example.org,");
}

QStringList Items(QListWidget* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->item(i)->text();
  return items;
}

QStringList Status(CMainFrame& frame) {
  QStringList lines;
  for (const auto& line : frame.View().StatusLines()) lines << QString::fromUtf8(line);
  return lines;
}

}  // namespace

// One test method walks the whole road, each stage resting on what the one before left on disk and
// in the list boxes. A stage is a click, ticks until the awaited state, then a repaint before the
// status lines are read.
class RoadTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void scanSaveAndBuildAMailingList() {
    GuiProgram program(Fixture);
    QVERIFY(program.started());
    CMainFrame& frame = program.frame();
    QtDesktop& desktop = program.desktop();
    const std::string scan = program.start() / "scan";
    QVERIFY(program.TickUntilState(STATE_READY));
    QCOMPARE(Items(program.lists()), QStringList{"Exclude"});

    // Set Folder to Scan, in the folder chooser.
    WhenModal([&](QWidget* modal) {
      // A failed QVERIFY in this lambda marks the test as failed but returns from the lambda only,
      // not from the test method.
      auto* chooser = qobject_cast<QFileDialog*>(modal);
      QVERIFY(chooser != nullptr);
      chooser->setDirectory(QString::fromStdString(scan));
      // QFileDialog declares accept() as a protected slot, so it is called by name through the
      // meta-object system.
      QMetaObject::invokeMethod(chooser, "accept");
    });
    QTest::mouseClick(desktop.button(ID_SET_FOLDER), Qt::LeftButton);
    QVERIFY(program.TickUntilState(STATE_READY));
    desktop.PaintNow();
    QCOMPARE(Status(frame)[0], QStringLiteral("Folder to Scan:  ") + QString::fromStdString(scan).toUpper());
    // Setting the folder counts its files without processing them; Processed reaches 2 only after
    // Create New List.
    QCOMPARE(Status(frame)[1], QStringLiteral("Files Found: 2         Processed: 0"));

    // Create New List: the scan, then the Save-As dialog with its proposal.
    QString proposal;
    bool esc_ignored = false;
    WhenModal([&](QWidget* dialog) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("id1023"));
      QVERIFY(name != nullptr);
      // The proposal is read before typing replaces it, and compared once the dialog is gone.
      proposal = name->text();
      QTest::keyClick(dialog, Qt::Key_Escape);
      esc_ignored = dialog->isVisible();
      // Without the selection the typed name would join the proposed text instead of replacing it.
      name->selectAll();
      QTest::keyClicks(name, QStringLiteral("Friends"));
      QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(desktop.button(ID_CREATE_LIST), Qt::LeftButton);
    QVERIFY(program.TickUntilState(STATE_LIST_SAVED));
    desktop.PaintNow();
    QCOMPARE(proposal, QStringLiteral("List No. 0"));
    QVERIFY(esc_ignored);
    QCOMPARE(Items(program.lists()), (QStringList{"Exclude", "Friends"}));
    QCOMPARE(Items(program.excludes()), Items(program.lists()));
    // A comma and line end stand between entries, none after the last, and Alice.Smith is saved
    // once, in lower case.
    QCOMPARE(QString::fromStdString(ReadFile(program.start() / "Lists/Friends")),
             QStringLiteral("alice.smith@example.com,\r\nbob.jones@example.org,\r\ncarol.white@mail.example.net"));
    // The third line is compared with itself, so its text is left open while the lines around it
    // are fixed.
    QCOMPARE(Status(frame),
             (QStringList{QStringLiteral("Folder to Scan:  ") + QString::fromStdString(scan).toUpper(),
                          "Files Found: 2         Processed: 2", Status(frame)[2], "Unique Addresses: 3",
                          "New list name: Friends", ""}));

    // Create Mailing List: Friends in the Source List, Exclude in the other.
    program.ClickItem(program.lists(), 1);
    // Row 0 is Exclude and row 1 is Friends, as the check of both boxes after the save
    // established.
    program.ClickItem(program.excludes(), 0);
    program.Tick();
    QTest::mouseClick(desktop.button(ID_MAILING_LIST), Qt::LeftButton);
    QVERIFY(program.TickUntilState(STATE_LISTS_CREATED));
    desktop.PaintNow();
    // Three addresses in Friends less the one in Exclude leave two, in the same format as the
    // saved list.
    QCOMPARE(QString::fromStdString(ReadFile(program.start() / "Lists/Email-Me0.txt")),
             QStringLiteral("alice.smith@example.com,\r\ncarol.white@mail.example.net"));
    // Unlike the lists, the file of excluded addresses is in upper case and ends its last entry
    // with a comma and line end.
    QCOMPARE(QString::fromStdString(ReadFile(program.start() / "Lists/caught.txt")),
             QStringLiteral("BOB.JONES@EXAMPLE.ORG,\r\n"));
    QCOMPARE(Status(frame).mid(0, 3), (QStringList{"1 list created: (Email-Me0.txt)", "E-mail Addresses: 2",
                                                   "Addresses excluded: 1"}));
    QVERIFY(Items(program.lists()).contains(QStringLiteral("Email-Me0.txt")));
    QCOMPARE(Items(program.excludes()), Items(program.lists()));
  }
};

QTEST_MAIN(RoadTest)
#include "road_test.moc"
