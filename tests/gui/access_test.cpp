// SPDX-License-Identifier: MIT
// The window for keyboard and screen-reader users: accessible names and
// descriptions, the status lines as text, access letters, the Tab order
// (also after the buttons are made anew), the focus frame, and the note of
// a refused quit.

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSet>

#include "gui_support.h"
#include "desktop/qt_access.h"

using namespace velnor;
using velnor::test::GuiProgram;
using velnor::test::Seen;
using velnor::test::WhenModal;

namespace {

void WithListsAndLetters(const test::TempFolder& start) {
  test::MakeFolder(start / "Lists");
  for (const char* name : {"alpha", "beta", "gamma"}) test::WriteFile(start / ("Lists/" + std::string(name)), "a@example.com");
  for (int i = 0; i < 6; ++i) test::WriteFile(start / ("letter" + std::to_string(i) + ".txt"), "to someone@example.com\n");
}

QString Name(QObject* object) {
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(object);
  return access != nullptr ? access->text(QAccessible::Name) : QString();
}
QString Description(QObject* object) {
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(object);
  return access != nullptr ? access->text(QAccessible::Description) : QString();
}

// The access letter a text marks with "&", upper-cased; 0 for none.
QChar Letter(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toUpper();
  }
  return QChar();
}

// The controls, by object name, as Tab walks them from the one with the
// focus until it comes back.
QStringList TabWalk(QWidget* window) {
  QStringList seen{QApplication::focusWidget()->objectName()};
  for (int i = 0; i < 20; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const QString now = QApplication::focusWidget()->objectName();
    if (now == seen.front()) break;
    seen << now;
  }
  static_cast<void>(window);
  return seen;
}

// The Tab order the window keeps, of the controls that can take the focus now.
QStringList WantedOrder(GuiProgram& program) {
  QStringList want{QStringLiteral("id501"), QStringLiteral("id502")};
  for (int id : {ID_SET_FOLDER, ID_CREATE_LIST, ID_CANCEL, ID_MAILING_LIST, ID_RENAME, ID_MERGE, ID_DELETE})
    if (Seen(program.desktop().button(id)) == QLatin1String("enabled")) want << QStringLiteral("id%1").arg(id);
  return want;
}

// A palette as a dark desktop theme gives it.
QPalette DarkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(42, 42, 42));
  dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Button, QColor(53, 53, 53));
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  return dark;
}

// Whether every pixel of a band kFocusFrameWidth wide just inside rect, on
// its four sides at their middles, is color.
bool FrameAt(const QImage& image, const QRect& rect, const QColor& color) {
  const int w = kFocusFrameWidth;
  const QPoint c = rect.center();
  for (int d = 0; d < w; ++d) {
    for (const QPoint p : {QPoint(rect.left() + d, c.y()), QPoint(rect.right() - d, c.y()), QPoint(c.x(), rect.top() + d),
                           QPoint(c.x(), rect.bottom() - d)}) {
      if (!test::Near(image.pixel(p), color, 8)) return false;
    }
  }
  return true;
}

}  // namespace

class AccessTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { QApplication::setPalette(QPalette()); }

  // Every control of the main window has a name and a description; a list
  // box is named by its painted caption, a button by its caption.
  void everyControlOfTheWindowIsNamedAndDescribed() {
    GuiProgram program(WithListsAndLetters);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.ClickItem(program.lists(), 0);
    program.Tick();
    QtDesktop& desktop = program.desktop();
    QCOMPARE(Name(program.lists()), QStringLiteral("Source List"));
    QCOMPARE(Name(program.excludes()), QStringLiteral("Exclude Lists"));
    const struct {
      int id;
      const char* name;
    } buttons[] = {{ID_SET_FOLDER, "Set Folder to Scan"}, {ID_CREATE_LIST, "Create New List"},
                   {ID_MAILING_LIST, "Create Mailing List"}, {ID_RENAME, "Rename List"},
                   {ID_MERGE, "Merge"}, {ID_DELETE, "Delete"}};
    for (const auto& b : buttons) {
      QPushButton* button = desktop.button(b.id);
      QVERIFY2(button != nullptr, b.name);
      QCOMPARE(Name(button), QString::fromLatin1(b.name));
    }
    QVERIFY(desktop.statusArea() != nullptr);
    QCOMPARE(Name(desktop.statusArea()), QStringLiteral("Status"));
    QCOMPARE(Name(desktop.progressBar()), QStringLiteral("Scan progress"));
    for (QWidget* w : desktop.clientArea()->findChildren<QWidget*>()) {
      if (qobject_cast<QPushButton*>(w) == nullptr && qobject_cast<QListWidget*>(w) == nullptr &&
          qobject_cast<QProgressBar*>(w) == nullptr && w != desktop.statusArea())
        continue;
      if (!w->isVisible() && qobject_cast<QProgressBar*>(w) == nullptr) continue;
      QVERIFY2(!Name(w).isEmpty(), qPrintable(w->objectName()));
      QVERIFY2(!Description(w).isEmpty(), qPrintable(w->objectName()));
    }
    // The scan's own button, made during a scan.
    QTest::mouseClick(desktop.button(ID_CREATE_LIST), Qt::LeftButton);
    program.Tick();
    QCOMPARE(Name(desktop.button(ID_CANCEL)), QStringLiteral("Cancel"));
    QVERIFY(!Description(desktop.button(ID_CANCEL)).isEmpty());
  }

  // Every control of every dialog has a name and a description.
  void everyControlOfTheDialogsIsNamedAndDescribed_data() {
    QTest::addColumn<QString>("dialog");
    for (const char* name : {"OPTIONS_DIALOG", "SAVE_AS", "RENAME", "ABOUT"}) QTest::newRow(name) << name;
  }
  void everyControlOfTheDialogsIsNamedAndDescribed() {
    QFETCH(QString, dialog);
    GuiProgram program;
    const QByteArray name = dialog.toLatin1();
    struct Logic final : IDialogLogic {
      const char* name;
      const char* TemplateName() const override { return name; }
      void OnInitDialog(IDialogControls&) override {}
      void OnCommand(int, IDialogControls& d) override { d.EndDialog(1); }
    } logic;
    logic.name = name.constData();
    int checked = 0;
    WhenModal([&](QWidget* shown) {
      for (QWidget* w : shown->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        QVERIFY2(!Name(w).isEmpty(), qPrintable(w->objectName()));
        QVERIFY2(!Description(w).isEmpty(), qPrintable(w->objectName()));
        ++checked;
      }
      qobject_cast<QDialog*>(shown)->done(0);
    });
    program.desktop().RunDialog(logic);
    QVERIFY(checked >= 3);
  }

  // The status area gives its lines as text, and follows them.
  void theStatusAreaGivesItsLinesAsText() {
    GuiProgram program(WithListsAndLetters);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.client()->repaint();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(program.desktop().statusArea());
    QVERIFY(access != nullptr);
    QCOMPARE(access->role(), QAccessible::StaticText);
    QAccessibleTextInterface* text = access->textInterface();
    QVERIFY(text != nullptr);
    const QString ready = text->text(0, text->characterCount());
    const QStringList lines = ready.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith(QStringLiteral("Folder to Scan:  ")));
    QCOMPARE(lines[2], QStringLiteral("To begin creating list,"));
    QCOMPARE(lines[3], QStringLiteral("Click <Create New List> button"));
    QCOMPARE(access->text(QAccessible::Value), ready);

    QTest::mouseClick(program.desktop().button(ID_CREATE_LIST), Qt::LeftButton);
    program.Tick(3);
    program.client()->repaint();
    QVERIFY(text->text(0, text->characterCount()).contains(QStringLiteral("Processing: ")));
  }

  // Access letters: one for each of the seven buttons and each Options
  // field, never O or H (the menus'), no two alike; Alt and the letter act.
  void accessLettersAreThereAndDistinct() {
    GuiProgram program(WithListsAndLetters);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.ClickItem(program.lists(), 0);
    program.ClickItem(program.lists(), 1);
    program.Tick();
    QtDesktop& desktop = program.desktop();
    QStringList texts;
    for (int id : {ID_SET_FOLDER, ID_CREATE_LIST, ID_MAILING_LIST, ID_RENAME, ID_MERGE, ID_DELETE})
      texts << desktop.button(id)->text();
    QTest::mouseClick(desktop.button(ID_CREATE_LIST), Qt::LeftButton);
    program.Tick();
    texts << desktop.button(ID_CANCEL)->text();
    QSet<QChar> letters;
    for (const QString& t : texts) {
      const QChar letter = Letter(t);
      QVERIFY2(!letter.isNull(), qPrintable(t));
      QVERIFY2(letter != QLatin1Char('O') && letter != QLatin1Char('H'), qPrintable(t));
      QVERIFY2(!letters.contains(letter), qPrintable(t));
      letters.insert(letter);
    }
    QCOMPARE(letters.size(), 7);
    QTest::keyClick(desktop.window(), Qt::Key_C, Qt::AltModifier);  // Alt+C: Cancel, after its press shows
    QTRY_COMPARE(program.frame().View().State(), int(STATE_PREPARE));

    // The Options fields: a line edit by its label, a check box by its text.
    QSet<QChar> fields;
    int edits = 0;
    WhenModal([&](QWidget* dialog) {
      for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        QLabel* label = nullptr;
        for (QLabel* l : dialog->findChildren<QLabel*>())
          if (l->buddy() == edit) label = l;
        QVERIFY2(label != nullptr, qPrintable(edit->objectName()));
        const QChar letter = Letter(label->text());
        QVERIFY2(!letter.isNull() && letter != QLatin1Char('O') && letter != QLatin1Char('H') && !fields.contains(letter),
                 qPrintable(label->text()));
        fields.insert(letter);
        ++edits;
      }
      for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        const QChar letter = Letter(button->text());
        QVERIFY2(!letter.isNull() && letter != QLatin1Char('O') && letter != QLatin1Char('H') && !fields.contains(letter),
                 qPrintable(button->text()));
        fields.insert(letter);
      }
      QTest::keyClick(dialog, Qt::Key_M, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("id1029"));
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    program.Tick();
    QTest::keyClick(desktop.window(), Qt::Key_F5);
    QCOMPARE(edits, 6);
  }

  // Tab walks Source List, Exclude Lists, Set Folder to Scan, Create New
  // List or Cancel, Create Mailing List, Rename List, Merge, Delete; also
  // after the buttons were made anew, and the button that replaces the one
  // with the focus takes it.
  void theTabOrderHoldsWhenButtonsAreMadeAnew() {
    GuiProgram program(WithListsAndLetters);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.ClickItem(program.lists(), 0);
    program.ClickItem(program.lists(), 1);
    program.Tick();
    program.lists()->setFocus(Qt::TabFocusReason);
    QCOMPARE(TabWalk(program.desktop().window()), WantedOrder(program));
    QVERIFY(WantedOrder(program).size() >= 6);

    // Create New List by the keyboard: Cancel stands in its place and has
    // the focus; the order holds with it.
    QPushButton* create = program.desktop().button(ID_CREATE_LIST);
    create->setFocus(Qt::TabFocusReason);
    QTest::keyClick(create, Qt::Key_Space);
    program.Tick();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(program.desktop().button(ID_CANCEL)));
    program.lists()->setFocus(Qt::TabFocusReason);
    QCOMPARE(TabWalk(program.desktop().window()), WantedOrder(program));

    // Cancel: every button is made anew.
    QTest::mouseClick(program.desktop().button(ID_CANCEL), Qt::LeftButton);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    program.lists()->setFocus(Qt::TabFocusReason);
    QCOMPARE(TabWalk(program.desktop().window()), WantedOrder(program));
    QVERIFY(WantedOrder(program).size() >= 4);
  }

  // The focus frame: at least two pixels in the palette's highlight colour,
  // 3:1 against the button face and, around a list box, the window.
  void theFocusFrameIsSeen_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("default palette") << false;
    QTest::newRow("dark palette") << true;
  }
  void theFocusFrameIsSeen() {
    QFETCH(bool, dark);
    if (dark) QApplication::setPalette(DarkPalette());
    GuiProgram program(WithListsAndLetters);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    QPushButton* button = program.desktop().button(ID_SET_FOLDER);
    button->setFocus(Qt::TabFocusReason);
    const QColor highlight = button->palette().color(QPalette::Highlight);
    const QColor face = button->palette().color(QPalette::Button);
    if (dark) QCOMPARE(face, QColor(53, 53, 53));
    QVERIFY2(ContrastRatio(highlight, face) >= 3.0, qPrintable(highlight.name()));
    const QImage image = button->grab().toImage();
    QVERIFY(FrameAt(image, image.rect().adjusted(2, 2, -2, -2), highlight));

    program.lists()->setFocus(Qt::TabFocusReason);
    program.client()->repaint();
    const QImage window = program.client()->grab().toImage();
    const QColor ring = program.client()->palette().color(QPalette::Highlight);
    QVERIFY(ContrastRatio(ring, program.client()->palette().color(QPalette::Window)) >= 3.0);
    QVERIFY(FrameAt(window, program.lists()->geometry().adjusted(-3, -3, 3, 3), ring));
    // The palette's own highlight, or a shade of it that has the contrast.
    const QColor own = QApplication::palette().color(QPalette::Highlight);
    QVERIFY(test::Near(highlight.rgb(), own, 16));
  }

  // During a scan a quit and F5 leave the scan running and say why, in the
  // band under the status area beside the progress bar, for a few seconds.
  void aRefusedQuitSaysWhy() {
    GuiProgram program(WithListsAndLetters);
    QVERIFY(program.TickUntilState(STATE_READY));
    program.Tick();
    QTest::mouseClick(program.desktop().button(ID_CREATE_LIST), Qt::LeftButton);
    program.Tick();
    QLabel* note = program.desktop().note();
    QVERIFY(note != nullptr);
    QVERIFY(!note->isVisible());
    const std::function<void()> requests[] = {
        [&] { QTest::keyClick(program.desktop().window(), Qt::Key_Q, Qt::ControlModifier); },
        [&] { QTest::keyClick(program.desktop().window(), Qt::Key_F5); },
        [&] { program.desktop().window()->close(); },
        [&] { program.desktop().window()->findChild<QAction*>(QStringLiteral("menu101"))->trigger(); },
    };
    for (const auto& request : requests) {
      note->hide();
      request();
      QVERIFY(program.desktop().window()->isVisible());
      QVERIFY(!program.desktop().quitPosted());
      QVERIFY(QApplication::activeModalWidget() == nullptr);
      QVERIFY(note->isVisible());
      QCOMPARE(note->text(), QStringLiteral("Cancel the scan first"));
      QCOMPARE(Name(note), note->text());
      QVERIFY(!Description(note).isEmpty());
      const QRect bar = program.desktop().progressBar()->geometry();
      QVERIFY(program.desktop().progressBar()->isVisible());
      QVERIFY(!note->geometry().intersects(bar));
      QVERIFY(note->geometry().top() >= 155 && note->geometry().bottom() < 175);
      QVERIFY(note->fontMetrics().horizontalAdvance(note->text()) <= note->width());
    }
    const int state = program.frame().View().State();
    QVERIFY(state == STATE_OPEN_FILE || state == STATE_READ_CHUNK || state == STATE_NEXT_FILE);
    QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), 6000);
    QCOMPARE(program.desktop().progressBar()->geometry().left(), 20);
  }
};

QTEST_MAIN(AccessTest)
#include "access_test.moc"
