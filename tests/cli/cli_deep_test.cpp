// SPDX-License-Identifier: MIT
// velnor-cli scan with the deep switches, end to end on files made by real
// tools: every planted address found with the file it was first met in,
// broken containers reported once, and without the switches the files the
// scan writes as they always were.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/report_path_cases.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

// The rows of a report by address: count, first_file, first_offset.
std::map<std::string, std::vector<std::string>> ReportRows(const std::string& csv, std::string* header) {
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  *header = line;
  while (std::getline(in, line)) {
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    line.pop_back();
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    EXPECT_EQ(fields.size(), 4u) << line;
    rows[fields[0]] = {fields.begin() + 1, fields.end()};
  }
  return rows;
}

class CliDeepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolder(start_ / "scan");
    // The output folder inside the folder scanned: the walk passes it by.
    settings_.scan_folder = start_ / "scan";
    settings_.output_folder = start_ / "scan/Lists";
    settings_.max_length = 40;
    MakeFolder(settings_.output_folder);
    WriteFile(start_ / "options.dat", OptionsBytes(settings_));
  }
  void MakeCorpus() {
    const std::string command = "python3 " VELNOR_SOURCE_DIR "/tests/fixtures/deep/make_fixtures.py " +
                                start_ / "corpus";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(std::system(("cp -r " + start_ / "corpus/." + " " + start_ / "scan/").c_str()), 0);
  }

  TempFolder start_;
  Settings settings_;
};

