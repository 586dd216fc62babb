// SPDX-License-Identifier: MIT
// The readers of compound files on files built here, stream by stream, with
// libgsf's writer: the cases real writers make only by chance (a shared
// string continued in the next record as UTF-16, formatting runs cut by a
// record's end, pieces of a document out of order), encryption, and the
// reading of streams no reader knows.

#include <gsf/gsf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <zlib.h>

#include "decode/decode.h"
#include "decode/decode_record.h"
#include "support/string_source.h"

namespace velnor::decode {
namespace {

using namespace std::string_literals;

// A compound file of the given streams, storages named by the paths.
std::string CompoundFile(const std::vector<std::pair<std::string, std::string>>& streams) {
  struct CNode {
    std::map<std::string, CNode> storages;
    std::vector<std::pair<std::string, std::string>> streams;
  } root;
  for (const auto& [path, bytes] : streams) {
    CNode* node = &root;
    std::string rest = path;
    for (std::size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1))
      node = &node->storages[rest.substr(0, slash)];
    node->streams.emplace_back(rest, bytes);
  }
  gsf_init();
  GsfOutput* memory = gsf_output_memory_new();
  GsfOutfile* file = gsf_outfile_msole_new(memory);
  const auto write = [](auto& self, GsfOutfile* out, const CNode& node) -> void {
    for (const auto& [name, bytes] : node.streams) {
      GsfOutput* stream = gsf_outfile_new_child(out, name.c_str(), FALSE);
      gsf_output_write(stream, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
      gsf_output_close(stream);
      g_object_unref(stream);
    }
    for (const auto& [name, child] : node.storages) {
      GsfOutput* storage = gsf_outfile_new_child(out, name.c_str(), TRUE);
      self(self, GSF_OUTFILE(storage), child);
      gsf_output_close(storage);
      g_object_unref(storage);
    }
  };
  write(write, file, root);
  gsf_output_close(GSF_OUTPUT(file));
  g_object_unref(file);
  const std::string bytes(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
                          static_cast<std::size_t>(gsf_output_size(memory)));
  g_object_unref(memory);
  return bytes;
}

struct CStreams {
  std::vector<std::string> routes;
  std::map<std::string, std::string> text;
  std::vector<std::string> problems;
};

class CSink : public IStreamSink {
 public:
  explicit CSink(CStreams& s) : s_(s) {}
  void BeginStream(const std::string& route) override {
    current_ = route;
    s_.routes.push_back(route);
  }
  void Write(const unsigned char* bytes, std::size_t n) override {
    s_.text[current_].append(reinterpret_cast<const char*>(bytes), n);
  }
  void EndStream() override {}
  void Problem(const std::string& route, const std::string& why) override { s_.problems.push_back(route + ": " + why); }

