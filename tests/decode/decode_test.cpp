// SPDX-License-Identifier: MIT
// The decoding layer on files made by real tools: which streams each kind
// of file yields, under which route, with the planted address inside; the
// problems of damaged, encrypted and truncated containers; the bounds; and
// the guard that keeps short or binary files from being read as UTF-16.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "decode/decode.h"
#include "decode/decode_record.h"
#include "support/pdf_builder.h"
#include "support/string_source.h"
#include "support/temp_folder.h"

namespace velnor::decode {

namespace {
// Texts built of parts by appending (GCC 12 at -O3 warns falsely of an
// overlap in a literal + std::to_string).
std::string Joined(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& part : parts) out.append(part);
  return out;
}
std::string PageRoute(int i) { return Joined({"page-", std::to_string(i)}); }
}  // namespace
namespace {

TEST_F(DecodeFixtures, EachKindYieldsItsPlantedAddressUnderItsRoute) {
  const CPlanted cases[] = {
      {"archive.zip", "docs/readme.txt", "zip.user@example.com"},
      {"stored64.zip", "big/zip64.txt", "zip64.user@example.com"},
      {"nested.zip", "level2.zip!level3.tar.gz!deepest.txt", "nested.user@example.com"},
      {"notes.txt.gz", "notes.txt", "gz.user@example.com"},
      {"notes.txt.bz2", "notes.txt", "bz2.user@example.com"},
      {"notes.txt.xz", "notes.txt", "xz.user@example.com"},
      {"bundle.tar", "folder/a.txt", "tar.user@example.com"},
      {"bundle.tar.gz", "folder/b.txt", "tgz.user@example.com"},
      {"bundle.tar.bz2", "folder/c.txt", "tbz.user@example.com"},
      {"bundle.tar.xz", "folder/d.txt", "txz.user@example.com"},
      {"message.eml", "header", "joerg.mueller@example.org"},
      {"message.eml", "1", "qp.user@example.com"},
      {"message.eml", "1", "mail=qp.second@example.com"},
      {"message.eml", "notes.txt", "base64.user@example.com"},
      {"message.eml", "bundle.zip!inside/deep.txt", "attached.zip.user@example.com"},
      {"archive.mbox", "2/header", "sender2@example.net"},
      {"archive.mbox", "3/1", "body3.user@example.net"},
      {"wide-le-bom.txt", "", "le.bom.user@example.com"},
      {"wide-be-bom.txt", "", "be.bom.user@example.com"},
      {"wide-le.txt", "utf-16le", "le.user@example.com"},
      {"wide-be.txt", "utf-16be", "be.user@example.com"},
      {"letter.docx", "word/document.xml", "docx.user@example.com"},
      {"letter.odt", "content.xml", "odt.user@example.com"},
      {"sheet.xlsx", "xl/sharedStrings.xml", "xlsx.user@example.com"},
      {"sheet.ods", "content.xml", "ods.user@example.com"},
      {"slides.pptx", "ppt/slides/slide1.xml", "pptx.user@example.com"},
      {"slides.odp", "content.xml", "odp.user@example.com"},
      {"letter.pdf", "page-1", "pdf.user@example.com"},
      {"letter.pdf", "page-2", "pdf.link@example.com"},
      {"letter.doc", "WordDocument", "doc.user@example.com"},
      {"letter.doc", "WordDocument", "HYPERLINK \"mailto:doc.link@example.com\""},
      {"sheet.xls", "Workbook", "xls.user@example.com"},
      {"sheet.xls", "Workbook", "Łukasz <xls.wide@example.com>"},
      {"slides.ppt", "PowerPoint Document", "ppt.user@example.com"},
      {"letter.doc", "Data!utf-16le", "mailto:doc.link@example.com"},
      {"letter.doc", "SummaryInformation", "Letter"},
      // An address across two pieces of a document, one of them 8-bit.
      {"pieces.doc", "WordDocument", "questions to pcs.user@example.com or call us."},
      {"message.msg", "header", "Reply-To: msg.replyto@example.com"},
      {"message.msg", "body.rtf", "Mail rtf.bold.user@example.com for them."},
      {"message.msg", "properties", "msg.sender@example.com"},
      {"message.msg", "properties", "Sent for <msg.eight@example.com>"},
      {"message.msg", "recipient-1", "msg.recipient@example.com"},
      {"message.msg", "recipient-2", "msg.cc@example.com"},
      {"message.msg", "bundle.zip!inside/readme.txt", "msg.zip.user@example.com"},
      {"message.msg", "Fwd: figures!body", "inner.body@example.com"},
      {"message.msg", "Fwd: figures!attachment-1", "nameless.user@example.com"},
      {"attached-doc.eml", "letter.doc!WordDocument", "eml.user@example.com"},
      {"outlook.eml", "winmail.dat!body.rtf", "tnef.rtf.user@example.com"},
      {"outlook.eml", "winmail.dat!properties", "tnef.sender@example.com\n"},
      {"outlook.eml", "winmail.dat!notes.txt", "tnef.attached@example.com"},
      {"winmail.dat", "body", "Plain body: tnef.plain@example.com"},
      {"winmail.dat", "Forwarded!body", "tnef.inner@example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const CRecord r = Decode(c.file);
    ASSERT_EQ(r.text.count(c.route), 1u) << c.route;
    EXPECT_NE(r.text.at(c.route).find(c.address), std::string::npos) << r.text.at(c.route);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_LE(r.largest_piece, kPieceBytes);
  }
}

TEST_F(DecodeFixtures, DecodedFilesAreNotAlsoReadRaw) {
  for (const char* file : {"archive.zip", "message.eml", "archive.mbox", "letter.pdf", "notes.txt.gz", "letter.doc",
                           "message.msg"}) {
    const CRecord r = Decode(file);
    EXPECT_EQ(r.text.count(""), 0u) << file;
  }
  // Quoted-printable leaves "=3D" and a soft break in the raw bytes; the
  // decoded body holds neither.
  const std::string raw = test::ReadFile(Path("message.eml"));
  EXPECT_NE(raw.find("=3Dqp.second@example.com"), std::string::npos);
  const CRecord mail = Decode("message.eml");
  EXPECT_EQ(mail.text.at("1").find("=3D"), std::string::npos);
  EXPECT_NE(mail.text.at("header").find("Subject: Grüße"), std::string::npos);
}

TEST_F(DecodeFixtures, MembersPassTheFileNameRuleByTheirOwnNames) {
  const CRecord zip = Decode("archive.zip");
  EXPECT_EQ(zip.routes, std::vector<std::string>{"docs/readme.txt"});
  const CRecord mail = Decode("message.eml");
  EXPECT_EQ(mail.text.count("setup.exe"), 0u);
}

TEST_F(DecodeFixtures, BrokenContainersAreReportedOnceAndTheRestIsRead) {
  const CRecord encrypted = Decode("broken/encrypted.zip");
  EXPECT_EQ(encrypted.problems, std::vector<std::string>{"secret.txt: encrypted, not read"});
  EXPECT_NE(encrypted.text.at("open.txt").find("open.user@example.com"), std::string::npos);

  const CRecord truncated = Decode("broken/truncated.zip");
  ASSERT_EQ(truncated.problems.size(), 1u);
  EXPECT_EQ(truncated.problems[0].rfind("second.txt: damaged", 0), 0u) << truncated.problems[0];
  EXPECT_NE(truncated.text.at("first.txt").find("first.user@example.com"), std::string::npos);

  const CRecord damaged = Decode("broken/damaged.zip");
  ASSERT_EQ(damaged.problems.size(), 1u);
  EXPECT_EQ(damaged.problems[0].rfind("bad.txt: damaged", 0), 0u) << damaged.problems[0];
}

// A compound file the library cannot open is said to be so and read as it
// is; one cut short is read as far as it goes, and said to be cut; an
// encrypted document is said to be encrypted and its text not read. Each
// gets one warning, however many streams it loses.
TEST_F(DecodeFixtures, BrokenCompoundFilesGetOneWarningEach) {
  const CRecord damaged = Decode("broken/damaged.xls");
  EXPECT_EQ(damaged.problems, std::vector<std::string>{": damaged (not a readable compound file)"});
  EXPECT_EQ(damaged.routes, std::vector<std::string>{""});

  const CRecord truncated = Decode("broken/truncated.doc");
  EXPECT_EQ(truncated.problems, std::vector<std::string>{": damaged (cut short), read in part"});
  // Its last sector held the rest of its directory: the streams named
  // before it are read.
  EXPECT_EQ(truncated.routes, (std::vector<std::string>{"Ole", "1Table", "1Table!utf-16le", "CompObj"}));

  const CRecord encrypted = Decode("broken/encrypted.doc");
  EXPECT_EQ(encrypted.problems, std::vector<std::string>{"WordDocument: encrypted, not read"});
  EXPECT_EQ(encrypted.text.count("WordDocument"), 0u);
  EXPECT_EQ(encrypted.text.count(""), 0u);

  // Every cut of a document: one warning at most, never a fault.
  const std::string whole = test::ReadFile(Path("letter.doc"));
  for (std::size_t cut = 0; cut < whole.size(); cut += 37) {
    const CRecord r = DecodeBytes("cut.doc", whole.substr(0, cut));
    // Shorter than its signature, it is no compound file at all.
    EXPECT_EQ(r.problems.size(), cut >= 8 ? 1u : 0u) << cut;
  }
}

// Inside a message, an attached message is one more level of nesting: with
// room for the message only, the attached one is named and not read.
TEST_F(DecodeFixtures, AnAttachedMessageCountsTowardsTheNestingLimit) {
  CDecodeOptions shallow = Options();
  shallow.max_depth = 1;
  const CRecord r = Decode("message.msg", shallow);
  EXPECT_EQ(r.problems, (std::vector<std::string>{"bundle.zip: nested too deep, read as it is",
                                                  "Fwd: figures: nested too deep, not read"}));
  EXPECT_EQ(r.text.count("Fwd: figures!body"), 0u);
  EXPECT_EQ(r.text.count("body.rtf"), 1u);
}

// Off by the switches: a document is bytes without documents, a message's
// properties are streams like any without mail.
TEST_F(DecodeFixtures, CompoundFilesFollowTheirSwitches) {
  CDecodeOptions no_documents = Options();
  no_documents.documents = false;
  EXPECT_EQ(Decode("letter.doc", no_documents).routes, std::vector<std::string>{""});
  EXPECT_EQ(Decode("message.msg", no_documents).text.count("body.rtf"), 1u);
  CDecodeOptions no_mail = Options();
  no_mail.mail_and_utf16 = false;
  const CRecord msg = Decode("message.msg", no_mail);
  EXPECT_EQ(msg.text.count("body.rtf"), 0u);
  EXPECT_EQ(msg.text.count("__substg1.0_0C1F001F!utf-16le"), 1u);
}

// A compressed stream cut short keeps all it held before the cut (a tar.gz
// cut in its first 64 KB still yields its first member's beginning), and is
// told of once, not again by the tar reader; joined streams are one; a tar
// is told by its header, not by a block of zeros.
// A zip member compressed with a method the archive library lacks is named
// as not read, not as damaged, and the members after it are read.
TEST(Decode, AMemberOfAnUnsupportedMethodIsNamedAndTheRestIsRead) {
  test::TempFolder folder;
  const std::string command =
      "python3 -c \"import struct, zipfile\n"
      "p = '" + folder / "m.zip" + "'\n"
      "with zipfile.ZipFile(p, 'w') as z:\n"
      " z.writestr('a.txt', b'anna@example.com'); z.writestr('b.txt', b'bert@example.com')\n"
      "b = bytearray(open(p, 'rb').read())\n"
      "b[8:10] = struct.pack('<H', 9)\n"  // the first local header's method: deflate64
      "i = b.find(b'PK\\x01\\x02'); b[i + 10:i + 12] = struct.pack('<H', 9)\n"
      "open(p, 'wb').write(b)\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const CRecord r = DecodeBytes("m.zip", test::ReadFile(folder / "m.zip"));
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].rfind("a.txt: not read (Unsupported ZIP compression method (9", 0), 0u) << r.problems[0];
  ASSERT_EQ(r.text.count("b.txt"), 1u);
  EXPECT_EQ(r.text.at("b.txt"), "bert@example.com");
}

