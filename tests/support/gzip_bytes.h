// SPDX-License-Identifier: MIT
#pragma once
// Compressed fixtures made in the test itself, with zlib: gzip files of any
// size (a bomb of zeros without holding them), and text that compresses
// little.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velnor::test {

// bytes, and zeros more zero bytes after them, as one gzip member.
inline std::string Gzip(const std::string& bytes, std::size_t zeros = 0) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out;
  const std::string zero_piece(std::min<std::size_t>(zeros, 1 << 20), '\0');
  const auto feed = [&](const std::string& piece, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = static_cast<uInt>(piece.size());
    do {
      char buffer[1 << 16];
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof(buffer);
      deflate(&z, flush);
      out.append(buffer, sizeof(buffer) - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(bytes, Z_NO_FLUSH);
  for (std::size_t left = zeros; left > 0; left -= std::min(left, zero_piece.size()))
    feed(zero_piece.substr(0, std::min(left, zero_piece.size())), Z_NO_FLUSH);
  feed(std::string(), Z_FINISH);
  deflateEnd(&z);
  return out;
}

// Text that compresses little, so that a cut falls far behind its start.
inline std::string Noise(std::size_t n) {
  std::string out;
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    out += static_cast<char>('a' + (x >> 16) % 26);
  }
  return out;
}

}  // namespace velnor::test
