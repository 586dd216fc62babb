// SPDX-License-Identifier: MIT
// The dialogs as the user drives them: Options with its refusals and its
// save, the Save-As and Rename windows, About with its links, the folder
// chooser.

#include <cstdlib>

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QFile>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <cstring>
#include <optional>

#include "gui_support.h"
#include "settings/handoff.h"
#include "settings/options_record.h"
#include "support/frame_access.h"
#include "settings/rename_dialog.h"
#include "settings/save_as_dialog.h"
#include "support/options_support.h"

using namespace velnor;
using velnor::test::AnswerNextMessage;
using velnor::test::GuiProgram;
using velnor::test::SeenMessage;
using velnor::test::WhenModal;

namespace {

using test::RecordBytes;

// Takes at most the size of the record: a shorter input leaves the remaining fields zero, and
// extra bytes are ignored.
COptionsRecord Parse(const std::string& bytes) {
  COptionsRecord rec{};
  std::memcpy(&rec, bytes.data(), std::min(bytes.size(), sizeof(rec)));
  return rec;
}

// Controls carry their number in the object name, 205 being "id205". The result is null if there
// is no such control or if it is not a line edit.
QLineEdit* Edit(QWidget* dialog, int id) { return dialog->findChild<QLineEdit*>(QStringLiteral("id%1").arg(id)); }
// Null when the dialog has no such button, which the tests also use to show that a dialog lacks a
// Cancel.
QPushButton* Button(QWidget* dialog, int id) {
  return dialog->findChild<QPushButton*>(QStringLiteral("id%1").arg(id));
}

// Replaces a box's text by typing, as the user does.
void Retype(QWidget* dialog, int id, const QString& text) {
  QLineEdit* edit = Edit(dialog, id);
  QVERIFY(edit != nullptr);
  // Selecting everything first lets a single Backspace empty the box, whatever stood in it and
  // wherever the cursor was.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// A dialog logic that only records: it ends on button 1 alone.
class RecordingLogic final : public IDialogLogic {
 public:
  explicit RecordingLogic(const char* name) : name_(name) {}
  const char* TemplateName() const override { return name_; }
  void OnInitDialog(IDialogControls& dialog) override { dialog.SetText(1023, "proposal"); }
  void OnCommand(int command_id, IDialogControls& dialog) override {
    // Recorded before it is judged, so commands that do not end the dialog show up in the list
    // too.
    commands.push_back(command_id);
    if (command_id == 1) {
      // The text is fetched while the dialog still runs, before EndDialog.
      typed = dialog.GetText(1023);
      dialog.EndDialog(1);
    }
  }
  std::vector<int> commands;
  std::string typed;

 private:
  // Only the pointer is kept, so the name has to outlive this object; the tests pass string
  // literals.
  const char* name_;
};

}  // namespace

namespace {

// Stands in for the desktop's opener on the PATH: records what it was asked
// to open and ends with status; with no status there is no opener at all.
class FakeOpener {
 public:
  // The old PATH is saved before anything changes it, since the destructor has to put it back.
  explicit FakeOpener(std::optional<int> status) : old_path_(qgetenv("PATH")) {
    if (status) {
      QFile script(dir_.filePath(QStringLiteral("xdg-open")));
      QVERIFY(script.open(QIODevice::WriteOnly));
      // The script appends its first argument as one line to the file "opened" and then exits with
      // the given status. A failing opener thus still records what it was asked for.
      script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n")
                       .arg(dir_.filePath(QStringLiteral("opened")))
                       .arg(*status)
                       .toUtf8());
      // Closed before use, so that the text is on disk and the file is no longer open for writing
      // when it is to be run.
      script.close();
      script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      // The script's folder goes in front, so it is found before an installed opener, while the
      // other programs stay within reach.
      qputenv("PATH", dir_.path().toLocal8Bit() + ":" + old_path_);
    } else {
      // The PATH is now one empty folder, so the search finds no opener even where the machine has
      // one.
      qputenv("PATH", dir_.path().toLocal8Bit());
    }
  }
  // Restores PATH for the whole process. An object of this class must therefore stay alive until
  // the last click that may start the opener.
  ~FakeOpener() { qputenv("PATH", old_path_); }
  // If the script never ran, its file does not exist and the list is empty.
  QStringList opened() const {
    QFile file(dir_.filePath(QStringLiteral("opened")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

 private:
  QTemporaryDir dir_;
  QByteArray old_path_;
};

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs before every test function and data row, so no test sees the options or folders of
  // another.
  void init() {
    program_ = std::make_unique<GuiProgram>();
    QVERIFY(program_->started());
    QVERIFY(program_->active());
    // The state is set directly, so no ticks are needed to get the program ready.
    test::CFrameAccess::RequestState(program_->frame(), STATE_READY);
    COptionsRecord rec{};
    // The record starts from the settings the program is running with, so only the three reserved
    // fields differ from them.
    std::memcpy(&rec, &program_->frame().View().Settings(), sizeof(rec));
    // The marks make a save that clears or moves a reserved field visible in the comparison of
    // bytes.
    SetField(rec.szReserved1, "keep one");
    SetField(rec.szReserved2, "keep two");
    SetField(rec.szReserved3, "keep three");
    test::WriteFile(Path("options.dat"), RecordBytes(rec));
    // Read back from the disk, so later comparisons are between file and file.
    before_ = test::ReadFile(Path("options.dat"));
    test::CFrameAccess::LoadOptions(program_->frame());  // as the next preparation would
  }
  // Called even after a failed test; the program is gone before the next init() builds another.
  void cleanup() { program_.reset(); }

  void optionsOpensFilledOnItsGreyBackground() {
    bool seen = false;
    WhenModal([&](QWidget* dialog) {
      seen = true;
      QCOMPARE(dialog->objectName(), QStringLiteral("OPTIONS_DIALOG"));
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Mailing List Options"));
      QCOMPARE(dialog->palette().color(QPalette::Window), QColor(192, 192, 192));
      QCOMPARE(dialog->palette().color(QPalette::WindowText), QColor(0, 0, 0));
      QCOMPARE(Edit(dialog, 205)->text(), QString::fromStdString(Path("Lists")));
      QCOMPARE(Edit(dialog, 1023)->text(), QStringLiteral("Email-Me"));
      QCOMPARE(Edit(dialog, 1029)->text(), QStringLiteral("300"));
      QCOMPARE(Edit(dialog, 1031)->text(), QStringLiteral(","));
      QCOMPARE(Edit(dialog, 1033)->text(), QStringLiteral("30"));
      auto* capitals = dialog->findChild<QCheckBox*>(QStringLiteral("id1024"));
      QVERIFY(!capitals->isChecked());
      QCOMPARE(capitals->layoutDirection(), Qt::RightToLeft);  // its text left of the box
      // The focus arrives only once the dialog is active, so this is retried.
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Edit(dialog, 1023)));
      // Every label's text fits where the template puts it (the "&" of an
      // access letter is not shown).
      for (QLabel* label : dialog->findChildren<QLabel*>())
        QVERIFY2(label->fontMetrics().horizontalAdvance(QString(label->text()).remove(QLatin1Char('&'))) <= label->width() &&
                     label->geometry().right() < dialog->width(),
                 qPrintable(label->text()));
      // Tab goes through the boxes in the template's order, the folder last.
      QStringList order{QApplication::focusWidget()->objectName()};
      // Seven Tabs after the starting box make eight names, one for each entry in the expected
      // order.
      for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
      }
      QCOMPARE(order, (QStringList{"id1023", "id1029", "id1031", "id1033", "id1024", "id1", "id2", "id205"}));
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // The key press returns only when the dialog has closed again, so seen can be checked straight
    // away.
    QTest::keyClick(program_->lists(), Qt::Key_F5);  // wherever the focus is
    QVERIFY(seen);
    // Options leaves the program preparing again even after Escape, though the file on disk has
    // not changed.
    QCOMPARE(program_->frame().View().State(), int(STATE_PREPARE));
    QCOMPARE(test::ReadFile(Path("options.dat")), before_);
  }

  void optionsDeepScanGroupSitsBesideTheFieldsAndSavesToItsOwnFile() {
    bool seen = false;
    WhenModal([&](QWidget* dialog) {
      seen = true;
      auto* group = dialog->findChild<QGroupBox*>(QStringLiteral("deepScanGroup"));
      QVERIFY(group != nullptr);
      QCOMPARE(group->title(), QStringLiteral("Deep scan"));
      const QStringList texts{"S&ub-folders", "&Documents and archives", "Ma&il and UTF-16"};  // & marks the access letter
      for (int i = 0; i < 3; ++i) {
        // The three check boxes have the consecutive numbers 1040 to 1042, in the order of the
        // texts above.
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("id%1").arg(1040 + i));
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), texts[i]);
        QVERIFY(!box->isChecked());
        // geometry() is relative to a widget's parent, so this comparison counts on the group and
        // its boxes being siblings.
        QVERIFY(group->geometry().contains(box->geometry()));
      }
      QWidget* report = Edit(dialog, 1043);
      QVERIFY(group->geometry().contains(report->geometry()));
      // Beside the template's controls, overlapping none of them.
      for (int id : {205, 1023, 1029, 1031, 1033, 1024, 1, 2})
        QVERIFY(!group->geometry().intersects(dialog->findChild<QWidget*>(QStringLiteral("id%1").arg(id))->geometry()));
      // A picture to look at, where one is asked for.
      if (const char* artefacts = std::getenv("VELNOR_ARTEFACTS"))
        dialog->grab().save(QString::fromUtf8(artefacts) + QStringLiteral("/options-dialog.png"));
      // One box out of three is ticked, so a mix-up between them would put the 1 on the wrong line
      // of the file.
      dialog->findChild<QCheckBox*>(QStringLiteral("id1040"))->setChecked(true);
      Edit(dialog, 1043)->setText(QStringLiteral("where.csv"));
      QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id1")), Qt::LeftButton);
    });
    QTest::keyClick(program_->lists(), Qt::Key_F5);
    QVERIFY(seen);
    // The whole file is compared, so the order of the keys and the spacing count as well.
    QCOMPARE(test::ReadFile(Path("deep.ini")),
             std::string("[deep]\nsubfolders = 1\ndocuments = 0\nmail = 0\nreport = where.csv\n"));
  }

  void optionsRefusals_data() {
    QTest::addColumn<QString>("maxLength");
    QTest::addColumn<QString>("maxPerList");
    QTest::addColumn<QString>("message");
    QTest::newRow("length 81") << "81" << "300" << "E-Mail addresses are RARELY 81 characters long!";
    // The message must quote the text of the box; a number read from it would have come out as 81.
    QTest::newRow("length quoted as typed") << "081x" << "300" << "E-Mail addresses are RARELY 081x characters long!";
    QTest::newRow("max per list 0") << "30" << "0"
                                    << "Max E-mail addresses in each Mailing List must be at least 1!";
  }

  void optionsRefusals() {
    QFETCH(QString, maxLength);
    QFETCH(QString, maxPerList);
    QFETCH(QString, message);
    SeenMessage seen;
    bool stayed_open = false;
    WhenModal([&](QWidget* dialog) {
      Retype(dialog, 1033, maxLength);
      Retype(dialog, 1029, maxPerList);
      // Armed after the typing and just before the click: the message opens inside that click,
      // which returns once it has been answered.
      AnswerNextMessage(QMessageBox::Ok, &seen);
      QTest::mouseClick(Button(dialog, 1), Qt::LeftButton);
      // Noted between the refusal and the Cancel, the only moment that shows whether the refusal
      // kept the dialog open.
      stayed_open = dialog->isVisible();
      QTest::mouseClick(Button(dialog, 2), Qt::LeftButton);
    });
    QTest::keyClick(program_->desktop().window(), Qt::Key_F5);
    QVERIFY(stayed_open);
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.caption, QStringLiteral("Error"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.background, QColor(192, 192, 192));
    // Neither the refused save nor the Cancel may have touched the file.
    QCOMPARE(test::ReadFile(Path("options.dat")), before_);
  }

  // The boxes show the output folder's lists in their own order, not the
  // file system's: at start-up and after Options names another folder.
  void theBoxesListTheOutputFolderInOrder() {
    const auto fill = [](const std::string& folder, std::initializer_list<const char*> names) {
      test::MakeFolder(folder);
      for (const char* name : names) test::WriteFile(folder + "/" + name, "anna@example.com");
    };
    // The program from init() goes first, so that two of them are never alive together.
    program_.reset();
    program_ = std::make_unique<GuiProgram>([&](const test::TempFolder& start) {
      // Written in a jumbled order, so that neither the order of creation nor plain byte order
      // gives the expected list. The two escaped bytes are an e with an acute accent in UTF-8.
      fill(start / "Lists", {"b", "_x", "A", "\xc3\xa9", "a", "[1", "B", "Z1"});
      fill(start / "Other", {"q2", "Q1", "p", "Q10"});
    });
    QVERIFY(program_->started());
    const auto shown = [](QListWidget* box) {
      QStringList names;
      for (int i = 0; i < box->count(); ++i) names << box->item(i)->text();
      return names;
    };
    // Case is ignored at first, and a capital goes first on a tie. Letters compare as capitals: Z
    // is 0x5A, [ is 0x5B and _ is 0x5F, so Z1 comes before both signs. Compared as small letters,
    // the signs would come before a, which is 0x61. The accented letter is last.
    const QStringList at_start{"A", "a", "B", "b", "Z1", "[1", "_x", QStringLiteral("\u00e9")};
    QCOMPARE(shown(program_->lists()), at_start);
    QCOMPARE(shown(program_->excludes()), at_start);

    // The program was replaced after init(), so it has to be made ready once more.
    test::CFrameAccess::RequestState(program_->frame(), STATE_READY);
    WhenModal([&](QWidget* dialog) {
      Retype(dialog, 205, QString::fromStdString(Path("Other")));
      QTest::mouseClick(Button(dialog, 1), Qt::LeftButton);
    });
    QTest::keyClick(program_->desktop().window(), Qt::Key_F5);
    // Digits compare as characters, not as numbers: Q10 comes before q2 because 1 is less than 2.
    const QStringList after{"p", "Q1", "Q10", "q2"};
    QCOMPARE(shown(program_->lists()), after);
    QCOMPARE(shown(program_->excludes()), after);
  }

  void optionsAsksForAMissingFolderAndSaveKeepsTheReservedFields() {
    const QString missing = QString::fromStdString(Path("Brand New"));
    SeenMessage first;
    SeenMessage second;
    bool open_after_no = false;
    WhenModal([&](QWidget* dialog) {
      Retype(dialog, 205, missing);
      Retype(dialog, 1023, QStringLiteral("Friends"));
      // Two characters are typed, but the record has room for one: the expected separator below is
      // the semicolon alone.
      Retype(dialog, 1031, QStringLiteral("; "));
      dialog->findChild<QCheckBox*>(QStringLiteral("id1024"))->click();
      // The first save is answered No, which must leave the dialog open with its entries, so the
      // second Return can save the same ones.
      AnswerNextMessage(QMessageBox::No, &first);
      QTest::keyClick(Edit(dialog, 1023), Qt::Key_Return);  // Enter saves
      open_after_no = dialog->isVisible();
      // Armed only after the first question is gone, so each answer meets its own box.
      AnswerNextMessage(QMessageBox::Yes, &second);
      QTest::keyClick(Edit(dialog, 1023), Qt::Key_Return);
    });
    QTest::keyClick(program_->desktop().window(), Qt::Key_F5);
    QVERIFY(open_after_no);
    QCOMPARE(first.caption, QStringLiteral("Folder '%1' doesn't exist!").arg(missing));
    QCOMPARE(first.text, QStringLiteral("Create new folder?"));
    QCOMPARE(first.icon, QMessageBox::Warning);
    QCOMPARE(second.caption, first.caption);
    QVERIFY(test::FileExists(missing.toStdString()));

    // The expected record starts from the old bytes and changes four fields. Whatever else the
    // save altered, the reserved fields included, would show as a difference.
    COptionsRecord want = Parse(before_);
    SetField(want.szOutputFolder, missing.toUtf8().constData());  // as typed
    SetField(want.szMailingListName, "Friends");
    want.chSeparator = ';';
    want.bCapitals = 1;
    QCOMPARE(QByteArray::fromStdString(test::ReadFile(Path("options.dat"))), QByteArray::fromStdString(RecordBytes(want)));
  }

  void saveAsIgnoresEscAndItsClose() {
    RecordingLogic logic("SAVE_AS");
    bool still_open = false;
    WhenModal([&](QWidget* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Save List As"));
      QCOMPARE(Edit(dialog, 1023)->text(), QStringLiteral("proposal"));
      QCOMPARE(Button(dialog, 1)->text(), QStringLiteral("Save List"));
      QVERIFY(Button(dialog, 2) == nullptr);  // no Cancel
      QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
      // Escape and the close that follows both reach the logic as command 2, and as it does not
      // end on that, the dialog stays.
      QTest::keyClick(dialog, Qt::Key_Escape);
      dialog->close();
      still_open = dialog->isVisible();
      Retype(dialog, 1023, QStringLiteral("My List"));
      QTest::keyClick(Edit(dialog, 1023), Qt::Key_Return);
    });
    // Blocks until the logic calls EndDialog, and returns the value given there.
    QCOMPARE(program_->desktop().RunDialog(logic), 1);
    QVERIFY(still_open);
    // Two refused attempts to leave, then the Return that saves.
    QCOMPARE(logic.commands, (std::vector<int>{2, 2, 1}));
    QCOMPARE(logic.typed, std::string("My List"));
  }

  void renameHasItsCancel() {
    RecordingLogic logic("RENAME");
    WhenModal([&](QWidget* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Rename List"));
      QCOMPARE(Button(dialog, 1)->text(), QStringLiteral("Rename List"));
      QCOMPARE(Button(dialog, 2)->text(), QStringLiteral("Cancel"));
      QTest::mouseClick(Button(dialog, 2), Qt::LeftButton);
      QVERIFY(dialog->isVisible());  // this logic does not end on Cancel
      QTest::mouseClick(Button(dialog, 1), Qt::LeftButton);
    });
    QCOMPARE(program_->desktop().RunDialog(logic), 1);
    // Cancel arrives as command 2 and is left to the logic; the dialog does not close by itself.
    QCOMPARE(logic.commands, (std::vector<int>{2, 1}));
  }

  // Each refused name says why inside the dialog, on a line of its own that
  // the user's next keystroke clears; the dialog stays open and no box comes.
  void aRefusedNameSaysWhyInsideTheDialog_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("output_folder_known");
    QTest::addColumn<QString>("why");
    const struct {
      const char* tag;
      const char* name;
      bool known;
      const char* why;
    } rows[] = {
        {"empty", "", true, "Please type a name"},
        {"existing list", "taken", true, "A list of that name exists"},
        {"existing folder", "sub", true, "A folder of that name exists"},
        {"slash", "a/b", true, "A name may not contain /"},
        {"control character", "a\tb", true, "A name may not contain control characters"},
        {"delete character", "a\x7f", true, "A name may not contain control characters"},
        {"dot", ".", true, "That name is reserved"},
        {"dot dot", "..", true, "That name is reserved"},
        {"reject file", "rejected.txt", true, "That name is reserved"},
        {"start file in the start folder", "options.dat", true, "That name is reserved"},
        {"no output folder", "fine", false, "The output folder is not known"},
    };
    // Eleven names for each of two dialogs make 22 rows, tagged for instance "SAVE_AS empty", so a
    // failure names both the dialog and the case.
    for (const char* dialog : {"SAVE_AS", "RENAME"})
      for (const auto& row : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(dialog, row.tag)))
            << dialog << row.name << row.known << row.why;
  }
  void aRefusedNameSaysWhyInsideTheDialog() {
    QFETCH(QString, dialog);
    QFETCH(QString, name);
    QFETCH(bool, output_folder_known);
    QFETCH(QString, why);
    // The start folder is the output folder here, so that its own files are
    // reserved names too.
    test::WriteFile(Path("taken"), "a@example.com");
    // A file and a folder, because a name already taken is refused with different words for each.
    test::MakeFolder(Path("sub"));
    CHandOff hand_off;
    hand_off.start_folder = program_->start().path();
    hand_off.output_folder = output_folder_known ? program_->start().path() : std::string();
    std::unique_ptr<IDialogLogic> logic;
    // Both dialogs are run through the same interface, so one set of checks serves the two of
    // them.
    if (dialog == QLatin1String("SAVE_AS")) logic = std::make_unique<CSaveAsDlg>(RealFileSystem(), hand_off, 1);
    else logic = std::make_unique<CRenameDlg>(RealFileSystem(), hand_off, "present");
    int boxes = 0;
    WhenModal([&](QWidget* shown) {
      auto* line = shown->findChild<QLabel*>(QStringLiteral("id%1").arg(kRefusalLine));
      QVERIFY(line != nullptr);
      QCOMPARE(line->text(), QString());
      // Set directly and not typed, because a Tab key would move the focus instead of entering the
      // control character.
      Edit(shown, kNameBox)->setText(name);
      QTest::mouseClick(Button(shown, 1), Qt::LeftButton);
      // A message box would be a child of the dialog, so counting them shows that the reason was
      // given on the line alone.
      boxes += static_cast<int>(shown->findChildren<QMessageBox*>().size());
      QVERIFY(shown->isVisible());
      QCOMPARE(line->text(), why);
      QVERIFY(line->isVisible());
      // A screen reader is given the reason, not what the line is for.
      QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name), why);
      // The whole line shows, inside the dialog and clear of its buttons.
      QVERIFY(line->fontMetrics().horizontalAdvance(why) <= line->width());
      QVERIFY(shown->rect().contains(line->geometry()));
      for (QPushButton* button : shown->findChildren<QPushButton*>())
        QVERIFY(!button->geometry().intersects(line->geometry()));
      // End moves the cursor without changing the text; the letter after it is the real keystroke
      // that has to clear the reason.
      QTest::keyClick(Edit(shown, kNameBox), Qt::Key_End);
      QTest::keyClick(Edit(shown, kNameBox), Qt::Key_X);
      QCOMPARE(line->text(), QString());
      // With the reason gone, the line goes back to the general name that a screen reader is given
      // for it.
      QCOMPARE(line->accessibleName(), QStringLiteral("Why the name was refused"));
      if (Button(shown, 2) != nullptr) {
        QTest::mouseClick(Button(shown, 2), Qt::LeftButton);
      } else {
        // Save List As closes only through a name it takes.
        Edit(shown, kNameBox)->setText(output_folder_known ? QStringLiteral("free") : QString());
        QTest::mouseClick(Button(shown, 1), Qt::LeftButton);
        // Without a known output folder the dialog takes no name at all, so it is closed from
        // outside; otherwise RunDialog would never return.
        if (shown->isVisible()) qobject_cast<QDialog*>(shown)->done(0);
      }
    });
    // The result is not compared, since the rows end in different ways: by Cancel, by an accepted
    // name or by force.
    program_->desktop().RunDialog(*logic);
    QCOMPARE(boxes, 0);
  }

  void aboutShowsItsLinksAndOpensThem() {
    // Has to exist before the links are clicked and until opened() has been read, because its
    // folder holds the record.
    FakeOpener opener(0);
    bool busy_while_up = false;
    WhenModal([&](QWidget* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("About Velnor E-Mail Extractor v0.8b"));
      // The program counts as busy while the box is up, and the last check shows that the count
      // falls back to 0.
      busy_while_up = program_->frame().View().Busy() == 1;
      for (int id : {1025, 1026}) {
        QPushButton* link = Button(dialog, id);
        QVERIFY(link->isVisible());
        QVERIFY(dialog->rect().contains(link->geometry()));
        QTest::mouseClick(link, Qt::LeftButton);
      }
      QVERIFY(dialog->isVisible());
      QTest::mouseClick(Button(dialog, 1), Qt::LeftButton);
    });
    QTest::keyClick(program_->desktop().window(), Qt::Key_A, Qt::AltModifier);  // no such shortcut: nothing
    program_->desktop().window()->findChild<QAction*>(QStringLiteral("menu40016"))->trigger();
    QVERIFY(busy_while_up);
    // The order is that of the clicks: link 1025 first, then 1026.
    QCOMPARE(opener.opened(), (QStringList{"http://www.velnor.example/download.html", "http://www.velnor.example/help/"}));
    QCOMPARE(program_->frame().View().Busy(), 0);
  }

  // An opener that fails, or none at all, is told of in a box, from the menu
  // as from the About box's links; one that succeeds says nothing.
  void aFailedOpenerIsToldOf_data() {
    QTest::addColumn<int>("status");  // -1: no opener installed
    QTest::newRow("opener fails") << 1;
    QTest::newRow("no opener") << -1;
    QTest::newRow("opener succeeds") << 0;
  }
  void aFailedOpenerIsToldOf() {
    QFETCH(int, status);
    // Minus one becomes an empty optional, so no script is written; 0 and 1 become its exit
    // status.
    FakeOpener opener(status < 0 ? std::nullopt : std::optional<int>(status));
    const bool fails = status != 0;
    const QString folder = QString::fromStdString(Path("Lists"));
    test::MakeFolder(folder.toStdString());

    SeenMessage seen;
    QString buttons;
    // Nothing is armed when the opener succeeds, as a handler left waiting would act on the About
    // box opened later in this test.
    if (fails) {
      WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        seen = SeenMessage{box->windowTitle(), box->text(), box->icon(), {}};
        // Buttons of another role add a question mark, so the text is "OK" only if the box has
        // that one button.
        for (QAbstractButton* b : box->buttons()) buttons += box->buttonRole(b) == QMessageBox::AcceptRole ? b->text() : "?";
        box->button(QMessageBox::Ok)->click();
      });
    }
    program_->desktop().window()->findChild<QAction*>(QStringLiteral("menu40019"))->trigger();
    QCOMPARE(seen.caption, fails ? QStringLiteral("Error") : QString());
    QCOMPARE(seen.text, fails ? QStringLiteral("Could not open %1").arg(folder) : QString());
    // On success no box came, and seen still holds the values it was created with.
    QCOMPARE(seen.icon, fails ? QMessageBox::Warning : QMessageBox::NoIcon);
    QCOMPARE(buttons, fails ? QStringLiteral("OK") : QString());
    // An opener that fails was still asked, so the folder is on record; with none installed there
    // is nothing.
    QCOMPARE(opener.opened(), status < 0 ? QStringList() : QStringList{folder});

    // A link of the About box: the box is the failure's owner.
    QWidget* owner = nullptr;
    QString text;
    WhenModal([&](QWidget* dialog) {
      if (fails) {
        // Armed from inside the About box, because the failure box opens on top of it during the
        // click on the link.
        WhenModal([&](QWidget* modal) {
          owner = modal->parentWidget();
          text = qobject_cast<QMessageBox*>(modal)->text();
          qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
      }
      QTest::mouseClick(Button(dialog, 1025), Qt::LeftButton);
      // The failure box must belong to the About box and not to the main window behind it.
      if (fails) QCOMPARE(owner, dialog);
      QVERIFY(dialog->isVisible());
      QTest::mouseClick(Button(dialog, 1), Qt::LeftButton);
    });
    program_->desktop().window()->findChild<QAction*>(QStringLiteral("menu40016"))->trigger();
    QCOMPARE(text, fails ? QStringLiteral("Could not open http://www.velnor.example/download.html") : QString());
  }

  void setFolderChoosesInTheFolderChooser() {
    const std::string chosen = Path("mail");
    test::MakeFolder(chosen);
    program_->Tick();
    QString title;
    QString started_in;
    WhenModal([&](QWidget* modal) {
      auto* chooser = qobject_cast<QFileDialog*>(modal);
      QVERIFY(chooser != nullptr);
      title = chooser->windowTitle();
      started_in = chooser->directory().absolutePath();
      QCOMPARE(chooser->fileMode(), QFileDialog::Directory);
      QVERIFY(chooser->testOption(QFileDialog::ShowDirsOnly));
      chooser->setDirectory(QString::fromStdString(chosen));
      // accept() is protected in QFileDialog, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(chooser, "accept");
    });
    QTest::mouseClick(program_->desktop().button(ID_SET_FOLDER), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Please select Folder to Scan:"));
    QCOMPARE(started_in, QString::fromStdString(program_->start().path()));
    const std::string after = test::ReadFile(Path("options.dat"));
    // The folder's text stands at the start of the record, and c_str() ends it at the first zero
    // byte.
    QCOMPARE(QString::fromUtf8(after.c_str()), QString::fromStdString(chosen));
    // From byte 200 on nothing may have changed: choosing a folder stores the folder and leaves
    // the other options alone.
    QCOMPARE(QByteArray::fromStdString(after.substr(200)), QByteArray::fromStdString(before_.substr(200)));
    QCOMPARE(program_->frame().View().State(), int(STATE_PREPARE));

    // A cancel stores nothing.
    program_->Tick();
    // The chooser is opened a second time and dismissed; the file must still equal the one the
    // first choice left.
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QTest::mouseClick(program_->desktop().button(ID_SET_FOLDER), Qt::LeftButton);
    QCOMPARE(test::ReadFile(Path("options.dat")), after);
  }

 private:
  // Asks the current program for its start folder, so it needs one to exist, and its answer
  // changes when a test replaces the program.
  std::string Path(const std::string& name) const { return program_->start() / name; }

  std::unique_ptr<GuiProgram> program_;
  // The bytes of options.dat as init() left them, the baseline for checks that a save changed only
  // what it should or that nothing was saved.
  std::string before_;
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
