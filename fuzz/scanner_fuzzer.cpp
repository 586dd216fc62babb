// SPDX-License-Identifier: MIT
// Arbitrary bytes through the scanner component, the cleaning and the
// classifier, with no frame and no folder. The bytes are scanned whole and
// again cut into small pieces: both must report the same candidates with the
// same routes, and nothing may crash or overrun. The whole scan cleans every
// candidate afresh, the one in pieces replays what its memo kept, from this
// input and from earlier ones under other maximum lengths: that must not
// change anything either.
//
// Input: byte 0 chooses the piece size (1 to 128), byte 1 the maximum
// length; the rest is the input.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/scanner.h"

namespace {

using velnor::CCandidate;
using velnor::CleanRoute;

class CRecorder final : public velnor::ICandidateSink {
 public:
  void Take(const CCandidate& c) override {
    if (std::strlen(c.text) != c.length || c.length > static_cast<std::size_t>(velnor::kMaxCandidate)) abort();
    if (c.route == CleanRoute::kStore && c.length > static_cast<std::size_t>(velnor::kMaxStoredLength)) abort();
    out += static_cast<char>('0' + static_cast<int>(c.route));
    out.append(c.text, c.length);
    out += '\n';
  }
  std::string out;
};

std::string Scan(velnor::CScanner& scanner, const std::uint8_t* bytes, std::size_t size, std::size_t piece) {
  CRecorder sink;
  for (std::size_t at = 0; at < size; at += piece) scanner.Feed(bytes + at, size - at < piece ? size - at : piece, sink);
  scanner.Finish(sink);
  return sink.out;
}

// The pure pieces on the bytes as a text.
void PurePieces(const std::uint8_t* bytes, std::size_t size) {
  char text[200]{};
  std::memcpy(text, bytes, size < sizeof(text) - 1 ? size : sizeof(text) - 1);
  velnor::IsEligibleFile(text);
  const int verdict = velnor::ClassifyCandidate(text);
  if (verdict < 0 || verdict > 2) abort();
  char line[100]{};
  std::memcpy(line, text, sizeof(line) - 1);
  const std::size_t before = std::strlen(line);
  velnor::RemovePattern(line, "..", 1, 2);
  velnor::RemovePattern(line, text + 150, bytes[0] % 4, size > 1 ? bytes[1] % 8 : 0);
  velnor::CutAfter(line, ".COM");
  if (std::strlen(line) > before) abort();
  velnor::CleanCandidateText(line, std::strlen(line), size > 1 ? bytes[1] % 82 : 30);
  if (std::strlen(line) > before) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size - 2 > static_cast<std::size_t>(velnor::kChunkSize)) return 0;
  PurePieces(data, size);
  // One replaying scanner for the whole run, a small memo so that it also
  // forgets; a fresh one without memo for each input.
  static velnor::CScanner replaying(30, 256);
  const std::size_t piece = 1 + data[0] % 128;
  const int max_length = data[1] % 82;
  velnor::CScanner fresh(max_length);
  fresh.memo().enabled = false;
  replaying.set_max_length(max_length);
  const std::string whole = Scan(fresh, data + 2, size - 2, size - 2 > 0 ? size - 2 : 1);
  const std::string pieces = Scan(replaying, data + 2, size - 2, piece);
  if (whole != pieces) abort();  // a piece border or the memo changed what the input yields
  return 0;
}
