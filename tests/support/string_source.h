// SPDX-License-Identifier: MIT
#pragma once
// Bytes in memory as the decoding layer's byte source.

#include <algorithm>
#include <cstring>
#include <string>

#include "decode/decode.h"

namespace velnor::test {

class CStringSource : public decode::IByteSource {
 public:
  explicit CStringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(void* buffer, std::size_t n) override {
    const std::size_t k = std::min(n, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, k);
    at_ += k;
    return k;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace velnor::test
