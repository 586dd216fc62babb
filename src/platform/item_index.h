// SPDX-License-Identifier: MIT
#pragma once
// How often each text stands in a list box. A box of the output folder's lists
// may hold hundreds of thousands of names; asking it "is this name there"
// item by item made every start quadratic in the number of lists.
//
// The index keeps a 64-bit hash of each text, not the text, in one flat
// table: 8 to 16 bytes a name where a map of the names took some 60 beside
// the box's own copy. So Contains may say yes for a text that only shares
// its hash with one in the box (about once in 2^64 pairs); the box then
// finds no such item. It never says no for a text that is there.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velnor {

class CItemIndex {
 public:
  void Added(std::string_view text);
  void Removed(std::string_view text);
  bool Contains(std::string_view text) const;
  void Clear();

 private:
  static std::uint64_t Key(std::string_view text);
  // The slot holding key, or the empty slot where it would go.
  std::size_t Find(std::uint64_t key) const;
  void Grow();

  std::vector<std::uint64_t> slots_;  // 0: empty; a power of two of them
  std::size_t used_ = 0;
  // How many more times than once a key stands, for the few that do.
  std::unordered_map<std::uint64_t, std::size_t> repeats_;
};

}  // namespace velnor