 private:
  CStreams& s_;
  std::string current_;
};

CStreams Decode(const std::string& bytes) {
  CStreams streams;
  CSink sink(streams);
  const CDecodeOptions options;
  DecodeFile(
      "x.bin", [&] { return std::make_unique<test::CStringSource>(bytes); }, sink, options);
  return streams;
}

std::string U16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string U32(unsigned v) { return U16(v & 0xFFFF) + U16(v >> 16); }
std::string Wide(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) out += std::string{c, '\0'};
  return out;
}
std::string Record(unsigned type, const std::string& data) {
  return U16(type) + U16(static_cast<unsigned>(data.size())) + data;
}

// ---- Excel ----

std::string Workbook(bool encrypted) {
  std::string book = Record(0x0809, U16(0x0600) + U16(5) + std::string(12, '\0'));
  if (encrypted) book += Record(0x002F, std::string(54, '\x01'));
  // Three shared strings. The second has formatting runs and phonetic data;
  // its characters go on in the next record as UTF-16 (the CONTINUE's flag
  // byte says so), and its runs are cut by the record after that.
  const std::string first = U16(22) + '\0' + "plain.cell@example.com";
  const std::string second_head = U16(21) + '\x0c' + U16(2) + U32(6) + "rich.us";
  book += Record(0x00FC, U32(3) + U32(3) + first + second_head);
  book += Record(0x003C, std::string("\x01") + Wide("er@example.com") + std::string(5, '\x07'));
  book += Record(0x003C, std::string(3, '\x07') + std::string(6, '\x09') + U16(25) + '\x01' + "\x41\x01"s +
                             Wide("odz wide.sst@example.com"));
  book += Record(0x00FF, U16(8) + std::string(8, '\0'));  // the index of the strings: nothing to read
  book += Record(0x0204, U16(1) + U16(0) + U16(15) + U16(22) + '\x01' + Wide("label.cell@example.com"));
  book += Record(0x01B8, std::string(32, '\0') + U32(58) + Wide("mailto:link.cell@example.com") + std::string(2, '\0'));
  book += Record(0x000A, "");
  return book;
}

TEST(CompoundFiles, AWorkbookGivesItsStringsWholeAcrossRecords) {
  const CStreams r = Decode(CompoundFile({{"Workbook", Workbook(false)}}));
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  EXPECT_EQ(r.routes, std::vector<std::string>{"Workbook"});
  EXPECT_EQ(r.text.at("Workbook"),
            "plain.cell@example.com\nrich.user@example.com\n\xc5\x81odz wide.sst@example.com\n"
            "label.cell@example.com\nmailto:link.cell@example.com\n");

  const CStreams encrypted = Decode(CompoundFile({{"Workbook", Workbook(true)}}));
  EXPECT_EQ(encrypted.problems, std::vector<std::string>{"Workbook: encrypted, not read"});
  EXPECT_EQ(encrypted.text.count("Workbook"), 0u);
}

// ---- Word ----

// A document header saying where the piece table lies in the table stream.
std::string WordHeader(unsigned version, unsigned flags, unsigned clx_at, unsigned clx_bytes) {
  std::string fib(0x1AA, '\0');
  fib.replace(0, 2, U16(0xA5EC));
  fib.replace(2, 2, U16(version));
  fib.replace(0x0A, 2, U16(flags));
  fib.replace(0x1A2, 4, U32(clx_at));
  fib.replace(0x1A6, 4, U32(clx_bytes));
  return fib;
}

// pieces: the first character of each, and where its bytes lie (bit 30:
// 8-bit, at half that); then the end.
std::string PieceTable(const std::vector<std::pair<unsigned, unsigned>>& pieces, unsigned end) {
  std::string plc;
  for (const auto& [cp, place] : pieces) plc += U32(cp);
  plc += U32(end);
  for (const auto& [cp, place] : pieces) plc += U16(0) + U32(place) + U16(0);
  // Formatting first, as Word writes it, then the pieces.
  return std::string("\x01", 1) + U16(2) + "xx" + std::string("\x02", 1) + U32(static_cast<unsigned>(plc.size())) + plc;
}

std::string Document(const std::string& header, const std::map<unsigned, std::string>& text) {
  std::string word = header;
  for (const auto& [at, bytes] : text) {
    if (word.size() < at + bytes.size()) word.resize(at + bytes.size(), '\0');
    word.replace(at, bytes.size(), bytes);
  }
  return word;
}

TEST(CompoundFiles, ADocumentGivesItsPiecesInTheirOrder) {
  // Three pieces, stored out of order: UTF-16, 8-bit (cp1252), UTF-16.
  const std::string a = Wide("Write to pie");
  const std::string b = "ce.border@example.com \x93quoted\x94 ";
  const std::string c = Wide("end\x13 HYPERLINK \"mailto:f@x.example\" \x14link\x15\r");
  const unsigned na = 12;
  const unsigned nb = static_cast<unsigned>(b.size());
  const unsigned nc = static_cast<unsigned>(c.size() / 2);
  const std::string table = PieceTable({{0, 0x800}, {na, (0x600 * 2) | 0x40000000}, {na + nb, 0xA00}}, na + nb + nc);
  const std::string word = Document(WordHeader(0xC1, 0x0200, 0x20, static_cast<unsigned>(table.size())),
                                    {{0x800, a}, {0x600, b}, {0xA00, c}});
  const std::string one_table = std::string(0x20, '\0') + table;
  CStreams r = Decode(CompoundFile({{"WordDocument", word}, {"1Table", one_table}}));
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  EXPECT_EQ(r.text.at("WordDocument"),
            "Write to piece.border@example.com \xe2\x80\x9cquoted\xe2\x80\x9d end  HYPERLINK \"mailto:f@x.example\"  "
            "link \n");

  // A piece past the stream's end: what came before it, and one warning.
  const std::string cut_table = PieceTable({{0, 0x800}, {na, 0x40000}}, na + 40);
  r = Decode(
      CompoundFile({{"WordDocument",
                     Document(WordHeader(0xC1, 0x0200, 0x20, static_cast<unsigned>(cut_table.size())), {{0x800, a}})},
                    {"1Table", std::string(0x20, '\0') + cut_table}}));
  EXPECT_EQ(r.problems, std::vector<std::string>{
                            "WordDocument: damaged (a piece of text lies outside the document), read in part"});
  EXPECT_EQ(r.text.at("WordDocument"), "Write to pie");

  // Word 95 keeps its text 8-bit in the stream: read as it is, and said so.
  const std::string old = Document(WordHeader(0x65 - 1, 0, 0, 0), {{0x300, "old.word@example.com"}});
  r = Decode(CompoundFile({{"WordDocument", old}}));
  EXPECT_EQ(r.problems, std::vector<std::string>{"WordDocument: damaged (a Word version before 97), read as it is"});
  EXPECT_NE(r.text.at("WordDocument").find("old.word@example.com"), std::string::npos);

  // Encrypted: its text is not read.
  r = Decode(CompoundFile({{"WordDocument", WordHeader(0xC1, 0x0300, 0x20, 4)}, {"1Table", one_table}}));
  EXPECT_EQ(r.problems, std::vector<std::string>{"WordDocument: encrypted, not read"});
  EXPECT_EQ(r.text.count("WordDocument"), 0u);
}

// ---- PowerPoint ----

std::string Atom(unsigned type, const std::string& data) {
  return U16(0) + U16(type) + U32(static_cast<unsigned>(data.size())) + data;
}
std::string Container(unsigned type, const std::string& data) {
  return U16(0x000F) + U16(type) + U32(static_cast<unsigned>(data.size())) + data;
}

TEST(CompoundFiles, APresentationGivesItsTextAtoms) {
  const std::string inner = Atom(0x0F9F, U32(1)) + Atom(0x0FA0, Wide("chars.atom@example.com\r2nd")) +
                            Atom(0x0FA8, "bytes.atom@example.com \xe9t\xe9") + Atom(0x0FA1, "x.y@z.example");
  const std::string document = Container(0x03E8, Container(0x0FF0, inner) + Atom(0x0FBA, Wide("mailto:c@s.example")));
  const CStreams r = Decode(CompoundFile({{"PowerPoint Document", document}}));
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.text.at("PowerPoint Document"),
            "chars.atom@example.com\n2nd\nbytes.atom@example.com \xc3\xa9t\xc3\xa9\nmailto:c@s.example\n");
}

