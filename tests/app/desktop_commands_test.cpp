// SPDX-License-Identifier: MIT
// Set Folder to Scan, About, Help and the application object on the headless
// desktop.

#include <gtest/gtest.h>

#include <cstring>

#include "app/extractor_app.h"
#include "support/frame_fixture.h"

namespace velnor {
namespace {

using test::ReadFile;

// Runs the main window's commands on a headless desktop and checks what each leaves in
// options.dat, in the frame's view and in the desktop's records of messages, pickers and opened
// pages. The fixture starts the frame and keeps the bytes of options.dat, so a test can show which
// part of the record changed or that none did. Answers for pickers and dialogs are queued before
// the command that uses them. The last two tests leave the fixture aside and start the application
// object on the real file system, each in a temporary folder.
class DesktopCommandsTest : public test::FrameTest {
 protected:
  void SetUp() override {
    Start();
    // Read after Start(), so the baseline is the file as the running frame left it.
    before_ = ReadFile(start() / "options.dat");
  }
  std::string before_;
};

TEST_F(DesktopCommandsTest, SetFolderStoresTheChosenPathAndKeepsTheOtherFields) {
  const std::string chosen = start() / "mail";
  MakeFolder(chosen);
  desktop().folders.push_back(chosen);
  desktop().Command(ID_SET_FOLDER);

  EXPECT_EQ(desktop().folder_picker_titles, std::vector<std::string>{"Please select Folder to Scan:"});
  const std::string after = ReadFile(start() / "options.dat");
  ASSERT_EQ(after.size(), 1216u);
  // The scan folder is the record's first field and ends in a zero byte, so comparing as C strings
  // checks that field alone.
  EXPECT_STREQ(after.c_str(), chosen.c_str());
  // Bytes 200 to 1215 hold the other fields, which must come through unchanged.
  EXPECT_EQ(after.substr(200), before_.substr(200));
  EXPECT_STREQ(frame().View().Settings().szScanFolder, chosen.c_str());
  EXPECT_EQ(frame().View().State(), STATE_PREPARE);
  EXPECT_EQ(frame().View().Busy(), 0);
}

TEST_F(DesktopCommandsTest, SetFolderCancelledOrTooLongStoresNothing) {
  // The field has 200 bytes including the terminating zero, so 199 characters fit and this path is
  // one too long.
  const std::string too_long = "/" + std::string(199, 'f');  // 200 characters
  // An empty answer stands for a cancelled picker.
  for (const std::string& answer : {std::string(), too_long}) {
    desktop().messages.clear();
    desktop().folders.push_back(answer);
    // The command ends in STATE_PREPARE even when nothing is stored. Starting each round from
    // STATE_READY makes the state check below prove that this round's command moved it.
    test::CFrameAccess::RequestState(frame(), STATE_READY);
    desktop().Command(ID_SET_FOLDER);
    EXPECT_EQ(ReadFile(start() / "options.dat"), before_);
    EXPECT_STREQ(frame().View().Settings().szScanFolder, start().path().c_str());
    EXPECT_EQ(frame().View().State(), STATE_PREPARE);
    EXPECT_EQ(frame().View().Busy(), 0);
    if (answer.empty()) {
      EXPECT_TRUE(desktop().messages.empty());
    } else {
      ASSERT_EQ(desktop().messages.size(), 1u);
      EXPECT_EQ(desktop().messages[0].text, "Folder path is too long!");
      EXPECT_EQ(desktop().messages[0].caption, "Error");
      EXPECT_EQ(desktop().messages[0].icon, Icon::kWarning);
    }
  }
}

TEST_F(DesktopCommandsTest, SetFolderAcceptsAPathOf199Characters) {
  std::string path = start().path() + "/";
  // Pads the path to exactly 199 characters, the longest that fits: a start path of 20 characters
  // plus the slash gets 178 more. The folder is not created, so storing the path does not depend
  // on its existence.
  path += std::string(199 - path.size(), 'd');
  desktop().folders.push_back(path);
  desktop().Command(ID_SET_FOLDER);
  EXPECT_STREQ(ReadFile(start() / "options.dat").c_str(), path.c_str());
}

TEST_F(DesktopCommandsTest, SetFolderIsRefusedWhileBusy) {
  // With an answer waiting, a command that got through would open the picker and leave its title
  // behind.
  desktop().folders.push_back(start().path());
  WhileBusy([&] { desktop().Command(ID_SET_FOLDER); });
  EXPECT_TRUE(desktop().folder_picker_titles.empty());
}

TEST_F(DesktopCommandsTest, ADroppedFolderIsTakenAsSetFolderToScanTakesItsChoice) {
  const std::string dropped = start() / "dropped";
  MakeFolder(dropped);
  ASSERT_TRUE(TickUntilState(STATE_READY));
  desktop().Tick();  // the buttons as the ready state wants them
  desktop().client()->OnDropFolder(dropped);
  const std::string after = ReadFile(start() / "options.dat");
  EXPECT_STREQ(after.c_str(), dropped.c_str());
  EXPECT_EQ(after.substr(200), before_.substr(200));
  EXPECT_EQ(frame().View().State(), STATE_PREPARE);
  EXPECT_EQ(frame().View().Busy(), 0);
  EXPECT_TRUE(desktop().folder_picker_titles.empty());
  ASSERT_TRUE(TickUntilState(STATE_READY));
  EXPECT_STREQ(frame().View().Settings().szScanFolder, dropped.c_str());
}

TEST_F(DesktopCommandsTest, ADropIsRefusedWhenSetFolderToScanCouldNotBePressed) {
  ASSERT_TRUE(TickUntilState(STATE_READY));
  WriteFile(start() / "letter.txt", "someone@example.com");
  desktop().Command(ID_CREATE_LIST);
  desktop().Tick();  // scanning: the button is disabled
  ASSERT_FALSE(frame().View().ButtonEnabled(BTN_SET_FOLDER));
  desktop().client()->OnDropFolder(start() / "Lists");
  EXPECT_EQ(ReadFile(start() / "options.dat"), before_);
  // A drop that was taken would have sent the frame back to preparing.
  EXPECT_NE(frame().View().State(), STATE_PREPARE);

  // A path too long for the settings is refused as the picker's is.
  frame().OnCancelScan();
  ASSERT_TRUE(TickUntilState(STATE_READY));
  // The tick enables the button again; otherwise the drop would be refused for the button and
  // never reach the length check.
  desktop().Tick();
  desktop().client()->OnDropFolder("/" + std::string(199, 'f'));
  // Messages are not cleared in this test, so a count of one also shows that the drop during the
  // scan was refused silently.
  ASSERT_EQ(desktop().messages.size(), 1u);
  EXPECT_EQ(desktop().messages[0].text, "Folder path is too long!");
  EXPECT_EQ(ReadFile(start() / "options.dat"), before_);
  EXPECT_EQ(frame().View().State(), STATE_PREPARE);
}

TEST_F(DesktopCommandsTest, OpenOutputFolderShowsTheOutputFolderAsAFullPath) {
  desktop().Command(ID_OPEN_OUTPUT_FOLDER);
  EXPECT_EQ(desktop().opened_folders, std::vector<std::string>{start() / "Lists"});
  // A relative output folder is the start folder's.
  COptionsRecord changed = frame().View().Settings();
  SetField(changed.szOutputFolder, "Out");
  ASSERT_TRUE(frame().ApplyOptions(changed));
  desktop().Command(ID_OPEN_OUTPUT_FOLDER);
  // The record of opened folders keeps growing, so the second command's folder is at index 1.
  ASSERT_EQ(desktop().opened_folders.size(), 2u);
  EXPECT_EQ(desktop().opened_folders[1], start() / "Out");
  EXPECT_TRUE(desktop().messages.empty());
}

TEST_F(DesktopCommandsTest, AboutHoldsTheCycleAndItsLinksOpenTheMakersPages) {
  // The script runs inside the command, while the box is open, which is why it can see Busy() at
  // 1; the count is back to 0 once the command returns.
  desktop().dialog_scripts.push_back([&](HeadlessDialog& d) {
    EXPECT_STREQ(d.name(), "ABOUT");
    EXPECT_EQ(frame().View().Busy(), 1);
    d.Press(1025);
    d.Press(1026);
    EXPECT_FALSE(d.ended());  // the box stays open after a link
    d.Press(1);
    EXPECT_TRUE(d.ended());
  });
  desktop().Command(ID_ABOUT);
  EXPECT_EQ(desktop().opened_addresses,
            (std::vector<std::string>{"http://www.velnor.example/download.html", "http://www.velnor.example/help/"}));
  EXPECT_EQ(frame().View().Busy(), 0);
}

TEST_F(DesktopCommandsTest, HelpFromTheMenuAndFromF1) {
  desktop().Command(ID_HELP);
  desktop().Command(ID_HELP_KEY);
  EXPECT_EQ(desktop().help_shown, 2);
}

// The app's program starts on the disk: where the defaults name the drive
// root, it finds its own folder's in options.dat instead.
void KeepDefaultsInside(const test::TempFolder& start) {
  if (test::kDefaultsNameTheDrive) test::WriteFile(start / "options.dat", test::HomeDefaults(start.path()));
}

TEST(ExtractorApp, StartsTheOneMainWindowWithItsTitle) {
  test::TempFolder start;
  KeepDefaultsInside(start);
  HeadlessDesktop desktop;
  CExtractorApp app(desktop, RealFileSystem());
  ASSERT_TRUE(app.InitInstance());
  ASSERT_NE(app.m_pMainFrame, nullptr);
  EXPECT_EQ(desktop.title, "Velnor E-Mail Extractor v0.8b");
  EXPECT_EQ(desktop.window_rect.right - desktop.window_rect.left, 640);
  // (1024 - 640) / 2 puts the left edge at 192, centring the window on a screen 1024 wide.
  EXPECT_EQ(desktop.window_rect.left, (1024 - 640) / 2);
  EXPECT_TRUE(desktop.timer_running);
}

TEST(ExtractorApp, ASecondRunInTheSameStartFolderIsToldAndEnds) {
  test::TempFolder start;
  KeepDefaultsInside(start);
  HeadlessDesktop first_desktop;
  CExtractorApp first(first_desktop, RealFileSystem());
  ASSERT_TRUE(first.InitInstance());
  // Written only after the first run has started, because start-up deletes a leftover "named". A
  // second run that got that far would delete it too.
  test::WriteFile(start / "named", "an answer of the first run");

  // A desktop of its own keeps the second run's messages apart from the first's.
  HeadlessDesktop desktop;
  CExtractorApp second(desktop, RealFileSystem());
  EXPECT_FALSE(second.InitInstance());
  EXPECT_EQ(second.m_pMainFrame, nullptr);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, "Another Velnor E-Mail Extractor is working in this folder.");
  EXPECT_EQ(desktop.messages[0].caption, "Error");
  EXPECT_TRUE(test::FileExists(start / "named"));  // the first run's hand-off is untouched
}

}  // namespace
}  // namespace velnor
