// SPDX-License-Identifier: MIT
#pragma once
// A set of distinct texts that keeps only a 64-bit fingerprint of each: eight
// bytes per text whatever its length. It counts how many different addresses
// a full table refused without keeping the addresses; two texts share a
// fingerprint about once in 2^64 pairs, which at worst makes a count one low.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velnor {

class CFingerprintSet {
 public:
  CFingerprintSet();
  // True when text was not in the set before.
  bool Insert(std::string_view text);
  void Clear();
  std::size_t size() const { return size_; }

 private:
  // The set is cut into shards, each an open-addressed table that grows on
  // its own, so growing never needs twice the memory of the whole set.
  static constexpr int kShardBits = 8;
  struct Shard {
    std::vector<std::uint64_t> slots;  // 0 is a free slot
    std::size_t used = 0;
  };
  static bool Place(std::vector<std::uint64_t>& slots, std::uint64_t fingerprint);
  std::vector<Shard> shards_;
  std::size_t size_ = 0;
};

}  // namespace velnor
