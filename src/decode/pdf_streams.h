// SPDX-License-Identifier: MIT
#pragma once
// What reading a PDF document's text would decode, weighed before poppler
// is given the document. Poppler decodes a stream each time a page uses it,
// to its end, with no bound of its own: a few kilobytes can hold a content
// stream of a gigabyte that fifty pages share.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "decode/decode.h"

namespace velnor::decode {

struct CPdfWeighing {
  // Told of more decoded bytes as they come; false stops the weighing.
  std::function<bool(std::uint64_t bytes)> more;
  // Told that the document's bytes before this offset will not be looked
  // at again (so that a mapped file's pages can be let go). May be empty.
  std::function<void(std::size_t offset)> passed;
  // Told, once, that the document may hold a mailto: link: a /URI value
  // that begins so or is not a plain string, the objects of an object
  // stream this reading cannot decode, or an encrypted document. May be
  // empty. A document it is never told of holds none that a reader sees.
  std::function<void()> mailto;
  // Told, once the objects are surveyed, how many a reader's table of them
  // holds: the highest object number found, plus one. May be empty.
  std::function<void(std::uint64_t count)> numbered;
  // Where the decoded object streams, which are parsed in memory, are
  // held; none when null.
  IMemoryBudget* memory = nullptr;
};

enum class PdfWeight {
  kWithin,    // every stream was weighed, and `more` never said stop
  kStopped,   // `more` said stop
  kTooLarge,  // more objects than can be weighed (kMaxPdfObjects)
};

inline constexpr std::size_t kMaxPdfObjects = std::size_t{1} << 20;

// Decodes every stream of the document that reading its text may decode
// (content streams, forms, fonts, object streams: all but images that only
// an image's place refers to) through its filters (Flate, LZW, RunLength,
// ASCIIHex, ASCII85 and their predictors; a filter of another kind ends the
// chain), and tells `more` of the stream's own bytes and of those each
// filter puts out, times the number of references to the stream: a stream
// fifty pages share weighs fifty times as much. The document may be damaged or hostile in any way:
// objects are found by their headers wherever they lie, whatever the
// cross-reference table says.
PdfWeight WeighPdfStreams(std::string_view document, const CPdfWeighing& weighing);

}  // namespace velnor::decode
