// SPDX-License-Identifier: MIT
// The Windows build decodes what zlib and our own code can: gzip files
// (with the bounds, warnings and routes of the full build) and UTF-16 text.
// Every other container it meets is named once as one it has no decoder
// of, and read as it is, so that nothing the plain scan finds in it is
// missed; the warnings are counted like any other.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/gzip_bytes.h"
#include "support/options_support.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

// text as UTF-16, little- or big-endian, with or without a byte-order mark.
std::string Utf16(const std::string& text, bool big_endian, bool mark) {
  std::string out = mark ? (big_endian ? std::string("\xfe\xff") : std::string("\xff\xfe")) : std::string();
  for (const char c : text) {
    out += big_endian ? '\0' : c;
    out += big_endian ? c : '\0';
  }
  return out;
}

// A ustar header and the data of one member, as tar writes it.
std::string Tar(const std::string& name, const std::string& data) {
  std::string header(512, '\0');
  name.copy(header.data(), 99);
  std::string("0000644").copy(header.data() + 100, 7);
  std::string("0000000").copy(header.data() + 108, 7);
  std::string("0000000").copy(header.data() + 116, 7);
  char size[13];
  std::snprintf(size, sizeof(size), "%011o", static_cast<unsigned>(data.size()));
  std::string(size).copy(header.data() + 124, 11);
  std::string("00000000000").copy(header.data() + 136, 11);
  header[156] = '0';
  std::string("ustar").copy(header.data() + 257, 5);
  std::string("00").copy(header.data() + 263, 2);
  unsigned sum = 0;
  for (int i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
  char check[8];
  std::snprintf(check, sizeof(check), "%06o", sum);
  std::string(check, 7).copy(header.data() + 148, 7);
  std::string body = data;
  body.resize((data.size() + 511) / 512 * 512, '\0');
  return header + body + std::string(1024, '\0');
}

// The report's first_file by address.
std::map<std::string, std::string> FirstFiles(const std::string& csv) {
  std::map<std::string, std::string> first;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    if (fields.size() == 4) first[fields[0]] = fields[2];
  }
  return first;
}

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

constexpr const char* kNoDecoder = ": this Windows build has no decoder of ";