TEST(Decode, CompressedStreamsAreReadToTheLastByteThatCanBeHad) {
  test::TempFolder folder;
  const std::string command = "python3 -c \"import gzip, io, os, tarfile\ndata = b'tar.person@example.com ' + "
                              "os.urandom(100000)\nbuffer = io.BytesIO()\nwith tarfile.open(fileobj=buffer, mode='w:gz') "
                              "as t:\n info = tarfile.TarInfo('t.txt')\n info.size = len(data)\n t.addfile(info, "
                              "io.BytesIO(data))\npacked = buffer.getvalue()\nopen('" + folder.path() +
                              "/cut.tar.gz', 'wb').write(packed[:len(packed) // 2])\nwhole = gzip.compress(b'one "
                              "one.person@example.com ', mtime=0) + gzip.compress(b'two two.person@example.com', mtime=0)"
                              "\nopen('" + folder.path() + "/joined.txt.gz', 'wb').write(whole)\nopen('" +
                              folder.path() + "/zeros.bin.gz', 'wb').write(gzip.compress(bytes(4096) + "
                              "b'after.zeros@example.com', mtime=0))\nimport base64, bz2\nblocks = bz2.compress(b'bz."
                              "first@example.com ' + base64.encodebytes(os.urandom(300000)), 1)\nopen('" +
                              folder.path() + "/cut.txt.bz2', 'wb').write(blocks[:len(blocks) * 2 // 3])\"";
  ASSERT_EQ(std::system(command.c_str()), 0);

  CRecord r = DecodeBytes("cut.tar.gz", test::ReadFile(folder / "cut.tar.gz"));
  EXPECT_EQ(r.problems, std::vector<std::string>{": damaged (truncated gzip input)"});
  ASSERT_EQ(r.text.count("t.txt"), 1u);
  EXPECT_EQ(r.text.at("t.txt").rfind("tar.person@example.com", 0), 0u);

  // gzip files joined one after the other are one stream.
  r = DecodeBytes("joined.txt.gz", test::ReadFile(folder / "joined.txt.gz"));
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.text.at("joined.txt"), "one one.person@example.com two two.person@example.com");

  // What begins with a block of zeros is no empty tar.
  r = DecodeBytes("zeros.bin.gz", test::ReadFile(folder / "zeros.bin.gz"));
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.text.at("zeros.bin"), std::string(4096, '\0') + "after.zeros@example.com");

  // bzip2 the same, to the last whole block before the cut.
  r = DecodeBytes("cut.txt.bz2", test::ReadFile(folder / "cut.txt.bz2"));
  EXPECT_EQ(r.problems, std::vector<std::string>{": damaged (truncated bzip2 input)"});
  EXPECT_EQ(r.text.at("cut.txt").rfind("bz.first@example.com", 0), 0u);
}

TEST(Decode, AFileThatOnlyLooksLikeAContainerIsReadRaw) {
  // Begins like a PDF document and is none: reported, then read as it is.
  const std::string bytes = "%PDF-1.4 not really anna@example.com";
  const CRecord r = DecodeBytes("x.dat", bytes);
  ASSERT_EQ(r.routes, std::vector<std::string>{""});
  EXPECT_EQ(r.text.at(""), bytes);
  EXPECT_EQ(r.problems, std::vector<std::string>{": damaged document"});
}

