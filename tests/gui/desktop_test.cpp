// SPDX-License-Identifier: MIT
// The desktop as a new user finds it: typing into the name dialogs, the
// buttons while a step's own dialog is up, focus, fonts, tooltips, the help
// window, the progress bar, long captions, dropping a folder.

#include <QAction>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <map>
#include <string>

#include "gui_support.h"

using namespace velnor;
using velnor::test::AnswerNextMessage;
using velnor::test::CountNear;
using velnor::test::GuiProgram;
using velnor::test::Seen;
using velnor::test::SeenButtons;
using velnor::test::WhenModal;

namespace {

// Seven words in the shape SeenButtons returns, so that one comparison covers the whole row: the
// first button enabled, the second absent, the other five disabled.
const QStringList kBusy = QString::fromLatin1("enabled absent disabled disabled disabled disabled disabled").split(' ');

// Two lists in the output folder and two letters in the folder to scan.
void WithListsAndLetters(const test::TempFolder& start) {
  // The folder has to come first, since the next two files are written into it.
  test::MakeFolder(start / "Lists");
  test::WriteFile(start / "Lists/alpha", "a@example.com,\r\nb@example.com");
  test::WriteFile(start / "Lists/beta", "c@example.com");
  test::WriteFile(start / "letter1.txt", "write to someone@example.com\n");
  test::WriteFile(start / "letter2.txt", "or to other@example.org\n");
}

// Ticks until a modal window is up; then act runs on it (from inside the
// nested loop) and the ticks go on until no modal window is left.
void TickIntoModal(GuiProgram& program, std::function<void(QWidget*)> act) {
  bool acted = false;
  // Armed before the first tick, because nothing after a blocking tick could still reach the
  // window.
  WhenModal([&](QWidget* modal) {
    acted = true;
    act(modal);
  });
  // Events are run before the flag is read, so that timers and posted events get their turn
  // between ticks.
  QVERIFY(program.TickUntil([&] {
    QCoreApplication::processEvents();
    return acted;
  }, 200));
}

// Runs a menu item or key of the main window by its action's name.
void Trigger(GuiProgram& program, const char* name) {
  auto* action = program.desktop().window()->findChild<QAction*>(QString::fromLatin1(name));
  QVERIFY2(action != nullptr, name);
  action->trigger();
}

}  // namespace

