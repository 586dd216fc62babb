// SPDX-License-Identifier: MIT
#include "platform/item_index.h"

#include <functional>

namespace velnor {

std::uint64_t CItemIndex::Key(std::string_view text) {
  // The library's hash, mixed so that its low bits, which pick the slot,
  // depend on all of it; 0 marks an empty slot and is never a key.
  std::uint64_t h = std::hash<std::string_view>{}(text);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h == 0 ? 1 : h;
}

std::size_t CItemIndex::Find(std::uint64_t key) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>(key) & mask;
  while (slots_[i] != 0 && slots_[i] != key) i = (i + 1) & mask;
  return i;
}

void CItemIndex::Grow() {
  std::vector<std::uint64_t> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, 0);
  for (const std::uint64_t key : old)
    if (key != 0) slots_[Find(key)] = key;
}

void CItemIndex::Added(std::string_view text) {
  const std::uint64_t key = Key(text);
  // At most three quarters full, so that a search meets an empty slot soon.
  if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
  const std::size_t i = Find(key);
  if (slots_[i] == key) {
    ++repeats_[key];
    return;
  }
  slots_[i] = key;
  ++used_;
}

void CItemIndex::Removed(std::string_view text) {
  if (slots_.empty()) return;
  const std::uint64_t key = Key(text);
  if (const auto repeat = repeats_.find(key); repeat != repeats_.end()) {
    if (--repeat->second == 0) repeats_.erase(repeat);
    return;
  }
  std::size_t hole = Find(key);
  if (slots_[hole] != key) return;
  // Keys after the hole move back into it where their search passes it, so
  // that no search stops early at an empty slot.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t next = (hole + 1) & mask; slots_[next] != 0; next = (next + 1) & mask) {
    const std::size_t home = static_cast<std::size_t>(slots_[next]) & mask;
    const bool passes_hole = ((next - home) & mask) >= ((next - hole) & mask);
    if (passes_hole) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = 0;
  --used_;
}

bool CItemIndex::Contains(std::string_view text) const {
  if (slots_.empty()) return false;
  const std::uint64_t key = Key(text);
  return slots_[Find(key)] == key;
}

void CItemIndex::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  used_ = 0;
  repeats_.clear();
}

}  // namespace velnor
