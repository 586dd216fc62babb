// SPDX-License-Identifier: MIT
#pragma once
// A message body kept as compressed RTF: the compression (LZFu, a 4 KB
// sliding dictionary that begins with a fixed RTF preamble), undone as the
// bytes come; and the RTF's text, its control words, font tables and
// pictures left out, so that an address set partly in bold stays whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/text_out.h"

namespace velnor::decode {

class CLzfuDecoder {
 public:
  static constexpr std::size_t kHeaderBytes = 16;
  // Reads the header: false when it names no known compression. Compressed
  // or stored, the data follows it.
  bool Begin(const unsigned char* header, std::size_t n);
  // Decodes the next compressed bytes, appending what they yield to out;
  // false once the stream has ended (its end mark, or its stated size).
  bool Feed(const unsigned char* p, std::size_t n, std::string& out);
  bool ended() const { return ended_; }

 private:
  void Put(unsigned char c, std::string& out);

  unsigned char dictionary_[4096];
  std::size_t write_ = 0;
  std::uint64_t left_ = 0;  // bytes the header says it decodes to, not yet given
  bool compressed_ = true;
  bool ended_ = true;
  int control_ = 0;  // the flags byte, its used bits shifted out
  int bits_ = 0;     // bits of it still to use
  int high_ = -1;    // the first byte of a reference
};

// The text of RTF, fed in pieces.
class CRtfText {
 public:
  explicit CRtfText(CTextOut& out) : out_(out) {}
  // false once the output stopped.
  bool Feed(const unsigned char* p, std::size_t n);
  void End();

 private:
  enum class State { kText, kEscape, kWord, kNumber, kHex, kBinary };
  void Word();
  void Character(unsigned char c);
  bool Skipping() const;
  bool GroupSkipped() const;

  CTextOut& out_;
  State state_ = State::kText;
  std::string word_;
  std::string number_;
  int hex_digits_ = 0;
  unsigned hex_ = 0;
  std::uint64_t binary_left_ = 0;
  bool starred_ = false;        // \* came before this group's first word
  bool group_start_ = false;    // nothing yet in the group just opened
  bool html_rtf_ = false;       // inside \htmlrtf ... \htmlrtf0
  std::uint32_t fallback_ = 0;  // characters after \uN that stand for it
  std::uint32_t fallback_count_ = 1;
  // Groups whose text is left out, by depth; past kMaxDepth a group
  // counts as its parent.
  static constexpr std::size_t kMaxDepth = 256;
  std::vector<bool> skip_;
  std::vector<bool> html_saved_;  // \htmlrtf as it was where each group began
  std::size_t depth_ = 0;
};

}  // namespace velnor::decode
