// SPDX-License-Identifier: MIT
// velnor-cli scan --files-from: the files another tool names are scanned as
// the folder scan would scan them, byte for byte, and nothing else changes.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/file_list.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

// Runs a shell line in folder; its status, stdout and stderr.
CliResult Shell(const std::string& folder, const std::string& line, const std::string& scratch) {
  // The braces make both redirections cover the whole line, so in a pipeline the warnings of every
  // command are caught and not just those of the last. The redirections apply after the cd, so a
  // relative scratch would land in folder; callers pass absolute paths.
  const std::string command = "cd '" + folder + "' && { " + line + " ; } > '" + scratch + ".out' 2> '" + scratch + ".err'";
  const int raw = std::system(command.c_str());
  CliResult r;
  // A pipeline's status is that of its last command, so a finder that fails does not show here. A
  // shell ended by a signal, or one that could not be started, gives -1, which no expected status
  // equals.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(scratch + ".out");
  r.err = ReadFile(scratch + ".err");
  return r;
}

// Builds one corpus per test and hands out numbered run folders that all scan it, so two runs of
// one test differ only in how they are started and can be compared through Outputs().
class CliFilesFromTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corpus_ = start_ / "corpus";
    MakeFolder(corpus_);
    MakeFolder(corpus_ + "/sub.d");
    WriteFile(corpus_ + "/sub.d/deeper.txt", "deeper@example.org\n");
    WriteFile(corpus_ + "/a.txt", "ann@example.org bob@example.org x@ab.de list-subscribe@lists.example.org\n");
    // The second address has 38 characters, above the maximum of 30 that NewRun() sets, so the
    // length limit has something to act on.
    WriteFile(corpus_ + "/with space.csv", "carl@example.org,averyveryverylongnameindeed@example.de\n");
    WriteFile(corpus_ + "/skip.exe", "exe@example.org\n");
    WriteFile(corpus_ + "/a=b.txt", "equals@example.org\n");
    WriteFile(corpus_ + "/.hidden", "hidden@example.org\n");
    WriteFile(corpus_ + "/notes.md", "dora@example.org ann@example.org\n");
    // The length 10 is needed because the header holds zero bytes: without it the string would end
    // after the first three bytes. What follows the header is plain text, so the --decode cases
    // meet data that cannot be unpacked.
    WriteFile(corpus_ + "/packed.txt.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) +
                                              "not really gzip eve@example.org");
  }

  // A start folder of its own, writing into its own output folder.
  std::string NewRun() {
    const std::string run = start_ / std::string("run").append(std::to_string(++runs_));
    MakeFolder(run);
    MakeFolder(run + "/out");
    Settings settings;
    // List runs get the corpus as their stored folder too, so a list scan that saved another
    // folder would change options.dat.
    settings.scan_folder = corpus_;
    settings.output_folder = run + "/out";
    settings.max_length = 30;
    WriteFile(run + "/options.dat", OptionsBytes(settings));
    return run;
  }

  // The list and the reject files a run wrote.
  static std::string Outputs(const std::string& run) {
    std::string all;
    for (const char* name : {"L", "rejected.txt", "too_shrt.txt", "too_long.txt", "caught.txt"}) {
      const std::string path = run + "/out/" + name;
      // A missing file reads "(none)" while an empty one adds nothing after its heading, so the
      // comparison tells the two apart.
      all += std::string("-- ") + name + "\n" + (FileExists(path) ? ReadFile(path) : "(none)\n");
    }
    return all;
  }

  TempFolder start_;
  std::string corpus_;
  // Starts again at 0 for each test, since the framework builds a new fixture object every time;
  // the first folder is run1.
  int runs_ = 0;
};

