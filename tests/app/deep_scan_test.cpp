// The desktop's deep scan: the switches come from deep.ini beside
// options.dat, read afresh by every preparation, and drive the walk, the
// decoding and the report; without the file the scan is the plain one.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/engine_fixture.h"
#include "settings/handoff.h"

namespace velnor {
namespace {

using test::FileExists;
using test::MakeFolder;
using test::ReadFile;
using test::WriteFile;

class DeepScanTest : public test::EngineTest {
 protected:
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
  EXPECT_EQ(frame().m_nFilesFound, 1);

  WriteFile(start() / "deep.ini", "[deep]\nsubfolders = 1\ndocuments = 1\nreport = where.csv\n");
  frame().OnSetOptions();  // closing Options prepares afresh
  desktop().dialog_scripts.clear();
  Scan("deep");
  EXPECT_EQ(frame().m_nFilesFound, 2);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"GZ.PERSON@EXAMPLE.COM", "TOP.PERSON@EXAMPLE.COM"}));
  EXPECT_EQ(ReadFile(start() / "where.csv"),
            "address,count,first_file,first_offset\r\n"
            "gz.person@example.com,1,sub/notes.txt.gz!notes.txt,3\r\n"
            "top.person@example.com,1,top.txt,0\r\n");
}

}  // namespace
}  // namespace velnor