TEST(Decode, Utf16IsDetectedOnlyFromALongSampleOfText) {
  const auto wide = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
      out += c;
      out += '\0';
    }
    return out;
  };
  const std::string line = "Contact anna@example.com for the figures of this quarter.\r\n";
  std::string long_text;
  for (int i = 0; i < 6; ++i) long_text += line;

  // Long wide text without a mark: transcoded, after its raw bytes.
  const CRecord transcoded = DecodeBytes("a.txt", wide(long_text));
  EXPECT_EQ(transcoded.routes, (std::vector<std::string>{"", "utf-16le"}));
  EXPECT_EQ(transcoded.text.at("utf-16le"), long_text);
  // Short wide text without a mark is too little to judge: as it is.
  EXPECT_EQ(DecodeBytes("a.txt", wide(line)).text.at(""), wide(line));
  // ASCII of any length, and binary bytes with zeros, stay as they are.
  EXPECT_EQ(DecodeBytes("a.txt", "ab").text.at(""), "ab");
  EXPECT_EQ(DecodeBytes("a.txt", long_text).text.at(""), long_text);
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>(i % 7 == 0 ? 0 : (i * 37) % 256);
  EXPECT_EQ(DecodeBytes("a.bin", binary).text.at(""), binary);
  // A lone surrogate stands as a byte no address holds.
  std::string broken = wide("anna@exa") + std::string("\x00\xd8", 2) + wide("mple.com ") + wide(long_text);
  const std::string decoded = DecodeBytes("a.txt", broken).text.at("utf-16le");
  EXPECT_EQ(decoded.rfind("anna@exa?mple.com ", 0), 0u) << decoded;
}

// A file read raw and then again as UTF-16 text that cannot be opened the
// second time keeps its raw stream and says what it lost.
TEST(Decode, AWideFileThatCannotBeOpenedAgainIsReportedAfterItsRawStream) {
  std::string bytes;
  for (int i = 0; i < 200; ++i) bytes += std::string("a\0n\0n\0a\0@\0x\0.\0y\0 \0", 18);
  CRecord record;
  CRecordingSink sink(record);
  int opened = 0;
  EXPECT_TRUE(DecodeFile("a.txt", [&]() -> std::unique_ptr<IByteSource> {
    if (opened++ > 0) return nullptr;
    return std::make_unique<CStringSource>(bytes);
  }, sink, Options()));
  EXPECT_EQ(record.routes, std::vector<std::string>{""});
  EXPECT_EQ(record.text.at(""), bytes);
  EXPECT_EQ(record.problems, std::vector<std::string>{": could not be opened again to read it as UTF-16 text"});
}

TEST(Decode, SwitchesTurnTheKindsOff) {
  CDecodeOptions no_documents = Options();
  no_documents.documents = false;
  const std::string gz = std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  EXPECT_EQ(DecodeBytes("a.gz", gz, no_documents).routes, std::vector<std::string>{""});
  CDecodeOptions no_mail = Options();
  no_mail.mail_and_utf16 = false;
  EXPECT_EQ(DecodeBytes("a.eml", "From: a@b.c\n\nhi", no_mail).routes, std::vector<std::string>{""});
  EXPECT_EQ(DecodeBytes("a.eml", "From: a@b.c\n\nhi").routes, (std::vector<std::string>{"header", "1"}));
}

// Member names past ASCII: a zip that marks its names as UTF-8, and tars
// holding UTF-8 and 8-bit names as they are. None may be passed by.
TEST(Decode, MembersNamedPastAsciiAreRead) {
  test::TempFolder folder;
  const std::string command =
      "python3 -c \"import io, tarfile, zipfile\n"
      "folder = '" + folder.path() + "'\n"
      "with zipfile.ZipFile(folder + '/names.zip', 'w') as z:\n"
      " z.writestr('caf\\u00e9.txt', b'cafe.owner@example.com')\n"
      " z.writestr('\\u65e5\\u672c/\\u8a9e.txt', b'nihon.user@example.com')\n"
      "for name, encoding in (('utf8.tar', 'utf-8'), ('latin1.tar', 'latin-1')):\n"
      " with tarfile.open(folder + '/' + name, 'w', format=tarfile.GNU_FORMAT, encoding=encoding) as t:\n"
      "  data = b'tar.user@example.com'\n"
      "  info = tarfile.TarInfo('gr\\u00fc\\u00dfe.txt')\n"
      "  info.size = len(data)\n"
      "  t.addfile(info, io.BytesIO(data))\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const CRecord zip = DecodeBytes("names.zip", test::ReadFile(folder / "names.zip"));
  EXPECT_EQ(zip.routes, (std::vector<std::string>{"caf\xc3\xa9.txt", "\xe6\x97\xa5\xe6\x9c\xac/\xe8\xaa\x9e.txt"}));
  EXPECT_EQ(zip.text.at("caf\xc3\xa9.txt"), "cafe.owner@example.com");
  EXPECT_TRUE(zip.problems.empty());
  const struct {
    const char* file;
    const char* member;
  } tars[] = {{"utf8.tar", "gr\xc3\xbc\xc3\x9f" "e.txt"}, {"latin1.tar", "gr\xfc\xdf" "e.txt"}};
  for (const auto& t : tars) {
    SCOPED_TRACE(t.file);
    const CRecord r = DecodeBytes(t.file, test::ReadFile(folder / t.file));
    EXPECT_EQ(r.routes, std::vector<std::string>{t.member});
    EXPECT_TRUE(r.problems.empty());
  }
}

// Each compression as its own tool writes it, on its own and inside a tar:
// the member's text under the name it has there. lzop is read by the
// archive library only through its program, which a scan never runs.
TEST(Decode, EveryCompressionIsReadOnItsOwnAndInsideTar) {
  const std::string dir = VELNOR_SOURCE_DIR "/tests/fixtures/deep/compressed/";
  for (const char* kind : {"zst", "lz4", "lz", "Z", "lzma"}) {
    SCOPED_TRACE(kind);
    const struct {
      std::string file;
      std::string route;
      std::string address;
    } cases[] = {
        {std::string("notes.txt.") + kind, "notes.txt", std::string(kind) + ".user@example.com"},
        {std::string("bundle.tar.") + kind, "folder/m.txt", std::string("t") + kind + ".user@example.com"},
    };
    for (const auto& c : cases) {
      const CRecord r = DecodeBytes(c.file, test::ReadFile(dir + c.file));
      EXPECT_EQ(r.routes, std::vector<std::string>{c.route}) << c.file;
      ASSERT_EQ(r.text.count(c.route), 1u) << c.file;
      EXPECT_NE(r.text.at(c.route).find(c.address), std::string::npos) << c.file;
      EXPECT_TRUE(r.problems.empty()) << c.file << ": " << r.problems.front();
    }
  }
  for (const char* file : {"notes.txt.lzo", "bundle.tar.lzo"}) {
    const CRecord r = DecodeBytes(file, test::ReadFile(dir + file));
    EXPECT_EQ(r.problems, std::vector<std::string>{": needs an external program, not read"}) << file;
    EXPECT_TRUE(r.routes.empty()) << file;
  }
  // A zstd window is bounded like an lzma dictionary: 64 MiB is read, more
  // is named and not read.
  CRecord fits = DecodeBytes("window26.txt.zst", test::ReadFile(dir + "window26.txt.zst"));
  EXPECT_TRUE(fits.problems.empty());
  EXPECT_NE(fits.text["window26.txt"].find("window26.user@example.com"), std::string::npos);
  const CRecord big = DecodeBytes("window27.txt.zst", test::ReadFile(dir + "window27.txt.zst"));
  ASSERT_EQ(big.problems.size(), 1u);
  EXPECT_NE(big.problems[0].find("bytes of memory to decode, not read"), std::string::npos) << big.problems[0];
  EXPECT_EQ(big.text.count("window27.txt"), 0u);

  // The same, nested: a zstd tar inside a zip is read to its member.
  const std::string zip = [&] {
    test::TempFolder folder;
    const std::string command = "python3 -c \"import zipfile; zipfile.ZipFile('" + folder / "a.zip" +
                                "', 'w').write('" + dir + "bundle.tar.zst', 'inner.tar.zst')\"";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return test::ReadFile(folder / "a.zip");
  }();
  const CRecord r = DecodeBytes("a.zip", zip);
  EXPECT_EQ(r.routes, std::vector<std::string>{"inner.tar.zst!folder/m.txt"});
  EXPECT_TRUE(r.problems.empty());
}

