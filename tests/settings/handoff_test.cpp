// SPDX-License-Identifier: MIT
// The Save-As and Rename dialogs' logic: what they propose, what they refuse,
// the answer they hand back and the records they leave in the start folder,
// on a file system in memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lists/lists_fixture.h"
#include "platform/headless/headless_desktop.h"
#include "settings/rename_dialog.h"
#include "settings/save_as_dialog.h"
#include "support/memory_file_system.h"
#include "support/options_support.h"

namespace velnor {
namespace {

using test::FsOp;
using test::ReadFile;

std::string Field(const std::string& text, std::size_t size) { return test::TextField(text, size); }

class HandOffDialogTest : public ::testing::Test {
 protected:
  HandOffDialogTest() {
    fs_.AddFolder("/start");
    fs_.AddFolder("/out");
    hand_off_.start_folder = "/start";
    hand_off_.output_folder = "/out";
  }
  // Runs a dialog; the script sees it right after it opened. Returns the
  // name box as it opened.
  std::string Run(IDialogLogic& logic, const std::function<void(HeadlessDialog&)>& script) {
    std::string opened_with;
    desktop_.dialog_scripts.push_back([&](HeadlessDialog& d) {
      opened_with = d.GetText(kNameBox);
      script(d);
    });
    desktop_.RunDialog(logic);
    return opened_with;
  }
  static void Accept(HeadlessDialog& d) { d.Press(1); }
  std::string Named() { return fs_.FileBytes("/start/named"); }