// Every test builds its own program, some with a callback that fills the start folder first, and
// drives it by ticks, clicks and keys. Work that belongs to a state is done by ticking, so tests
// wait for STATE_READY before they press a button. Answers to dialogs are armed before the step
// that opens them. The application font is the one thing shared between tests, and cleanup() puts
// it back.
class DesktopTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Qt Test calls this after every test function and data row, failed ones too, so a test that
  // stops halfway cannot leave its larger font to the next one.
  void cleanup() { QApplication::setFont(font_); }
  // Runs once before the first test, while the font is still the one the application started with.
  void initTestCase() { font_ = QApplication::font(); }

  void typingReplacesTheProposedName_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("written");
    QTest::newRow("save as: a new name") << "save" << "Few" << "Few";
    // With no keys to type, Return alone accepts the proposal, so the file must carry the proposed
    // name.
    QTest::newRow("save as: the proposal kept") << "save" << "" << "List No. 0";
    QTest::newRow("rename: a new name") << "rename" << "Renamed" << "Renamed";
  }

  void typingReplacesTheProposedName() {
    QFETCH(QString, dialog);
    QFETCH(QString, keys);
    QFETCH(QString, written);
    GuiProgram program(WithListsAndLetters);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    if (dialog == "save") {
      program.desktop().button(ID_CREATE_LIST)->click();
    } else {
      // Rename works on a chosen list, so the first one is selected before its button is pressed.
      program.ClickItem(program.lists(), 0);
      program.Tick();
      program.desktop().button(ID_RENAME)->click();
    }
    TickIntoModal(program, [&](QWidget* modal) {
      // The box the dialog gives the focus to, whichever window the
      // platform has made active by now.
      auto* edit = qobject_cast<QLineEdit*>(modal->focusWidget());
      QVERIFY2(edit != nullptr, "the name box has the dialog's focus");
      // The whole proposal must be selected, for that is what makes typing replace it. With
      // nothing selected, "Few" would be inserted into "List No. 0" instead.
      QCOMPARE(edit->selectedText(), edit->text());
      QTest::keyClicks(edit, keys);
      QTest::keyClick(edit, Qt::Key_Return);
      QVERIFY(!modal->isVisible());
    });
    // Closing the dialog does not finish the step. The file is looked for only once the program is
    // idle and has left both of the states that ask for a name.
    QVERIFY(program.TickUntil([&] {
      const CWorkView work = program.frame().View();
      return work.Busy() == 0 && work.State() != STATE_RENAME && work.State() != STATE_SAVE_LIST;
    }));
    QVERIFY2(test::FileExists(program.start() / ("Lists/" + written.toStdString())), qPrintable(written));
  }

  // The same scan runs twice, first without a clock and then with one, and the two results are
  // compared by file name and content as well as by the number of ticks.
  void aScanWithTheClockTakesFarFewerTicksAndWritesTheSameFiles() {
    // A clock that moves 1 ms per reading: some 15 steps a tick.
    class SteppingClock final : public IClock {
     public:
      // Time moves only when it is read: the first reading gives 1000, the second 2000. The tick
      // count therefore does not depend on the speed of the machine.
      long long NowMicroseconds() override { return now_ += 1000; }

     private:
      long long now_ = 0;
    };
    // Returns the files of the output folder, name to content, and leaves in ticks how many ticks
    // the scan took.
    const auto scan = [](IClock* clock, int& ticks) {
      std::map<std::string, std::string> files;
      GuiProgram program([](const test::TempFolder& start) {
        for (int i = 0; i < 40; ++i)
          test::WriteFile(start / ("letter" + std::to_string(i) + ".txt"),
                          "to person" + std::to_string(i) + "@example.com, " + std::to_string(i) +
                              "2345@67890.com\n");
        // One large file with its only address at the very end, so the scan has to get through
        // 1,500,000 other characters to find it.
        test::WriteFile(start / "big.txt", std::string(1500000, 'x') + " far@example.net");
      });
      program.desktop().setTickClock(clock);
      // QVERIFY cannot be used in a lambda that returns a value. A failed start gives an empty map
      // instead, which the size check below catches.
      if (!program.TickUntilState(STATE_READY)) return files;
      program.Tick();
      program.desktop().button(ID_CREATE_LIST)->click();
      // Counting starts after the button is pressed, so the ticks of the start-up stay out of the
      // comparison.
      ticks = 0;
      // The limit of 10000 keeps a scan that never ends from hanging the test.
      while (program.frame().View().State() != STATE_SAVE_LIST && ticks < 10000) {
        program.Tick();
        ++ticks;
      }
      // The state is reached before the dialog is up, so there is still time to arm the answer.
      // Both runs use the name "Found", or the maps could not be equal.
      WhenModal([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("id1023"));
        edit->setText(QStringLiteral("Found"));
        QTest::keyClick(edit, Qt::Key_Return);
      });
      program.TickUntilState(STATE_LIST_SAVED);
      for (const std::string& name : test::ListFolder(program.start() / "Lists"))
        files[name] = test::ReadFile(program.start() / ("Lists/" + name));
      return files;
    };
    int one_step_ticks = 0;
    int budget_ticks = 0;
    const auto one_step = scan(nullptr, one_step_ticks);
    SteppingClock clock;
    const auto budget = scan(&clock, budget_ticks);
    QCOMPARE(one_step.size(), size_t(2));  // the list and rejected.txt
    QVERIFY(one_step == budget);
    // Written as a product to avoid a rounded division: 30 ticks with the clock pass only if the
    // run without it took at least 300.
    QVERIFY2(budget_ticks * 10 <= one_step_ticks,
             qPrintable(QStringLiteral("%1 against %2 ticks").arg(budget_ticks).arg(one_step_ticks)));
  }

  void theButtonsShowBusyWorkWhileAStepsDialogIsUp_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("save as after a scan") << "scan";
    QTest::newRow("save as after a merge") << "merge";
    QTest::newRow("rename") << "rename";
    QTest::newRow("delete question") << "delete";
    QTest::newRow("overwrite question") << "mailing";
  }

  void theButtonsShowBusyWorkWhileAStepsDialogIsUp() {
    QFETCH(QString, road);
    GuiProgram program(WithListsAndLetters);
    QVERIFY(program.TickUntilState(STATE_READY));
    // A file under the name the mailing list will want makes the program ask before it overwrites.
    if (road == "mailing") test::WriteFile(program.start() / "Lists/Email-Me0.txt", "old");
    program.Tick();
    // Merge gets lists 0 and 1, the scan none, and the other three roads list 0 alone.
    const int select = road == "merge" ? 2 : road == "scan" ? 0 : 1;
    for (int i = 0; i < select; ++i) program.ClickItem(program.lists(), i);
    program.Tick();
    const int command = road == "scan"     ? ID_CREATE_LIST
                        : road == "merge"  ? ID_MERGE
                        : road == "rename" ? ID_RENAME
                        : road == "delete" ? ID_DELETE
                                           : ID_MAILING_LIST;
    program.desktop().button(command)->click();
    QStringList seen;
    TickIntoModal(program, [&](QWidget* modal) {
      // Read while the dialog is still up and before it is answered; afterwards the buttons would
      // show the next state.
      seen = SeenButtons(program.desktop());
      // The two questions are message boxes and are answered No; the other roads end in a name
      // box, which is given a new name.
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box->button(QMessageBox::No)->click();
      } else {
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("id1023"));
        edit->setText(QStringLiteral("Fresh"));
        QTest::keyClick(edit, Qt::Key_Return);
      }
    });
    // If no dialog had come up, seen would be empty and differ from the seven words.
    QCOMPARE(seen, kBusy);
  }

  void theButtonNowWherethePressedOneWasTakesTheFocus() {
    GuiProgram program(WithListsAndLetters);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    QPushButton* create = program.desktop().button(ID_CREATE_LIST);
    create->setFocus();
    // Space presses the button that has the focus, and the state has changed before any tick runs.
    QTest::keyClick(create, Qt::Key_Space);
    QCOMPARE(program.frame().View().State(), int(STATE_NEXT_FILE));
    program.Tick();
    QPushButton* cancel = program.desktop().button(ID_CANCEL);
    QVERIFY(cancel != nullptr && cancel->isVisible());
    // The window's own focus widget is asked for, not the application's, which is null while the
    // window is not active.
    QCOMPARE(program.desktop().window()->focusWidget(), static_cast<QWidget*>(cancel));
    // The next Space presses Cancel, not a list.
    QTest::keyClick(cancel, Qt::Key_Space);
    QCOMPARE(program.frame().View().State(), int(STATE_PREPARE));
    // Space in a list box would select its current item, so an empty selection shows that the key
    // did not go there.
    QVERIFY(program.lists()->selectedItems().isEmpty());
  }

  void theMainWindowIsActiveAgainAfterADialog() {
    GuiProgram program;
    QVERIFY(program.active());
    WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    Trigger(program, "key40018");  // F5
    // The window system hands activation back in its own time, so the comparison is retried for a
    // while.
    QTRY_COMPARE(QApplication::activeWindow(), program.desktop().window());
  }

  void theStatusAreaDrawsEveryLineInsideItAt14Points() {
    QFont big = QApplication::font();
    big.setPointSize(14);
    // Set before the program is built, because the layout takes its scale from the font.
    QApplication::setFont(big);
    GuiProgram program(WithListsAndLetters);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    const QImage image = program.client()->grab().toImage();
    const QColor green(30, 250, 0), orange(230, 170, 0), label(230, 230, 230);
    // The window is laid out at the font's scale: the list boxes, 180 pixels
    // wide at scale 1, say which.
    const double k = program.lists()->width() / 180.0;
    // At scale 1 the test would say nothing about a larger font.
    QVERIFY(k > 1.0);
    const auto at = [k](int x, int y, int w, int h) {
      return QRect(qRound(x * k), qRound(y * k), qRound(w * k), qRound(h * k));
    };
    // Lines 0 and 1 and the two hint lines 4 and 5, each inside its 25
    // pixels and the last one above the bottom of the status area (155).
    QVERIFY(CountNear(image, at(20, 5, 500, 25), green) > 20);
    QVERIFY(CountNear(image, at(20, 140, 500, 15), orange) > 20);
    // The strip just below the status area must hold no pixel of either text colour, which text
    // running over the edge would leave there.
    QCOMPARE(CountNear(image, at(15, 155, 535, 20), orange), 0);
    QCOMPARE(CountNear(image, at(15, 155, 535, 20), green), 0);
    // The labels stand between the status area and the list boxes.
    QVERIFY(CountNear(image, at(70, 175, 120, 20), label, 20) > 10);
  }

  void aNameTooLongForItsBoxHasATooltip() {
    GuiProgram program([](const test::TempFolder& start) {
      test::MakeFolder(start / "Lists");
      test::WriteFile(start / "Lists/short", "a@example.com");
      test::WriteFile(start / "Lists/a list name much too long to be shown whole in its box", "a@example.com");
    });
    for (QListWidget* box : {program.lists(), program.excludes()}) {
      QCOMPARE(box->count(), 2);
      for (int i = 0; i < box->count(); ++i) {
        QListWidgetItem* item = box->item(i);
        // The expected tooltip is taken from the item's own text, so the test does not depend on
        // the order of the two lists.
        QCOMPARE(item->toolTip(), item->text() == "short" ? QString() : item->text());
      }
    }
  }

  void theHelpWindowIsCentredFitsAndClosesWithEscAndCtrlW() {
    GuiProgram program;
    // The window is opened once for each key, which also shows that it can be opened again after
    // it was closed.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
      Trigger(program, "key57670");  // F1
      QTextBrowser* help = program.desktop().helpViewer();
      QVERIFY(help != nullptr);
      // Until the window is on the screen, its frame geometry need not include the frame.
      QVERIFY(QTest::qWaitForWindowExposed(help));
      const QRect room = help->screen()->availableGeometry();
      QVERIFY(room.contains(help->frameGeometry()));
      QVERIFY(std::abs(help->geometry().center().x() - program.desktop().window()->geometry().center().x()) <= 2);
      // The closing keys are shortcuts, and those reach only an active window.
      help->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(help));
      QTest::keySequence(help, key);
      QVERIFY2(!help->isVisible(), qPrintable(key.toString()));
    }
  }

  void theProgressBarShowsOnlyWhileAScanRuns() {
    GuiProgram program(WithListsAndLetters);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    QProgressBar* bar = program.desktop().progressBar();
    QVERIFY(bar != nullptr);
    QVERIFY(!bar->isVisible());
    // In the band between the status area and the labels and buttons.
    QVERIFY(bar->geometry().top() >= 155 && bar->geometry().bottom() < 175);
    // Kept to show at the end that the bar comes and goes without moving the buttons.
    const QRect buttons_before = program.desktop().button(ID_SET_FOLDER)->geometry();
    program.desktop().button(ID_CREATE_LIST)->click();
    int most = 0;
    bool shown = false;
    while (program.frame().View().State() != STATE_SAVE_LIST) {
      program.Tick();
      // The tick that ends the scan is left out of the checks on the bar.
      if (program.frame().View().State() == STATE_SAVE_LIST) break;
      shown = shown || bar->isVisible();
      QCOMPARE(bar->maximum(), program.frame().View().Counters().m_nFilesFound);
      most = std::max(most, bar->value());
    }
    QVERIFY(shown);
    // The bar must have reached its full count before the name was asked for, not just have moved.
    QCOMPARE(most, program.frame().View().Counters().m_nFilesFound);
    QCOMPARE(program.desktop().button(ID_SET_FOLDER)->geometry(), buttons_before);
    WhenModal([](QWidget* modal) {
      QTest::keyClick(modal->findChild<QLineEdit*>(QStringLiteral("id1023")), Qt::Key_Return);
    });
    program.Tick();
    QVERIFY(!bar->isVisible());
  }

  void aLongCaptionFitsItsBoxOrShowsInIt() {
    GuiProgram program;
    QVERIFY(program.TickUntilState(STATE_READY));
    const std::string folder = program.start() / ("a/folder/deep/below/the/home/folder/with/a/long/name/NewOut");
    QString caption;
    int width = 0;
    QString informative;
    // Two answers are nested here: the outer one drives the Options dialog, the inner one the
    // question that its Save button raises.
    WhenModal([&](QWidget* dialog) {
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("id205"));
      edit->setText(QString::fromStdString(folder));
      WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        caption = box->windowTitle();
        width = box->width();
        informative = box->informativeText();
        QCOMPARE(box->text(), QStringLiteral("Create new folder?"));
        box->button(QMessageBox::No)->click();
      });
      QTest::keyClick(dialog->findChild<QPushButton*>(QStringLiteral("id1")), Qt::Key_Space);
      // Escape is sent a little later, from the dialog's own loop. With the dialog as the timer's
      // context, the call is dropped if the dialog is gone by then.
      QTimer::singleShot(50, dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Escape); });
    });
    Trigger(program, "menu40018");
    QCOMPARE(caption, QString::fromStdString("Folder '" + folder + "' doesn't exist!"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    // Either the box is as wide as its caption in bold plus 100 pixels, so a caption of 500 needs
    // a box of 600, or the box repeats the caption as its informative text.
    QVERIFY(width >= QFontMetrics(bold).horizontalAdvance(caption) + 100 || informative == caption);
  }

  void aFolderDroppedOnTheWindowBecomesTheFolderToScan() {
    GuiProgram program;
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    const std::string dropped = program.start() / "dropped";
    test::MakeFolder(dropped);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
    QWidget* window = program.desktop().window();
    // sendEvent delivers at once and does not take the event over, so events and data may live on
    // the stack. The enter event goes first, as in a real drag.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    // The drop itself sends the program back to preparing; the new folder is read from the
    // settings once it is ready again.
    QCOMPARE(program.frame().View().State(), int(STATE_PREPARE));
    QVERIFY(program.TickUntilState(STATE_READY));
    QCOMPARE(std::string(program.frame().View().Settings().szScanFolder), dropped);

    // A file is not a folder: not taken.
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QString::fromStdString(program.start() / "options.dat"))});
    QDragEnterEvent refused(QPoint(100, 100), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &refused);
    QVERIFY(!refused.isAccepted());
  }

  void theWindowsAskOnlyForTheButtonsTheyHonour() {
    GuiProgram program(WithListsAndLetters);
    const Qt::WindowFlags main = program.desktop().window()->windowFlags();
    QVERIFY(!(main & Qt::WindowMaximizeButtonHint));
    QVERIFY(main & Qt::WindowCloseButtonHint);
    QVERIFY(main & Qt::WindowMinimizeButtonHint);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    program.desktop().button(ID_CREATE_LIST)->click();
    Qt::WindowFlags save_as;
    // Empty flags would pass the check that follows, so it matters that this helper fails when no
    // dialog comes up.
    TickIntoModal(program, [&](QWidget* modal) {
      save_as = modal->windowFlags();
      QTest::keyClick(modal->findChild<QLineEdit*>(QStringLiteral("id1023")), Qt::Key_Return);
    });
    QVERIFY(!(save_as & (Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
    Qt::WindowFlags options;
    WhenModal([&](QWidget* modal) {
      options = modal->windowFlags();
      modal->close();  // the close button acts as Cancel
    });
    Trigger(program, "menu40018");
    // This check fails as well if the dialog never appeared, since options would still be empty.
    QVERIFY(options & Qt::WindowCloseButtonHint);
    QVERIFY(!(options & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
  }

 private:
  QFont font_;
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
