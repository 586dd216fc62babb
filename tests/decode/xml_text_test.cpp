// SPDX-License-Identifier: MIT
// The XML parts of office documents and e-books read as text: an address
// cut into runs by bold, italic, revision, spell-check or field markup comes
// out whole under its part's route, and nothing around it is glued to it;
// links come as a stream of their own; broken XML is read as it is from
// where it breaks, with one problem said; entities never reach outside the
// part and their expansion is bounded; XML outside documents stays raw.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "decode/decode.h"
#include "decode/decode_record.h"
#include "support/temp_folder.h"

namespace velnor::decode {
namespace {

class OfficeXml : public DecodeFixtures {};

bool IsAddressByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == '+' || c == '@';
}

// Whether text holds word with no address character glued to either side.
bool HoldsWhole(const std::string& text, const std::string& word) {
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool left = at == 0 || !IsAddressByte(text[at - 1]);
    const std::size_t end = at + word.size();
    const bool right = end == text.size() || !IsAddressByte(text[end]);
    if (left && right) return true;
  }
  return false;
}

// Documents made by LibreOffice (split.*) and written by hand for markup it
// does not write (marks.*, book.epub): each address is cut by its markup in
// the raw XML, and must be whole, and stand apart, in its part's text.
TEST_F(OfficeXml, AnAddressCutIntoRunsIsWholeUnderItsPartsRoute) {
  const CPlanted cases[] = {
      // Bold and italic parts, and the mailto: link of each document kind.
      {"split.docx", "word/document.xml", "bold.docx@example.com"},
      {"split.docx", "word/_rels/document.xml.rels", "mailto:link.docx@example.com"},
      {"split.odt", "content.xml", "bold.odt@example.com"},
      {"split.odt", "content.xml!links", "mailto:link.odt@example.com"},
      {"split.xlsx", "xl/sharedStrings.xml", "bold.xlsx@example.com"},
      {"split.xlsx", "xl/worksheets/_rels/sheet1.xml.rels", "mailto:link.xlsx@example.com"},
      {"split.ods", "content.xml", "bold.ods@example.com"},
      {"split.ods", "content.xml!links", "mailto:link.ods@example.com"},
      {"split.pptx", "ppt/slides/slide1.xml", "bold.pptx@example.com"},
      {"split.pptx", "ppt/slides/_rels/slide1.xml.rels", "mailto:link.pptx@example.com"},
      {"split.odp", "content.xml", "bold.odp@example.com"},
      {"split.odp", "content.xml!links", "mailto:link.odp@example.com"},
      {"split.epub", "OEBPS/sections/section0001.xhtml", "bold.epub@example.com"},
      {"split.epub", "OEBPS/sections/section0001.xhtml!links", "mailto:link.epub@example.com"},
      // Word: revision, spell-check and bookmark marks; deleted text apart
      // from what replaced it; a complex field's code cut over two runs and
      // a simple field's; a hyphen that does not break; a smart tag; a
      // drawing's offset, a tab and a paragraph end beside an address.
      {"marks.docx", "word/document.xml", "rev.marks@example.com"},
      {"marks.docx", "word/document.xml", "new.revision@example.com"},
      {"marks.docx", "word/document.xml", "mailto:field.code@example.com"},
      {"marks.docx", "word/document.xml", "mailto:simple.field@example.com"},
      {"marks.docx", "word/document.xml", "non-breaking@example.com"},
      {"marks.docx", "word/document.xml", "smart.tag@example.com"},
      {"marks.docx", "word/document.xml", "anchor.word@example.com"},
      {"marks.docx", "word/document.xml", "tab.left@example.com"},
      {"marks.docx", "word/document.xml", "para.end@example.com"},
      {"marks.docx", "word/document.xml!links", "editor.author@example.com"},
      {"marks.docx", "word/comments.xml", "comment.split@example.com"},
      {"marks.docx", "docProps/core.xml", "core.creator@example.com"},
      // Excel: a rich shared string before its phonetic reading, an inline
      // string, a formula, and a user id held in an attribute.
      {"marks.xlsx", "xl/sharedStrings.xml", "rich.cell@example.com"},
      {"marks.xlsx", "xl/worksheets/sheet1.xml", "inline.string@example.com"},
      {"marks.xlsx", "xl/worksheets/sheet1.xml", "mailto:formula.link@example.com"},
      {"marks.xlsx", "xl/persons/person.xml!links", "person.user@example.com"},
      // OpenDocument: a page break inside a word, a run of spaces, a note's
      // citation, a line break and a tab, an annotation's author.
      {"marks.odt", "content.xml", "soft.page@example.com"},
      {"marks.odt", "content.xml", "word@example.com"},
      {"marks.odt", "content.xml", "note.mark@example.com"},
      {"marks.odt", "content.xml", "note.body@example.com"},
      {"marks.odt", "content.xml", "line.end@example.com"},
      {"marks.odt", "content.xml", "tab.after@example.com"},
      {"marks.odt", "content.xml", "annotator@example.com"},
      {"marks.odt", "content.xml!links", "mailto:odf.link@example.com"},
      // XHTML that names a DTD it never gets and uses its &nbsp;, and a
      // note mark in superscript.
      {"book.epub", "OEBPS/chapter.xhtml", "book.split@example.com"},
      {"book.epub", "OEBPS/chapter.xhtml", "sup.mark@example.com"},
      {"book.epub", "OEBPS/chapter.xhtml!links", "mailto:book.link@example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.address);
    const CRecord r = Decode(c.file);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    ASSERT_EQ(r.text.count(c.route), 1u) << c.route;
    EXPECT_TRUE(HoldsWhole(r.text.at(c.route), c.address)) << r.text.at(c.route);
    // Read as text only: no stream holds the markup.
    for (const auto& [route, text] : r.text) {
      EXPECT_EQ(text.find("<w:t"), std::string::npos) << route;
      EXPECT_EQ(text.find("<text:"), std::string::npos) << route;
      EXPECT_EQ(text.find("<a:t>"), std::string::npos) << route;
      EXPECT_EQ(text.find("<span"), std::string::npos) << route;
    }
  }
  // What was taken out of an address stands apart from what replaced it;
  // a phonetic reading is not part of the string it reads.
  const CRecord word = Decode("marks.docx");
  EXPECT_TRUE(HoldsWhole(word.text.at("word/document.xml"), "old"));
  const CRecord sheet = Decode("marks.xlsx");
  EXPECT_TRUE(HoldsWhole(sheet.text.at("xl/sharedStrings.xml"), "reading"));
}

// A part that breaks half-way: its text up to the fault, then its bytes as
// they are, in one stream, each piece once; one problem, and the document's
// other parts read on as text.
TEST_F(OfficeXml, BrokenXmlIsReadAsItIsFromWhereItBreaks) {
  const CRecord r = Decode("broken/unclosed.docx");
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0],
            "word/document.xml: broken XML at line 2, column 327 (not well-formed (invalid token)), read as it is "
            "from there");
  const std::string& text = r.text.at("word/document.xml");
  EXPECT_EQ(text.rfind("before.fault@example.com\n", 0), 0u) << text;
  EXPECT_NE(text.find("< b</w:t></w:r></w:p><w:p><w:r><w:t>after.fault@example.com</w:t>"), std::string::npos);
  EXPECT_EQ(text.find("before.fault", 1), std::string::npos);
  EXPECT_EQ(r.text.at("word/footer1.xml"), "footer.after@example.com");

  // Where the broken token began pieces before the fault (a comment of
  // 200 KB that breaks at its end), its bytes are sent from its start.
  test::TempFolder folder;
  const std::string command =
      "python3 -c \"import zipfile\nwith zipfile.ZipFile('" + folder.path() + "/comment.docx', 'w') as z:\n"
      " z.writestr('word/document.xml', '<w:document xmlns:w=\\\"http://schemas.openxmlformats.org/"
      "wordprocessingml/2006/main\\\"><w:p><w:r><w:t>kept@example.com</w:t></w:r></w:p><!-- in.comment@example.com ' + "
      "'filler ' * 30000 + '-- x --></w:document>')\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const CRecord comment = DecodeBytes("comment.docx", test::ReadFile(folder / "comment.docx"));
  ASSERT_EQ(comment.problems.size(), 1u);
  EXPECT_EQ(comment.text.at("word/document.xml").rfind("kept@example.com\n<!-- in.comment@example.com filler", 0), 0u);
  EXPECT_NE(comment.tail.at("word/document.xml").find("filler -- x --></w:document>"), std::string::npos);
}

