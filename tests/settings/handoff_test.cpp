// The Save-As and Rename dialogs' logic on the hand-off files, run through
// the headless desktop in a fresh start folder (current, and HOME, so the
// default output folder is <start>/Lists).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>
#include <string>

#include "lists/lists_fixture.h"
#include "settings/rename_dialog.h"
#include "settings/save_as_dialog.h"

namespace velnor {
namespace {

using test::FileExists;
using test::ReadFile;
using test::WriteFile;

std::string Field(const std::string& text, std::size_t size) {
  std::string field(size, '\0');
  field.replace(0, text.size(), text);
  return field;
}

std::string Counter(std::int32_t n) { return std::string(reinterpret_cast<const char*>(&n), sizeof(n)); }

class HandOffDialogTest : public ::testing::Test {
 protected:
  HandOffDialogTest() { test::MakeFolder(start_ / "Lists"); }
  // Runs a dialog; the script sees it right after it opened.
  std::string Run(IDialogLogic& logic, const std::function<void(HeadlessDialog&)>& script) {
    std::string opened_with;
    desktop_.dialog_scripts.push_back([&](HeadlessDialog& d) {
      opened_with = d.GetText(1023);
      script(d);
    });
    desktop_.RunDialog(logic);
    return opened_with;
  }
  static void Accept(HeadlessDialog& d) { d.Press(1); }
  std::string Named() { return ReadFile(start_ / "named"); }