// The file at path on disk, read in order through a descriptor; its
// openings for the readers at random are either its own (the file opened
// again) or duplicates of the source's descriptor, which share its offset,
// as where the system cannot open a file again.
class CDiskSource final : public IByteSource {
 public:
  CDiskSource(const std::string& path, bool shared, int& openings)
      : path_(path), shared_(shared), openings_(openings), descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~CDiskSource() override { ::close(descriptor_); }
  std::size_t Read(void* buffer, std::size_t n) override {
    const ssize_t got = ::read(descriptor_, buffer, n);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
  std::unique_ptr<IOpenedFile> OpenOnDisk() override {
    struct stat st {};
    if (::fstat(descriptor_, &st) != 0) return nullptr;
    const int opening = shared_ ? ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0) : ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (opening < 0) return nullptr;
    ++openings_;
    return std::make_unique<COpenedFile>(opening, static_cast<std::uint64_t>(st.st_size));
  }

 private:
  std::string path_;
  bool shared_;
  int& openings_;
  int descriptor_;
};

// A document or archive read at random gives on disk what it gives in
// memory, through openings of its own or ones that share the source's
// offset (which the sniff moved), and no opening is left open.
TEST_F(DecodeFixtures, AFileReadAtRandomOnDiskGivesWhatItGivesInMemory) {
  const struct {
    std::string path;
    int openings;  // at least: the PDF document is mapped to be weighed, then opened
  } files[] = {
      {Path("letter.pdf"), 2},
      {Path("letter.doc"), 1},
      {Path("pieces.doc"), 1},
      {Path("message.msg"), 1},
      {VELNOR_SOURCE_DIR "/tests/fixtures/deep/compressed/bundle.7z", 1},
  };
  const auto open_descriptors = [] { return test::ListFolder("/proc/self/fd").size(); };
  for (const auto& f : files) {
    const std::string name = BaseName(f.path);
    SCOPED_TRACE(name);
    const CRecord in_memory = DecodeBytes(name, test::ReadFile(f.path));
    ASSERT_FALSE(in_memory.routes.empty());
    EXPECT_TRUE(in_memory.problems.empty()) << in_memory.problems.front();
    enum How { kFileSystem, kOwn, kShared };
    for (const How how : {kFileSystem, kOwn, kShared}) {
      SCOPED_TRACE(how == kFileSystem ? "the file system's" : how == kOwn ? "its own" : "sharing the offset");
      int openings = 0;
      const SourceOpener open =
          how == kFileSystem
              ? DiskOpener(f.path)
              : SourceOpener([&] { return std::make_unique<CDiskSource>(f.path, how == kShared, openings); });
      const std::size_t before = open_descriptors();
      CRecord r;
      CRecordingSink sink(r);
      ASSERT_TRUE(DecodeFile(name, open, sink, Options()));
      EXPECT_EQ(open_descriptors(), before);
      EXPECT_EQ(r.routes, in_memory.routes);
      EXPECT_EQ(r.text, in_memory.text);
      EXPECT_EQ(r.problems, in_memory.problems);
      if (how != kFileSystem) {
        EXPECT_GE(openings, f.openings);
      }
    }
  }
}