// Ten levels of ten entities would make 10^10 bytes: stopped at the ratio
// bound, quickly and small, and the next part is read. An entity naming a
// file is never read (that file holds an address of the corpus).
TEST_F(OfficeXml, EntitiesAreBoundedAndNeverReachOutsideThePart) {
  const CRecord r = Decode("broken/entities.docx");
  EXPECT_EQ(r.problems,
            std::vector<std::string>{"word/document.xml: stopped: decodes to more than 200 times its size"});
  EXPECT_NE(r.text.at("word/document.xml").find("bomb.text@example.com"), std::string::npos);
  EXPECT_LT(r.text.at("word/document.xml").size(), 2u << 20);
  EXPECT_TRUE(HoldsWhole(r.text.at("word/header1.xml"), "outside.entity@example.com"));
  for (const auto& [route, text] : r.text) EXPECT_EQ(text.find("plain.user@example.com"), std::string::npos) << route;
}

// XML in a zip that is no office document, and an .xml file of its own,
// are read as they are, as without this reader.
TEST_F(OfficeXml, XmlOutsideDocumentsIsReadAsItIs) {
  const CRecord zip = Decode("plain-xml.zip");
  EXPECT_NE(zip.text.at("word/document.xml").find("<w:t>plain.</w:t></w:r><w:r><w:t>zip@example.com"),
            std::string::npos);
  const std::string xml = "<w:document><w:p><w:r><w:t>ab.</w:t></w:r><w:r><w:t>cd@example.com</w:t></w:r></w:p>";
  const CRecord file = DecodeBytes("notes.xml", xml);
  EXPECT_EQ(file.routes, std::vector<std::string>{""});
  EXPECT_EQ(file.text.at(""), xml);
}

