// SPDX-License-Identifier: MIT
// The weighing of a PDF document's streams, on documents built here byte by
// byte: what each filter puts out, times the references to its stream,
// wherever the stream and the references lie; and the weighing's own stop.

#include "decode/pdf_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pdf_builder.h"

namespace velnor::decode {
namespace {

using test::Deflate;
using test::PdfDocument;
using test::SharedStreamDocument;
using test::StreamObject;

struct CWeighed {
  PdfWeight result = PdfWeight::kWithin;
  std::uint64_t weight = 0;
};

// Weighs the document, saying stop once more than stop_after bytes were told.
CWeighed Weigh(const std::string& document, std::uint64_t stop_after = UINT64_MAX) {
  CWeighed w;
  CPdfWeighing weighing;
  weighing.more = [&](std::uint64_t bytes) {
    w.weight += bytes;
    return w.weight <= stop_after;
  };
  w.result = WeighPdfStreams(document, weighing);
  return w;
}

// A document of one page showing object 3, with object 4 (or more) beside.
std::string OnePage(const std::string& page_entries, const std::vector<std::string>& more) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                      "<< /Type /Page /Parent 2 0 R " + page_entries + " >>"};
  objects.insert(objects.end(), more.begin(), more.end());
  return PdfDocument(objects);
}

// PNG's "up" predictor over rows of `columns` bytes: each row its tag and
// its difference from the row above.
std::string PredictUp(const std::string& bytes, std::size_t columns) {
  std::string out;
  std::string previous(columns, '\0');
  for (std::size_t at = 0; at < bytes.size(); at += columns) {
    out += '\x02';
    for (std::size_t i = 0; i < columns; ++i) {
      const char c = bytes[at + i];
      out += static_cast<char>(c - previous[i]);
      previous[i] = c;
    }
  }
  return out;
}

