// SPDX-License-Identifier: MIT
// velnor-cli end to end on real work: a scan of the sample folder, mailing
// lists over an existing file, merge, rename and delete, without a terminal
// and, in process, with one.

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "cli/cli_app.h"
#include "cli/cli_runner.h"
#include "support/posix_calls.h"
#include "cli/terminal.h"
#include "platform/headless/headless_desktop.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

// Runs the command-line program on a temporary start folder and checks its exit status, its two
// output streams and the files it leaves behind. The fixture writes options.dat and makes the
// output folder before each test; the test then adds lists of its own and starts the program as a
// child process, which finds its settings through the current folder. The scan test repeats its
// work through the desktop's main frame and compares both results. The terminal test calls the
// program's entry point in process instead, because its answers have to come from a string.
const std::string kSamples = test::SystemPath(std::string(VELNOR_SOURCE_DIR) + "/samples");

// The settings of these tests: the defaults of the mailing lists, but at
// most two addresses per file.
std::string OptionsFor(const std::string& scan, const std::string& out, int max_per_list) {
  // The scan and output folders must be given as the program is to see them, because the tests
  // compare its messages with these same paths.
  Settings settings;
  settings.scan_folder = scan;
  settings.output_folder = out;
  settings.mailing_list_name = "Email-Me";
  settings.separator = ',';
  settings.max_per_list = max_per_list;
  settings.max_length = 30;
  return OptionsBytes(settings);
}

class CliListsTest : public ::testing::Test {
 protected:
  // The output folder has to exist before WriteList can put a file in it. The limit of 2 lets a
  // mailing list of three addresses fill two files, which the numbering tests need.
  void SetUp() override {
    MakeFolder(out());
    WriteFile(start_ / "options.dat", OptionsFor(kSamples, out(), 2));
  }
  std::string out() const { return start_ / "out"; }
  void WriteList(const std::string& name, const std::string& text) { WriteFile(out() + "/" + name, text); }

  TempFolder start_;
};

// The list the scan of samples/ gives with the maximum length 30.
constexpr const char* kDemoList =
    "agent@writers.example,\r\nalice.keller@example.com,\r\nbilling@example.com,\r\nbob.tran@example.net,\r\n"
    "booth-desk@fairs.example.com,\r\nbuild-bot@ci.example.org,\r\ndana.olsen@example.com,\r\n"
    "events@harbour-books.example,\r\nhelp@harbour-books.example,\r\nkim.lee@example.com,\r\n"
    "l.brandt@example.de,\r\nm.alvarez@sales.example.com,\r\nmiguel.ortega@writers.example,\r\n"
    "orders@harbour-books.example,\r\npriya.natarajan@example.co.uk,\r\npriya@example.org,\r\n"
    "project-team@lists.example.org,\r\nreader.one@example.com,\r\nrelease-team@example.net,\r\n"
    "sales@sales.example.com,\r\nsupport@support.example.org,\r\nsydney.shop@example.com,\r\n"
    "tomasz.nowak@sales.example.com,\r\nwei.chen@research.example.edu";

