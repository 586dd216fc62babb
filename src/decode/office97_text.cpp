// SPDX-License-Identifier: MIT
// The text of Word, Excel and PowerPoint 97-2003 documents, as each keeps
// it in its compound file:
// - Word: the piece table of the table stream says where each run of the
//   document's characters lies in the WordDocument stream, 8-bit or
//   UTF-16; the pieces are sent in order as one text, so a word written
//   across two of them (an edit in the middle of it) stays whole. Field
//   codes (HYPERLINK "mailto:...") are text like the rest.
// - Excel: the workbook's shared strings (continued across records, 8-bit
//   or UTF-16, their formatting runs and phonetic data left out), the
//   strings of cells and formula results, the text of comments, and the
//   UTF-16 text of hyperlinks.
// - PowerPoint: the text atoms, UTF-16 and 8-bit, and the string atoms
//   (hyperlink targets among them).

#include <cstring>
#include <vector>

#include "decode/compound.h"
#include "decode/little_endian.h"

namespace velnor::decode {
namespace {

// A character of a document as plain text: the marks of paragraphs, cells
// and breaks end a line, a field's marks stand as spaces, a soft hyphen
// goes (so that a hyphenated word stays one), and other control
// characters (the anchors of pictures and notes) stand as spaces.
// Returns -1 for a character left out.
int PlainCharacter(unsigned c) {
  if (c >= 0x20) return static_cast<int>(c);
  switch (c) {
    case 0x09: return '\t';
    case 0x07:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0E: return '\n';
    case 0x1E: return '-';
    case 0x1F: return -1;
    default: return ' ';
  }
}

// Sends n characters (8-bit when narrow, else UTF-16LE) at offset of a stream.
bool SendCharacters(GsfInput* input, std::uint64_t offset, std::uint64_t n, bool narrow, CTextOut& out) {
  unsigned char piece[16 * 1024];
  const std::size_t width = narrow ? 1 : 2;
  while (n > 0) {
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, sizeof(piece) / width));
    if (!ReadAt(input, offset, k * width, piece)) return false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < k; ++i) {
      const unsigned unit = narrow ? piece[i] : U16(piece + 2 * i);
      const int c = PlainCharacter(unit);
      if (c < 0) continue;
      if (narrow) {
        piece[kept++] = static_cast<unsigned char>(c);
      } else {
        piece[2 * kept] = static_cast<unsigned char>(c & 0xFF);
        piece[2 * kept + 1] = static_cast<unsigned char>(c >> 8);
        ++kept;
      }
    }
    if (!(narrow ? out.AppendCp1252(piece, kept) : out.AppendUtf16(piece, 2 * kept))) return true;
    offset += k * width;
    n -= k;
  }
  return true;
}

// ---- Word ----

constexpr std::uint16_t kWordMagic = 0xA5EC;
constexpr std::size_t kFibBytes = 0x1AA;  // through fcClx and lcbClx
constexpr std::size_t kFcClx = 0x1A2;
constexpr std::uint16_t kFibEncrypted = 0x0100;
constexpr std::uint16_t kFibTable1 = 0x0200;

}  // namespace

