// SPDX-License-Identifier: MIT
// The desktop's deep scan: the switches come from deep.ini beside
// options.dat, read afresh by every preparation, and drive the walk, the
// decoding and the report; without the file the scan is the plain one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

#include "deep/decoder_module.h"
#include "engine/engine_fixture.h"
#include "settings/handoff.h"
#include "support/frame_access.h"
#include "support/report_path_cases.h"

namespace velnor {
namespace {

using test::FileExists;
using test::ListFolder;
using test::MakeFolder;
using test::ReadFile;
using test::WhatIsAt;
using test::WriteFile;

// On disk: the decoders' module is loaded from it, the decoders read the
// files themselves, and a FIFO stands in a report's place.
class DeepScanTest : public test::EngineTest {
 protected:
  DeepScanTest() : EngineTest(test::FrameFiles::kOnDisk) {}
  void SetUp() override {
    MakeFolder(scan_folder());
    MakeFolder(scan_folder() + "/sub");
    MakeFolder(output_folder());
    WriteFile(scan_folder() + "/top.txt", "top.person@example.com\n");
    // A gzip file made by python's gzip module, one level down.
    const std::string command = "python3 -c \"import gzip; open('" + scan_folder() +
                                "/sub/notes.txt.gz', 'wb').write(gzip.compress(b'xx gz.person@example.com', mtime=0))\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // One scan through the desktop's commands, saved under name.
  void Scan(const std::string& name) {
    ASSERT_TRUE(TickUntilState(STATE_READY));
    desktop().dialog_scripts.push_back([name](HeadlessDialog& d) {
      d.Type(kNameBox, name);
      d.Press(1);
    });
    frame().OnCreateNewList();
    ASSERT_TRUE(TickUntilState(STATE_LIST_SAVED));
  }
};

TEST_F(DeepScanTest, TheSettingsFileTurnsTheDeepScanOnForTheNextPreparation) {
  StartWith(40);
  Scan("plain");
  EXPECT_EQ(Stored(), std::vector<std::string>{"TOP.PERSON@EXAMPLE.COM"});
  EXPECT_EQ(frame().View().FilesFound(), 1);

  WriteFile(start() / "deep.ini", "[deep]\nsubfolders = 1\ndocuments = 1\nreport = where.csv\n");
  frame().OnSetOptions();  // closing Options prepares afresh
  desktop().dialog_scripts.clear();
  Scan("deep");
  EXPECT_EQ(frame().View().FilesFound(), 2);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"GZ.PERSON@EXAMPLE.COM", "TOP.PERSON@EXAMPLE.COM"}));
  EXPECT_EQ(ReadFile(start() / "where.csv"),
            "address,count,first_file,first_offset\r\n"
            "gz.person@example.com,1,sub/notes.txt.gz!notes.txt,3\r\n"
            "top.person@example.com,1,top.txt,0\r\n");
}

// A large decoded file is taken over several steps, so the window keeps
// being painted between them; what it holds arrives whole all the same.
TEST_F(DeepScanTest, ALargeDecodedFileTakesSeveralSteps) {
  const std::string command = "python3 -c \"import base64, gzip, os; open('" + scan_folder() +
                              "/big.txt.gz', 'wb').write(gzip.compress(base64.encodebytes(os.urandom(15 << 20)) + "
                              "b' last.person@example.com', 1, mtime=0))\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  RemoveTree(scan_folder() + "/top.txt");  // the big file alone
  WriteFile(start() / "deep.ini", "[deep]\ndocuments = 1\n");
  StartWith(40);
  ASSERT_TRUE(TickUntilState(STATE_READY));
  frame().OnCreateNewList();
  // The steps themselves, one by one, as the work cycle runs them.
  for (int i = 0; i < 10 && frame().View().State() != STATE_OPEN_FILE; ++i) frame().NextFile();  // ".", "..", "sub"
  ASSERT_EQ(frame().View().State(), STATE_OPEN_FILE);
  frame().OpenInputFile();
  ASSERT_EQ(frame().View().State(), STATE_READ_CHUNK);
  int steps = 0;
  while (frame().View().State() == STATE_READ_CHUNK && steps < 100000) {
    frame().ReadChunk();
    ++steps;
  }
  EXPECT_GT(steps, 1);
  desktop().dialog_scripts.push_back([](HeadlessDialog& d) {
    d.Type(kNameBox, "big");
    d.Press(1);
  });
  ASSERT_TRUE(TickUntilState(STATE_LIST_SAVED));
  const std::vector<std::string> stored = Stored();
  EXPECT_NE(std::find(stored.begin(), stored.end(), "LAST.PERSON@EXAMPLE.COM"), stored.end());
}