TEST(PdfStreams, EachStreamWeighsItsBytesAndEachFiltersOutputTimesItsReferences) {
  const std::string text(5000, 'T');  // what every page shows, 5000 bytes
  const std::string once = Deflate(text);
  const std::string twice = Deflate(once);
  // Padded to whole rows of 4, as a predictor's input is.
  std::string padded = once;
  padded.resize((padded.size() + 3) / 4 * 4, '\0');
  const std::string predicted = Deflate(PredictUp(padded, 4));

  // Three pages whose objects lie in an object stream, all showing object 3.
  std::string pages_header;
  std::string pages_body;
  for (int i = 0; i < 3; ++i) {
    pages_header += std::to_string(5 + i) + " " + std::to_string(pages_body.size()) + " ";
    pages_body += "<< /Type /Page /Parent 2 0 R /Contents 3 0 R >> ";
  }
  const std::string object_stream = Deflate(pages_header + pages_body);

  const std::string hidden = "9 0 obj\n" + StreamObject("/Filter /FlateDecode", once) + "\nendobj\n";
  const std::string image = Deflate(std::string(3000, '\x7f'));

  const struct {
    const char* what;
    std::string document;
    std::uint64_t weight;
  } cases[] = {
      {"an unfiltered stream", SharedStreamDocument(1, StreamObject("", text)), 5000},
      {"a deflated stream", SharedStreamDocument(1, StreamObject("/Filter /FlateDecode", once)), once.size() + 5000},
      {"one stream that 7 pages share", SharedStreamDocument(7, StreamObject("/Filter /FlateDecode", once)),
       7 * (once.size() + 5000)},
      {"a stream deflated twice", SharedStreamDocument(1, StreamObject("/Filter [/FlateDecode /Fl]", twice)),
       twice.size() + once.size() + 5000},
      {"a predictor between two filters",
       SharedStreamDocument(1, StreamObject("/Filter [/FlateDecode /FlateDecode] /DecodeParms [<< /Predictor 12 "
                                            "/Columns 4 >> null]",
                                            predicted)),
       predicted.size() + PredictUp(padded, 4).size() + padded.size() + 5000},
      {"pages inside an object stream",
       PdfDocument({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 3 /Kids [5 0 R 6 0 R 7 0 R] >>",
                    StreamObject("/Filter /FlateDecode", once),
                    StreamObject("/Type /ObjStm /N 3 /First " + std::to_string(pages_header.size()) +
                                     " /Filter /FlateDecode",
                                 object_stream)}),
       object_stream.size() + pages_header.size() + pages_body.size() + 3 * (once.size() + 5000)},
      {"a length given by an object after the stream",
       SharedStreamDocument(1, "<< /Length 5 0 R /Filter /FlateDecode >>\nstream\n" + once + "\nendstream") +
           "5 0 obj " + std::to_string(once.size()) + " endobj\n",
       once.size() + 5000},
      {"a wrong length", SharedStreamDocument(1, "<< /Length 3 >>\nstream\n" + text + "\nendstream"), 5000},
      {"a stream inside another's data, found by its header",
       SharedStreamDocument(1, StreamObject("", hidden)), hidden.size() + once.size() + 5000},
      {"an image only an image's place refers to",
       OnePage("/Resources << /XObject << /Im1 4 0 R >> >> /Contents 5 0 R",
               {StreamObject("/Subtype /Image /Filter /FlateDecode", image), StreamObject("", text)}),
       5000},
      {"an image shown as a page's content",
       OnePage("/Contents 4 0 R", {StreamObject("/Subtype /Image /Filter /FlateDecode", image)}),
       image.size() + 3000},
      {"LZW", SharedStreamDocument(1, StreamObject("/Filter /LZWDecode", "\x80\x0b\x60\x50\x22\x0c\x0c\x85\x01")),
       9 + 10},  // "-----A---B"
      {"RunLength", SharedStreamDocument(1, StreamObject("/Filter /RunLengthDecode", "\x02" "abc\xfex\x80")),
       7 + 6},  // "abcxxx"
      {"ASCIIHex", SharedStreamDocument(1, StreamObject("/Filter /AHx", "48 65 6C 6C 6F 7>")), 17 + 6},
      {"ASCII85", SharedStreamDocument(1, StreamObject("/Filter /A85", "87cURD_*#TDfTZ)+T~>")), 19 + 13},
      {"a filter that ends the chain",
       SharedStreamDocument(1, StreamObject("/Filter [/FlateDecode /DCTDecode /FlateDecode]", once)),
       once.size() + 5000},
      {"a document cut inside its stream",
       SharedStreamDocument(1, StreamObject("/Filter /FlateDecode", Deflate(std::string(200000, 'x'))))
           .substr(0, 300),
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CWeighed w = Weigh(c.document);
    EXPECT_EQ(w.result, PdfWeight::kWithin);
    if (c.weight == 0) {
      EXPECT_GT(w.weight, 0u);  // what the cut left, whatever it is
    } else {
      EXPECT_EQ(w.weight, c.weight);
    }
  }
}

// Poppler opens a document whose user password is empty unasked, and
// decodes its streams: they are weighed decrypted, whatever the cipher.
TEST(PdfStreams, TheStreamsOfADocumentThatOpensWithoutAPasswordAreWeighedDecrypted) {
  const std::string text = "BT /F1 24 Tf 72 700 Td (crypt.user@example.com) Tj ET\n" + std::string(100000, ' ');
  const std::string packed = Deflate(text);
  for (const test::PdfCipher cipher : {test::PdfCipher::kRc4, test::PdfCipher::kAes128, test::PdfCipher::kAes256}) {
    SCOPED_TRACE(static_cast<int>(cipher));
    const std::string document = test::EncryptedPdfDocument(
        cipher, test::SharedStreamObjects(5, StreamObject("/Filter /FlateDecode", packed), test::kHelvetica));
    // RC4 keeps the size; AES adds its vector and pads to whole blocks.
    const std::size_t raw = cipher == test::PdfCipher::kRc4 ? packed.size() : 16 + (packed.size() / 16 + 1) * 16;
    const CWeighed w = Weigh(document);
    EXPECT_EQ(w.result, PdfWeight::kWithin);
    EXPECT_EQ(w.weight, 5 * (raw + text.size()));
  }
}

TEST(PdfStreams, TheWeighingStopsWhenToldSo) {
  // 50 pages sharing 64 MiB of blanks, deflated twice: a few hundred bytes.
  const std::string bomb =
      SharedStreamDocument(50, StreamObject("/Filter [/FlateDecode /FlateDecode]",
                                            Deflate(Deflate(std::string(std::size_t{64} << 20, ' ')))));
  ASSERT_LT(bomb.size(), 8192u);
  const CWeighed w = Weigh(bomb, 4u << 20);
  EXPECT_EQ(w.result, PdfWeight::kStopped);
  // The last piece told, 50 times, is what passes the stop.
  EXPECT_LT(w.weight, (4u << 20) + 50u * 16384u);
}

// Whether a document may hold a mailto: link decides whether its links
// are read at all: a link the weighing does not see is lost. It is told of
// one whatever the link's spelling and wherever it lies, of every link it
// cannot read as a string, and never of links of other schemes.
TEST(PdfStreams, AMailtoLinkIsToldWhereverItLiesAndHoweverItIsSpelt) {
  const auto link = [](const std::string& uri) {
    return "/Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI " + uri + " >> >>]";
  };
  const std::string in_stream_header = "5 0 ";
  const std::string in_stream = "<< /S /URI /URI (mailto:packed@example.com) >>";
  const std::string object_stream =
      StreamObject("/Type /ObjStm /N 1 /First " + std::to_string(in_stream_header.size()) + " /Filter /FlateDecode",
                   Deflate(in_stream_header + in_stream));
  const struct {
    const char* what;
    std::string document;
    bool told;
  } cases[] = {
      {"no link", OnePage("", {}), false},
      {"links of other schemes", OnePage(link("(https://example.com/)") + " /URI (file:x)", {}), false},
      {"a mailto: link", OnePage(link("(mailto:a@example.com)"), {}), true},
      {"in capitals", OnePage(link("(MailTo:a@example.com)"), {}), true},
      {"in hexadecimal", OnePage(link("<6d61696C746F3a61406578616d706c652e636f6d>"), {}), true},
      {"an escaped letter", OnePage(link("(\155ailto:a@example.com)"), {}), true},
      {"a string elsewhere", OnePage(link("4 0 R"), {"(https://example.com/)"}), true},
      {"an action elsewhere", OnePage("/Annots [<< /Subtype /Link /A 4 0 R >>]", {"<< /S /URI /URI (mailto:a@b.c) >>"}),
       true},
      {"inside an object stream", OnePage("/Annots [<< /Subtype /Link /A 5 0 R >>]", {object_stream}), true},
      {"inside an object stream this reading cannot decode",
       OnePage("", {StreamObject("/Type /ObjStm /N 1 /First 4 /Filter /JBIG2Decode", "5 0 <<>>")}), true},
      {"an encrypted document",
       test::EncryptedPdfDocument(test::PdfCipher::kRc4,
                                  test::SharedStreamObjects(1, StreamObject("", "BT ET"), link("(https://x.org/)"))),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool told = false;
    CPdfWeighing weighing;
    weighing.more = [](std::uint64_t) { return true; };
    weighing.mailto = [&told] {
      EXPECT_FALSE(told) << "told twice";
      told = true;
    };
    EXPECT_EQ(WeighPdfStreams(c.document, weighing), PdfWeight::kWithin);
    EXPECT_EQ(told, c.told);
  }
}

// How many objects a reader's table of them holds, for weighing what an
// opening of the document takes: the highest number, whether it heads an
// object in the file or one packed in an object stream, plus one.
TEST(PdfStreams, HowManyObjectsTheDocumentNumbersIsTold) {
  const std::string packed_header = "57 0 ";
  const std::string packed =
      StreamObject("/Type /ObjStm /N 1 /First " + std::to_string(packed_header.size()) + " /Filter /FlateDecode",
                   Deflate(packed_header + "<< /Producer (x) >>"));
  const struct {
    const char* what;
    std::string document;
    std::uint64_t count;
  } cases[] = {
      {"three objects", OnePage("", {}), 4},
      {"a higher one in an object stream", OnePage("", {packed}), 58},
      {"a gap before the last", OnePage("", {}) + "\n900 0 obj\n<< >>\nendobj\n", 901},
      {"none", "%PDF-1.4\nno objects here\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint64_t told = UINT64_MAX;
    CPdfWeighing weighing;
    weighing.more = [](std::uint64_t) { return true; };
    weighing.numbered = [&told](std::uint64_t count) { told = count; };
    EXPECT_EQ(WeighPdfStreams(c.document, weighing), PdfWeight::kWithin);
    EXPECT_EQ(told, c.count);
  }
}

TEST(PdfStreams, MoreObjectsThanCanBeWeighedAreSaidSo) {
  std::string refs;
  for (std::size_t i = 0; i <= kMaxPdfObjects; ++i) refs += std::to_string(i + 10) + " 0 R ";
  EXPECT_EQ(Weigh(PdfDocument({"<< /Type /Catalog /Kids [" + refs + "] >>"})).result, PdfWeight::kTooLarge);
}

}  // namespace
}  // namespace velnor::decode