CFormatResult ReadWordText(GsfInfile* storage, GsfInput* word, CTextOut& out, CMemoryHold& memory, std::string* why) {
  unsigned char fib[kFibBytes];
  if (!ReadAt(word, 0, 12, fib) || U16(fib) != kWordMagic) {
    *why = "no document header";
    return CFormatResult::kDamaged;
  }
  if (U16(fib + 0x0A) & kFibEncrypted) return CFormatResult::kEncrypted;
  // Word 6 and 95 keep their text 8-bit in the stream itself, which a
  // reading as it is finds.
  if (U16(fib + 2) < 101) {
    *why = "a Word version before 97";
    return CFormatResult::kDamaged;
  }
  if (!ReadAt(word, 0, kFibBytes, fib)) {
    *why = "document header cut short";
    return CFormatResult::kDamaged;
  }
  GsfInput* table = gsf_infile_child_by_name(storage, (U16(fib + 0x0A) & kFibTable1) ? "1Table" : "0Table");
  if (table == nullptr) {
    *why = "no table stream";
    return CFormatResult::kDamaged;
  }
  const std::uint32_t fc = U32(fib + kFcClx);
  const std::uint32_t lcb = U32(fib + kFcClx + 4);
  std::vector<unsigned char> clx;
  bool ok = lcb > 0 && static_cast<std::uint64_t>(fc) + lcb <= static_cast<std::uint64_t>(gsf_input_size(table)) &&
            memory.GrowTo(lcb);
  if (ok) {
    clx.resize(lcb);
    ok = ReadAt(table, fc, lcb, clx.data());
  }
  g_object_unref(table);
  if (!ok) {
    *why = "no piece table";
    return CFormatResult::kDamaged;
  }
  // Formatting first (1, a 16-bit size), then the pieces (2, a 32-bit size).
  std::size_t at = 0;
  while (at < clx.size() && clx[at] == 1 && at + 3 <= clx.size()) at += 3 + U16(&clx[at + 1]);
  if (at + 5 > clx.size() || clx[at] != 2 || U32(&clx[at + 1]) > clx.size() - at - 5 || U32(&clx[at + 1]) < 4) {
    *why = "no piece table";
    return CFormatResult::kDamaged;
  }
  const unsigned char* plc = &clx[at + 5];
  const std::size_t pieces = (U32(&clx[at + 1]) - 4) / 12;
  const std::uint64_t size = static_cast<std::uint64_t>(gsf_input_size(word));
  for (std::size_t i = 0; i < pieces && !out.stopped(); ++i) {
    const std::uint32_t cp = U32(plc + 4 * i);
    const std::uint32_t next = U32(plc + 4 * (i + 1));
    const std::uint32_t place = U32(plc + 4 * (pieces + 1) + 8 * i + 2);
    // Bit 30 marks 8-bit text, which lies at half the offset given.
    const bool narrow = (place & 0x40000000u) != 0;
    const std::uint64_t offset = narrow ? (place & 0x3FFFFFFFu) / 2 : (place & 0x3FFFFFFFu);
    const std::uint64_t n = next - static_cast<std::uint64_t>(cp);
    if (next < cp || offset > size || n * (narrow ? 1 : 2) > size - offset ||
        !SendCharacters(word, offset, n, narrow, out)) {
      *why = "a piece of text lies outside the document";
      return CFormatResult::kPartial;
    }
  }
  return CFormatResult::kRead;
}

// ---- Excel ----
namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kHyperlink = 0x01B8;
constexpr std::uint16_t kTextObject = 0x01B6;

// The records of a workbook stream, one after the other; one may be given
// back to be read again.
class CRecords {
 public:
  explicit CRecords(GsfInput* input) : input_(input) {}
  bool Next(std::uint16_t& type, std::vector<unsigned char>& data) {
    if (held_) {
      held_ = false;
      type = held_type_;
      data.swap(held_data_);
      return true;
    }
    unsigned char header[4];
    if (!ReadAt(input_, at_, 4, header)) return false;
    type = U16(header);
    data.resize(U16(header + 2));
    if (!ReadAt(input_, at_ + 4, data.size(), data.data())) {
      cut_ = true;
      return false;
    }
    at_ += 4 + data.size();
    return true;
  }
  void GiveBack(std::uint16_t type, std::vector<unsigned char>& data) {
    held_ = true;
    held_type_ = type;
    held_data_.swap(data);
  }
  // The stream ended inside a record.
  bool cut() const { return cut_; }

 private:
  GsfInput* input_;
  std::uint64_t at_ = 0;
  bool held_ = false;
  bool cut_ = false;
  std::uint16_t held_type_ = 0;
  std::vector<unsigned char> held_data_;
};

