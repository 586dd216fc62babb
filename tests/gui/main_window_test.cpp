// SPDX-License-Identifier: MIT
// The main window as the user sees it: frame, menu and keys, the buttons
// that RefreshButtons leaves, the status lines as drawn, and quitting.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <cstring>

#include "gui_support.h"
#include "support/frame_access.h"

using namespace velnor;
using velnor::test::AnswerNextMessage;
using velnor::test::CountNear;
using velnor::test::GuiProgram;
using velnor::test::Seen;
using velnor::test::SeenButtons;
using velnor::test::SeenMessage;
using velnor::test::WhenModal;

namespace {

// Three lists in the output folder and a handful of files in the start
// folder, which is the folder to scan by default.
void WithListsAndFiles(const velnor::test::TempFolder& start) {
  velnor::test::MakeFolder(start / "Lists");
  for (const char* name : {"alpha", "beta", "gamma"})
    velnor::test::WriteFile(start / ("Lists/" + std::string(name)), "someone@example.com,");
  // Ticks by hand advance a scan one step at a time, so eight files keep it running through the
  // few ticks that the button tests make before they look at the state.
  for (int i = 0; i < 8; ++i)
    velnor::test::WriteFile(start / ("note" + std::to_string(i) + ".txt"), "write to someone@example.com\n");
}

// Turns a line of states into the list that SeenButtons returns, so the seven words must follow
// its order. Use single spaces: a double one would add an empty entry and the comparison would
// fail.
QStringList Want(const char* states) { return QString::fromLatin1(states).split(QLatin1Char(' ')); }

QAction* FindAction(QWidget* window, const QString& name) { return window->findChild<QAction*>(name); }

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Qt Test calls this before each test function and again for each data row, so no test sees the
  // state another left behind. Tests that need files in the start folder replace this program with
  // one of their own.
  void init() { program_ = std::make_unique<GuiProgram>(); }
  // Runs after a failed check too, so the window and start folder of a failed test are gone before
  // the next program starts.
  void cleanup() { program_.reset(); }