// A 7z archive, which keeps its index at its end, is read at random: on
// disk through the file's descriptor, held in memory otherwise and inside
// another archive; its members are named as in any archive. One cut short
// is named once.
TEST(Decode, A7zArchiveIsReadOnDiskInMemoryAndNested) {
  const std::string path = VELNOR_SOURCE_DIR "/tests/fixtures/deep/compressed/bundle.7z";
  const std::string archive = test::ReadFile(path);
  test::TempFolder folder;
  const std::string command = "python3 -c \"import zipfile; zipfile.ZipFile('" + folder / "a.zip" +
                              "', 'w').write('" + path + "', 'inner.7z')\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string zip = test::ReadFile(folder / "a.zip");
  const std::string cut = archive.substr(0, archive.size() - 40);
  const struct {
    const char* what;
    const char* file;
    SourceOpener open;
    std::vector<std::string> routes;
    std::vector<std::string> problems;
  } cases[] = {
      {"on disk", "bundle.7z", DiskOpener(path), {"folder/m.txt", "notes.txt"}, {}},
      {"in memory", "bundle.7z", [&] { return std::make_unique<CStringSource>(archive); },
       {"folder/m.txt", "notes.txt"}, {}},
      {"inside a zip", "a.zip", [&] { return std::make_unique<CStringSource>(zip); },
       {"inner.7z!folder/m.txt", "inner.7z!notes.txt"}, {}},
      {"cut short", "cut.7z", [&] { return std::make_unique<CStringSource>(cut); }, {""}, {"one"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecord r;
    CRecordingSink sink(r);
    ASSERT_TRUE(DecodeFile(c.file, c.open, sink, Options()));
    EXPECT_EQ(r.routes, c.routes);
    EXPECT_EQ(r.problems.size(), c.problems.size());
    if (c.problems.empty()) {
      const std::string prefix = c.routes[0].substr(0, c.routes[0].find("folder/"));
      EXPECT_NE(r.text[prefix + "folder/m.txt"].find("t7z.user@example.com"), std::string::npos);
      EXPECT_NE(r.text[prefix + "notes.txt"].find("7z.user@example.com"), std::string::npos);
    } else {
      // Read as it is, as any file that only looked like a container.
      EXPECT_EQ(r.text[""], cut);
    }
  }
}

// A 7z member is bounded as any archive member, not by a tighter bound of
// its own: the memory its decoder takes is weighed from the coders'
// properties in the archive's header (packed or not), held of the budget
// as the dictionary fills over the members of its folder and given back at
// the end; an archive whose dictionary no budget gives is read until the
// dictionary would outgrow it, and a bomb stops at the ratio bound past the
// common floor.
TEST(Decode, A7zArchiveIsBoundedByWhatItsDecoderTakes) {
  test::TempFolder folder;
  const auto make = [&](const std::string& name, const std::string& arguments) {
    const std::string command =
        "python3 " VELNOR_SOURCE_DIR "/tests/support/make_7z.py " + folder / name + " " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  };
  // 65 MiB of a mail server's log: past the floor, at a ratio real text has.
  make("log.7z", "--packed-header --dictionary 16777216 mail.log=log:65");
  make("small.7z", "a.txt=log:0 b.txt=zeros:1");
  // A dictionary far larger than what it decodes to takes no more than that.
  make("large.7z", "--dictionary 1610612736 a.txt=zeros:1");
  // Past what a decoder may take: read until its dictionary would outgrow it.
  make("huge.7z", "--dictionary 1610612736 a.txt=log:75");
  // Headers that would have the library hold more than any archive needs:
  // a record for each of a million folders, 100 MiB of header.
  make("folders.7z", "--packed-header --folders 1048577 a.txt=log:0");
  make("padded.7z", "--packed-header --header-padding 100 a.txt=log:0");
  make("bomb.7z", "zeros.txt=zeros:70");
  make("bombs.7z", "zeros.txt=zeros:70 after.txt=log:0");
  constexpr std::uint64_t kMiB = 1u << 20;
  const struct {
    const char* name;
    std::vector<std::string> routes;
    std::vector<std::string> problems;  // how each begins
    std::uint64_t least;  // held of the budget at its peak
    std::uint64_t most;
  } cases[] = {
      {"log.7z", {"mail.log"}, {}, 16 * kMiB, 19 * kMiB},
      // A 64 MiB dictionary, of which what the members decoded to is touched.
      {"small.7z", {"a.txt", "b.txt"}, {}, 1 * kMiB, 6 * kMiB},
      {"large.7z", {"a.txt"}, {}, 1 * kMiB, 6 * kMiB},
      {"huge.7z", {"a.txt"}, {"a.txt: stopped: needs more than 72417336 bytes of memory to decode further"},
       64 * kMiB, 72 * kMiB},
      {"folders.7z", {}, {": needs more than "}, 0, 0},
      {"padded.7z", {}, {": needs more than "}, 0, 0},
      {"bomb.7z", {"zeros.txt"}, {"zeros.txt: stopped: decodes to more than 200 times its size"}, 64 * kMiB,
       68 * kMiB},
      // Its rest, and the member after it in its folder, are found only by
      // decoding it whole.
      {"bombs.7z",
       {"zeros.txt"},
       {"zeros.txt: stopped: decodes to more than 200 times its size",
        ": members after zeros.txt not read: its end cannot be found without decoding it whole"},
       64 * kMiB,
       68 * kMiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingBudget budget;
    CDecodeOptions options = Options();
    options.memory = &budget;
    CRecord r;
    CRecordingSink sink(r);
    ASSERT_TRUE(DecodeFile(c.name, DiskOpener(folder / c.name), sink, options));
    EXPECT_EQ(r.routes, c.routes);
    ASSERT_EQ(r.problems.size(), c.problems.size()) << (r.problems.empty() ? "" : r.problems.front());
    for (std::size_t i = 0; i < c.problems.size(); ++i)
      EXPECT_EQ(r.problems[i].compare(0, c.problems[i].size(), c.problems[i]), 0) << r.problems[i];
    EXPECT_EQ(budget.held, 0u);
    EXPECT_GE(budget.peak, c.least);
    EXPECT_LE(budget.peak, c.most);
    if (c.routes == std::vector<std::string>{"mail.log"}) {
      // Whole: its first and last lines.
      EXPECT_GT(r.size[c.routes[0]], 65 * kMiB);
      EXPECT_NE(r.text[c.routes[0]].find("first.person@example.com"), std::string::npos);
      EXPECT_NE(r.tail[c.routes[0]].find("last.person@example.com"), std::string::npos);
    }
  }
}

// A 7z archive damaged in its data or its index is named once: what its
// member gave before the damage is kept, and an archive whose index does
// not read is read as it is.
TEST(Decode, ADamaged7zArchiveIsNamedOnce) {
  test::TempFolder folder;
  const std::string command = "python3 " VELNOR_SOURCE_DIR "/tests/support/make_7z.py " + folder / "a.7z" +
                              " --packed-header mail.log=log:1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string archive = test::ReadFile(folder / "a.7z");
  std::string data = archive;
  for (std::size_t i = 0; i < 64; ++i) data[data.size() / 2 + i] = static_cast<char>(data[data.size() / 2 + i] ^ 0x5a);
  std::string index = archive;
  index[index.size() - 10] = static_cast<char>(index[index.size() - 10] ^ 0x5a);
  const struct {
    const char* what;
    const std::string& bytes;
    std::vector<std::string> routes;
  } cases[] = {{"its data", data, {"mail.log"}}, {"its index", index, {""}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CRecord r = DecodeBytes("a.7z", c.bytes);
    EXPECT_EQ(r.routes, c.routes);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find(": damaged"), std::string::npos) << r.problems[0];
  }
  CRecord r = DecodeBytes("a.7z", data);
  EXPECT_NE(r.text["mail.log"].find("first.person@example.com"), std::string::npos);
}

// The largest standard presets (xz -9 and -9e, and their lzma and lzip
// forms) ask for 64 MiB of dictionary and are read; a stream that asks for
// more is named and not read, whatever its container.
TEST(Decode, LzmaStreamsAreReadUpToTheDictionaryOfTheLargestPreset) {
  test::TempFolder folder;
  const std::string command =
      "python3 -c \"import lzma, struct, zlib\n"
      "text = b'anna@example.com'\n"
      "def lzip(dict_size):\n"
      " raw = lzma.compress(text, format=lzma.FORMAT_RAW, filters=[{'id': lzma.FILTER_LZMA1, 'dict_size': dict_size, "
      "'lc': 3, 'lp': 0, 'pb': 2}])\n"
      " code = dict_size.bit_length() - 1\n"
      " member = b'LZIP\\x01' + bytes([code]) + raw\n"
      " return member + struct.pack('<IQQ', zlib.crc32(text), len(text), len(member) + 20)\n"
      "for name, size in (('fits', 64 << 20), ('big', 128 << 20)):\n"
      " f = [{'id': lzma.FILTER_LZMA2, 'preset': 9 | lzma.PRESET_EXTREME, 'dict_size': size}]\n"
      " open('" + folder.path() + "/' + name + '.txt.xz', 'wb').write(lzma.compress(text, filters=f))\n"
      " f[0]['id'] = lzma.FILTER_LZMA1\n"
      " open('" + folder.path() + "/' + name + '.txt.lzma', 'wb').write(lzma.compress(text, format=lzma.FORMAT_ALONE, "
      "filters=f))\n"
      " open('" + folder.path() + "/' + name + '.txt.lz', 'wb').write(lzip(size))\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* suffix : {".xz", ".lzma", ".lz"}) {
    SCOPED_TRACE(suffix);
    const std::string fits = std::string("fits.txt") + suffix;
    CRecord r = DecodeBytes(fits, test::ReadFile(folder / fits));
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(r.text["fits.txt"], "anna@example.com");

    const std::string big = std::string("big.txt") + suffix;
    r = DecodeBytes(big, test::ReadFile(folder / big));
    ASSERT_EQ(r.problems.size(), 1u);
    const std::string& problem = r.problems.front();
    const std::string head = ": needs more than ";
    const std::string tail = " bytes of memory to decode, not read";
    ASSERT_EQ(problem.compare(0, head.size(), head), 0) << problem;
    ASSERT_GT(problem.size(), head.size() + tail.size());
    EXPECT_EQ(problem.substr(problem.size() - tail.size()), tail) << problem;
    // The dictionary and liblzma's own state beside it, not twice that.
    const std::uint64_t limit = std::stoull(problem.substr(head.size()));
    EXPECT_GT(limit, std::uint64_t{64} << 20);
    EXPECT_LT(limit, std::uint64_t{72} << 20);
    EXPECT_EQ(r.text.count("big.txt"), 0u);
  }
}

TEST(Decode, AMessageTooLargeToHoldIsReadInPartAndSaidSo) {
  CDecodeOptions small = Options();
  small.max_buffered_bytes = 1024;  // a message may take twice that
  const std::string mail = "From: anna@example.com\nSubject: long\n\n" + std::string(10000, 'x') + " end@example.com\n";
  const CRecord r = DecodeBytes("a.eml", mail, small);
  EXPECT_EQ(r.problems, std::vector<std::string>{": message 1 too large, read in part"});
  EXPECT_NE(r.text.at("header").find("anna@example.com"), std::string::npos);
  EXPECT_EQ(r.text.at("1").find("end@example.com"), std::string::npos);
}

// A zip of one member of zeros, written by python's zipfile.
std::string ZerosZip(const test::TempFolder& folder, long long megabytes) {
  const std::string path = folder / "bomb.zip";
  const std::string command = "python3 -c \"import zipfile\nwith zipfile.ZipFile('" + path +
                              "', 'w', zipfile.ZIP_DEFLATED) as z:\n with z.open('zeros.txt', 'w', force_zip64=True) as m:\n"
                              "  block = bytes(1 << 20)\n  for i in range(" + std::to_string(megabytes) +
                              "): m.write(block)\"";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return test::ReadFile(path);
}

TEST(Decode, BoundsStopAMemberAsSoonAsTheyAreReached) {
  test::TempFolder folder;
  const std::string bomb = ZerosZip(folder, 200);

  // 200 MB of zeros in about 200 KB: the ratio stops it early.
  CRecord r = DecodeBytes("bomb.zip", bomb);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0], "zeros.txt: stopped: decodes to more than 200 times its size");
  EXPECT_LT(r.text.at("zeros.txt").size(), 64u << 20);

  // With the ratio out of the way, the size bound stops it.
  CDecodeOptions sized = Options();
  sized.max_ratio = 1u << 30;
  sized.max_decoded_bytes = 10u << 20;
  r = DecodeBytes("bomb.zip", bomb, sized);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0], "zeros.txt: stopped: decodes to more than 10485760 bytes");
}

