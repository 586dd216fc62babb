// SPDX-License-Identifier: MIT
#pragma once
// A stream sent on as it is: the one road a file takes when nothing decodes
// it, whether the decoders looked at it first or were never loaded.

#include <string>
#include <vector>

#include "decode/decode.h"

namespace velnor::decode {

// Sends source to sink as the stream route, in pieces filled as far as the
// source gives (so that short reads do not cut it into many small pieces)
// of at most kPieceBytes. stop() is asked after each full piece: true ends
// the stream there.
template <class Stop>
void SendRawStream(const std::string& route, IByteSource& source, IStreamSink& sink,
                   std::vector<unsigned char>& piece, Stop&& stop) {
  sink.BeginStream(route);
  piece.resize(kPieceBytes);
  for (;;) {
    std::size_t n = 0;
    while (n < piece.size()) {
      const std::size_t r = source.Read(piece.data() + n, piece.size() - n);
      if (r == 0) break;
      n += r;
    }
    if (n == 0) break;
    sink.Write(piece.data(), n);
    if (n < piece.size() || stop()) break;
  }
  sink.EndStream();
}

}  // namespace velnor::decode
