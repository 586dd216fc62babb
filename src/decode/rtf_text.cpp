// SPDX-License-Identifier: MIT
// Compressed RTF and the text of RTF.

#include "decode/rtf_text.h"
#include "decode/little_endian.h"

#include <cstdlib>
#include <cstring>

namespace velnor::decode {
namespace {

// The dictionary's first bytes, which references in the data may name.
constexpr char kPreamble[] =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern \\fscript "
    "\\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0\\blue0\r\n\\par "
    "\\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";

// Read little-endian, so the hexadecimal digits show the letters in reverse: the bytes 4C 5A 46 75
// are "LZFu" in the stream.
constexpr std::uint32_t kCompressed = 0x75465A4C;  // "LZFu"
constexpr std::uint32_t kStored = 0x414C454D;      // "MELA"

// Destinations whose contents are no text: tables, pictures, binary data.
bool SkippedDestination(const std::string& word) {
  static const char* const kSkipped[] = {
      "fonttbl",    "colortbl",
      "stylesheet", "pict",
      "themedata",  "colorschememapping",
      "datastore",  "latentstyles",
      "listtable",  "listoverridetable",
      "rsidtbl",    "xmlnstbl",
      "objdata",    "blipuid",
      "panose",     "fontemb",
      "fontfile",   "generator",
  };
  for (const char* skipped : kSkipped)
    if (word == skipped) return true;
  return false;
}

}  // namespace

bool CLzfuDecoder::Begin(const unsigned char* header, std::size_t n) {
  // Set first, so that after a refused header Feed takes no bytes and yields nothing.
  ended_ = true;
  if (n < kHeaderBytes) return false;
  const std::uint32_t type = U32(header + 8);
  if (type != kCompressed && type != kStored) return false;
  compressed_ = type == kCompressed;
  left_ = U32(header + 4);
  std::memcpy(dictionary_, kPreamble, sizeof(kPreamble) - 1);
  // A reference may name a place nothing was written to yet; it then yields zeros, not what an
  // earlier stream left there.
  std::memset(dictionary_ + sizeof(kPreamble) - 1, 0, sizeof(dictionary_) - (sizeof(kPreamble) - 1));
  write_ = sizeof(kPreamble) - 1;
  bits_ = 0;
  high_ = -1;
  ended_ = left_ == 0;
  return true;
}

// Every decoded byte, literal or copied, goes through here, so the output, the count left and the
// dictionary stay in step. A byte beyond the stated size is dropped and ends the stream.
void CLzfuDecoder::Put(unsigned char c, std::string& out) {
  if (left_ == 0) {
    ended_ = true;
    return;
  }
  out += static_cast<char>(c);
  --left_;
  dictionary_[write_] = c;
  write_ = (write_ + 1) % sizeof(dictionary_);
}

// The flags byte, its unused bits and a reference's first byte are kept in members, so a piece may
// end anywhere, even between the two bytes of a reference.
bool CLzfuDecoder::Feed(const unsigned char* p, std::size_t n, std::string& out) {
  for (std::size_t i = 0; i < n && !ended_; ++i) {
    const unsigned char c = p[i];
    if (!compressed_) {
      Put(c, out);
      continue;
    }
    // One flags byte governs the next eight items, lowest bit first: 0 for a literal byte, 1 for a
    // two-byte reference.
    if (bits_ == 0) {
      control_ = c;
      bits_ = 8;
      continue;
    }
    if ((control_ & 1) == 0) {
      Put(c, out);
    } else if (high_ < 0) {
      high_ = c;
      continue;  // the same bit names both bytes of a reference
    } else {
      // 12 bits of where in the dictionary, 4 of how many bytes less two.
      const std::size_t from = (static_cast<std::size_t>(high_) << 4) | (c >> 4);
      // The bytes 0x12 0x34 give from = 0x123 and a length of 4 + 2 = 6; the longest copy is 17.
      const std::size_t length = (c & 0x0F) + 2;
      high_ = -1;
      if (from == write_) {
        ended_ = true;  // the end mark
        break;
      }
      // Copied byte by byte because the source may run into what the copy itself writes: from one
      // place behind write_, a length of 5 repeats the last byte five times.
      for (std::size_t k = 0; k < length && !ended_; ++k) Put(dictionary_[(from + k) % sizeof(dictionary_)], out);
    }
    control_ >>= 1;
    --bits_;
  }
  return !ended_;
}

bool CRtfText::GroupSkipped() const {
  const std::size_t d = std::min(depth_, kMaxDepth);
  return d > 0 && d <= skip_.size() && skip_[d - 1];
}

bool CRtfText::Skipping() const { return html_rtf_ || GroupSkipped(); }

void CRtfText::Character(unsigned char c) {
  group_start_ = false;
  if (fallback_ > 0) {
    --fallback_;
    return;
  }
  if (!Skipping()) out_.AppendCp1252(&c, 1);
}

void CRtfText::Word() {
  const bool first = group_start_;
  group_start_ = false;
  const bool starred = starred_;
  starred_ = false;
  // Past kMaxDepth a group has no slot of its own, so its destination word marks nothing and the
  // ancestor's flag stands.
  if (first && depth_ > 0 && depth_ <= kMaxDepth && depth_ <= skip_.size()) {
    // A destination says what its group holds: a table is no text, and an
    // ignorable one (\*) is text only when it carries a piece of HTML.
    if (SkippedDestination(word_) || (starred && word_ != "htmltag" && word_ != "mhtmltag")) skip_[depth_ - 1] = true;
  }
  long value = 0;
  const bool has_value = !number_.empty() && number_ != "-";
  if (has_value) value = std::strtol(number_.c_str(), nullptr, 10);
  // Tested before Skipping(), since pictures in skipped groups carry \bin too, and their raw bytes
  // could hold braces that would upset the depth.
  if (word_ == "bin" && has_value && value > 0) {
    // Binary data, text or not: skipped by its length.
    binary_left_ = static_cast<std::uint64_t>(value);
    state_ = State::kBinary;
  } else if (word_ == "htmlrtf") {
    // Also ahead of Skipping(), which is true while html_rtf_ is set: tested later, \htmlrtf0
    // could never switch it off.
    html_rtf_ = !has_value || value != 0;
  } else if (Skipping()) {
  } else if (word_ == "par" || word_ == "line" || word_ == "row" || word_ == "cell" || word_ == "sect" ||
             word_ == "page") {
    out_.Append('\n');
  } else if (word_ == "tab") {
    out_.Append('\t');
  } else if (word_ == "uc" && has_value && value >= 0) {
    fallback_count_ = static_cast<std::uint32_t>(std::min(value, 16L));
  } else if (word_ == "u" && has_value) {
    // The number is a signed 16-bit one: -3913 becomes 61623, which is U+F0B7.
    out_.AppendCodePoint(static_cast<std::uint32_t>(value < 0 ? value + 65536 : value) & 0xFFFF);
    fallback_ = fallback_count_;
  }
  word_.clear();
  number_.clear();
}

bool CRtfText::Feed(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    // In this switch, continue means the byte is used up, while break hands it to the text
    // handling below.
    switch (state_) {
      case State::kBinary:
        // Never entered with a count of zero, as Word() asks for a value above 0; otherwise the
        // decrement would wrap around.
        if (--binary_left_ == 0) state_ = State::kText;
        continue;
      case State::kHex: {
        const int digit = c >= '0' && c <= '9'                     ? c - '0'
                          : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                   : -1;
        if (digit < 0) {
          state_ = State::kText;
          break;  // read again as text
        }
        // \'e9 gives 14 * 16 + 9 = 233, a Windows-1252 byte that Character then handles like a
        // plain one.
        hex_ = hex_ * 16 + static_cast<unsigned>(digit);
        if (++hex_digits_ == 2) {
          state_ = State::kText;
          Character(static_cast<unsigned char>(hex_));
        }
        continue;
      }
      case State::kWord:
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
          // Longer words are cut at 32 letters, which is more than any word compared against, so a
          // cut one matches none of them.
          if (word_.size() < 32) word_ += static_cast<char>(c);
          continue;
        }
        if ((c >= '0' && c <= '9') || c == '-') {
          state_ = State::kNumber;
          number_ += static_cast<char>(c);
          continue;
        }
        state_ = State::kText;
        Word();
        if (state_ == State::kBinary || c == ' ') continue;  // the word's delimiter
        break;
      case State::kNumber:
        if (c >= '0' && c <= '9') {
          if (number_.size() < 12) number_ += static_cast<char>(c);
          continue;
        }
        state_ = State::kText;
        Word();
        if (state_ == State::kBinary) {
          // The delimiter is a space; anything else is binary data already.
          if (c != ' ' && --binary_left_ == 0) state_ = State::kText;
          continue;
        }
        if (c == ' ') continue;
        break;
      case State::kEscape:
        state_ = State::kText;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
          state_ = State::kWord;
          word_.assign(1, static_cast<char>(c));
          continue;
        }
        if (c == '\'') {
          state_ = State::kHex;
          hex_ = 0;
          hex_digits_ = 0;
          continue;
        }
        if (c == '*') {
          // group_start_ is left as it is, so the word after \* still counts as the group's first.
          starred_ = true;
          continue;
        }
        if (c == '\\' || c == '{' || c == '}') {
          Character(c);
        } else if (c == '~') {
          Character(' ');
        } else if (c == '_') {
          Character('-');
        } else if ((c == '\r' || c == '\n') && !Skipping()) {
          out_.Append('\n');
        }
        // \- (an optional hyphen) and other symbols stand for nothing.
        continue;
      case State::kText: break;
    }
    // Text, or a byte that ended a control word.
    if (c == '\\') {
      state_ = State::kEscape;
    } else if (c == '{') {
      // Taken before depth_ grows: the new level's slot may be absent or still hold the flag of an
      // earlier group at that depth.
      const bool inherited = GroupSkipped();
      ++depth_;
      if (depth_ <= kMaxDepth) {
        if (skip_.size() < depth_) skip_.resize(depth_), html_saved_.resize(depth_);
        skip_[depth_ - 1] = inherited;
        html_saved_[depth_ - 1] = html_rtf_;
      }
      group_start_ = true;
    } else if (c == '}') {
      // \htmlrtf holds to the end of its group, as formatting does.
      if (depth_ > 0 && depth_ <= html_saved_.size()) html_rtf_ = html_saved_[depth_ - 1];
      // A closing brace too many leaves the depth at 0 instead of wrapping it.
      if (depth_ > 0) --depth_;
      group_start_ = false;
      fallback_ = 0;
    } else if (c == '\r' || c == '\n') {
      // Line ends of the RTF itself are no text.
    } else {
      Character(c);
    }
    if (out_.stopped()) return false;
  }
  // Bytes that took a continue above passed by the check in the loop, so the output is asked once
  // more.
  return !out_.stopped();
}

void CRtfText::End() {
  // A control word is acted on only when a byte ends it, so one that the input breaks off after is
  // applied here. An unfinished escape or hex pair yields nothing.
  if (state_ == State::kWord || state_ == State::kNumber) Word();
  state_ = State::kText;
}

}  // namespace velnor::decode