// A decoders' module that is missing (a broken installation) stops a scan
// that decodes before it starts, saying why; a scan that decodes nothing
// never needs it.
TEST_F(DeepScanTest, AScanThatDecodesDoesNotStartWithoutItsDecoders) {
  WriteFile(start() / "deep.ini", "[deep]\nsubfolders = 1\ndocuments = 1\n");
  StartWith(40);
  const CDecoderModule missing(start() / "velnor-decoders.so");
  test::CFrameAccess::Decoders(frame()) = &missing;
  ASSERT_TRUE(TickUntilState(STATE_READY));
  desktop().messages.clear();
  frame().OnCreateNewList();
  ASSERT_EQ(desktop().messages.size(), 1u);
  EXPECT_EQ(desktop().messages[0].text, "Could not load the decoders of documents and mail: " + start() /
                                            "velnor-decoders.so: No such file or directory");
  EXPECT_EQ(frame().View().State(), STATE_READY);
  EXPECT_TRUE(desktop().dialogs_shown.empty());  // no Save List As
  EXPECT_FALSE(FileExists(output_folder() + "/rejected.txt"));

  WriteFile(start() / "deep.ini", "[deep]\nsubfolders = 1\n");
  frame().OnSetOptions();
  desktop().dialog_scripts.clear();
  desktop().messages.clear();
  Scan("walked");
  EXPECT_TRUE(desktop().messages.empty());
  EXPECT_EQ(Stored(), std::vector<std::string>{"TOP.PERSON@EXAMPLE.COM"});  // the gzip file read as it is
}

// A module that is there but cannot be loaded is found out by the first
// file that needs it: each such file is told of and read as it is, and the
// files that need no decoding are scanned as ever.
TEST_F(DeepScanTest, DecodersThatFailToLoadLeaveTheirFilesReadAsTheyAre) {
  WriteFile(start() / "deep.ini", "[deep]\nsubfolders = 1\ndocuments = 1\n");
  WriteFile(start() / "broken.so", "not a shared object\n");
  StartWith(40);
  const CDecoderModule broken(start() / "broken.so");
  test::CFrameAccess::Decoders(frame()) = &broken;
  Scan("partly");
  EXPECT_EQ(Stored(), std::vector<std::string>{"TOP.PERSON@EXAMPLE.COM"});
  ASSERT_EQ(frame().View().DecodeProblems().size(), 1u);
  EXPECT_EQ(frame().View().DecodeProblems()[0].rfind("sub/notes.txt.gz: not decoded: " + start() / "broken.so", 0), 0u)
      << frame().View().DecodeProblems()[0];
}

// The report named in deep.ini replaces only an earlier report. Anything
// else there, and a path where the program keeps its files or would take it
// for a list, stops the scan before it starts: one error box says why, and
// nothing is written.
TEST(DesktopReportPathTest, AScanWhoseReportCannotGoWhereDeepIniSaysDoesNotStart) {
  test::TempFolder top;
  const std::size_t cases = test::ReportPathCases({}).size();
  for (std::size_t i = 0; i < cases; ++i) {
    // Each case in folders of its own.
    const std::string folder = top / std::to_string(i);
    const test::ReportPlaces places{folder + "/start", folder + "/start/Lists", folder + "/elsewhere"};
    const test::ReportPathCase c = test::ReportPathCases(places)[i];
    SCOPED_TRACE(c.name);
    for (const std::string& f : {folder, places.start, places.output, places.elsewhere, folder + "/scan"})
      MakeFolder(f);
    WriteFile(folder + "/scan/a.txt", "anna@example.com");
    WriteFile(places.output + "/old", "old@example.com");
    COptionsRecord rec{};
    ApplyDefaults(rec, DefaultsKind::kCreation);
    SetField(rec.szScanFolder, (folder + "/scan").c_str());
    SetField(rec.szOutputFolder, places.output.c_str());
    WriteFile(places.start + "/options.dat", test::RecordBytes(rec));
    WriteFile(places.start + "/deep.ini", "[deep]\nreport = " + c.report + "\n");
    if (!c.arrange()) {
      std::printf("[ SKIPPED  ] %s: cannot be made here\n", c.name.c_str());
      continue;
    }
    const std::string path = c.report[0] == '/' ? c.report : places.start + "/" + c.report;
    const std::string before = WhatIsAt(path);
    const std::vector<std::string> lists_before = ListFolder(places.output);

    HeadlessDesktop desktop;
    CMainFrame frame(desktop, RealFileSystem(), kTitleString, places.start);
    ASSERT_TRUE(desktop.RunUntil([&] { return frame.View().State() == STATE_READY; }));
    desktop.messages.clear();
    desktop.dialog_scripts.push_back([](HeadlessDialog& d) {
      d.Type(kNameBox, "new");
      d.Press(1);
    });
    frame.OnCreateNewList();
    if (c.reason.empty()) {
      ASSERT_TRUE(desktop.RunUntil([&] { return frame.View().State() == STATE_LIST_SAVED; }));
      EXPECT_TRUE(desktop.messages.empty());
      EXPECT_EQ(ReadFile(path), "address,count,first_file,first_offset\r\nanna@example.com,1,a.txt,0\r\n");
      // A link stays a link, its target written through.
      EXPECT_EQ(WhatIsAt(path).substr(0, 5), before == "nothing" ? "file:" : before.substr(0, 5));
      continue;
    }
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "The report cannot be written to " + path + ": " + c.reason);
    EXPECT_EQ(desktop.messages[0].caption, "Error");
    EXPECT_EQ(desktop.messages[0].icon, Icon::kWarning);
    EXPECT_EQ(desktop.messages[0].buttons, Buttons::kOk);
    EXPECT_EQ(frame.View().State(), STATE_READY);
    EXPECT_TRUE(desktop.dialogs_shown.empty());  // no Save List As
    EXPECT_EQ(ListFolder(places.output), lists_before);  // no reject files either
    EXPECT_EQ(WhatIsAt(path), before);
  }
}