// Each case scans twice with the same options, once by folder and once by list, and compares the
// saved files, the warnings, the counts and the stored options.
TEST_F(CliFilesFromTest, WritesWhatTheFolderScanWrites) {
  struct Case {
    std::string finder;  // the command whose output is the list
    std::string list_option;
    std::string options;
  };
  // The cases mix absolute names with names relative to the corpus, line feeds with zero bytes as
  // separators, and both orders of --null and --files-from. -maxdepth 1 keeps sub.d/deeper.txt out
  // of the list.
  const std::vector<Case> cases = {
      {"find '" + corpus_ + "' -maxdepth 1 -type f", "--files-from -", ""},
      {"find '" + corpus_ + "' -maxdepth 1 -type f", "--files-from -", "--jobs 1"},
      {"find '" + corpus_ + "' -maxdepth 1 -type f -print0", "--null --files-from -", "--jobs 4"},
      {"find . -maxdepth 1 -type f", "--files-from -", "--decode"},
      {"find . -maxdepth 1 -type f -print0", "--files-from - --null", "--decode --jobs 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finder + " | scan " + c.list_option + " " + c.options);
    const std::string folder_run = NewRun();
    const CliResult folder_scan =
        Shell(folder_run, std::string(VELNOR_CLI_PATH) + " -q scan --name L " + c.options, folder_run + "/r");
    ASSERT_EQ(folder_scan.status, 0) << folder_scan.err;
    const std::string list_run = NewRun();
    const std::string options_before = ReadFile(list_run + "/options.dat");
    // The list is typed in the corpus folder: relative names are taken there.
    const CliResult list_scan = Shell(corpus_,
                                      c.finder + " | " + VELNOR_CLI_PATH + " -q --start-folder '" + list_run +
                                          "' scan --name L " + c.list_option + " " + c.options,
                                      list_run + "/r");
    ASSERT_EQ(list_scan.status, 0) << list_scan.err;
    // find promises no order for its names, so equality here also means that the order of the list
    // does not show in the output.
    EXPECT_EQ(Outputs(list_run), Outputs(folder_run));
    // Warnings name each file as the list gave it.
    std::string err = list_scan.err;
    // "find ." writes ./a.txt where the folder scan says a.txt. After an erase the text moves up,
    // so the search goes on from the same index.
    for (std::size_t at = 0; (at = err.find("./", at)) != std::string::npos;) err.erase(at, 2);
    EXPECT_EQ(err, folder_scan.err);
    // The same counts; the first line names the list instead of the folder.
    EXPECT_NE(list_scan.out.find("Files to Scan:  standard input\nFiles Found: 5         Processed: 5\n"),
              std::string::npos)
        << list_scan.out;
    EXPECT_NE(folder_scan.out.find("Files Found: 5         Processed: 5\n"), std::string::npos) << folder_scan.out;
    // The folder to scan stays what it was.
    EXPECT_EQ(ReadFile(list_run + "/options.dat"), options_before);
  }
}

TEST_F(CliFilesFromTest, TakesEachNamedFileOnceAsGiven) {
  const std::string run = NewRun();
  // A list file relative to the folder it was typed in, naming one file
  // three ways, a folder, a file that is not there and one not eligible.
  WriteFile(corpus_ + "/list.txt", "notes.md\n./notes.md\n" + corpus_ + "/notes.md\n\nsub.d\nsub.d/deeper.txt\n"
                                   "skip.exe\n");
  const CliResult r = Shell(corpus_,
                            std::string(VELNOR_CLI_PATH) + " -q --start-folder '" + run +
                                "' scan --files-from list.txt --name L --report rep --json",
                            run + "/r");
  ASSERT_EQ(r.status, 0) << r.err;
  // Two files remain of the seven lines: notes.md, counted once for its three spellings, and
  // sub.d/deeper.txt, which counts through its own line and not through sub.d.
  EXPECT_NE(r.out.find("{\"schema\":1,\"files_from\":\"list.txt\",\"files_found\":2,\"files_processed\":2,"), std::string::npos)
      << r.out;
  // The list is sorted by address, not by place in the input: dora comes before ann in notes.md
  // but is saved last, with no separator after it.
  EXPECT_EQ(ReadFile(run + "/out/L"), "ann@example.org;\r\ndeeper@example.org;\r\ndora@example.org");
  // The report names each file as the list gave it.
  EXPECT_EQ(ReadFile(run + "/rep"),
            "address,count,first_file,first_offset\r\n"
            "ann@example.org,1,notes.md,17\r\n"
            "deeper@example.org,1,sub.d/deeper.txt,0\r\n"
            "dora@example.org,1,notes.md,0\r\n");
}

TEST_F(CliFilesFromTest, RefusesWhatCannotBeMeant) {
  const std::string run = NewRun();
  // The 15 bytes are 5 for a.txt, the zero byte, 8 for notes.md and the line feed; without the
  // length the string would stop at a.txt.
  WriteFile(run + "/zero.txt", std::string("a.txt\0notes.md\n", 15));
  struct Case {
    std::string args;
    int status;
    std::string err;
  };
  // Options that contradict each other end with status 2, a list that cannot be used with status
  // 1. The relative list names are looked up in run, where the shell stands.
  const std::vector<Case> cases = {
      {"scan --files-from - " + corpus_, 2, "FOLDER excludes --files-from"},
      {"scan --files-from - --recursive", 2, "--recursive excludes --files-from"},
      {"scan --null", 2, "--null requires --files-from"},
      {"scan --files-from missing.txt", 1, "Error: Could not open file list " + run + "/missing.txt\n"},
      {"scan --files-from out", 1, "Error: Could not open file list " + run + "/out\n"},
      {"scan --files-from zero.txt", 1,
       "Error: In zero.txt: line 1 of the file list holds a zero byte (names ended by zero bytes need --null)\n"},
  };
  const std::map<std::string, std::string> before = Snapshot(run);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // With /dev/null as input, a case that reads "-" meets the end at once instead of waiting. The
    // scratch files lie in start_, outside run, or they would show up in the snapshot.
    const CliResult r = Shell(run, std::string(VELNOR_CLI_PATH) + " " + c.args + " < /dev/null", start_ / "r");
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(run), before);
  }
}

TEST(FileListTest, SplitsAtTheSeparatorAndRefusesWhatDoesNotFit) {
  struct Case {
    std::string bytes;
    bool null_separated;
    std::vector<std::string> names;
    std::string error;
  };
  // Blank lines give no name, and the last name needs no separator. With zero bytes as separators
  // a line feed belongs to the name. Names read before an error stay in the result, as "ok" does,
  // and the limit lies between 349 and 350 bytes.
  const std::vector<Case> cases = {
      {"a\nb c\n\n./d\n", false, {"a", "b c", "./d"}, ""},
      {"no final line feed", false, {"no final line feed"}, ""},
      {std::string("a\nb\0c\n", 6), true, {"a\nb", "c\n"}, ""},
      {std::string("ok\nbad\0name\n", 12), false, {"ok"}, "line 2 of the file list holds a zero byte"},
      {std::string(349, 'n'), false, {std::string(349, 'n')}, ""},
      {std::string(350, 'n'), false, {}, "is longer than 349 bytes"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    const std::string error = cli::SplitFileList(c.bytes, c.null_separated, names);
    EXPECT_EQ(names, c.names);
    // An empty error means success and must match exactly; otherwise only the telling part of the
    // message is checked.
    if (c.error.empty()) EXPECT_EQ(error, "");
    else EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace velnor::test
