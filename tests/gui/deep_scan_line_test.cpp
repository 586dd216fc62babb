// SPDX-License-Identifier: MIT
// The deep scan in sight: the line in the band under the status area names
// the switches on and, after a scan that wrote one, the report; the band
// shows the progress bar, the note of a refused quit and that line by
// precedence, never two of them over each other.

#include <QAccessible>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include "gui_support.h"

using namespace velnor;
using velnor::test::GuiProgram;
using velnor::test::WhenModal;

namespace {

// The start folder (also the folder to scan) with a few letters and
// deep.ini as given.
std::function<void(const test::TempFolder&)> WithDeepSettings(const std::string& ini) {
  return [ini](const test::TempFolder& start) {
    test::MakeFolder(start / "Lists");
    for (int i = 0; i < 6; ++i)
      test::WriteFile(start / ("letter" + std::to_string(i) + ".txt"), "to person" + std::to_string(i) + "@example.com\n");
    if (!ini.empty()) test::WriteFile(start / "deep.ini", "[deep]\n" + ini);
  };
}

QString Name(QObject* object) {
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(object);
  return access != nullptr ? access->text(QAccessible::Name) : QString();
}

// The band between the status area and the captions, as the window has it.
const QRect kBand(20, 155, 615 - 20, 175 - 155);

// Scans with Create New List and saves the list as name.
bool ScanAndSave(GuiProgram& program, const QString& name) {
  WhenModal([name](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("id1023"));
    QVERIFY(edit != nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
  });
  QTest::mouseClick(program.desktop().button(ID_CREATE_LIST), Qt::LeftButton);
  return program.TickUntilState(STATE_LIST_SAVED);
}

// The widgets of the band that show, by name; none may overlap another.
QStringList ShownInBand(QtDesktop& desktop) {
  const QList<QWidget*> band = {desktop.progressBar(), desktop.note(), desktop.deepScanLine()};
  QStringList shown;
  for (int i = 0; i < band.size(); ++i) {
    if (!band[i]->isVisible()) continue;
    shown << band[i]->objectName();
    if (!kBand.contains(band[i]->geometry())) QTest::qFail(qPrintable(band[i]->objectName() + " leaves the band"), __FILE__, __LINE__);
    for (int j = i + 1; j < band.size(); ++j)
      if (band[j]->isVisible() && band[i]->geometry().intersects(band[j]->geometry()))
        QTest::qFail(qPrintable(band[i]->objectName() + " overlaps " + band[j]->objectName()), __FILE__, __LINE__);
  }
  return shown;
}

}  // namespace

class DeepScanLineTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Each combination of the switches, as deep.ini holds them; the line is
  // there before any scan, since the next scan will use them.
  void theLineNamesTheSwitchesOn_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("line");
    QTest::newRow("none") << "subfolders = 0\ndocuments = 0\nmail = 0\n" << "";
    QTest::newRow("no file") << "" << "";
    QTest::newRow("sub-folders") << "subfolders = 1\n" << "Deep scan: sub-folders";
    QTest::newRow("documents") << "documents = 1\n" << "Deep scan: documents";
    QTest::newRow("mail") << "mail = 1\n" << "Deep scan: mail";
    QTest::newRow("sub-folders, documents") << "subfolders = 1\ndocuments = 1\n" << "Deep scan: sub-folders, documents";
    QTest::newRow("sub-folders, mail") << "subfolders = 1\nmail = 1\n" << "Deep scan: sub-folders, mail";
    QTest::newRow("documents, mail") << "mail = 1\ndocuments = 1\n" << "Deep scan: documents, mail";
    QTest::newRow("all three") << "mail = 1\nsubfolders = 1\ndocuments = 1\n"
                               << "Deep scan: sub-folders, documents, mail";
    // A report asked for is named only once a scan wrote it.
    QTest::newRow("report, no scan yet") << "report = report.csv\n" << "";
    QTest::newRow("a value other than 1") << "subfolders = yes\nmail = 2\n" << "";
  }
  void theLineNamesTheSwitchesOn() {
    QFETCH(QString, ini);
    QFETCH(QString, line);
    GuiProgram program(WithDeepSettings(ini.toStdString()));
    QVERIFY(program.started());
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    QLabel* label = program.desktop().deepScanLine();
    QVERIFY(label != nullptr);
    QCOMPARE(label->isVisible(), !line.isEmpty());
    if (line.isEmpty()) return;
    QCOMPARE(label->text(), line);
    QCOMPARE(Name(label), line);
    QVERIFY(!QAccessible::queryAccessibleInterface(label)->text(QAccessible::Description).isEmpty());
    QVERIFY2(label->sizeHint().width() <= label->width(),
             qPrintable(QStringLiteral("wants %1 pixels, has %2, for \"%3\" in %4")
                            .arg(label->sizeHint().width())
                            .arg(label->width())
                            .arg(label->text(), label->font().toString())));
    QCOMPARE(ShownInBand(program.desktop()), QStringList{"deepScanLine"});
  }

  // After a scan that wrote a report the line names its file, as a full
  // path; the next scan's start takes the name away again.
  void afterAScanTheLineNamesTheReport_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("switches");
    QTest::newRow("with a switch") << "subfolders = 1\nreport = report.csv\n" << "Deep scan: sub-folders. ";
    QTest::newRow("report alone") << "report = report.csv\n" << "";
  }
  void afterAScanTheLineNamesTheReport() {
    QFETCH(QString, ini);
    QFETCH(QString, switches);
    GuiProgram program(WithDeepSettings(ini.toStdString()));
    QVERIFY(program.TickUntilState(STATE_READY));
    QVERIFY(ScanAndSave(program, QStringLiteral("Found")));
    program.Tick();
    const QString report = QString::fromStdString(program.start() / "report.csv");
    QVERIFY(QFileInfo::exists(report));
    QLabel* label = program.desktop().deepScanLine();
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), switches + QStringLiteral("Report: ") + report);
    QCOMPARE(Name(label), label->text());

    // Still named after a list operation prepares afresh; gone once the next
    // scan starts.
    QTest::mouseClick(program.desktop().button(ID_CREATE_LIST), Qt::LeftButton);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    QCOMPARE(label->text(), switches + QStringLiteral("Report: ") + report);
    QTest::mouseClick(program.desktop().button(ID_CREATE_LIST), Qt::LeftButton);
    program.Tick();
    QTest::mouseClick(program.desktop().button(ID_CANCEL), Qt::LeftButton);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    QCOMPARE(label->isVisible(), !switches.isEmpty());
    if (!switches.isEmpty()) QCOMPARE(label->text(), QStringLiteral("Deep scan: sub-folders"));
  }

  // A report path wider than the band is cut in its middle: the line stays
  // inside the band, its start and the report's name in sight, and the
  // whole line is its tooltip and its accessible name.
  void aLongReportPathIsCutInItsMiddle() {
    const std::string folder(120, 'f');
    GuiProgram program([&](const test::TempFolder& start) {
      WithDeepSettings("report = " + folder + "/report.csv\n")(start);
      test::MakeFolder(start / folder);
    });
    QVERIFY(program.TickUntilState(STATE_READY));
    QVERIFY(ScanAndSave(program, QStringLiteral("Found")));
    program.Tick();
    QLabel* label = program.desktop().deepScanLine();
    const QString whole = QStringLiteral("Report: ") + QString::fromStdString(program.start() / folder) + "/report.csv";
    QVERIFY(label->isVisible());
    QCOMPARE(Name(label), whole);
    QCOMPARE(label->toolTip(), whole);
    QVERIFY(label->text() != whole);
    QVERIFY(label->text().startsWith(QStringLiteral("Report: /")));
    QVERIFY(label->text().endsWith(QStringLiteral("/report.csv")));
    QVERIFY2(label->sizeHint().width() <= label->width(),
             qPrintable(QStringLiteral("wants %1 pixels, has %2, for \"%3\" in %4")
                            .arg(label->sizeHint().width())
                            .arg(label->width())
                            .arg(label->text(), label->font().toString())));
    QCOMPARE(ShownInBand(program.desktop()), QStringList{"deepScanLine"});
  }

  // The bar of a running scan comes first and hides the line; a refused
  // quit's note stands at the bar's left for its few seconds; the line
  // comes back once the scan is over.
  void theBandShowsByPrecedence() {
    GuiProgram program(WithDeepSettings("subfolders = 1\n"));
    QtDesktop& desktop = program.desktop();
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    QCOMPARE(ShownInBand(desktop), QStringList{"deepScanLine"});

    QTest::mouseClick(desktop.button(ID_CREATE_LIST), Qt::LeftButton);
    program.Tick();
    QCOMPARE(ShownInBand(desktop), QStringList{"scanProgress"});

    QTest::keyClick(desktop.window(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(ShownInBand(desktop), (QStringList{"scanProgress", "note"}));
    program.Tick();
    QCOMPARE(ShownInBand(desktop), (QStringList{"scanProgress", "note"}));
    QVERIFY(desktop.note()->geometry().right() < desktop.progressBar()->geometry().left());

    QTRY_VERIFY_WITH_TIMEOUT(!desktop.note()->isVisible(), 6000);
    QCOMPARE(ShownInBand(desktop), QStringList{"scanProgress"});
    QCOMPARE(desktop.progressBar()->geometry().left(), kBand.left());

    // A note while no scan runs takes the line's place for its seconds.
    QTest::mouseClick(desktop.button(ID_CANCEL), Qt::LeftButton);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    QCOMPARE(ShownInBand(desktop), QStringList{"deepScanLine"});
    desktop.ShowNote("Cancel the scan first");
    QCOMPARE(ShownInBand(desktop), QStringList{"note"});
    QTRY_VERIFY_WITH_TIMEOUT(!desktop.note()->isVisible(), 6000);
    QCOMPARE(ShownInBand(desktop), QStringList{"deepScanLine"});
  }
};

QTEST_MAIN(DeepScanLineTest)
#include "deep_scan_line_test.moc"