// The scan's list is one file whatever the limit per mailing list: all 24 addresses land in Demo
// although the settings say 2.
TEST_F(CliListsTest, ScanWritesWhatTheDesktopStepsWrite) {
  const CliResult r = RunVelnorCli({"scan", "--name", "Demo"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(out() + "/Demo"), kDemoList);

  // The same work pressed through the desktop's buttons in another start folder.
  const auto cli_files = Snapshot(out());
  // Declared outside the block so that the drawn lines outlive the second start folder and its
  // desktop.
  std::vector<std::string> status;
  {
    TempFolder desktop_start;
    MakeFolder(desktop_start / "out");
    // Same settings as the command-line run apart from the output folder, so a difference in the
    // files can only come from the way the work was started.
    WriteFile(desktop_start / "options.dat", OptionsFor(kSamples, desktop_start / "out", 2));

    HeadlessDesktop desktop;
    CMainFrame frame(desktop, RealFileSystem(), kTitleString);
    ASSERT_TRUE(desktop.RunUntil([&] { return frame.View().State() == STATE_READY; }));
    desktop.Command(ID_CREATE_LIST);
    // The script is queued before the loop runs on to the saved state, as the dialog that asks for
    // the name needs its answer during that run.
    desktop.dialog_scripts.push_back([](HeadlessDialog& dialog) {
      dialog.Type(1023, "Demo");
      dialog.Press(1);
    });
    ASSERT_TRUE(desktop.RunUntil([&] { return frame.View().State() == STATE_LIST_SAVED; }));
    desktop.Tick();  // paints the saved state
    // Snapshot keys are paths relative to the folder, so two folders at different places compare
    // equal when their contents do.
    EXPECT_EQ(Snapshot(desktop_start / "out"), cli_files);
    // The status lines are picked out by their left edge, x = 20, in the order they were drawn;
    // the program must print the same lines, each ended by a newline.
    for (const DrawnText& text : desktop.drawn)
      if (text.x == 20) status.push_back(text.text);
  }
  std::string expected_out;
  for (const std::string& line : status) expected_out += line + "\n";
  EXPECT_EQ(r.out, expected_out);
  std::string folder = kSamples;
  // The status line shows the folder in capitals. The cast to unsigned char is needed because
  // toupper is undefined for negative values, which bytes above 127 can be where char is signed.
  for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // rfind with position 0 can match only at the start, so this checks how the output begins.
  EXPECT_EQ(r.out.rfind("Folder to Scan:  " + folder + "\nFiles Found: 6         Processed: 6\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nUnique Addresses: 24\nNew list name: Demo\n"), std::string::npos) << r.out;
}

TEST_F(CliListsTest, ScanOfAFolderThatIsGoneSavesNothingAndANamedFolderReplacesIt) {
  // Replaces the record from SetUp with one whose scan folder does not exist.
  WriteFile(start_ / "options.dat", OptionsFor(start_ / "gone", out(), 2));
  const auto before = Snapshot(start_.path());
  const CliResult r = RunVelnorCli({"scan", "--name", "Demo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: Could not open folder to scan " + start_ / "gone" + "\n");
  EXPECT_EQ(r.out, "");
  // Compares the whole start folder, so neither options.dat nor the output folder may have
  // changed.
  EXPECT_EQ(Snapshot(start_.path()), before);

  // Naming the folder makes it the folder to scan before the first count, so
  // the one that is gone is never looked at.
  const CliResult again = RunVelnorCli({"scan", kSamples, "--name", "Demo"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  // The scan folder is the first field of the record, so the file must now begin with the new path
  // and its terminating zero. This shows that a folder named on the command line is also saved.
  EXPECT_EQ(ReadFile(start_ / "options.dat").substr(0, kSamples.size() + 1), kSamples + std::string(1, '\0'));
  EXPECT_EQ(ReadFile(out() + "/Demo"), kDemoList);
}

TEST_F(CliListsTest, AnExistingMailingListFileIsReplacedRenumberedOrRefused) {
  // What the build makes of the source list below: dan is excluded although the exclude list
  // spells it in capitals, the other three are sorted to anna, ben, cara, and the limit of 2 puts
  // cara in a second file.
  const std::string first = "anna@example.com,\r\nben@example.org";
  const std::string second = "cara@example.net";
  // The result line names the files written.
  const auto status = [](const std::string& files) {
    return "2 lists created: (" + files + ")\nE-mail Addresses: 3\nAddresses excluded: 1\n";
  };
  const std::string question = "File Already Exists!: Is it OK to overwrite file ";
  // With --renumber the second question is about a file this very run has written. In the first
  // such case Email-Me0.txt is old, so the first part goes to 1; the second part then meets 1, is
  // answered no and goes to 2. In the next case 2 is old as well, so the second part goes on to 3
  // without a question about 2.
  const struct {
    const char* flag;
    std::vector<std::string> existing;  // Email-Me files before, each holding "old"
    int status;
    std::string err;
    std::string out;
    std::vector<std::pair<std::string, std::string>> files;  // Email-Me files after the build
  } cases[] = {
      {nullptr, {"Email-Me0.txt"}, 1,
       "Error: Email-Me0.txt exists in " + out() +
           ": pass --overwrite to replace it or --renumber to write to the next free number.\n",
       "", {{"Email-Me0.txt", "old"}}},
      {"--renumber", {"Email-Me0.txt"}, 0, question + "Email-Me0.txt? no\n" + question + "Email-Me1.txt? no\n",
       status("Email-Me1.txt - Email-Me2.txt"),
       {{"Email-Me0.txt", "old"}, {"Email-Me1.txt", first}, {"Email-Me2.txt", second}}},
      // An old file between the two written ones: each is named.
      {"--renumber", {"Email-Me0.txt", "Email-Me2.txt"}, 0,
       question + "Email-Me0.txt? no\n" + question + "Email-Me1.txt? no\n", status("Email-Me1.txt, Email-Me3.txt"),
       {{"Email-Me0.txt", "old"}, {"Email-Me1.txt", first}, {"Email-Me2.txt", "old"}, {"Email-Me3.txt", second}}},
      {"--overwrite", {"Email-Me0.txt"}, 0, question + "Email-Me0.txt? yes\n", status("Email-Me0.txt - Email-Me1.txt"),
       {{"Email-Me0.txt", first}, {"Email-Me1.txt", second}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag != nullptr ? c.flag : "no flag");
    // Tells the two --renumber cases apart in a failure message: one old file or two.
    SCOPED_TRACE(c.existing.size());
    // The cases share one folder, so it is emptied first. That includes caught.txt, which a build
    // adds to: the exact text checked below would otherwise hold the lines of earlier cases.
    for (const std::string& name : ListFolder(out())) std::remove((out() + "/" + name).c_str());
    WriteList("source", "cara@example.net,\r\nanna@example.com,\r\ndan@example.com,\r\nben@example.org");
    WriteList("exclude", "DAN@example.com");
    for (const std::string& name : c.existing) WriteList(name, "old");
    // Taken once the lists and old files are in place, so it is the state a refused build must
    // keep.
    const auto before = Snapshot(start_.path());

    std::vector<std::string> args = {"mailing", "source", "--exclude", "exclude"};
    if (c.flag != nullptr) args.push_back(c.flag);
    const CliResult r = RunVelnorCli(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.out);
    if (c.status != 0) {
      // caught.txt included: a refused build leaves everything as it was.
      EXPECT_EQ(Snapshot(start_.path()), before);
      continue;
    }
    for (const auto& [name, text] : c.files) EXPECT_EQ(ReadFile(out() + "/" + name), text) << name;
    // The expected files are numbered from 0 without a gap, so their count is the next number:
    // with files 0 to 2 there must be no Email-Me3.txt.
    EXPECT_FALSE(FileExists(out() + "/Email-Me" + std::to_string(c.files.size()) + ".txt"));
    EXPECT_EQ(ReadFile(out() + "/caught.txt"), "DAN@EXAMPLE.COM,\r\n");
  }
}

TEST_F(CliListsTest, DeleteWithoutATerminalNeedsYes) {
  WriteList("a", "anna@example.com");
  WriteList("b", "ben@example.org");
  const auto before = Snapshot(start_.path());
  // Two lists are named so that the snapshot also shows that the refusal comes before the first
  // deletion, not between the two.
  CliResult r = RunVelnorCli({"delete", "a", "b"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: Deleting asks to confirm each list, and there is no terminal to ask: pass --yes to delete.\n");
  EXPECT_EQ(Snapshot(start_.path()), before);

  r = RunVelnorCli({"delete", "--yes", "b"});
  EXPECT_EQ(r.status, 0);
  // The question still appears on the error stream, together with the answer that --yes gave to
  // it.
  EXPECT_EQ(r.err, "Please Confirm Delete!: Permanently DELETE the list \"b\"? yes\n");
  EXPECT_EQ(ListFolder(out()), (std::vector<std::string>{"a"}));
}

TEST_F(CliListsTest, MergeThenRename) {
  WriteList("a", "anna@example.com,\r\nben@example.org");
  // ben is in both lists with different capitals. The merge counts him once, so four entries give
  // three addresses, and the spelling of the first list named is kept.
  WriteList("b", "BEN@example.org,\r\ncara@example.net");
  CliResult r = RunVelnorCli({"merge", "--name", "both", "a", "b"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Total E-mail addresses: 3\nMerged to new list: both\n");
  EXPECT_EQ(ReadFile(out() + "/both"), "anna@example.com,\r\nben@example.org,\r\ncara@example.net");

  r = RunVelnorCli({"rename", "both", "everyone"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "List \"both\" renamed to \"everyone\".\n");
  // The old name must be gone and the merged lists a and b still there.
  EXPECT_EQ(ListFolder(out()), (std::vector<std::string>{"a", "b", "everyone"}));
  EXPECT_EQ(RunVelnorCli({"lists"}).out, "a\nb\neveryone\n");
}

// The Lists box's order, whatever order the folder gives: by the bytes after
// ASCII upper-casing, ties by the bytes; upper-casing, not lower-casing,
// puts "[" and "_" after the letters.
TEST_F(CliListsTest, ListsComeInTheBoxesOrderNotTheFolders) {
  VELNOR_SKIP_ON_WINDOWS("names that differ only in case name one file there");
  for (const char* name : {"b", "_x", "A", "\xc3\xa9", "a", "[1", "B", "Z1"}) WriteList(name, "anna@example.com");
  const CliResult r = RunVelnorCli({"lists"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The last name starts with byte 0xc3. It sorts after the ASCII names because bytes compare as
  // unsigned; as signed values they would be negative and come first.
  EXPECT_EQ(r.out, "A\na\nB\nb\nZ1\n[1\n_x\n\xc3\xa9\n");
}

// With a person at the terminal every question is asked and answered there.
TEST_F(CliListsTest, OnATerminalTheQuestionsAreAsked) {
  WriteList("a", "anna@example.com");
  WriteList("c", "cara@example.net");
  WriteList("Email-Me0.txt", "old");
  // The cases build on each other and must stay in this order: two refused deletions keep a, the
  // third removes it, and the mailing list is then built from c with the old Email-Me0.txt in its
  // way.
  const struct {
    std::vector<const char*> argv;
    const char* answer;
    std::string prompt;
    std::vector<std::string> files;
  } cases[] = {
      {{"velnor-cli", "delete", "a"}, "n\n", "Please Confirm Delete!: Permanently DELETE the list \"a\"? [y/N] ",
       {"Email-Me0.txt", "a", "c"}},
      // Enter alone takes the default, which keeps the list.
      {{"velnor-cli", "delete", "a"}, "\n", "Please Confirm Delete!: Permanently DELETE the list \"a\"? [y/N] ",
       {"Email-Me0.txt", "a", "c"}},
      {{"velnor-cli", "delete", "a"}, "yes\n", "Please Confirm Delete!: Permanently DELETE the list \"a\"? [y/N] ",
       {"Email-Me0.txt", "c"}},
      {{"velnor-cli", "mailing", "c"}, "n\n",
       "File Already Exists!: Is it OK to overwrite file Email-Me0.txt? [y/N] ",
       {"Email-Me0.txt", "Email-Me1.txt", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    std::istringstream answers(c.answer);
    std::ostringstream out;
    std::ostringstream err;
    // The terminal is declared interactive although it reads from a string, so the questions are
    // really asked. Progress is off, which leaves nothing but the prompt on the error stream.
    cli::CTerminal terminal(answers, err, /*interactive=*/true, /*progress=*/false);
    // Answering no is not a failure: the status is 0 in every case.
    EXPECT_EQ(cli::RunCli(static_cast<int>(c.argv.size()), c.argv.data(), out, err, terminal), 0);
    EXPECT_EQ(err.str(), c.prompt);
    // The local stream named out hides the fixture's method, hence this->.
    EXPECT_EQ(ListFolder(this->out()), c.files);
  }
  EXPECT_EQ(ReadFile(out() + "/Email-Me0.txt"), "old");
  EXPECT_EQ(ReadFile(out() + "/Email-Me1.txt"), "cara@example.net");
}

}  // namespace
}  // namespace velnor::test
