// SPDX-License-Identifier: MIT
#pragma once
// Text that a reader takes out of a binary format (a document's pieces, a
// sheet's strings, a message's properties), sent on as one stream in
// bounded pieces and counted against the file's bounds; and the encodings
// such formats keep text in, turned into UTF-8 on the way.

#include <cstddef>
#include <cstdint>
#include <string>

#include "decode/decoder.h"

namespace velnor::decode {

class CTextOut {
 public:
  // The stream begins with the first byte written: a reading that finds
  // nothing sends no stream.
  CTextOut(CDecoder& decoder, std::string route) : decoder_(decoder), route_(std::move(route)) {}
  ~CTextOut() { Finish(); }
  CTextOut(const CTextOut&) = delete;
  CTextOut& operator=(const CTextOut&) = delete;

  // Each returns false once a bound stopped the file (nothing more is
  // taken) or the scan was given up.
  bool Append(const char* p, std::size_t n);
  bool Append(const std::string& text) { return Append(text.data(), text.size()); }
  bool Append(char c) { return Append(&c, 1); }
  // A code point as UTF-8; one no address holds (a lone surrogate) as '?'.
  bool AppendCodePoint(std::uint32_t c);
  // 8-bit text in Windows code page 1252, which Office's 8-bit text is.
  bool AppendCp1252(const unsigned char* p, std::size_t n);
  // 8-bit text that is UTF-16 with its zero high bytes left out.
  bool AppendLatin1(const unsigned char* p, std::size_t n);
  // 8-bit text in a Windows code page by its number (932, 1251, 65001):
  // as 1252 when the system has no converter for it.
  bool AppendCodePage(unsigned code_page, const unsigned char* p, std::size_t n);
  // UTF-16LE code units; a unit cut by the end of one call waits for the
  // next, and so does a high surrogate.
  bool AppendUtf16(const unsigned char* p, std::size_t n);
  // Ends a piece of text: what was carried of a cut unit is dropped.
  void EndText() {
    odd_ = -1;
    high_ = 0;
  }
  // Sends what is held and ends the stream, if one was begun.
  void Finish();
  bool stopped() const { return stopped_ || decoder_.file_stopped; }
  const std::string& route() const { return route_; }

 private:
  bool Flush();
  bool Unit(std::uint16_t u);

  CDecoder& decoder_;
  std::string route_;
  std::string held_;
  bool begun_ = false;
  bool stopped_ = false;
  int odd_ = -1;            // the first byte of a cut code unit
  std::uint16_t high_ = 0;  // a high surrogate waiting for its pair
};

// Runs of UTF-16LE text in binary data: at least kMinUnits code units in a
// row, each printable ASCII or Latin-1 (U+0020-U+007E, U+00A0-U+00FF), at
// either byte alignment, each run sent as a line of UTF-8 (never beginning
// with the last character of 8-bit text before it). A plain reading
// of the same bytes finds none of them (a zero byte stands between their
// characters), so the two readings never count an address twice.
class CWideRuns {
 public:
  static constexpr std::size_t kMinUnits = 6;
  explicit CWideRuns(CTextOut& out) : out_(out) {}
  CWideRuns(const CWideRuns&) = delete;
  CWideRuns& operator=(const CWideRuns&) = delete;
  // The next bytes of the data; false once the output stopped.
  bool Feed(const unsigned char* p, std::size_t n);
  // The data ended: a run still open is sent.
  bool End();

 private:
  struct CRun {
    std::string text;  // UTF-8
    std::size_t units = 0;
  };
  // after_text: the two bytes before the unit are printable 8-bit text.
  bool Step(CRun& run, std::uint16_t unit, bool after_text);
  bool Close(CRun& run);

  CTextOut& out_;
  CRun runs_[2];  // by the alignment of their first byte
  std::uint64_t at_ = 0;
  int last_ = -1;             // the byte before at_
  int before_[2] = {-1, -1};  // the two bytes before that
};

}  // namespace velnor::decode