// A record's data read on into the CONTINUE records after it. Where
// characters go on in the next record, its first byte says anew whether
// they are 8-bit or UTF-16.
class CContinued {
 public:
  CContinued(CRecords& records, std::vector<unsigned char>& first) : records_(records) { data_.swap(first); }
  // Reads n bytes (into out when given); false at the end of the records.
  bool Bytes(std::size_t n, unsigned char* out) {
    while (n > 0) {
      if (at_ == data_.size() && !Advance()) return false;
      const std::size_t k = std::min(n, data_.size() - at_);
      if (out != nullptr) {
        std::memcpy(out, &data_[at_], k);
        out += k;
      }
      at_ += k;
      n -= k;
    }
    return true;
  }
  bool Characters(std::size_t n, bool wide, CTextOut& out) {
    while (n > 0) {
      if (at_ == data_.size()) {
        if (!Advance() || at_ == data_.size()) return false;
        wide = (data_[at_++] & 1) != 0;
      }
      const std::size_t width = wide ? 2 : 1;
      const std::size_t k = std::min(n, (data_.size() - at_) / width);
      if (k == 0) return false;  // half a character at a record's end
      if (wide)
        out.AppendUtf16(&data_[at_], 2 * k);
      else
        out.AppendLatin1(&data_[at_], k);
      at_ += k * width;
      n -= k;
    }
    return !out.stopped();
  }
  // Gives back the record that ended the chain, for the next reader.
  void Finish() {
    if (next_valid_) records_.GiveBack(next_type_, next_);
  }

 private:
  bool Advance() {
    std::uint16_t type = 0;
    if (!records_.Next(type, next_)) return false;
    if (type != kContinue) {
      next_type_ = type;
      next_valid_ = true;
      return false;
    }
    data_.swap(next_);
    at_ = 0;
    return true;
  }

  CRecords& records_;
  std::vector<unsigned char> data_;
  std::vector<unsigned char> next_;
  std::size_t at_ = 0;
  std::uint16_t next_type_ = 0;
  bool next_valid_ = false;
};

// One shared string: its length, its flags, what follows them.
bool SharedString(CContinued& in, CTextOut& out) {
  unsigned char head[3];
  if (!in.Bytes(3, head)) return false;
  const std::size_t n = U16(head);
  const unsigned char flags = head[2];
  unsigned char extra[4];
  std::size_t runs = 0;
  std::uint32_t phonetic = 0;
  if ((flags & 0x08) != 0) {
    if (!in.Bytes(2, extra)) return false;
    runs = U16(extra);
  }
  if ((flags & 0x04) != 0) {
    if (!in.Bytes(4, extra)) return false;
    phonetic = U32(extra);
  }
  if (!in.Characters(n, (flags & 0x01) != 0, out)) return false;
  out.EndText();
  out.Append('\n');
  return in.Bytes(4 * runs, nullptr) && in.Bytes(phonetic, nullptr);
}

// A string of a record: a 16-bit length, then (BIFF8) its flags.
void RecordString(const std::vector<unsigned char>& data, std::size_t at, bool biff8, CTextOut& out) {
  if (at + 2 > data.size()) return;
  const std::size_t n = U16(&data[at]);
  at += 2;
  bool wide = false;
  if (biff8) {
    if (at >= data.size()) return;
    wide = (data[at++] & 1) != 0;
  }
  const std::size_t bytes = std::min(n * (wide ? 2 : 1), data.size() - at);
  // 8-bit strings of BIFF8 are UTF-16 less their high bytes; BIFF5 keeps
  // them in the workbook's code page, Windows' western one as a rule.
  if (wide)
    out.AppendUtf16(&data[at], bytes & ~std::size_t{1});
  else if (biff8)
    out.AppendLatin1(&data[at], bytes);
  else
    out.AppendCp1252(&data[at], bytes);
  out.EndText();
  out.Append('\n');
}

}  // namespace