  test::TempFolder start_;
  HeadlessDesktop desktop_;
  test::FaultyFileSystem fs_;
};

TEST_F(HandOffDialogTest, SaveAsProposesTheFirstFreeNumberFromTheCounter) {
  WriteFile(start_ / "default.dat", Counter(5));
  WriteFile(start_ / "Lists/List No. 5", "");
  test::MakeFolder(start_ / "Lists/List No. 6");  // anything at the path is taken
  CSaveAsDlg dialog(fs_);
  EXPECT_EQ(Run(dialog, Accept), "List No. 7");
  EXPECT_EQ(Named(), Field("List No. 7", 250));
  EXPECT_TRUE(desktop_.abandoned_dialogs.empty());
}

TEST_F(HandOffDialogTest, SaveAsOffersANameLeftInNamedAndNothingWithoutACounter) {
  WriteFile(start_ / "default.dat", Counter(0));
  WriteFile(start_ / "named", Field("Left over", 250));
  CSaveAsDlg dialog(fs_);
  EXPECT_EQ(Run(dialog, [](HeadlessDialog&) {}), "Left over");

  std::filesystem::remove(start_ / "default.dat");
  EXPECT_EQ(Run(dialog, [](HeadlessDialog&) {}), "");
}

TEST_F(HandOffDialogTest, SaveListRefusesNamesThatAreNoFreeFileOfTheOutputFolder) {
  WriteFile(start_ / "default.dat", Counter(0));
  WriteFile(start_ / "Lists/taken", "");
  CSaveAsDlg dialog(fs_);
  for (const std::string& name : std::vector<std::string>{"", "taken", "a/b", "/abs", ".", "..", std::string("\0x", 2)}) {
    SCOPED_TRACE(name);
    Run(dialog, [&](HeadlessDialog& d) {
      d.Type(1023, name);
      d.Press(1);
      EXPECT_FALSE(d.ended());
      d.Press(2);  // Esc and the close box do nothing either
      EXPECT_FALSE(d.ended());
    });
    EXPECT_FALSE(FileExists(start_ / "named"));
  }
  EXPECT_TRUE(desktop_.messages.empty());
}

// The program's own files of the output folder are taken names, and so are
// the start folder's when the output folder is the start folder; a name with
// a control character is no plain file name.
TEST_F(HandOffDialogTest, SaveListRefusesTheProgramsOwnNames) {
  WriteFile(start_ / "default.dat", Counter(0));
  const auto refused = [&](const std::string& name) {
    bool ended = false;
    CSaveAsDlg dialog(fs_);
    Run(dialog, [&](HeadlessDialog& d) {
      d.Type(1023, name);
      d.Press(1);
      ended = d.ended();
    });
    std::filesystem::remove(start_ / "named");
    return !ended;
  };
  for (const char* name : {"rejected.txt", "too_shrt.txt", "too_long.txt", "caught.txt", "tab\tname", "del\x7f"})
    EXPECT_TRUE(refused(name)) << name;
  for (const char* name : {"named", "default.dat", "options.dat"}) EXPECT_FALSE(refused(name)) << name;

  // The output folder is the start folder (written with a trailing separator).
  COptionsRecord rec{};
  ApplyDefaults(rec, DefaultsKind::kCreation);
  SetField(rec.szOutputFolder, (start_.path() + "/").c_str());
  WriteFile(start_ / "options.dat", std::string(reinterpret_cast<const char*>(&rec), sizeof(rec)));
  for (const char* name : {"named", "default.dat", "options.dat", "caught.txt"}) EXPECT_TRUE(refused(name)) << name;
  EXPECT_FALSE(refused("List No. 0"));
  EXPECT_TRUE(desktop_.messages.empty());
}

TEST_F(HandOffDialogTest, SaveListCutsTheNameTo248Characters) {
  WriteFile(start_ / "default.dat", Counter(0));
  CSaveAsDlg dialog(fs_);
  Run(dialog, [](HeadlessDialog& d) {
    d.Type(1023, std::string(300, 'n'));
    d.Press(1);
  });
  EXPECT_EQ(Named(), Field(std::string(248, 'n'), 250));
}

TEST_F(HandOffDialogTest, ANamedThatCannotBeWrittenIsToldOfAndTheDialogCloses) {
  WriteFile(start_ / "default.dat", Field("old", 120));
  fs_.fail = [](const std::string& op, const std::string& path) { return op == "OpenAtomic" && path == "named"; };
  CSaveAsDlg save_as(fs_);
  Run(save_as, [](HeadlessDialog& d) {
    d.Type(1023, "new");
    d.Press(1);
    EXPECT_TRUE(d.ended());
  });
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(desktop_.messages[0].text, "Could not write file!");
  EXPECT_EQ(desktop_.messages[0].caption, "Error");
  EXPECT_EQ(desktop_.messages[0].icon, Icon::kWarning);
  EXPECT_EQ(desktop_.messages[0].owner, "SAVE_AS");

  // Rename's Cancel action then fails to leave its marker too: told twice.
  desktop_.messages.clear();
  CRenameDlg rename(fs_);
  Run(rename, [](HeadlessDialog& d) {
    d.Type(1023, "new");
    d.Press(1);
  });
  EXPECT_EQ(desktop_.messages.size(), 2u);
  EXPECT_FALSE(FileExists(start_ / "named"));
}

TEST_F(HandOffDialogTest, RenameProposesThePresentNameAndRefusesItUnchanged) {
  WriteFile(start_ / "default.dat", Field("mine", 120));
  WriteFile(start_ / "Lists/mine", "");
  CRenameDlg dialog(fs_);
  EXPECT_EQ(Run(dialog,
                [](HeadlessDialog& d) {
                  d.Press(1);
                  EXPECT_FALSE(d.ended());
                  for (const char* bad : {"x/y", ".", ".."}) {
                    d.Type(1023, bad);
                    d.Press(1);
                    EXPECT_FALSE(d.ended());
                  }
                  d.Type(1023, "yours");
                  d.Press(1);
                  EXPECT_TRUE(d.ended());
                }),
            "mine");
  EXPECT_EQ(Named(), Field("yours", 250));  // the Cancel action found it in place
  EXPECT_TRUE(desktop_.messages.empty());
}

TEST_F(HandOffDialogTest, RenameCancelLeavesTheMarkerUnlessANameIsThere) {
  WriteFile(start_ / "default.dat", Field("mine", 120));
  CRenameDlg dialog(fs_);
  Run(dialog, [](HeadlessDialog& d) {
    d.Press(2);
    EXPECT_TRUE(d.ended());
  });
  EXPECT_EQ(Named(), Field("^", 250));

  // A name left in `named` is proposed and kept by a cancel.
  WriteFile(start_ / "named", Field("Left over", 250));
  EXPECT_EQ(Run(dialog, [](HeadlessDialog& d) { d.Press(2); }), "Left over");
  EXPECT_EQ(Named(), Field("Left over", 250));
}

// The openers, from a started program.
using OpenerTest = test::ListsTest;

TEST_F(OpenerTest, OnRenameHandsThePresentNameAsA120ByteRecord) {
  StartLists();
  AddList("mine", "x");
  desktop().Select(ID_LISTS_BOX, 0);
  desktop().dialog_scripts.push_back([](HeadlessDialog& d) { d.Press(2); });
  frame().OnRename();
  EXPECT_EQ(ReadFile(start() / "default.dat"), Field("mine", 120));
  EXPECT_EQ(desktop().dialogs_shown, std::vector<std::string>{"RENAME"});
  EXPECT_EQ(frame().m_bBusy, 0);
}

TEST_F(OpenerTest, AnOpenerThatCannotWriteDefaultDatShowsNoDialog) {
  StartLists();
  fs_.fail = [](const std::string& op, const std::string& path) {
    return op == "OpenAtomic" && path == "default.dat";
  };
  frame().OnSaveAs();
  frame().OnRename();
  EXPECT_TRUE(desktop().dialogs_shown.empty());
  EXPECT_TRUE(desktop().messages.empty());
  EXPECT_EQ(frame().m_nSaveAsCount, 0);
  EXPECT_EQ(frame().m_bBusy, 0);
}

}  // namespace
}  // namespace velnor