// ---- any other stream ----

// A zip of one member, stored.
std::string StoredZip(const std::string& name, const std::string& data) {
  const auto crc =
      static_cast<unsigned>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  const auto size = static_cast<unsigned>(data.size());
  const auto length = static_cast<unsigned>(name.size());
  const std::string local = "PK\x03\x04"s + U16(20) + U16(0) + U16(0) + U32(0) + U32(crc) + U32(size) + U32(size) +
                            U16(length) + U16(0) + name + data;
  const std::string central = "PK\x01\x02"s + U16(20) + U16(20) + U16(0) + U16(0) + U32(0) + U32(crc) + U32(size) +
                              U32(size) + U16(length) + U16(0) + U16(0) + U16(0) + U16(0) + U32(0) + U32(0) + name;
  return local + central + "PK\x05\x06"s + U16(0) + U16(0) + U16(1) + U16(1) +
         U32(static_cast<unsigned>(central.size())) + U32(static_cast<unsigned>(local.size())) + U16(0);
}

TEST(CompoundFiles, OtherStreamsAreReadAsTheyAreAndForTheirUtf16Runs) {
  // 8-bit text ended by a zero, UTF-16 runs at both alignments, one too
  // short to count, one in Latin-1; a zip kept in a stream of a storage.
  const std::string contents = "\x01\x02raw.one@example.com\x00"s + Wide("wide.even@example.com") + "\x05" +
                               Wide("wide.odd@example.com") + "\x00\x00"s + Wide("a@b.c") + "\x01\x01\x01" +
                               Wide(
                                   "Gr\xfc\xdf"
                                   "e!");
  const CStreams r =
      Decode(CompoundFile({{"Contents", contents},
                           {"\x05SummaryInformation", "not a property set"},
                           {"Objects/_1/Package", StoredZip("inside.txt", "zipped.member@example.com")}}));
  EXPECT_TRUE(r.problems.empty());
  // In the library's order of the directory.
  EXPECT_EQ(r.routes, (std::vector<std::string>{"Objects/_1/Package!inside.txt", "Contents", "Contents!utf-16le",
                                                "SummaryInformation"}));
  EXPECT_EQ(r.text.at("Objects/_1/Package!inside.txt"), "zipped.member@example.com");
  EXPECT_EQ(r.text.at("Contents"), contents);
  EXPECT_EQ(r.text.at("Contents!utf-16le"),
            "wide.even@example.com\nwide.odd@example.com\nGr\xc3\xbc\xc3\x9f"
            "e!\n");
  EXPECT_EQ(r.text.at("SummaryInformation"), "not a property set");
}