CFormatResult ReadExcelText(GsfInput* book, CTextOut& out, std::string* why) {
  CRecords records(book);
  std::uint16_t type = 0;
  std::vector<unsigned char> data;
  if (!records.Next(type, data) || type != kBof || data.size() < 2) {
    *why = "no workbook header";
    return CFormatResult::kDamaged;
  }
  const std::uint16_t version = U16(data.data());
  if (version != 0x0600 && version != 0x0500) {
    *why = "an Excel version before 5";
    return CFormatResult::kDamaged;
  }
  const bool biff8 = version == 0x0600;
  bool text_object = false;
  while (!out.stopped() && records.Next(type, data)) {
    const bool after_text_object = text_object;
    text_object = type == kTextObject;
    switch (type) {
      case kFilePass: return CFormatResult::kEncrypted;
      case kSst: {
        if (data.size() < 8) break;
        const std::uint32_t unique = U32(&data[4]);
        data.erase(data.begin(), data.begin() + 8);
        CContinued strings(records, data);
        for (std::uint32_t i = 0; i < unique && SharedString(strings, out); ++i) {
        }
        strings.Finish();
        break;
      }
      case kLabel:
      case kRString: RecordString(data, 6, biff8, out); break;
      case kString: RecordString(data, 0, biff8, out); break;
      case kHyperlink: {
        CWideRuns runs(out);
        runs.Feed(data.data(), data.size());
        runs.End();
        break;
      }
      case kContinue:
        // A comment's text follows its text object: a flag, then characters.
        if (after_text_object && !data.empty()) {
          if (data[0] & 1)
            out.AppendUtf16(&data[1], (data.size() - 1) & ~std::size_t{1});
          else
            out.AppendLatin1(&data[1], data.size() - 1);
          out.EndText();
          out.Append('\n');
        }
        break;
      default: break;
    }
  }
  if (records.cut()) {
    *why = "workbook cut short";
    return CFormatResult::kPartial;
  }
  return CFormatResult::kRead;
}

// ---- PowerPoint ----
namespace {

constexpr std::uint16_t kTextCharsAtom = 0x0FA0;
constexpr std::uint16_t kTextBytesAtom = 0x0FA8;
constexpr std::uint16_t kCStringAtom = 0x0FBA;
constexpr std::uint16_t kCryptSession = 0x2F14;

}  // namespace

CFormatResult ReadPowerPointText(GsfInput* document, CTextOut& out, std::string* why) {
  const std::uint64_t size = static_cast<std::uint64_t>(gsf_input_size(document));
  std::uint64_t at = 0;
  unsigned char header[8];
  // Containers hold records: the walk steps into each, and over every atom
  // but those that hold text.
  while (!out.stopped() && ReadAt(document, at, 8, header)) {
    const bool container = (header[0] & 0x0F) == 0x0F;
    const std::uint16_t type = U16(header + 2);
    const std::uint32_t length = U32(header + 4);
    at += 8;
    if (type == kCryptSession) return CFormatResult::kEncrypted;
    if (container) continue;
    if (length > size - at) {
      *why = "a record lies past the stream's end";
      return CFormatResult::kPartial;
    }
    if (type == kTextCharsAtom || type == kCStringAtom || type == kTextBytesAtom) {
      // 8-bit text is the low bytes of UTF-16 units: Latin-1.
      const bool narrow = type == kTextBytesAtom;
      if (narrow) {
        unsigned char piece[16 * 1024];
        for (std::uint64_t done = 0; done < length && !out.stopped();) {
          const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof(piece), length - done));
          if (!ReadAt(document, at + done, k, piece)) break;
          for (std::size_t i = 0; i < k; ++i) {
            const int c = PlainCharacter(piece[i]);
            if (c >= 0) out.AppendCodePoint(static_cast<std::uint32_t>(c));
          }
          done += k;
        }
      } else {
        SendCharacters(document, at, length / 2, false, out);
      }
      out.EndText();
      out.Append('\n');
    }
    at += length;
  }
  return CFormatResult::kRead;
}

}  // namespace velnor::decode