TEST(WindowsDecoders, GzipAndUtf16AreDecodedEveryOtherKindIsNamedAndReadAsItIs) {
  test::TempFolder temp;
  test::WriteFile(temp / "options.dat", test::HomeDefaults(temp.path()));  // not the drive root's c:\Lists
  const std::string text = "Write to gz.user@example.com today.\n";
  test::WriteFile(temp / "notes.txt.gz", test::Gzip(text));
  // Files joined: the second member is read too.
  test::WriteFile(temp / "joined.log.gz", test::Gzip("first line\n") + test::Gzip("joined.user@example.com\n"));
  // Cut short: what came before the cut is kept, the cut reported once.
  const std::string long_text = "cut.user@example.com\n" + test::Noise(200000);
  const std::string whole = test::Gzip(long_text);
  test::WriteFile(temp / "cut.txt.gz", whole.substr(0, whole.size() / 2));
  test::WriteFile(temp / "wide.txt.gz", test::Gzip(Utf16("wide.gz.user@example.com\r\n", false, true)));
  test::WriteFile(temp / "wide-le.txt", Utf16(std::string(40, ' ') + "le.user@example.com " + std::string(100, 'a'),
                                              false, false));
  test::WriteFile(temp / "wide-be-bom.txt", Utf16("be.bom.user@example.com\n", true, true));
  // Kinds this build has no decoder of: their plain bytes still count.
  test::WriteFile(temp / "letter.pdf", "%PDF-1.4\n% pdf.raw@example.com\n1 0 obj <<>> endobj\n");
  test::WriteFile(temp / "archive.zip", std::string("PK\x03\x04", 4) + std::string(26, '\0') + "zip.raw@example.com\n");
  test::WriteFile(temp / "bundle.tar.gz", test::Gzip(Tar("folder/b.txt", "tgz.user@example.com\n")));
  test::WriteFile(temp / "notes.txt.bz2", std::string("BZh91AY&SY", 10) + " bz2.raw@example.com\n");
  test::WriteFile(temp / "message.eml", "From: eml.raw@example.com\nSubject: hi\n\nbody\n");

  const test::CliResult r = test::RunVelnorCli({"scan", ".", "--decode", "--report", "where.csv", "--name", "deep"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::map<std::string, std::string> expected = {
      {"gz.user@example.com", "notes.txt.gz!notes.txt"},
      {"joined.user@example.com", "joined.log.gz!joined.log"},
      {"cut.user@example.com", "cut.txt.gz!cut.txt"},
      {"wide.gz.user@example.com", "wide.txt.gz!wide.txt"},
      {"le.user@example.com", "wide-le.txt!utf-16le"},
      {"be.bom.user@example.com", "wide-be-bom.txt"},
      {"pdf.raw@example.com", "letter.pdf"},
      {"zip.raw@example.com", "archive.zip"},
      {"tgz.user@example.com", "bundle.tar.gz!bundle.tar"},
      {"bz2.raw@example.com", "notes.txt.bz2"},
      {"eml.raw@example.com", "message.eml"},
  };
  EXPECT_EQ(FirstFiles(test::ReadFile(temp / "where.csv")), expected);

  // One warning per file (in the walk's order, which is the file system's).
  const std::set<std::string> warnings = {
      "Warning: archive.zip" + std::string(kNoDecoder) + "zip archives (office documents among them), read as it is",
      "Warning: bundle.tar.gz!bundle.tar" + std::string(kNoDecoder) + "tar archives, read as it is",
      "Warning: cut.txt.gz: damaged (truncated gzip input)",
      "Warning: letter.pdf" + std::string(kNoDecoder) + "PDF documents, read as it is",
      "Warning: message.eml" + std::string(kNoDecoder) + "mail, read as it is",
      "Warning: notes.txt.bz2" + std::string(kNoDecoder) + "bzip2 files, read as it is",
  };
  EXPECT_EQ(Lines(r.err), warnings) << r.err;
  EXPECT_NE(r.out.find("\nWarnings: 6\n"), std::string::npos) << r.out;

  const test::CliResult json = test::RunVelnorCli({"scan", ".", "--decode", "--json", "--name", "again"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json summary = nlohmann::json::parse(json.out);
  EXPECT_EQ(summary.at("warnings"), 6) << json.out;
  EXPECT_EQ(summary.at("files_unreadable"), 6) << json.out;
}

TEST(WindowsDecoders, AGzipBombStopsAtTheRatioBoundAndKeepsWhatCameBefore) {
  test::TempFolder temp;
  test::WriteFile(temp / "options.dat", test::HomeDefaults(temp.path()));  // not the drive root's c:\Lists
  // 256 MiB of zeros after an address: about a thousand times its size.
  test::WriteFile(temp / "bomb.txt.gz", test::Gzip("bomb.user@example.com\n", std::size_t{256} << 20));
  test::WriteFile(temp / "after.txt", "after.user@example.com\n");
  const test::CliResult r = test::RunVelnorCli({"scan", ".", "--decode", "--report", "where.csv", "--name", "deep"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "Warning: bomb.txt.gz!bomb.txt: stopped: decodes to more than 200 times its size\n");
  const std::map<std::string, std::string> expected = {{"bomb.user@example.com", "bomb.txt.gz!bomb.txt"},
                                                       {"after.user@example.com", "after.txt"}};
  EXPECT_EQ(FirstFiles(test::ReadFile(temp / "where.csv")), expected);
}

TEST(WindowsDecoders, WithoutTheSwitchesNothingIsDecoded) {
  test::TempFolder temp;
  test::WriteFile(temp / "options.dat", test::HomeDefaults(temp.path()));  // not the drive root's c:\Lists
  test::WriteFile(temp / "notes.txt.gz", test::Gzip("gz.user@example.com\n"));
  test::WriteFile(temp / "mail.txt", "ann@example.de\n");
  const test::CliResult plain = test::RunVelnorCli({"scan", ".", "--recursive", "--name", "plain"});
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(test::ReadFile(temp / "Lists/plain"), "ann@example.de");
}

}  // namespace
}  // namespace velnor
