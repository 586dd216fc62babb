// SPDX-License-Identifier: MIT
// What the decoders of a 7z archive take, read from the coders' properties
// in the archive's header (decoding the header first when it is packed, as
// 7-Zip writes it): the archive library gives each folder's decoder
// whatever its properties ask for, so the scan weighs that before it lets
// the library begin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace velnor::decode {

// The memory of the decoder of one folder (a run of members decoded as one
// stream); of an archive, its largest folder's, since the library keeps one
// folder's decoder at a time.
struct C7zDecoderMemory {
  // Taken from the start: the coders' state and tables, a PPMd model (which
  // may fill faster than its output grows), the branch converters' buffers,
  // and every dictionary of a folder but its largest.
  std::uint64_t fixed = 0;
  // The folder's largest LZMA or LZMA2 dictionary, whose pages are touched
  // as output fills it.
  std::uint64_t dictionary = 0;
  // Of the archive: how many members have data (an empty file has none).
  std::uint64_t streams = 0;
};

// All n bytes at offset; false when fewer could be read.
using ReadAt = std::function<bool(void* buffer, std::size_t n, std::uint64_t offset)>;

// The memory of the archive of size bytes that read_at gives, or nothing
// when its header cannot be read here (damaged, encrypted, or laid out in a
// way 7-Zip does not write): the library then reads or reports it as it
// would. Decoding a packed header takes its own coder's memory, weighed as
// the others before it is begun: a header that asks for more than
// max_memory is not decoded and its archive is given that much.
std::optional<C7zDecoderMemory> SevenZipDecoderMemory(const ReadAt& read_at, std::uint64_t size,
                                                      std::uint64_t max_memory);

}  // namespace velnor::decode
