// SPDX-License-Identifier: MIT
#pragma once
// Numbers stored least significant byte first, as the compound-file, mail
// and archive formats store them, read from unaligned bytes.

#include <cstdint>

namespace velnor::decode {

inline std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t U64(const unsigned char* p) {
  return static_cast<std::uint64_t>(U32(p)) | static_cast<std::uint64_t>(U32(p + 4)) << 32;
}

}  // namespace velnor::decode
