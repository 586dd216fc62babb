// SPDX-License-Identifier: MIT
#include "lists/fingerprint_set.h"

#include <functional>

namespace velnor {
namespace {

std::uint64_t Fingerprint(std::string_view text) {
  std::uint64_t h = std::hash<std::string_view>{}(text);
  // A final mix, so that the shard (low bits) and the slot (high bits) are
  // independent whatever the library's hash does with short texts.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h == 0 ? 1 : h;  // 0 marks a free slot
}

}  // namespace

CFingerprintSet::CFingerprintSet() : shards_(std::size_t{1} << kShardBits) {}

bool CFingerprintSet::Place(std::vector<std::uint64_t>& slots, std::uint64_t fingerprint) {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = static_cast<std::size_t>(fingerprint >> kShardBits) & mask;
  while (slots[at] != 0) {
    if (slots[at] == fingerprint) return false;
    at = (at + 1) & mask;
  }
  slots[at] = fingerprint;
  return true;
}

bool CFingerprintSet::Insert(std::string_view text) {
  const std::uint64_t fingerprint = Fingerprint(text);
  Shard& shard = shards_[fingerprint & ((std::size_t{1} << kShardBits) - 1)];
  // Grow at seven eighths full: linear probing stays short and the memory
  // stays near eight bytes a text.
  if (shard.slots.empty() || (shard.used + 1) * 8 > shard.slots.size() * 7) {
    std::vector<std::uint64_t> grown(shard.slots.empty() ? 64 : shard.slots.size() * 2, 0);
    for (const std::uint64_t f : shard.slots)
      if (f != 0) Place(grown, f);
    shard.slots.swap(grown);
  }
  if (!Place(shard.slots, fingerprint)) return false;
  ++shard.used;
  ++size_;
  return true;
}

void CFingerprintSet::Clear() {
  for (Shard& shard : shards_) {
    std::vector<std::uint64_t>().swap(shard.slots);
    shard.used = 0;
  }
  size_ = 0;
}

}  // namespace velnor