  void theWindowIsCentredFixedAndDark() {
    QVERIFY(program_->started());
    QWidget* window = program_->desktop().window();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Velnor E-Mail Extractor v0.8b"));
    // The size is that of the frame, title bar included, so the client area is smaller than
    // 640x480.
    QCOMPARE(window->frameGeometry().size(), QSize(640, 480));
    // Equal minimum and maximum sizes are what stops the user from resizing the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    // Centred on the whole screen, not on the working area: a 1920x1080 screen gives (640, 300).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(window->frameGeometry().topLeft(),
             QPoint((screen.width() - 640) / 2, (screen.height() - 480) / 2));
    QVERIFY(!window->windowIcon().isNull());
    // The pixel at (300, 165) lies between the last status line, which starts at 140, and the
    // "Source List" caption at 175, so it shows bare background.
    const QImage image = program_->client()->grab().toImage();
    QCOMPARE(QColor(image.pixel(300, 165)), QColor(60, 60, 60));
  }

  void theMenuAndTheKeys() {
    QWidget* window = program_->desktop().window();
    auto* bar = window->findChild<QMenuBar*>();
    QVERIFY(bar != nullptr);
    // Flattens the menus into one list, each title followed by its items, so an item that moves to
    // another place or menu fails the comparison just as a changed caption does.
    QStringList seen;
    for (QAction* menu : bar->actions()) {
      seen << menu->text();
      for (QAction* item : menu->menu()->actions()) seen << item->text();
    }
    QCOMPARE(seen, (QStringList{"&Options", "&Set Options\t<F5>", "&Open Output Folder", "E&xit", "&Help",
                                "&Help\t<F1>", "&About"}));
    const struct {
      const char* name;
      QKeySequence key;
    } keys[] = {{"key40017", QKeySequence(Qt::Key_Delete)},
                {"key57670", QKeySequence(Qt::Key_F1)},
                {"key40018", QKeySequence(Qt::Key_F5)},
                {"key101", QKeySequence(Qt::CTRL | Qt::Key_Q)}};
    // With the window context a key works whichever control of the window has the focus.
    // theDeleteKeyAsksAndDeletes relies on this when it sends Delete to the list box.
    for (const auto& k : keys) {
      QAction* action = FindAction(window, QString::fromLatin1(k.name));
      QVERIFY2(action != nullptr, k.name);
      QCOMPARE(action->shortcut(), k.key);
      QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
    }
  }

  // When ready, Merge needs at least two selected lists, Delete at least one, and the mailing list
  // and rename buttons exactly one. During a scan Cancel takes the place of Create New List and
  // the rest are disabled, whatever is selected.
  void buttonsFollowStateAndSelection_data() {
    QTest::addColumn<bool>("scanning");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("want");  // create cancel folder merge delete mailing rename
    QTest::newRow("ready, none selected") << false << 0
                                          << Want("enabled absent enabled disabled disabled disabled disabled");
    QTest::newRow("ready, one selected") << false << 1
                                         << Want("enabled absent enabled disabled enabled enabled enabled");
    QTest::newRow("ready, two selected") << false << 2
                                         << Want("enabled absent enabled enabled enabled disabled disabled");
    QTest::newRow("ready, three selected") << false << 3
                                           << Want("enabled absent enabled enabled enabled disabled disabled");
    QTest::newRow("scan, one selected") << true << 1
                                        << Want("absent enabled disabled disabled disabled disabled disabled");
    QTest::newRow("scan, two selected") << true << 2
                                        << Want("absent enabled disabled disabled disabled disabled disabled");
  }

  void buttonsFollowStateAndSelection() {
    QFETCH(bool, scanning);
    QFETCH(int, selected);
    QFETCH(QStringList, want);
    // The old program must be gone first. A plain assignment would build the new one while the old
    // one still exists, and two programs would run at once.
    program_.reset();
    program_ = std::make_unique<GuiProgram>(WithListsAndFiles);
    QVERIFY(program_->TickUntilState(STATE_READY));
    QCOMPARE(program_->lists()->count(), 3);
    if (scanning) {
      // The click is handled at once: the state has already changed when mouseClick returns, with
      // no tick in between.
      QTest::mouseClick(program_->desktop().button(ID_CREATE_LIST), Qt::LeftButton);
      QCOMPARE(program_->frame().View().State(), int(STATE_NEXT_FILE));
    }
    // Brings the buttons up to date while nothing is selected, so that "before" below holds the
    // states without a selection.
    program_->Tick();
    for (int i = 0; i < selected; ++i) program_->ClickItem(program_->lists(), i);
    QCOMPARE(program_->lists()->selectedItems().size(), selected);
    const QStringList before = SeenButtons(program_->desktop());
    program_->Tick();  // the selection shows at the next tick, not at once
    const int s = program_->frame().View().State();
    // The scanning states are numbered 1 to 3. This makes sure that a scan row is still scanning,
    // and a ready row is not, when the buttons are compared.
    QCOMPARE(s >= 1 && s <= 3, scanning);
    QCOMPARE(SeenButtons(program_->desktop()), want);
    // Shows that the last tick made the change. With two lists selected, Merge and Delete are
    // still disabled in "before" and enabled in "want". Without a selection nothing changes, and
    // during a scan the selection has no effect, so those rows are exempt.
    if (!scanning) QVERIFY(before != want || selected == 0);

    // Where they stand and what they say (the "&" marks the access letter).
    QPushButton* create_or_cancel = program_->desktop().button(scanning ? ID_CANCEL : ID_CREATE_LIST);
    QVERIFY(create_or_cancel != nullptr);
    QCOMPARE(create_or_cancel->text(), scanning ? QStringLiteral("&Cancel") : QStringLiteral("Create &New List"));
    // Both buttons are expected in this same rectangle, which works because only one of them
    // exists for the user at a time.
    QCOMPARE(create_or_cancel->geometry(), QRect(415, 225, 200, 40));
    QCOMPARE(program_->desktop().button(ID_MERGE)->text(), QStringLiteral("&Merge"));
    QCOMPARE(program_->desktop().button(ID_MERGE)->geometry(), QRect(415, 380, 90, 40));
  }

  void aClickOnAButtonSendsItsCommand() {
    program_.reset();
    program_ = std::make_unique<GuiProgram>(WithListsAndFiles);
    CMainFrame& frame = program_->frame();
    QVERIFY(program_->TickUntilState(STATE_READY));
    QTest::mouseClick(program_->desktop().button(ID_CREATE_LIST), Qt::LeftButton);
    QCOMPARE(frame.View().State(), int(STATE_NEXT_FILE));
    program_->Tick();
    QTest::mouseClick(program_->desktop().button(ID_CANCEL), Qt::LeftButton);
    // Cancel does not lead straight back to ready. It leaves STATE_PREPARE, and the next tick goes
    // on to STATE_READY, where Cancel is gone and Create New List is back.
    QCOMPARE(frame.View().State(), int(STATE_PREPARE));
    program_->Tick();
    QCOMPARE(frame.View().State(), int(STATE_READY));
    QCOMPARE(Seen(program_->desktop().button(ID_CANCEL)), QStringLiteral("absent"));
    QCOMPARE(Seen(program_->desktop().button(ID_CREATE_LIST)), QStringLiteral("enabled"));
  }

  void whileTheAboutBoxIsUpOnlyCreateNewListStaysEnabled() {
    CMainFrame& frame = program_->frame();
    // Puts a name into the list box without a file behind it, which is enough here because the
    // test only selects it.
    test::CFrameAccess::AddListName(frame, "alpha");
    test::CFrameAccess::RequestState(frame, STATE_READY);
    program_->ClickItem(program_->lists(), 0);
    program_->Tick();
    QStringList during;
    // Runs inside the About box's event loop, where a tick by hand stands in for the stopped
    // timer. The states are only recorded here and compared after the box has closed.
    WhenModal([&](QWidget* modal) {
      program_->Tick();
      during = SeenButtons(program_->desktop());
      modal->findChild<QPushButton*>(QStringLiteral("id1"))->click();
    });
    // Returns only once the About box is closed, so "during" is filled by the next line.
    FindAction(program_->desktop().window(), QStringLiteral("menu40016"))->trigger();
    QCOMPARE(during, Want("enabled absent disabled disabled disabled disabled disabled"));
    // The busy count has to be back at 0, or the tick below would not enable the buttons for the
    // selected list again.
    QCOMPARE(frame.View().Busy(), 0);
    program_->Tick();
    QCOMPARE(SeenButtons(program_->desktop()), Want("enabled absent enabled disabled enabled enabled enabled"));
  }

  void theTimerKeepsTickingInsideAMessageBox() {
    CMainFrame& frame = program_->frame();
    test::CFrameAccess::RequestState(frame, STATE_READY);
    program_->Tick();
    // With the buttons gone, only a tick can bring Create New List back. GuiProgram stopped the
    // timer, so it is started again here and the ticks come from the event loop.
    test::CFrameAccess::DestroyAllButtons(frame);
    program_->desktop().StartTimer(kTimerId, kTimerPeriodMs);
    bool came_back = false;
    WhenModal([&](QWidget* modal) {
      // Keeps processing events until the button appears or Qt's default limit of five seconds
      // passes. On failure it returns early, came_back stays false, and WhenModal closes the box.
      QTRY_VERIFY(program_->desktop().button(ID_CREATE_LIST) != nullptr);
      came_back = true;
      qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    test::CFrameAccess::Raise(frame, {.id = NoticeId::kNoListSelected});
    QVERIFY(came_back);
  }

  // Each row gives the state, the number of lists created and the six status lines from top to
  // bottom, where an empty string means that nothing may be drawn there. The folder differs in
  // every run, so a placeholder stands for it.
  void statusLinesAsDrawn_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("lists");
    QTest::addColumn<QStringList>("lines");
    const QString folder = QStringLiteral("Folder to Scan:  <FOLDER>");  // the start folder, in capitals
    QTest::newRow("ready") << int(STATE_READY) << 0
                           << QStringList{folder, "Files Found: 3         Processed: 0", "", "",
                                          "To begin creating list,", "Click <Create New List> button"};
    QTest::newRow("scan") << int(STATE_READ_CHUNK) << 0
                          << QStringList{folder, "Files Found: 3         Processed: 2", "Processing: notes.txt",
                                         "Unique Addresses: 17", "", ""};
    QTest::newRow("list saved") << int(STATE_LIST_SAVED) << 0
                                << QStringList{folder, "Files Found: 3         Processed: 2",
                                               "Processing: notes.txt", "Unique Addresses: 17",
                                               "New list name: Friends", ""};
    // One list is shown by its own file name, several by the first and last. Numbering starts at
    // 0, so three lists end with Email-Me2.txt.
    QTest::newRow("one list created")
        << int(STATE_LISTS_CREATED) << 1
        << QStringList{"1 list created: (Email-Me0.txt)", "E-mail Addresses: 100", "Addresses excluded: 20", "", "",
                       ""};
    QTest::newRow("three lists created")
        << int(STATE_LISTS_CREATED) << 3
        << QStringList{"3 lists created: (Email-Me0.txt - Email-Me2.txt)", "E-mail Addresses: 100",
                       "Addresses excluded: 20", "", "", ""};
    // In these states all six lines must be empty, although the test has filled in the counts and
    // names.
    for (int empty : {STATE_PREPARE, STATE_EXCLUDE, STATE_SPLIT, STATE_DELETE, STATE_SET_FOLDER, STATE_ERROR,
                      STATE_QUIT})
      QTest::newRow(qPrintable(QStringLiteral("empty in %1").arg(empty)))
          << empty << 0 << QStringList{"", "", "", "", "", ""};
  }

  void statusLinesAsDrawn() {
    QFETCH(int, state);
    QFETCH(int, lists);
    QFETCH(QStringList, lines);
    lines.replaceInStrings(QStringLiteral("<FOLDER>"), QString::fromStdString(Upper(start_path())));
    CMainFrame& frame = program_->frame();
    // The figures are written straight into the frame, so no scan is needed and each one is known.
    // They must be in place before PaintNow draws the window.
    velnor::test::CFrameAccess::Counts(frame).m_nFilesFound = 3;
    velnor::test::CFrameAccess::Counts(frame).m_nFilesProcessed = state == STATE_READY ? 0 : 2;
    std::strcpy(velnor::test::CFrameAccess::CurrentFile(frame), "notes.txt");
    velnor::test::CFrameAccess::Counts(frame).m_nUnique = 17;
    std::strcpy(velnor::test::CFrameAccess::ListName(frame), "Friends");
    velnor::test::CFrameAccess::Counts(frame).m_nListsCreated = lists;
    // The lines show the addresses left after exclusion: 120 less 20 gives the 100 expected in the
    // table.
    velnor::test::CFrameAccess::Counts(frame).m_nAddressCount = 120;
    velnor::test::CFrameAccess::Counts(frame).m_nExcluded = 20;
    test::CFrameAccess::RequestState(frame, state);
    program_->desktop().PaintNow();

    QStringList composed;
    for (const auto& line : frame.View().StatusLines()) composed << QString::fromUtf8(line);
    QCOMPARE(composed, lines);

    // Each line is drawn in its colour at its place, and an empty one is not.
    const QImage image = program_->client()->grab().toImage();
    // The tops of the six lines. Neighbours are at least 25 pixels apart and each area is 18 high,
    // so the text of one line is not counted for the next.
    const int line_y[] = {5, 30, 55, 80, 115, 140};
    for (int i = 0; i < 6; ++i) {
      const QColor colour = i < 4 ? QColor(30, 250, 0) : QColor(230, 170, 0);
      // Near allows 40 per colour channel. The background's green value of 60 is 190 away from the
      // 250 of the first four lines, so bare background counts as 0 and even thin, antialiased
      // text gives more than 10 pixels.
      const int drawn = CountNear(image, QRect(20, line_y[i], 530, 18), colour);
      if (lines[i].isEmpty())
        QVERIFY2(drawn == 0, qPrintable(QStringLiteral("line %1 should be empty").arg(i)));
      else
        QVERIFY2(drawn > 10, qPrintable(QStringLiteral("line %1 should be drawn").arg(i)));
    }
    QVERIFY(CountNear(image, QRect(70, 175, 120, 18), QColor(230, 230, 230)) > 10);  // "Source List"
    QCOMPARE(QColor(image.pixel(600, 100)), QColor(60, 60, 60));
    // The capitals belong to the display only: the setting keeps the folder as it is spelled on
    // disk.
    QCOMPARE(QString::fromUtf8(frame.View().Settings().szScanFolder), QString::fromStdString(start_path()));
  }

  void theDeleteKeyAsksAndDeletes() {
    program_.reset();
    program_ = std::make_unique<GuiProgram>(WithListsAndFiles);
    CMainFrame& frame = program_->frame();
    QVERIFY(program_->TickUntilState(STATE_READY));
    program_->lists()->setFocus();
    QTest::keyClick(program_->lists(), Qt::Key_Delete);  // nothing selected
    QCOMPARE(frame.View().State(), int(STATE_READY));

    program_->ClickItem(program_->lists(), 1);
    QTest::keyClick(program_->lists(), Qt::Key_Delete);  // the button is not enabled yet
    QCOMPARE(frame.View().State(), int(STATE_READY));

    program_->Tick();
    QCOMPARE(Seen(program_->desktop().button(ID_DELETE)), QStringLiteral("enabled"));
    QTest::keyClick(program_->lists(), Qt::Key_Delete);  // focus in the list box, still the command
    QCOMPARE(frame.View().State(), int(STATE_DELETE));

    // Name and path are read now because the item is gone from the box after the deletion.
    const QString name = program_->lists()->item(1)->text();
    const std::string path = program_->start() / ("Lists/" + name.toStdString());
    QVERIFY(test::FileExists(path));
    SeenMessage seen;
    // Set up before the tick, because the tick opens the question and does not return until it is
    // answered.
    AnswerNextMessage(QMessageBox::Yes, &seen);
    program_->Tick();
    QCOMPARE(seen.caption, QStringLiteral("Please Confirm Delete!"));
    QCOMPARE(seen.text, QStringLiteral("Permanently DELETE the list \"%1\"?").arg(name));
    QVERIFY(!test::FileExists(path));
    // Both boxes show the same lists, so each goes from three to two.
    QCOMPARE(program_->lists()->count(), 2);
    QCOMPARE(program_->excludes()->count(), 2);
    QVERIFY(program_->lists()->findItems(name, Qt::MatchExactly).isEmpty());
    QCOMPARE(frame.View().State(), int(STATE_PREPARE));
  }

  // Enter alone keeps the lists: the Delete question's default is No, while
  // the other questions keep Yes as their default.
  void enterAloneInTheDeleteQuestionKeepsTheLists() {
    program_.reset();
    program_ = std::make_unique<GuiProgram>(WithListsAndFiles);
    CMainFrame& frame = program_->frame();
    QVERIFY(program_->TickUntilState(STATE_READY));
    program_->ClickItem(program_->lists(), 0);
    program_->Tick();
    const std::string path = program_->start() / ("Lists/" + program_->lists()->item(0)->text().toStdString());
    QString default_button;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      QCOMPARE(box->windowTitle(), QStringLiteral("Please Confirm Delete!"));
      QVERIFY(box->defaultButton() != nullptr);
      default_button = box->defaultButton()->text();
      QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
      // The focus may arrive a little after the box becomes visible, so the test waits for it.
      // Return then goes to whatever has the focus instead of directly to the No button, as it
      // would for a user.
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box->button(QMessageBox::No)));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(program_->lists(), Qt::Key_Delete);
    QVERIFY(program_->TickUntil([&] { return frame.View().State() != STATE_DELETE; }, 10));
    // A failed check in the lambda leaves only the lambda, and a lambda that never ran reports
    // nothing. A recorded caption proves that the question came up.
    QVERIFY(!default_button.isEmpty());
    QVERIFY(test::FileExists(path));
    QCOMPARE(program_->lists()->count(), 3);

    bool yes_is_default = false;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      yes_is_default = box->defaultButton() == box->button(QMessageBox::Yes);
      box->button(QMessageBox::No)->click();
    });
    FindAction(program_->desktop().window(), QStringLiteral("menu101"))->trigger();  // Exit asks
    QVERIFY(yes_is_default);
  }

  void theQuitStateEndsTheLoopWithStatusOne() {
    test::CFrameAccess::RequestState(program_->frame(), STATE_QUIT);
    // GuiProgram stopped the timer, and without a tick to act on STATE_QUIT the event loop in Exec
    // would not end.
    program_->desktop().StartTimer(kTimerId, kTimerPeriodMs);
    QCOMPARE(program_->desktop().Exec(), 1);  // the next tick posts the quit, no question asked
  }

  void helpFromTheMenuAndFromF1OpensTheContents() {
    QtDesktop& desktop = program_->desktop();
    QTest::keyClick(desktop.window(), Qt::Key_F1);
    QTextBrowser* viewer = desktop.helpViewer();
    QVERIFY(viewer != nullptr);
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->toPlainText().contains(QStringLiteral("Creating a new list")));
    QCOMPARE(viewer->verticalScrollBar()->value(), 0);
    // Scrolls away from the top so that the second opening has something to undo. It must reuse
    // the same viewer and show its beginning again.
    viewer->verticalScrollBar()->setValue(viewer->verticalScrollBar()->maximum());
    FindAction(desktop.window(), QStringLiteral("menu57667"))->trigger();
    QCOMPARE(desktop.helpViewer(), viewer);
    QCOMPARE(viewer->verticalScrollBar()->value(), 0);
  }

  void exitAsksAndNoChangesNothing() {
    CMainFrame& frame = program_->frame();
    test::CFrameAccess::RequestState(frame, STATE_READY);
    program_->Tick();
    SeenMessage seen;
    AnswerNextMessage(QMessageBox::No, &seen);
    FindAction(program_->desktop().window(), QStringLiteral("menu101"))->trigger();
    QCOMPARE(seen.caption, QStringLiteral("Exit"));
    QCOMPARE(seen.text, QStringLiteral("Quit the Program?"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.background, QColor(192, 192, 192));
    QVERIFY(!program_->desktop().quitPosted());
    QVERIFY(program_->lists() != nullptr);

    AnswerNextMessage(QMessageBox::No);
    // Answering No must also refuse the close event, which is why the window is still visible
    // afterwards.
    program_->desktop().window()->close();  // the close box asks the same
    QVERIFY(program_->desktop().window()->isVisible());
    QVERIFY(!program_->desktop().quitPosted());

    AnswerNextMessage(QMessageBox::Yes);
    program_->desktop().window()->close();
    QVERIFY(program_->desktop().quitPosted());
    QCOMPARE(program_->desktop().exitCode(), 1);
    // After Yes the controls are destroyed and looking them up by id gives null, so a pointer to a
    // list box or button taken earlier must not be used any more.
    QVERIFY(program_->lists() == nullptr);
    QVERIFY(program_->desktop().button(ID_CREATE_LIST) == nullptr);
    QCOMPARE(program_->desktop().Exec(), 1);  // a quit posted before the loop runs ends it at once
  }

 private:
  // Changes the letters a to z only and leaves other bytes alone, so multi-byte UTF-8 characters
  // in a path stay intact. For example 'e' is 101, and 101 - 97 + 65 is 69, 'E'.
  static std::string Upper(std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
  }
  // The start folder of the running test.
  std::string start_path() const { return program_->start().path(); }

  // Owns the program under test. It is null between cleanup and the next init, and for a moment in
  // tests that build their own.
  std::unique_ptr<GuiProgram> program_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