TEST_F(CliDeepTest, EveryPlantedAddressIsFoundWithTheFileItWasFirstMetIn) {
  MakeCorpus();
  WriteFile(start_ / "scan/Lists/old.txt", "lists.folder@example.com\r\n");
  const CliResult r =
      RunVelnorCli({"scan", "--recursive", "--decode", "--report", "where.csv", "--name", "deep"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "Warning: broken/damaged.xls: damaged (not a readable compound file)\n"
            "Warning: broken/damaged.zip!bad.txt: damaged (ZIP bad CRC: 0x1a6fb009 should be 0xa856b79b)\n"
            "Warning: broken/encrypted.doc!WordDocument: encrypted, not read\n"
            "Warning: broken/encrypted.zip!secret.txt: encrypted, not read\n"
            "Warning: broken/entities.docx!word/document.xml: stopped: decodes to more than 200 times its size\n"
            "Warning: broken/truncated.doc: damaged (cut short), read in part\n"
            "Warning: broken/truncated.zip!second.txt: damaged (Truncated ZIP file data)\n"
            "Warning: broken/unclosed.docx!word/document.xml: broken XML at line 2, column 327 (not well-formed "
            "(invalid token)), read as it is from there\n");

  std::string header;
  const auto rows = ReportRows(ReadFile(start_ / "where.csv"), &header);
  EXPECT_EQ(header, "address,count,first_file,first_offset\r");
  const std::map<std::string, std::string> first_file = {
      {"zip.user@example.com", "archive.zip!docs/readme.txt"},
      {"zip64.user@example.com", "stored64.zip!big/zip64.txt"},
      {"nested.user@example.com", "nested.zip!level2.zip!level3.tar.gz!deepest.txt"},
      {"gz.user@example.com", "notes.txt.gz!notes.txt"},
      {"bz2.user@example.com", "notes.txt.bz2!notes.txt"},
      {"xz.user@example.com", "notes.txt.xz!notes.txt"},
      {"tar.user@example.com", "bundle.tar!folder/a.txt"},
      {"tgz.user@example.com", "bundle.tar.gz!folder/b.txt"},
      {"tbz.user@example.com", "bundle.tar.bz2!folder/c.txt"},
      {"txz.user@example.com", "bundle.tar.xz!folder/d.txt"},
      {"joerg.mueller@example.org", "message.eml!header"},
      {"qp.user@example.com", "message.eml!1"},
      {"qp.second@example.com", "message.eml!1"},
      {"base64.user@example.com", "message.eml!notes.txt"},
      {"attached.zip.user@example.com", "message.eml!bundle.zip!inside/deep.txt"},
      {"sender2@example.net", "archive.mbox!2/header"},
      {"body3.user@example.net", "archive.mbox!3/1"},
      {"le.bom.user@example.com", "wide-le-bom.txt"},
      {"be.bom.user@example.com", "wide-be-bom.txt"},
      {"le.user@example.com", "wide-le.txt!utf-16le"},
      {"be.user@example.com", "wide-be.txt!utf-16be"},
      {"plain.user@example.com", "sub/deeper/plain.txt"},
      {"docx.user@example.com", "letter.docx!word/document.xml"},
      {"odt.user@example.com", "letter.odt!content.xml"},
      {"xlsx.user@example.com", "sheet.xlsx!xl/sharedStrings.xml"},
      {"ods.user@example.com", "sheet.ods!content.xml"},
      {"pptx.user@example.com", "slides.pptx!ppt/slides/slide1.xml"},
      {"odp.user@example.com", "slides.odp!content.xml"},
      {"pdf.user@example.com", "letter.pdf!page-1"},
      {"pdf.link@example.com", "letter.pdf!page-2"},
      {"doc.user@example.com", "letter.doc!WordDocument"},
      {"xls.user@example.com", "sheet.xls!Workbook"},
      {"xls.wide@example.com", "sheet.xls!Workbook"},
      {"ppt.user@example.com", "slides.ppt!PowerPoint Document"},
      {"pcs.user@example.com", "pieces.doc!WordDocument"},
      {"msg.replyto@example.com", "message.msg!header"},
      {"rtf.bold.user@example.com", "message.msg!body.rtf"},
      {"msg.eight@example.com", "message.msg!properties"},
      {"msg.recipient@example.com", "message.msg!recipient-1"},
      {"msg.cc@example.com", "message.msg!recipient-2"},
      {"msg.zip.user@example.com", "message.msg!bundle.zip!inside/readme.txt"},
      {"inner.body@example.com", "message.msg!Fwd: figures!body"},
      {"nameless.user@example.com", "message.msg!Fwd: figures!attachment-1"},
      {"eml.user@example.com", "attached-doc.eml!letter.doc!WordDocument"},
      {"tnef.rtf.user@example.com", "outlook.eml!winmail.dat!body.rtf"},
      {"tnef.sender@example.com", "outlook.eml!winmail.dat!properties"},
      {"tnef.attached@example.com", "outlook.eml!winmail.dat!notes.txt"},
      {"tnef.plain@example.com", "winmail.dat!body"},
      {"tnef.inner@example.com", "winmail.dat!Forwarded!body"},
      {"open.user@example.com", "broken/encrypted.zip!open.txt"},
      {"first.user@example.com", "broken/truncated.zip!first.txt"},
      // Office XML read as text: addresses cut into bold and italic runs,
      // and mailto: links, of each document kind.
      {"bold.docx@example.com", "split.docx!word/document.xml"},
      {"link.docx@example.com", "split.docx!word/_rels/document.xml.rels"},
      {"bold.odt@example.com", "split.odt!content.xml"},
      {"link.odt@example.com", "split.odt!content.xml!links"},
      {"bold.xlsx@example.com", "split.xlsx!xl/sharedStrings.xml"},
      {"link.xlsx@example.com", "split.xlsx!xl/worksheets/_rels/sheet1.xml.rels"},
      {"bold.ods@example.com", "split.ods!content.xml"},
      {"link.ods@example.com", "split.ods!content.xml!links"},
      {"bold.pptx@example.com", "split.pptx!ppt/slides/slide1.xml"},
      {"link.pptx@example.com", "split.pptx!ppt/slides/_rels/slide1.xml.rels"},
      {"bold.odp@example.com", "split.odp!content.xml"},
      {"link.odp@example.com", "split.odp!content.xml!links"},
      {"bold.epub@example.com", "split.epub!OEBPS/sections/section0001.xhtml"},
      {"link.epub@example.com", "split.epub!OEBPS/sections/section0001.xhtml!links"},
      {"rev.marks@example.com", "marks.docx!word/document.xml"},
      {"editor.author@example.com", "marks.docx!word/document.xml!links"},
      {"rich.cell@example.com", "marks.xlsx!xl/sharedStrings.xml"},
      {"soft.page@example.com", "marks.odt!content.xml"},
      {"book.split@example.com", "book.epub!OEBPS/chapter.xhtml"},
      // A part that breaks: its text before the fault, its bytes after it.
      {"before.fault@example.com", "broken/unclosed.docx!word/document.xml"},
      {"after.fault@example.com", "broken/unclosed.docx!word/document.xml"},
  };
  for (const auto& [address, file] : first_file) {
    ASSERT_EQ(rows.count(address), 1u) << address;
    EXPECT_EQ(rows.at(address)[1], file) << address;
  }
  // Read in their decoded form only: no glued or cut quoted-printable
  // artefacts, nothing from setup.exe members, nothing from the output folder.
  for (const auto& [address, fields] : rows) {
    EXPECT_EQ(address.find("3d"), std::string::npos) << address;
    EXPECT_EQ(address.find("setup."), std::string::npos) << address;
    EXPECT_EQ(address.find("exe."), std::string::npos) << address;
    EXPECT_NE(address, "lists.folder@example.com");
  }
  EXPECT_EQ(rows.at("le.user@example.com")[0], "3");
  // The report lists exactly the saved list's addresses, in its order.
  std::vector<std::string> report_order;
  {
    std::istringstream in(ReadFile(start_ / "where.csv"));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) report_order.push_back(line.substr(0, line.find(',')));
  }
  std::vector<std::string> list_order;
  {
    std::istringstream in(ReadFile(start_ / "scan/Lists/deep"));
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ';')) line.pop_back();
      list_order.push_back(line);
    }
  }
  EXPECT_EQ(report_order, list_order);
  EXPECT_NE(r.out.find("Files Found: 53"), std::string::npos) << r.out;
}