// A bomb among a zip's members is cut, and the members after it are read:
// the library skips its compressed bytes when the member's header gives
// their count. A member that only ends with a descriptor after its data
// cannot be skipped without decoding it whole, so what follows it is given
// up, and said so.
// A real report or log of a few megabytes compresses far better than the
// ratio bound allows: below the floor it is read whole, on its own, as a
// member and as several members of one file, the last address included.
TEST(Decode, HighlyCompressibleFilesOfAFewMegabytesAreNeverCut) {
  test::TempFolder folder;
  const std::string command =
      "python3 -c \"import gzip, io, lzma, tarfile, zipfile\n"
      "page = b'<tr><td class=passed>test/Case.java</td><td>Passed. Execution successful</td></tr>\\n' * 40000\n"
      "page += b'<p>last.row@example.com</p>\\n'\n"
      "d = '" + folder.path() + "/'\n"
      "open(d + 'report.html.gz', 'wb').write(gzip.compress(page, 9))\n"
      "open(d + 'report.html.xz', 'wb').write(lzma.compress(page, preset=9))\n"
      "with zipfile.ZipFile(d + 'report.zip', 'w', zipfile.ZIP_DEFLATED) as z: z.writestr('report.html', page)\n"
      "b = io.BytesIO()\n"
      "with tarfile.open(fileobj=b, mode='w:gz') as t:\n"
      " for n in range(4):\n"
      "  i = tarfile.TarInfo('html/%d.html' % n); i.size = len(page); t.addfile(i, io.BytesIO(page))\n"
      "open(d + 'report.tar.gz', 'wb').write(b.getvalue())\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const struct {
    const char* file;
    std::size_t streams;
  } cases[] = {{"report.html.gz", 1}, {"report.html.xz", 1}, {"report.zip", 1}, {"report.tar.gz", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = test::ReadFile(folder / c.file);
    const CRecord r = DecodeBytes(c.file, bytes);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    ASSERT_EQ(r.tail.size(), c.streams);
    for (const auto& [route, tail] : r.tail) EXPECT_NE(tail.find("last.row@example.com"), std::string::npos) << route;
    // Far past the ratio bound, as the files it stands for are.
    std::uint64_t decoded = 0;
    for (const auto& [route, size] : r.size) decoded += size;
    EXPECT_GT(decoded, 200 * bytes.size());
  }
}

TEST(Decode, TheMembersAfterABombAreReadWhereItsEndIsKnown) {
  test::TempFolder folder;
  const std::string command =
      "python3 -c \"import zipfile\nclass Stream:\n def __init__(s, f): s.f, s.n = f, 0\n"
      " def write(s, b): s.n += len(b); return s.f.write(b)\n def tell(s): return s.n\n def flush(s): pass\n"
      "for name, seekable in (('sized.zip', True), ('streamed.zip', False)):\n"
      " f = open('" + folder.path() + "/' + name, 'wb')\n"
      " with zipfile.ZipFile(f if seekable else Stream(f), 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "  with z.open('zeros.txt', 'w', force_zip64=True) as m:\n"
      "   for i in range(100): m.write(bytes(1 << 20))\n"
      "  z.writestr('after.txt', b'after.bomb@example.com')\n"
      " f.close()\"";
  ASSERT_EQ(std::system(command.c_str()), 0);

  CRecord r = DecodeBytes("sized.zip", test::ReadFile(folder / "sized.zip"));
  EXPECT_EQ(r.problems, std::vector<std::string>{"zeros.txt: stopped: decodes to more than 200 times its size"});
  ASSERT_EQ(r.text.count("after.txt"), 1u);
  EXPECT_EQ(r.text.at("after.txt"), "after.bomb@example.com");

  r = DecodeBytes("streamed.zip", test::ReadFile(folder / "streamed.zip"));
  EXPECT_EQ(r.problems, (std::vector<std::string>{
                            "zeros.txt: stopped: decodes to more than 200 times its size",
                            ": members after zeros.txt not read: its end cannot be found without decoding it whole"}));
  EXPECT_EQ(r.text.count("after.txt"), 0u);
}

// A compressed file inside a compressed file, however deep, is nested like
// any container: the library is not left to stack its own filters, whose
// count has a limit of another name.
TEST(Decode, ACompressedFileNestedInItselfStopsAtTheNestingBound) {
  test::TempFolder folder;
  const std::string command = "python3 -c \"import gzip\nfor depth in (4, 30, 1000):\n data = b'inner@example.com'\n"
                              " for i in range(depth): data = gzip.compress(data, mtime=0)\n"
                              " open('" + folder.path() + "/%d.txt.gz' % depth, 'wb').write(data)\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"4.txt.gz", "30.txt.gz", "1000.txt.gz"}) {
    SCOPED_TRACE(name);
    const std::string inner = std::string(name, std::strlen(name) - 3);
    const std::string deepest = inner + "!" + inner + "!" + inner;
    const CRecord r = DecodeBytes(name, test::ReadFile(folder / name));
    EXPECT_EQ(r.problems, std::vector<std::string>{deepest + ": nested too deep, read as it is"});
    EXPECT_EQ(r.routes, std::vector<std::string>{deepest});
  }
}

// A document whose streams decode past the bounds of a file is not given to
// poppler, which has no bound of its own: it is reported once, with the
// bound, and read as it is, as a plain scan would read it; on disk, in
// memory and inside an archive alike.
TEST(Decode, APdfWhoseStreamsPassTheBoundsIsReportedOnceAndReadAsItIs) {
  test::TempFolder folder;
  // 50 pages sharing 2 MiB of blanks, deflated twice: 100 MiB to decode.
  const std::string bomb = test::SharedStreamDocument(
      50, test::StreamObject("/Filter [/FlateDecode /FlateDecode]",
                             test::Deflate(test::Deflate(std::string(2u << 20, ' ') + "bomb.pdf@example.com"))));
  test::WriteFile(folder / "bomb.pdf", bomb);
  const std::string command = "python3 -c \"import zipfile\nwith zipfile.ZipFile('" + folder.path() +
                              "/bomb.zip', 'w') as z: z.write('" + folder.path() + "/bomb.pdf', 'in/bomb.pdf')\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  CDecodeOptions sized = Options();
  sized.max_ratio = 1u << 30;
  sized.max_decoded_bytes = 10u << 20;
  const std::string ratio = "stopped: decodes to more than 200 times its size, read as it is";

  const struct {
    const char* what;
    const char* file;
    bool on_disk;
    const CDecodeOptions& options;
    const char* route;
    std::string problem;
  } cases[] = {
      {"in memory", "bomb.pdf", false, Options(), "", ": " + ratio},
      {"on disk", "bomb.pdf", true, Options(), "", ": " + ratio},
      {"by its size", "bomb.pdf", true, sized, "", ": stopped: decodes to more than 10485760 bytes, read as it is"},
      {"inside an archive", "bomb.zip", false, Options(), "in/bomb.pdf", "in/bomb.pdf: " + ratio},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder / c.file;
    CRecord r;
    CRecordingSink sink(r);
    const SourceOpener in_memory = [&] { return std::make_unique<CStringSource>(test::ReadFile(path)); };
    ASSERT_TRUE(DecodeFile(c.file, c.on_disk ? DiskOpener(path) : in_memory, sink, c.options));
    EXPECT_EQ(r.problems, std::vector<std::string>{c.problem});
    EXPECT_EQ(r.routes, std::vector<std::string>{c.route});
    EXPECT_EQ(r.text[c.route], bomb);
  }

  // The same stream on one page is within the bounds, and poppler reads it.
  const std::string one = test::SharedStreamDocument(
      1, test::StreamObject("/Filter [/FlateDecode /FlateDecode]",
                            test::Deflate(test::Deflate("BT ET " + std::string(2u << 20, ' ')))));
  const CRecord r = DecodeBytes("one.pdf", one);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.routes, std::vector<std::string>{"page-1"});
}