// What takes the report's path while the scan runs is asked about again
// before the report is written: the list is saved, the FIFO stays.
TEST_F(DeepScanTest, AReportPathTakenDuringTheScanIsRefusedWhenTheReportIsWritten) {
  WriteFile(start() / "deep.ini", "[deep]\nreport = where.csv\n");
  StartWith(40);
  ASSERT_TRUE(TickUntilState(STATE_READY));
  desktop().messages.clear();
  desktop().dialog_scripts.push_back([](HeadlessDialog& d) {
    d.Type(kNameBox, "saved");
    d.Press(1);
  });
  frame().OnCreateNewList();
  ASSERT_EQ(::mkfifo((start() / "where.csv").c_str(), 0666), 0);
  ASSERT_TRUE(TickUntilState(STATE_LIST_SAVED));
  ASSERT_EQ(desktop().messages.size(), 1u);
  EXPECT_EQ(desktop().messages[0].text,
            "The report cannot be written to " + start() / "where.csv" + ": it is not a regular file");
  EXPECT_EQ(WhatIsAt(start() / "where.csv"), "fifo");
  EXPECT_EQ(ReadFile(output_folder() + "/saved"), "top.person@example.com");
  EXPECT_EQ(desktop().deep_scan.report, "");  // no report is named that was not written
}

// The window is told, as facts, which switches the scans use and the report
// the last scan wrote: from the first tick on, and until the next scan
// starts, whatever the steps in between.
TEST_F(DeepScanTest, TheWindowIsToldTheSwitchesAndTheReportTheLastScanWrote) {
  StartWith(40);
  ASSERT_TRUE(TickUntilState(STATE_READY));
  EXPECT_EQ(desktop().deep_scan, DeepScanSign{});

  WriteFile(start() / "deep.ini", "[deep]\nsubfolders = 1\nmail = 1\nreport = where.csv\n");
  frame().OnSetOptions();  // closing Options prepares afresh
  desktop().dialog_scripts.clear();
  ASSERT_TRUE(TickUntilState(STATE_READY));
  frame().OnTimer(kTimerId);
  EXPECT_EQ(desktop().deep_scan, (DeepScanSign{.subfolders = true, .documents = false, .mail = true, .report = ""}));

  Scan("deep");
  frame().OnTimer(kTimerId);
  const DeepScanSign after{.subfolders = true, .documents = false, .mail = true, .report = start() / "where.csv"};
  EXPECT_EQ(desktop().deep_scan, after);
  frame().OnCreateNewList();  // from the saved list back to the ready state
  ASSERT_TRUE(TickUntilState(STATE_READY));
  frame().OnTimer(kTimerId);
  EXPECT_EQ(desktop().deep_scan, after);
  frame().OnCreateNewList();  // the next scan
  frame().OnTimer(kTimerId);
  EXPECT_EQ(desktop().deep_scan.report, "");
}