// A file the scan recognises but cannot read is never a silent empty
// result: one warning names it and why, and the scan's counts say how many.
TEST_F(CliDeepTest, EachFileRecognisedButNotReadIsNamedOnceAndCounted) {
  const std::string fixtures = VELNOR_SOURCE_DIR "/tests/fixtures/deep/compressed/";
  const std::string command =
      "cd " + start_ / "scan" + " && cp " + fixtures + "notes.txt.zst " + fixtures + "notes.txt.lzo . && " +
      "python3 -c \"import lzma\n"
      "t = open('" + fixtures + "bundle.tar.zst', 'rb').read()\n"
      "open('cut.tar.zst', 'wb').write(t[:len(t) // 2])\n"
      "open('junk.txt.Z', 'wb').write(b'\\x1f\\x9d\\x90' + bytes(range(7, 250)) * 3)\n"
      "open('huge.txt.xz', 'wb').write(lzma.compress(b'x@example.com', filters=[{'id': lzma.FILTER_LZMA2, "
      "'dict_size': 128 << 20}]))\n"
      "open('cut.pdf', 'wb').write(b'%PDF-1.4\\n1 0 obj <<')\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const CliResult r = RunVelnorCli({"scan", "--recursive", "--decode", "--report", "where.csv", "--name", "x"});
  ASSERT_EQ(r.status, 0) << r.err;
  // In the walk's order, sorted by name.
  const std::pair<std::string, std::string> warned[] = {
      {"cut.pdf", "damaged"},
      {"cut.tar.zst", "damaged (truncated zstd input)"},
      {"huge.txt.xz", "bytes of memory to decode, not read"},
      {"junk.txt.Z", "damaged"},
      {"notes.txt.lzo", "needs an external program, not read"},
  };
  std::istringstream lines(r.err);
  std::string line;
  for (const auto& [file, reason] : warned) {
    ASSERT_TRUE(std::getline(lines, line)) << r.err;
    EXPECT_EQ(line.rfind("Warning: " + file + ": ", 0), 0u) << line;
    EXPECT_NE(line.find(reason), std::string::npos) << line;
  }
  EXPECT_FALSE(std::getline(lines, line)) << line;
  EXPECT_NE(ReadFile(start_ / "where.csv").find("zst.user@example.com,1,notes.txt.zst!notes.txt,9"),
            std::string::npos);
  EXPECT_NE(r.out.find("\nWarnings: 5\n"), std::string::npos) << r.out;

  const CliResult json = RunVelnorCli({"scan", "--recursive", "--decode", "--json", "--name", "y"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out).at("warnings"), 5) << json.out;
  // A scan that does not decode has none to count, and says nothing of them.
  const CliResult plain = RunVelnorCli({"scan", "--recursive", "--json", "--name", "z"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_FALSE(nlohmann::json::parse(plain.out).contains("warnings")) << plain.out;
}

TEST_F(CliDeepTest, WithoutTheSwitchesTheScanWritesWhatItAlwaysWrote) {
  ASSERT_EQ(std::system(("cp -r " VELNOR_SOURCE_DIR "/samples/. " + start_ / "scan/").c_str()), 0);
  MakeFolder(start_ / "scan/sub");
  WriteFile(start_ / "scan/sub/hidden.txt", "sub.folder@example.com\n");
  ASSERT_EQ(RunVelnorCli({"scan", "--name", "plain"}).status, 0);
  const auto plain = Snapshot(settings_.output_folder);

  // A report changes nothing else; on these samples, whose mail is plain
  // text, decoding finds the same.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--report", "r.csv"}, {"--decode"}}) {
    for (const char* reject : {"rejected.txt", "too_shrt.txt", "too_long.txt"})
      std::remove((settings_.output_folder + "/" + reject).c_str());
    std::remove((settings_.output_folder + "/plain").c_str());
    std::vector<std::string> command = {"scan", "--name", "plain"};
    command.insert(command.end(), args.begin(), args.end());
    const CliResult r = RunVelnorCli(command);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Snapshot(settings_.output_folder), plain) << args[0];
  }
  EXPECT_EQ(plain.at("plain").find("sub.folder"), std::string::npos);
}