// A token larger than a document held whole (here an attribute of 3 MB of
// base64, which no bound of the zip member stops)
// is more than the parser may hold: the part is read as it is from there.
// What the parser holds is held of the shared budget and given back.
TEST(OfficeXmlMemory, TheParsersMemoryIsBoundedAndHeldOfTheBudget) {
  test::TempFolder folder;
  const std::string command =
      "python3 -c \"import base64, os, zipfile\nwith zipfile.ZipFile('" + folder.path() +
      "/long.docx', 'w', zipfile.ZIP_DEFLATED) as z:\n"
      " z.writestr('word/document.xml', '<w:document xmlns:w=\\\"http://schemas.openxmlformats.org/"
      "wordprocessingml/2006/main\\\"><w:p><w:r><w:t>first.run@example.com</w:t></w:r></w:p><w:p w:x=\\\"' + "
      "base64.b64encode(os.urandom(9 << 18)).decode() + '\\\"><w:r><w:t>past.token@example.com</w:t></w:r></w:p>"
      "</w:document>')\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string bytes = test::ReadFile(folder / "long.docx");

  CRecordingBudget budget;
  CDecodeOptions options = Options();
  options.memory = &budget;
  CRecord r = DecodeBytes("long.docx", bytes, options);
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  EXPECT_EQ(r.text.at("word/document.xml"), "first.run@example.com\npast.token@example.com");
  EXPECT_GE(budget.peak, 3u << 20);
  EXPECT_LE(budget.peak, 32u << 20);
  EXPECT_EQ(budget.held, 0u);

  options.max_buffered_bytes = 1u << 20;
  r = DecodeBytes("long.docx", bytes, options);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].rfind("word/document.xml: broken XML at line 1, column ", 0), 0u) << r.problems[0];
  EXPECT_NE(r.problems[0].find("(a token of more than 1048576 bytes), read as it is from there"), std::string::npos);
  const std::string& text = r.text.at("word/document.xml");
  EXPECT_EQ(text.rfind("first.run@example.com\n<w:p w:x=\"", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(r.tail.at("word/document.xml").find("<w:t>past.token@example.com</w:t>"), std::string::npos);
  EXPECT_LE(budget.peak, 32u << 20);
  EXPECT_EQ(budget.held, 0u);
}

}  // namespace
}  // namespace velnor::decode