// An encrypted document that opens without a password is read, and is
// bounded like any other: its streams are weighed decrypted.
TEST(Decode, AnEncryptedDocumentThatOpensWithoutAPasswordIsReadAndBounded) {
  const std::string text = "BT /F1 24 Tf 72 700 Td (crypt.user@example.com) Tj ET\n";
  for (const test::PdfCipher cipher : {test::PdfCipher::kRc4, test::PdfCipher::kAes128, test::PdfCipher::kAes256}) {
    SCOPED_TRACE(static_cast<int>(cipher));
    const CRecord read = DecodeBytes(
        "crypt.pdf", test::EncryptedPdfDocument(cipher, test::SharedStreamObjects(
                                                            1, test::StreamObject("/Filter /FlateDecode", test::Deflate(text)),
                                                            test::kHelvetica)));
    EXPECT_TRUE(read.problems.empty());
    ASSERT_EQ(read.text.count("page-1"), 1u);
    EXPECT_NE(read.text.at("page-1").find("crypt.user@example.com"), std::string::npos);

    const CRecord bomb = DecodeBytes(
        "bomb.pdf",
        test::EncryptedPdfDocument(cipher, test::SharedStreamObjects(
                                               50, test::StreamObject("/Filter [/FlateDecode /FlateDecode]",
                                                                      test::Deflate(test::Deflate(
                                                                          text + std::string(2u << 20, ' ')))))));
    EXPECT_EQ(bomb.problems,
              std::vector<std::string>{": stopped: decodes to more than 200 times its size, read as it is"});
  }
}

// Memory that grows with what is decoded is held of the budget while it is
// taken, at least what was decoded and at most its bound, and all of it is
// given back when the file ends; a deflated member, whose memory is fixed,
// holds none.
TEST(Decode, MemoryThatGrowsWithDecodingIsHeldOfTheBudgetAndGivenBack) {
  test::TempFolder folder;
  const std::string command =
      "python3 -c \"import base64, lzma, os, zipfile\nfrom email.message import EmailMessage\n"
      "text = base64.encodebytes(os.urandom(3 << 19)) + b' last.person@example.com'\n"
      "for name, method in (('lzma.zip', zipfile.ZIP_LZMA), ('deflate.zip', zipfile.ZIP_DEFLATED)):\n"
      " with zipfile.ZipFile('" + folder.path() + "/' + name, 'w', method) as z: z.writestr('a.txt', text)\n"
      "open('" + folder.path() + "/a.txt.xz', 'wb').write(lzma.compress(text))\n"
      "open('" + folder.path() + "/small.txt.xz', 'wb').write(lzma.compress(text, preset=0))\n"
      "open('" + folder.path() + "/log.txt.zst', 'wb').write(open('" VELNOR_SOURCE_DIR
      "/tests/fixtures/deep/compressed/log.txt.zst', 'rb').read())\n"
      "m = EmailMessage(); m['From'] = 'a@example.com'; m.set_content('hi')\n"
      "m.add_attachment(text, maintype='text', subtype='plain', filename='a.txt')\n"
      "open('" + folder.path() + "/a.eml', 'wb').write(bytes(m))\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::uint64_t text_bytes = 2125000;  // about: 1.5 MB in base64, with its line ends
  const struct {
    const char* name;
    std::uint64_t least;
    std::uint64_t most;
  } cases[] = {
      {"lzma.zip", text_bytes, 4u << 20},
      {"a.txt.xz", text_bytes, 4u << 20},
      // Its 256 KiB dictionary is all it takes, however much it decodes to.
      {"small.txt.xz", 256u << 10, 2u << 20},
      {"log.txt.zst", 2100000, 4u << 20},  // 2.1 MB of lines in an 8 MiB window
      {"a.eml", 2 * text_bytes, 8u << 20},  // twice the message, which holds the text in base64 again
      {"deflate.zip", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingBudget budget;
    CDecodeOptions options = Options();
    options.memory = &budget;
    const CRecord r = DecodeBytes(c.name, test::ReadFile(folder / c.name), options);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(budget.held, 0u);
    EXPECT_GE(budget.peak, c.least);
    EXPECT_LE(budget.peak, c.most);
    bool found = false;
    for (const auto& [route, tail] : r.tail) found = found || tail.find("last.person@example.com") != std::string::npos;
    EXPECT_TRUE(found);
  }

  // A reservation the scan gave up on ends the stream: nothing past it is read.
  class CGivenUp final : public IMemoryBudget {
   public:
    bool Reserve(std::uint64_t) override { return false; }
    void Release(std::uint64_t) override { ADD_FAILURE() << "nothing was held"; }
  } given_up;
  CDecodeOptions options = Options();
  options.memory = &given_up;
  for (const char* name : {"lzma.zip", "a.txt.xz", "log.txt.zst"}) {
    const CRecord r = DecodeBytes(name, test::ReadFile(folder / name), options);
    for (const auto& [route, tail] : r.tail) EXPECT_EQ(tail.find("last.person@example.com"), std::string::npos);
  }
}

// The archive library decodes a zip member compressed with lzma with a
// dictionary as large as the member asks for, so such a member has a
// tighter bound of its own; members compressed otherwise keep the common one.
TEST(Decode, ALzmaMemberOfAZipStopsAtItsOwnBound) {
  test::TempFolder folder;
  const std::string command = "python3 -c \"import base64, os, zipfile\nfor name, method in (('lzma.zip', "
                              "zipfile.ZIP_LZMA), ('deflate.zip', zipfile.ZIP_DEFLATED)):\n with zipfile.ZipFile('" +
                              folder.path() + "/' + name, 'w', method) as z:\n  z.writestr('a.txt', "
                              "base64.encodebytes(os.urandom(3 << 19)) + b' last.person@example.com')\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  CDecodeOptions tight = Options();
  tight.max_lzma_member_bytes = 1u << 20;

  CRecord r = DecodeBytes("lzma.zip", test::ReadFile(folder / "lzma.zip"), tight);
  EXPECT_EQ(r.problems, std::vector<std::string>{"a.txt: stopped: compressed with lzma, decodes to more than 1048576 bytes"});
  EXPECT_EQ(r.tail.at("a.txt").find("last.person@example.com"), std::string::npos);

  r = DecodeBytes("deflate.zip", test::ReadFile(folder / "deflate.zip"), tight);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_NE(r.tail.at("a.txt").find("last.person@example.com"), std::string::npos);

  r = DecodeBytes("lzma.zip", test::ReadFile(folder / "lzma.zip"));  // 2 MB is inside the default bound
  EXPECT_TRUE(r.problems.empty());
  EXPECT_NE(r.tail.at("a.txt").find("last.person@example.com"), std::string::npos);
}

TEST(Decode, NestingIsBoundedAndTheDeepestIsReadAsItIs) {
  CDecodeOptions shallow = Options();
  shallow.max_depth = 1;
  test::TempFolder folder;
  const std::string command = "python3 " VELNOR_SOURCE_DIR "/tests/fixtures/deep/make_fixtures.py " +
                              folder.path() + "/fx";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const CRecord r = DecodeBytes("nested.zip", test::ReadFile(folder.path() + "/fx/nested.zip"), shallow);
  EXPECT_EQ(r.routes, std::vector<std::string>{"level2.zip"});
  EXPECT_EQ(r.problems, std::vector<std::string>{"level2.zip: nested too deep, read as it is"});
}

}  // namespace
// A page's mailto: links come after its text however the link is spelt
// and wherever its parts lie; a document whose links are all of other
// schemes has its text read as well (its links are not asked for).
TEST(Decode, APagesMailtoLinksComeWithItsTextHoweverTheyAreSpelt) {
  const std::string text = test::StreamObject("", "BT /F1 12 Tf 72 700 Td (text.user@example.com) Tj ET");
  const auto page = [&](const std::string& annots, const std::vector<std::string>& more) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /MediaBox [0 0 612 792] /Kids [3 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + std::string(test::kHelvetica) + " /Annots [" + annots +
            "] >>",
        text};
    objects.insert(objects.end(), more.begin(), more.end());
    return test::PdfDocument(objects);
  };
  const auto link = [](const std::string& action) {
    return "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A " + action + " >>";
  };
  const struct {
    const char* what;
    std::string document;
    const char* address;  // after the text; none: the page holds its text alone
  } cases[] = {
      {"plain", page(link("<< /S /URI /URI (mailto:plain@example.com) >>"), {}), "plain@example.com"},
      {"in capitals", page(link("<< /S /URI /URI (MAILTO:upper@example.com) >>"), {}), "upper@example.com"},
      {"in hexadecimal", page(link("<< /S /URI /URI <6d61696c746f3a686578406578616d706c652e636f6d> >>"), {}),
       "hex@example.com"},
      {"an escaped letter", page(link("<< /S /URI /URI (\155ailto:octal@example.com) >>"), {}),
       "octal@example.com"},
      {"its string elsewhere", page(link("<< /S /URI /URI 5 0 R >>"), {"(mailto:far@example.com)"}),
       "far@example.com"},
      {"its action elsewhere", page(link("5 0 R"), {"<< /S /URI /URI (mailto:action@example.com) >>"}),
       "action@example.com"},
      {"other schemes only", page(link("<< /S /URI /URI (https://example.com/) >>"), {}), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CRecord r = DecodeBytes("links.pdf", c.document);
    EXPECT_TRUE(r.problems.empty());
    ASSERT_EQ(r.routes, std::vector<std::string>{"page-1"});
    const std::string& got = r.text.at("page-1");
    EXPECT_EQ(got.find("text.user@example.com"), 0u) << got;
    if (c.address != nullptr) {
      EXPECT_NE(got.find(std::string("\n") + c.address), std::string::npos) << got;
    } else {
      EXPECT_EQ(got.find('\n'), std::string::npos) << got;
    }
  }
}