// The same corpus scanned step by step and on 1 and 8 threads: the same
// list, reject files, report and problems.
class DeepJobsTest : public DeepScanTest {
 protected:
  std::vector<std::string> ScanWithJobs(const std::string& settings) {
    const std::string command = "python3 " VELNOR_SOURCE_DIR "/tests/fixtures/deep/make_fixtures.py " +
                                scan_folder() + "/corpus && cp -r " VELNOR_SOURCE_DIR "/samples " + scan_folder();
    EXPECT_EQ(std::system(command.c_str()), 0);
    WriteFile(start() / "deep.ini", settings);
    StartWith(40);
    std::vector<std::string> outcomes;
    for (int jobs : {0, 1, 8}) {
      for (const char* reject : {"rejected.txt", "too_shrt.txt", "too_long.txt"})
        RemoveTree(output_folder() + "/" + reject);
      test::CFrameAccess::RequestState(frame(), STATE_PREPARE);
      EXPECT_TRUE(TickUntilState(STATE_READY));
      const std::string name = "list" + std::to_string(jobs);
      desktop().dialog_scripts.push_back([name](HeadlessDialog& d) {
        d.Type(kNameBox, name);
        d.Press(1);
      });
      frame().OnCreateNewList();
      if (jobs > 0) frame().ScanRestOfWalk(jobs, nullptr);
      EXPECT_TRUE(TickUntilState(STATE_LIST_SAVED));
      // Everything the scan left, one part after the other.
      std::vector<std::string> parts{ReadFile(output_folder() + "/" + name)};
      parts.push_back(FileExists(start() / "where.csv") ? ReadFile(start() / "where.csv") : std::string());
      for (const char* reject : {"rejected.txt", "too_shrt.txt", "too_long.txt"}) parts.push_back(Reject(reject));
      for (const std::string& problem : frame().View().DecodeProblems()) parts.push_back(problem);
      parts.push_back(std::to_string(frame().View().FilesFound()));
      parts.push_back(std::to_string(frame().View().FilesProcessed()));
      std::string outcome;
      for (const std::string& part : parts) {
        outcome.append(part);
        outcome.push_back('|');
      }
      outcomes.push_back(outcome);
    }
    return outcomes;
  }
};

TEST_F(DeepJobsTest, AnyNumberOfJobsGivesWhatTheStepsGive) {
  const auto outcomes = ScanWithJobs("[deep]\nsubfolders = 1\ndocuments = 1\nmail = 1\nreport = where.csv\n");
  EXPECT_NE(outcomes[0].find("nested.user@example.com,1,corpus/nested.zip!level2.zip!level3.tar.gz!deepest.txt"),
            std::string::npos);
  EXPECT_EQ(outcomes[1], outcomes[0]);
  EXPECT_EQ(outcomes[2], outcomes[0]);
}

// The threads and their hand-over alone, without the libraries of the
// decoding layer (which ThreadSanitizer cannot see into), and without a
// report, so that the workers leave out the repeats they know.
TEST_F(DeepJobsTest, AnyNumberOfJobsGivesWhatTheStepsGiveWithoutDecoding) {
  const auto outcomes = ScanWithJobs("[deep]\nsubfolders = 1\n");
  EXPECT_NE(outcomes[0].find("plain.user@example.com"), std::string::npos);
  EXPECT_EQ(outcomes[1], outcomes[0]);
  EXPECT_EQ(outcomes[2], outcomes[0]);
}

// The walk of the sub-folders on the file system in memory: no decoders, and
// a folder that cannot be listed is passed by while the rest is scanned.
using DeepWalkTest = test::EngineTest;

TEST_F(DeepWalkTest, TheSubFoldersAreWalkedAndOneThatCannotBeListedIsPassedBy) {
  WriteFile(scan_folder() + "/top.txt", "top.person@example.com\n");
  WriteFile(scan_folder() + "/sub/inner.txt", "inner.person@example.com\n");
  WriteFile(scan_folder() + "/locked/hidden.txt", "hidden.person@example.com\n");
  WriteFile(scan_folder() + "/locked/deeper/more.txt", "more.person@example.com\n");
  MakeFolder(output_folder());
  WriteFile(start() / "deep.ini", "[deep]\nsubfolders = 1\n");
  memory().Fail(test::FsOp::kList, scan_folder() + "/locked");
  StartWith(40);
  ASSERT_TRUE(TickUntilState(STATE_READY));
  EXPECT_EQ(frame().View().FilesFound(), 2);
  desktop().dialog_scripts.push_back([](HeadlessDialog& d) {
    d.Type(kNameBox, "deep");
    d.Press(1);
  });
  frame().OnCreateNewList();
  ASSERT_TRUE(TickUntilState(STATE_LIST_SAVED));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"INNER.PERSON@EXAMPLE.COM", "TOP.PERSON@EXAMPLE.COM"}));
  EXPECT_EQ(ReadFile(output_folder() + "/deep"), "inner.person@example.com,\r\ntop.person@example.com");
  EXPECT_TRUE(desktop().messages.empty());
}

}  // namespace
}  // namespace velnor
