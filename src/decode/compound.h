// SPDX-License-Identifier: MIT
#pragma once
// Compound files (the storage-and-stream container of Word, Excel and
// PowerPoint 97-2003 and of Outlook messages), shared by the readers of the
// formats kept inside them. A stream is named by its path in the file
// ("ObjectPool/_1234/WordDocument"), control characters left out
// ("SummaryInformation"); a stream whose format is known yields its text
// under its own name, any other its bytes as they are and, apart, its
// UTF-16 text runs ("1Table!utf-16le").

#include <gsf/gsf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "decode/decoder.h"
#include "decode/text_out.h"

namespace velnor::decode {

// A stream of a compound file read from where it stands, its bytes counted
// against the file's bounds: a damaged file may name the same sectors for
// many streams.
class CGsfSource : public IByteSource {
 public:
  // counted: false for a stream whose text a reader counts as it sends it.
  CGsfSource(GsfInput* input, CDecoder& decoder, const std::string& route, bool counted = true)
      : input_(input), decoder_(decoder), route_(route), counted_(counted) {}
  std::size_t Read(void* buffer, std::size_t n) override;
  // The stream ended before its size: its sectors are missing.
  bool failed() const { return failed_; }

 private:
  GsfInput* input_;
  CDecoder& decoder_;
  const std::string& route_;
  bool counted_;
  bool failed_ = false;
};

// Reads exactly n bytes at offset of a stream; false when they are not all there.
bool ReadAt(GsfInput* input, std::uint64_t offset, std::size_t n, unsigned char* out);

// What the reader of one format inside a compound file says of it.
enum class CFormatResult {
  kRead,       // its text was sent
  kEncrypted,  // encrypted: reported by the caller, not read
  kDamaged,    // not its format after all, or broken: read as any stream
  kPartial,    // broken past some point: what came before was sent
};

// One compound file being read: its route, its depth, and its one warning.
class CCompoundFile {
 public:
  CCompoundFile(CDecoder& decoder, const std::string& route, int depth)
      : decoder_(decoder), route_(route), depth_(depth) {}

  // Reads every stream of a storage, each path under prefix.
  void Storage(GsfInfile* storage, const std::string& base, const std::string& prefix, int level);
  // Any stream without a reader of its own: a container inside (a zip, a
  // PDF) decoded again, anything else read as it is and for UTF-16 runs.
  void OtherStream(GsfInput* stream, const std::string& route, const std::string& name);
  // Reports the file's first problem only: a damaged file would otherwise
  // name every stream that lies in its missing sectors.
  void Damaged(const std::string& route, const std::string& why);

  // An Outlook message (the storage holding its properties), and its
  // attachments decoded again at depth.
  void Message(GsfInfile* storage, const std::string& base, int depth);

 private:
  static bool HasProperties(GsfInfile* storage);
  void PropertySetStream(GsfInput* stream, const std::string& route, const std::string& name);

  CDecoder& decoder_;
  const std::string& route_;
  int depth_;
  bool reported_ = false;
};

// The text of the formats kept in compound files. Each reads the stream
// named, and its sibling streams from storage, into out.
CFormatResult ReadWordText(GsfInfile* storage, GsfInput* word, CTextOut& out, CMemoryHold& memory, std::string* why);
CFormatResult ReadExcelText(GsfInput* book, CTextOut& out, std::string* why);
CFormatResult ReadPowerPointText(GsfInput* document, CTextOut& out, std::string* why);

// A stream's name as a route shows it: its control characters left out
// (property set streams begin with \005).
std::string StreamName(const char* name);

}  // namespace velnor::decode
