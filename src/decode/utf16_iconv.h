// SPDX-License-Identifier: MIT
#pragma once
// The one conversion the decoders ask iconv for, UTF-16 (either byte
// order) to UTF-8, for a C library that has no iconv (mingw's): the build
// puts it where <iconv.h> is looked for. It fails as the GNU C library's
// does, so that its callers behave alike on both: EILSEQ at a lone
// surrogate (left where it stands), EINVAL at a code unit or surrogate
// pair cut by the end of the input (left to be carried), E2BIG when the
// output is full. Every other conversion is refused with EINVAL, as one the
// system has no converter for.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decode/utf8.h"

using iconv_t = void*;

namespace velnor::decode::utf16_iconv {

// A conversion is its source's byte order, told apart by the handle alone.
inline char kLittleEndian;
inline char kBigEndian;

inline std::uint16_t Unit(const char* p, bool big_endian) {
  const auto a = static_cast<unsigned char>(p[0]);
  const auto b = static_cast<unsigned char>(p[1]);
  return static_cast<std::uint16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
}

}  // namespace velnor::decode::utf16_iconv

inline iconv_t iconv_open(const char* to, const char* from) {
  namespace u = velnor::decode::utf16_iconv;
  if (std::strcmp(to, "UTF-8") == 0 && std::strcmp(from, "UTF-16LE") == 0) return &u::kLittleEndian;
  if (std::strcmp(to, "UTF-8") == 0 && std::strcmp(from, "UTF-16BE") == 0) return &u::kBigEndian;
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

inline int iconv_close(iconv_t) { return 0; }

inline std::size_t iconv(iconv_t cd, char** in, std::size_t* in_left, char** out, std::size_t* out_left) {
  namespace u = velnor::decode::utf16_iconv;
  // No state is kept between calls: a reset has nothing to do.
  if (in == nullptr || *in == nullptr) return 0;
  const bool big_endian = cd == &u::kBigEndian;
  while (*in_left > 0) {
    if (*in_left < 2) {
      errno = EINVAL;
      return static_cast<std::size_t>(-1);
    }
    std::uint32_t c = u::Unit(*in, big_endian);
    std::size_t used = 2;
    if (c >= 0xdc00 && c <= 0xdfff) {
      errno = EILSEQ;
      return static_cast<std::size_t>(-1);
    }
    if (c >= 0xd800 && c <= 0xdbff) {
      if (*in_left < 4) {
        errno = EINVAL;
        return static_cast<std::size_t>(-1);
      }
      const std::uint32_t low = u::Unit(*in + 2, big_endian);
      if (low < 0xdc00 || low > 0xdfff) {
        errno = EILSEQ;
        return static_cast<std::size_t>(-1);
      }
      c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
      used = 4;
    }
    char bytes[4];
    const std::size_t n = velnor::decode::EncodeUtf8(c, bytes);
    if (*out_left < n) {
      errno = E2BIG;
      return static_cast<std::size_t>(-1);
    }
    std::memcpy(*out, bytes, n);
    *out += n;
    *out_left -= n;
    *in += used;
    *in_left -= used;
  }
  return 0;
}