  test::MemoryFileSystem fs_;
  HeadlessDesktop desktop_;
  CHandOff hand_off_;
};

TEST_F(HandOffDialogTest, SaveAsProposesTheFirstFreeNumberAndHandsTheNameBack) {
  fs_.AddFile("/out/List No. 5", "");
  fs_.AddFolder("/out/List No. 6");  // anything at the path is taken
  CSaveAsDlg dialog(fs_, hand_off_, 5);
  EXPECT_EQ(Run(dialog, Accept), "List No. 7");
  EXPECT_TRUE(hand_off_.answered);
  EXPECT_EQ(hand_off_.name, "List No. 7");
  EXPECT_EQ(Named(), Field("List No. 7", 250));
  EXPECT_TRUE(desktop_.abandoned_dialogs.empty());
}

TEST_F(HandOffDialogTest, ANamedLeftInTheStartFolderIsNeverOffered) {
  fs_.AddFile("/start/named", Field("Left over", 250));
  CSaveAsDlg save_as(fs_, hand_off_, 0);
  EXPECT_EQ(Run(save_as, Accept), "List No. 0");
  EXPECT_EQ(hand_off_.name, "List No. 0");

  CHandOff rename_hand_off = hand_off_;
  rename_hand_off.answered = false;
  fs_.AddFile("/start/named", Field("Left over", 250));
  CRenameDlg rename(fs_, rename_hand_off, "mine");
  EXPECT_EQ(Run(rename, [](HeadlessDialog& d) { d.Press(2); }), "mine");
  // The cancel answers for itself, whatever `named` held.
  EXPECT_EQ(rename_hand_off.name, kCancelMarker);
}

TEST_F(HandOffDialogTest, SaveListRefusesNamesThatAreNoFreeFileOfTheOutputFolder) {
  fs_.AddFile("/out/taken", "");
  CSaveAsDlg dialog(fs_, hand_off_, 0);
  for (const std::string& name :
       std::vector<std::string>{"", "taken", "a/b", "/abs", ".", "..", std::string("\0x", 2)}) {
    SCOPED_TRACE(name);
    Run(dialog, [&](HeadlessDialog& d) {
      d.Type(kNameBox, name);
      d.Press(1);
      EXPECT_FALSE(d.ended());
      d.Press(2);  // Esc and the close box do nothing either
      EXPECT_FALSE(d.ended());
    });
    EXPECT_FALSE(fs_.HasFile("/start/named"));
    EXPECT_FALSE(hand_off_.answered);
  }
  EXPECT_TRUE(desktop_.messages.empty());
}

// The program's own files of the output folder are taken names, and so are
// the start folder's when the output folder is the start folder; a name with
// a control character is no plain file name.
TEST_F(HandOffDialogTest, SaveListRefusesTheProgramsOwnNames) {
  const auto refused = [&](const std::string& name) {
    bool ended = false;
    CSaveAsDlg dialog(fs_, hand_off_, 0);
    Run(dialog, [&](HeadlessDialog& d) {
      d.Type(kNameBox, name);
      d.Press(1);
      ended = d.ended();
    });
    return !ended;
  };
  for (const char* name : {"rejected.txt", "too_shrt.txt", "too_long.txt", "caught.txt", "tab\tname", "del\x7f"})
    EXPECT_TRUE(refused(name)) << name;
  for (const char* name : {"named", "default.dat", "options.dat"}) EXPECT_FALSE(refused(name)) << name;

  // The output folder is the start folder (written with a trailing separator).
  hand_off_.output_folder = "/start/";
  for (const char* name : {"named", "default.dat", "options.dat", "caught.txt"}) EXPECT_TRUE(refused(name)) << name;
  EXPECT_FALSE(refused("List No. 0"));
  EXPECT_TRUE(desktop_.messages.empty());
}

TEST_F(HandOffDialogTest, WithoutAnOutputFolderNoNameIsProposedOrTaken) {
  hand_off_.output_folder.clear();
  CSaveAsDlg dialog(fs_, hand_off_, 0);
  EXPECT_EQ(Run(dialog,
                [](HeadlessDialog& d) {
                  d.Type(kNameBox, "fine");
                  d.Press(1);
                  EXPECT_FALSE(d.ended());
                }),
            "");
  EXPECT_FALSE(hand_off_.answered);
}

TEST_F(HandOffDialogTest, SaveListCutsTheNameTo248Characters) {
  CSaveAsDlg dialog(fs_, hand_off_, 0);
  Run(dialog, [](HeadlessDialog& d) {
    d.Type(kNameBox, std::string(300, 'n'));
    d.Press(1);
  });
  EXPECT_EQ(Named(), Field(std::string(248, 'n'), 250));
  EXPECT_EQ(hand_off_.name, std::string(248, 'n'));
}

TEST_F(HandOffDialogTest, ANamedThatCannotBeWrittenIsToldOfButTheNameStillArrives) {
  fs_.Fail(FsOp::kOpen, "/start/named");
  CSaveAsDlg save_as(fs_, hand_off_, 0);
  Run(save_as, [](HeadlessDialog& d) {
    d.Type(kNameBox, "new");
    d.Press(1);
    EXPECT_TRUE(d.ended());
  });
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(desktop_.messages[0].text, "Could not write file!");
  EXPECT_EQ(desktop_.messages[0].caption, "Error");
  EXPECT_EQ(desktop_.messages[0].icon, Icon::kWarning);
  EXPECT_EQ(desktop_.messages[0].owner, "SAVE_AS");
  EXPECT_EQ(desktop_.messages[0].kind, MessageKind::kError);  // though the name arrived all the same
  EXPECT_EQ(hand_off_.name, "new");

  // Rename: the name given, its Cancel action has nothing more to say.
  desktop_.messages.clear();
  CHandOff rename_hand_off = hand_off_;
  rename_hand_off.answered = false;
  CRenameDlg rename(fs_, rename_hand_off, "old");
  Run(rename, [](HeadlessDialog& d) {
    d.Type(kNameBox, "new");
    d.Press(1);
  });
  EXPECT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(rename_hand_off.name, "new");
  EXPECT_FALSE(fs_.HasFile("/start/named"));
}

TEST_F(HandOffDialogTest, UntrustedHandOffFilesAreNotWritten) {
  hand_off_.write_files = false;
  CSaveAsDlg dialog(fs_, hand_off_, 0);
  Run(dialog, Accept);
  EXPECT_EQ(hand_off_.name, "List No. 0");
  EXPECT_EQ(fs_.Names("/start"), std::vector<std::string>{});
  EXPECT_TRUE(desktop_.messages.empty());
}

TEST_F(HandOffDialogTest, RenameProposesThePresentNameAndRefusesItUnchanged) {
  fs_.AddFile("/out/mine", "");
  CRenameDlg dialog(fs_, hand_off_, "mine");
  EXPECT_EQ(Run(dialog,
                [](HeadlessDialog& d) {
                  d.Press(1);
                  EXPECT_FALSE(d.ended());
                  for (const char* bad : {"x/y", ".", ".."}) {
                    d.Type(kNameBox, bad);
                    d.Press(1);
                    EXPECT_FALSE(d.ended());
                  }
                  d.Type(kNameBox, "yours");
                  d.Press(1);
                  EXPECT_TRUE(d.ended());
                }),
            "mine");
  EXPECT_EQ(Named(), Field("yours", 250));  // the Cancel action found it given
  EXPECT_EQ(hand_off_.name, "yours");
  EXPECT_TRUE(desktop_.messages.empty());
}

TEST_F(HandOffDialogTest, RenameCancelAnswersWithTheMarker) {
  CRenameDlg dialog(fs_, hand_off_, "mine");
  Run(dialog, [](HeadlessDialog& d) {
    d.Press(2);
    EXPECT_TRUE(d.ended());
  });
  EXPECT_EQ(Named(), Field("^", 250));
  EXPECT_EQ(hand_off_.name, kCancelMarker);
}

// The openers, from a started program.
using OpenerTest = test::ListsTest;

TEST_F(OpenerTest, OnRenameHandsThePresentNameAsA120ByteRecord) {
  StartLists();
  AddList("mine", "x");
  desktop().Select(ID_LISTS_BOX, 0);
  desktop().dialog_scripts.push_back([](HeadlessDialog& d) { d.Press(2); });
  test::CFrameAccess::OnRename(frame());
  EXPECT_EQ(ReadFile(start() / "default.dat"), Field("mine", 120));
  EXPECT_EQ(desktop().dialogs_shown, std::vector<std::string>{"RENAME"});
  EXPECT_EQ(frame().View().Busy(), 0);
}

TEST_F(OpenerTest, AnOpenerThatCannotWriteDefaultDatStillAsks) {
  StartLists();
  fs_.fail = [this](const std::string& op, const std::string& path) {
    return op == "OpenAtomic" && path == start() / "default.dat";
  };
  test::CFrameAccess::OnSaveAs(frame());
  EXPECT_EQ(desktop().dialogs_shown, std::vector<std::string>{"SAVE_AS"});
  EXPECT_TRUE(desktop().messages.empty());
  EXPECT_EQ(frame().View().Counters().m_nSaveAsCount, 1);
  EXPECT_EQ(frame().View().Busy(), 0);
}

}  // namespace
}  // namespace velnor