// A property set of one section: its code page (Japanese), an 8-bit string
// in that code page, a UTF-16 string, and a vector of variants (as the
// titles of a workbook's sheets are kept), each string a line.
TEST(CompoundFiles, PropertySetsGiveTheirStringsInTheirCodePage) {
  const auto padded = [](std::string v) { return v + std::string((4 - v.size() % 4) % 4, '\0'); };
  const std::string eight = "\x93\xfa\x96\x7b jp@x.example"s + '\0';
  const std::string wide = Wide("wide.author@example.com") + "\0\0"s;
  const std::string values[] = {
      U16(2) + U16(0) + U16(932) + U16(0),
      U32(0x1E) + U32(static_cast<unsigned>(eight.size())) + padded(eight),
      U32(0x1F) + U32(static_cast<unsigned>(wide.size() / 2)) + padded(wide),
      U32(0x100C) + U32(2) + U32(0x1E) + U32(7) + padded("Sheet1"s + '\0') + U32(3) + U32(7),
  };
  const unsigned ids[] = {1, 2, 4, 13};
  std::string section;
  unsigned at = 8 + 8 * 4;
  std::string offsets;
  for (int i = 0; i < 4; ++i) {
    offsets += U32(ids[i]) + U32(at);
    at += static_cast<unsigned>(values[i].size());
  }
  section = U32(at) + U32(4) + offsets;
  for (const std::string& v : values) section += v;
  const std::string stream =
      "\xfe\xff"s + U16(0) + U32(0) + std::string(16, '\0') + U32(1) + std::string(16, '\x11') + U32(48) + section;
  const CStreams r = Decode(CompoundFile({{"\x05SummaryInformation", stream}}));
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.text.at("SummaryInformation"),
            "\xe6\x97\xa5\xe6\x9c\xac jp@x.example\nwide.author@example.com\nSheet1\n");
}

// A compound file inside a container is held whole to be read at random:
// what it takes is held of the memory budget while it is read, and given
// back at its end.
TEST(CompoundFiles, ANestedCompoundFileIsHeldOfTheMemoryBudget) {
  CRecordingBudget budget;
  const std::string contents = std::string(3u << 20, 'x') + " last.person@example.com";
  const std::string zip = StoredZip("inner.doc", CompoundFile({{"Contents", contents}}));
  CStreams r;
  CSink sink(r);
  CDecodeOptions options;
  options.memory = &budget;
  DecodeFile("outer.zip", [&] { return std::make_unique<test::CStringSource>(zip); }, sink, options);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_NE(r.text.at("inner.doc!Contents").find("last.person@example.com"), std::string::npos);
  EXPECT_GE(budget.peak, contents.size());
  EXPECT_LE(budget.peak, 3 * contents.size());
  EXPECT_EQ(budget.held, 0u);
}

// An encrypted document of the newer kind is a compound file of its key
// and its scrambled package: said so, nothing read.
TEST(CompoundFiles, AnEncryptedPackageIsNotRead) {
  const CStreams r = Decode(CompoundFile({{"EncryptionInfo", "x"}, {"EncryptedPackage", "secret@example.com"}}));
  EXPECT_EQ(r.problems, std::vector<std::string>{": encrypted, not read"});
  EXPECT_TRUE(r.routes.empty());
}

}  // namespace
}  // namespace velnor::decode