TEST_F(CliDeepTest, AReportAloneNamesTheFileAndTheOffsetOfTheFirstMeeting) {
  WriteFile(start_ / "scan/b.txt", "xx anna@example.com\nanna@example.com zoe.smith@example.com\n");
  WriteFile(start_ / "scan/a,b.txt", "\n\nzoe.smith@example.com");
  const CliResult r = RunVelnorCli({"scan", "--report", "where.csv", "--name", "x"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string csv = ReadFile(start_ / "where.csv");
  // The walk order is the folder's own, so either file may come first.
  const bool a_first = csv.find("\"a,b.txt\",2") != std::string::npos;
  EXPECT_EQ(csv, std::string("address,count,first_file,first_offset\r\n"
                             "anna@example.com,2,b.txt,3\r\n") +
                     (a_first ? "zoe.smith@example.com,2,\"a,b.txt\",2\r\n" : "zoe.smith@example.com,2,b.txt,37\r\n"));

  // A report that cannot be written: said so, the list is saved all the same.
  const CliResult bad = RunVelnorCli({"scan", "--report", "missing/where.csv", "--name", "y"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "Error: Could not write report " + start_ / "missing/where.csv" + "\n");
  EXPECT_TRUE(FileExists(settings_.output_folder + "/y"));
}

// File names a spreadsheet would run as formulas are text in the report.
TEST_F(CliDeepTest, ReportCellsThatBeginAFormulaAreWrittenAsText) {
  const std::pair<const char*, const char*> files[] = {
      {"+HYPERLINK(\"x\").txt", "anna@example.com"}, {"-minus.txt", "bert@example.com"},
      {"@at.txt", "cleo@example.com"},                  {"\ttab.txt", "dora@example.com"},
      {"\rcr.txt", "emil@example.com"},
  };
  for (const auto& [name, address] : files) WriteFile(start_ / "scan/" + name, address);
  const CliResult r = RunVelnorCli({"scan", "--report", "where.csv", "--name", "x"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(start_ / "where.csv"),
            "address,count,first_file,first_offset\r\n"
            "anna@example.com,1,\"'+HYPERLINK(\"\"x\"\").txt\",0\r\n"
            "bert@example.com,1,'-minus.txt,0\r\n"
            "cleo@example.com,1,'@at.txt,0\r\n"
            "dora@example.com,1,'\ttab.txt,0\r\n"
            "emil@example.com,1,\"'\rcr.txt\",0\r\n");
}

// The report replaces only an earlier report. Anything else at its path,
// and any path where the program keeps its files or would take the report
// for a list, is refused before the scan: nothing is stored, scanned or
// written, and what stands there stays.
TEST(CliReportPathTest, TheReportReplacesOnlyAnEarlierReport) {
  TempFolder top;
  const std::size_t cases = ReportPathCases({}).size();
  for (std::size_t i = 0; i < cases; ++i) {
    // Each case in folders of its own.
    const std::string folder = top / std::to_string(i);
    const ReportPlaces places{folder + "/start", folder + "/start/Lists", folder + "/elsewhere"};
    const ReportPathCase here = ReportPathCases(places)[i];
    SCOPED_TRACE(here.name);
    for (const std::string& f : {folder, places.start, places.output, places.elsewhere, folder + "/scan"})
      MakeFolder(f);
    WriteFile(folder + "/scan/a.txt", "anna@example.com");
    WriteFile(places.output + "/old", "old@example.com");
    Settings settings;
    settings.scan_folder = folder + "/nowhere";
    settings.output_folder = places.output;
    const std::string options = OptionsBytes(settings);
    WriteFile(places.start + "/options.dat", options);
    if (!here.arrange()) {
      std::printf("[ SKIPPED  ] %s: cannot be made here\n", here.name.c_str());
      continue;
    }
    const std::string path = here.report[0] == '/' ? here.report : places.start + "/" + here.report;
    const std::string before = WhatIsAt(path);
    const auto lists_before = Snapshot(places.output);

    const CliResult r = RunVelnorCliIn(places.start, {"scan", folder + "/scan", "--report", here.report, "--name", "new"});
    if (here.reason.empty()) {
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(ReadFile(path), "address,count,first_file,first_offset\r\nanna@example.com,1,a.txt,0\r\n");
      // A link stays a link, its target written through.
      EXPECT_EQ(WhatIsAt(path).substr(0, 5), before == "nothing" ? "file:" : before.substr(0, 5));
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: The report cannot be written to " + path + ": " + here.reason + "\n");
    EXPECT_EQ(WhatIsAt(path), before);
    EXPECT_EQ(Snapshot(places.output), lists_before);  // no list, no reject files
    EXPECT_EQ(ReadFile(places.start + "/options.dat"), options);  // the folder to scan not stored
  }
}

// A file taken for UTF-16 by its zero bytes alone is read raw too, so a
// decoding scan finds all a plain scan finds in it, first where the plain
// scan first meets it; its UTF-16 text adds the meetings only that reading
// has, under a name of its own. A byte-order mark leaves only the text.
TEST_F(CliDeepTest, AFileTakenForUtf16WithoutAMarkIsReadRawToo) {
  const auto wide = [](const std::string& ascii, bool big_endian) {
    std::string out;
    for (char c : ascii) {
      if (big_endian) out += '\0';
      out += c;
      if (!big_endian) out += '\0';
    }
    return out;
  };
  // More than the 8 KB the kind is told by, then 8-bit text.
  constexpr int kWideLines = 80;
  const std::string line = "Wide text of wide.user@example.com and both.user@example.com.\r\n";
  const std::string tail = "\r\nEight-bit text: byte.user@example.com, both.user@example.com.\r\n";
  const struct {
    const char* file;
    const char* mark;
    bool big_endian;
    const char* text_stream;  // where the UTF-16 text is named
    bool raw_too;
  } cases[] = {
      {"le.txt", "", false, "le.txt!utf-16le", true},
      {"be.txt", "", true, "be.txt!utf-16be", true},
      {"le-bom.txt", "\xff\xfe", false, "le-bom.txt", false},
      {"be-bom.txt", "\xfe\xff", true, "be-bom.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(std::system(("rm -f " + start_ / "scan/*.txt").c_str()), 0);
    std::string bytes = c.mark;
    for (int i = 0; i < kWideLines; ++i) bytes += wide(line, c.big_endian);
    const std::size_t raw_start = bytes.size();
    bytes += tail;
    WriteFile(start_ / ("scan/" + std::string(c.file)), bytes);

    const std::string name = std::string("list-") + c.file;
    const CliResult r = RunVelnorCli({"scan", "--decode", "--report", name + ".csv", "--name", name});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string both_raw = std::to_string(bytes.find("both.user", raw_start));
    const std::string byte_raw = std::to_string(bytes.find("byte.user", raw_start));
    const std::string wide_count = std::to_string(kWideLines);
    const std::string text = c.text_stream;
    std::string expected = "address,count,first_file,first_offset\r\n";
    if (c.raw_too) {
      // The raw reading's meetings come first; the text's add to them.
      expected += "both.user@example.com," + std::to_string(kWideLines + 1) + "," + c.file + "," + both_raw + "\r\n";
      expected += std::string("byte.user@example.com,1,") + c.file + "," + byte_raw + "\r\n";
    } else {
      expected += "both.user@example.com," + wide_count + "," + text + ",39\r\n";
    }
    expected += "wide.user@example.com," + wide_count + "," + text + ",13\r\n";
    EXPECT_EQ(ReadFile(start_ / (name + ".csv")), expected);

    // What a plain scan meets in it, the decoding meets in the same places.
    if (!c.raw_too) continue;
    const CliResult plain = RunVelnorCli({"scan", "--report", name + "-plain.csv", "--name", name + "-plain"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(ReadFile(start_ / (name + "-plain.csv")),
              std::string("address,count,first_file,first_offset\r\n") + "both.user@example.com,1," + c.file +
                  "," + both_raw + "\r\nbyte.user@example.com,1," + c.file + "," + byte_raw + "\r\n");
  }
}

}  // namespace
}  // namespace velnor::test