// A document of many pages, each with an address of its own, is read in
// runs, some of them by helper threads: its pages still come as one thread
// reads them, each once, in order, from disk as from memory. So they do when
// its pages are heavy with links, so that its openings outgrow the room
// they may take together and end early, their runs going on through new
// ones.
TEST(Decode, ThePagesOfALargeDocumentComeInOrderWhoeverReadsThem) {
  constexpr int kPages = 300;
  for (const int links : {0, 150}) {
    SCOPED_TRACE(std::to_string(links) + " links a page");
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int i = 0; i < kPages; ++i) {
      const int page = 3 + 2 * i;
      kids += std::to_string(page) + " 0 R ";
      std::string annots;
      for (int k = 0; k < links; ++k)
        annots += "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (mailto:l" + std::to_string(k) +
                  ".p" + std::to_string(i + 1) + "@example.com) >> >> ";
      objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R " +
                        test::kHelvetica + (links > 0 ? " /Annots [" + annots + "]" : std::string()) + " >>");
      objects.push_back(
          test::StreamObject("", "BT /F1 12 Tf 72 700 Td (page" + std::to_string(i + 1) + ".user@example.com) Tj ET"));
    }
    objects[1] =
        "<< /Type /Pages /Count " + std::to_string(kPages) + " /MediaBox [0 0 612 792] /Kids [" + kids + "] >>";
    const std::string document = test::PdfDocument(objects);
    test::TempFolder folder;
    const std::string path = folder / "many.pdf";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(document.data(), 1, document.size(), out);
    std::fclose(out);

    std::vector<std::string> routes;
    for (int i = 1; i <= kPages; ++i) routes.push_back(PageRoute(i));
    for (const bool on_disk : {false, true}) {
      for (const bool helpers : {false, true}) {
        SCOPED_TRACE(std::string(on_disk ? "on disk" : "in memory") + (helpers ? ", with helpers" : ""));
        std::mutex mutex;
        std::vector<std::thread> threads;
        CDecodeOptions options = Options();
        if (helpers) {
          options.offer_help = [&](std::function<void()> work) {
            std::lock_guard<std::mutex> lock(mutex);
            threads.emplace_back(std::move(work));
          };
        }
        CRecord r;
        CRecordingSink sink(r);
        const SourceOpener in_memory = [&] { return std::make_unique<CStringSource>(document); };
        ASSERT_TRUE(DecodeFile("many.pdf", on_disk ? DiskOpener(path) : in_memory, sink, options));
        {
          std::lock_guard<std::mutex> lock(mutex);
          for (auto& t : threads) t.join();
          // The runs after the first were offered to helpers.
          if (helpers) {
            EXPECT_GE(threads.size(), 1u);
          }
        }
        EXPECT_TRUE(r.problems.empty());
        ASSERT_EQ(r.routes, routes);
        for (int i = 1; i <= kPages; ++i) {
          const std::string& text = r.text[PageRoute(i)];
          EXPECT_NE(text.find(Joined({"page", std::to_string(i), ".user@example.com"})), std::string::npos) << i;
          if (links > 0) {
            EXPECT_NE(text.find(Joined({"l", std::to_string(links - 1), ".p", std::to_string(i), "@example.com"})),
                      std::string::npos)
                << i;
          }
        }
      }
    }
  }
}

// Documents read at once on several threads, each with helpers: a thread
// waiting for a helper reads a run of another document meanwhile, and
// every document still has all its own pages, in order, and no other's.
TEST(Decode, DocumentsReadAtOnceEachGetTheirOwnPagesInOrder) {
  constexpr int kPages = 400;
  constexpr int kDocuments = 4;
  const auto document = [](int d) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int i = 0; i < kPages; ++i) {
      kids += std::to_string(3 + 2 * i) + " 0 R ";
      objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(4 + 2 * i) + " 0 R " +
                        test::kHelvetica + " >>");
      objects.push_back(test::StreamObject("", "BT /F1 12 Tf 72 700 Td (d" + std::to_string(d) + ".p" +
                                                   std::to_string(i + 1) + "@example.com) Tj ET"));
    }
    objects[1] = "<< /Type /Pages /Count " + std::to_string(kPages) + " /MediaBox [0 0 612 792] /Kids [" + kids + "] >>";
    return test::PdfDocument(objects);
  };
  std::vector<std::string> documents;
  for (int d = 0; d < kDocuments; ++d) documents.push_back(document(d));
  std::mutex mutex;
  std::vector<std::thread> helpers;
  CDecodeOptions options = Options();
  options.offer_help = [&](std::function<void()> work) {
    std::lock_guard<std::mutex> lock(mutex);
    helpers.emplace_back(std::move(work));
  };
  std::vector<CRecord> records(kDocuments);
  std::vector<std::thread> readers;
  for (int d = 0; d < kDocuments; ++d) {
    readers.emplace_back([&, d] {
      CRecordingSink sink(records[d]);
      const SourceOpener open = [&] { return std::make_unique<CStringSource>(documents[d]); };
      EXPECT_TRUE(DecodeFile("d.pdf", open, sink, options));
    });
  }
  for (auto& t : readers) t.join();
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& t : helpers) t.join();
  }
  std::vector<std::string> routes;
  for (int i = 1; i <= kPages; ++i) routes.push_back(PageRoute(i));
  for (int d = 0; d < kDocuments; ++d) {
    SCOPED_TRACE(d);
    EXPECT_TRUE(records[d].problems.empty());
    ASSERT_EQ(records[d].routes, routes);
    for (int i = 1; i <= kPages; ++i) {
      const std::string& text = records[d].text[PageRoute(i)];
      EXPECT_EQ(text.find(Joined({"d", std::to_string(d), ".p", std::to_string(i), "@example.com"})), 0u) << i << text;
    }
  }
}

}  // namespace velnor::decode
