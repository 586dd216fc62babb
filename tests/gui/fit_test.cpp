// SPDX-License-Identifier: MIT
// The window and the dialogs fit small screens and large fonts: on each
// screen of the table every control lies inside the working area and every
// caption fits its control. Each screen needs its own application, so each
// row runs this program once more with the screen and scale in its
// environment.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "gui_support.h"
#include "support/frame_access.h"

using namespace velnor;
using velnor::test::GuiProgram;
using velnor::test::WhenModal;

namespace {

// Each table row passes this as the only argument when it starts the same executable again. main
// compares against the same constant, so parent and child cannot drift apart.
constexpr const char* kCheckArgument = "--fit-check";

// Fault adds to this and nothing resets it, which works because a process runs one fit check. main
// turns a count above zero into exit code 1.
int faults = 0;

// Faults go to standard error because the parent row reads that stream for its failure message.
// The check carries on after a fault, so one run reports several.
void Fault(const QString& what) {
  std::fprintf(stderr, "%s\n", qPrintable(what));
  ++faults;
}

QRect Global(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

QString Text(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

QString Shown(const QString& text) { return QString(text).remove(QLatin1Char('&')); }

// Every visible control of top inside the working area and inside top, and
// every caption inside its control.
void CheckControls(QWidget* top, const QString& where) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  if (!room.contains(top->frameGeometry()))
    Fault(QStringLiteral("%1: the window %2 is outside the working area %3")
              .arg(where, Text(top->frameGeometry()), Text(room)));
  for (QWidget* w : top->findChildren<QWidget*>()) {
    // Unnamed widgets, and those whose names start with "qt_" as Qt's own inner widgets do, are
    // skipped. A new control needs an object name to be checked here.
    if (!w->isVisible() || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
    const QString name = where + QLatin1Char(' ') + w->objectName();
    if (!room.contains(Global(w))) Fault(name + QStringLiteral(" is outside the working area"));
    // findChildren also returns nested widgets, so the position is first mapped into the
    // coordinates of top. A position relative to the direct parent would compare wrongly.
    if (!QRect(QPoint(0, 0), top->size()).contains(QRect(w->mapTo(top, QPoint(0, 0)), w->size())))
      Fault(name + QStringLiteral(" is cut by its window"));
    // Stays 0 for widgets that are no button, label or check box, so the width test below cannot
    // fail for them.
    int need = 0;
    // A button is measured by its text without the "&" marks plus 4 pixels: a caption 90 pixels
    // wide needs 94, so a button of 93 is a fault and one of 94 passes. Labels and check boxes use
    // their size hint.
    if (auto* button = qobject_cast<QPushButton*>(w)) need = button->fontMetrics().horizontalAdvance(Shown(button->text())) + 4;
    else if (auto* label = qobject_cast<QLabel*>(w)) need = label->text().isEmpty() ? 0 : label->sizeHint().width();
    else if (auto* box = qobject_cast<QCheckBox*>(w)) need = box->sizeHint().width();
    if (need > w->width()) Fault(QStringLiteral("%1: its caption needs %2 pixels of %3").arg(name).arg(need).arg(w->width()));
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit != nullptr && edit->minimumSizeHint().height() > edit->height())
      Fault(name + QStringLiteral(" is lower than its text"));
  }
}

// The check a row runs in its own process; the number of faults.
int RunFitCheck() {
  GuiProgram program([](const test::TempFolder& start) {
    test::MakeFolder(start / "Lists");
    test::WriteFile(start / "Lists/Friends and Family", "a@example.com");
  });
  if (!program.started()) {
    Fault(QStringLiteral("the program did not start"));
    return faults;
  }
  // Only visible widgets are checked, so the ready state and its ticks must come before the first
  // CheckControls, or buttons could be missing from the check.
  test::CFrameAccess::RequestState(program.frame(), STATE_READY);
  program.Tick(2);
  QWidget* window = program.desktop().window();
  CheckControls(window, QStringLiteral("main window"));
  QMenuBar* menu = window->findChild<QMenuBar*>();
  if (menu == nullptr || !QGuiApplication::primaryScreen()->availableGeometry().contains(Global(menu)))
    Fault(QStringLiteral("the menu bar is outside the working area"));
  // The content of the client area (the list boxes end at 430) is not cut.
  if (program.lists()->geometry().bottom() >= program.client()->height())
    Fault(QStringLiteral("the list boxes are cut at the bottom"));

  for (const char* name : {"OPTIONS_DIALOG", "SAVE_AS", "RENAME", "ABOUT"}) {
    struct Logic final : IDialogLogic {
      const char* name = nullptr;
      const char* TemplateName() const override { return name; }
      void OnInitDialog(IDialogControls& d) override { d.SetText(1050, "A name may not contain control characters"); }
      void OnCommand(int, IDialogControls& d) override { d.EndDialog(1); }
    } logic;
    logic.name = name;
    // Has to be set up before RunDialog, which returns only after the dialog is closed. The call
    // to done(0) closes it and lets the loop reach the next name.
    WhenModal([name](QWidget* dialog) {
      CheckControls(dialog, QString::fromLatin1(name));
      qobject_cast<QDialog*>(dialog)->done(0);
    });
    program.desktop().RunDialog(logic);
  }
  return faults;
}

}  // namespace

class FitTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void everyControlFitsTheScreen_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    // 144 against the usual 96 dpi makes the fonts one and a half times as large.
    QTest::newRow("1024x600 with 144 dpi fonts") << 1024 << 600 << "QT_FONT_DPI" << "144";
    // Scale factor 2 halves the screen in Qt's coordinates, so the window has 960x540 to fit into.
    QTest::newRow("1920x1080 at scale factor 2") << 1920 << 1080 << "QT_SCALE_FACTOR" << "2";
    QTest::newRow("1366x768") << 1366 << 768 << "" << "";
  }
  void everyControlFitsTheScreen() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screen.json")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                                "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                     .arg(width)
                     .arg(height)
                     .toUtf8());
    // Closing flushes the file before the child reads it. dir must live until the child has
    // finished, since its destructor deletes the folder.
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
    // Scaling variables from the caller's environment would distort the row. They are removed
    // before the row's own variable goes in, or that one would be lost too.
    for (const char* other : {"QT_FONT_DPI", "QT_SCALE_FACTOR"}) environment.remove(QString::fromLatin1(other));
    if (!variable.isEmpty()) environment.insert(variable, value);
    QProcess check;
    check.setProcessEnvironment(environment);
    check.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kCheckArgument)});
    QVERIFY(check.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(check.readAllStandardError());
    // The exit code means nothing after a crash, so a normal exit is required as well.
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, qPrintable(said));
  }
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The application is built before this branch because Qt reads the platform and scaling
  // variables while constructing it.
  if (argc == 2 && std::strcmp(argv[1], kCheckArgument) == 0) return RunFitCheck() == 0 ? 0 : 1;
  FitTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "fit_test.moc"
