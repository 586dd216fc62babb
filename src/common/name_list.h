// SPDX-License-Identifier: MIT
#pragma once
// Many names held compactly: their bytes one after the other in large
// blocks, each name found by one 8-byte position. A std::string per name
// costs 32 bytes and, past 15 bytes, an allocation of its own: a folder of a
// million entries took over 70 MB that way, here about the names' own bytes
// and 10 more each. Blocks are never moved once filled, so a list that grows
// never holds its bytes twice while it is copied.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

class CNameList {
 public:
  CNameList() = default;
  // From names held one string each (short lists, tests).
  CNameList(const std::vector<std::string>& names);  // NOLINT(google-explicit-constructor)
  CNameList(std::initializer_list<std::string_view> names);
  CNameList(const CNameList& other);
  CNameList& operator=(const CNameList& other);
  CNameList(CNameList&&) noexcept = default;
  CNameList& operator=(CNameList&&) noexcept = default;

  std::size_t size() const { return at_.size(); }
  bool empty() const { return at_.empty(); }
  // Valid until the list is changed; followed by a zero byte.
  std::string_view operator[](std::size_t i) const { return At(at_[i]); }
  const char* c_str(std::size_t i) const { return At(at_[i]).data(); }

  void Add(std::string_view name) { Insert(size(), name); }
  // prefix and name joined, as one name.
  void Add(std::string_view prefix, std::string_view name);
  // Before the name at i (at the end when i is size()).
  void Insert(std::size_t i, std::string_view name);
  void Erase(std::size_t i);
  // Leaves the names from n on.
  void EraseFront(std::size_t n);
  // Byte for byte, as std::sort orders the same names as strings.
  void Sort();
  // Empty, and the memory given back.
  void Clear();

  std::vector<std::string> Strings() const;

 private:
  struct Position {
    std::uint32_t block;
    std::uint32_t offset;
  };
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t used = 0;
  };

  std::string_view At(Position p) const;
  // Room for a record of n bytes; where it starts.
  Position Reserve(std::size_t n);
  // Writes prefix + name as one record; where it lies.
  Position Store(std::string_view prefix, std::string_view name);
  // Drops the bytes of names no longer listed once they outweigh the rest.
  void CompactIfMostlyDead();

  std::vector<Block> blocks_;
  std::vector<Position> at_;
  std::size_t live_ = 0;  // bytes of the records listed
  std::size_t dead_ = 0;  // bytes of records erased
};

}  // namespace velnor
