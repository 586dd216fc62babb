// SPDX-License-Identifier: MIT
#include "common/name_list.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velnor {
namespace {

// Large enough that a block costs little beside its names, small enough that
// a short list takes little.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

// A record is the name's length, 7 bits a byte with the high bit telling
// that more follow, then its bytes and a zero byte, so that a name can be
// handed on as a C string.
std::size_t LengthBytes(std::size_t n) {
  std::size_t bytes = 1;
  // Seven bits a byte: 127 takes one byte, 128 takes two, and 300 takes two, since 300 >> 7 is 2.
  while (n >= 0x80) {
    n >>= 7;
    ++bytes;
  }
  return bytes;
}

std::size_t RecordBytes(std::size_t n) { return LengthBytes(n) + n + 1; }

}  // namespace

CNameList::CNameList(const std::vector<std::string>& names) {
  at_.reserve(names.size());
  for (const std::string& name : names) Add(name);
}

CNameList::CNameList(std::initializer_list<std::string_view> names) {
  at_.reserve(names.size());
  for (const std::string_view name : names) Add(name);
}

// Adding name by name copies only the records still listed, so the copy starts with no dead bytes.
// CompactIfMostlyDead relies on this.
CNameList::CNameList(const CNameList& other) {
  at_.reserve(other.size());
  for (std::size_t i = 0; i < other.size(); ++i) Add(other[i]);
}

CNameList& CNameList::operator=(const CNameList& other) {
  if (this != &other) {
    // Copied in full before anything here changes: if memory runs out, this list keeps its names.
    CNameList copy(other);
    *this = std::move(copy);
  }
  return *this;
}

std::string_view CNameList::At(Position p) const {
  const auto* record = reinterpret_cast<const unsigned char*>(blocks_[p.block].bytes.get() + p.offset);
  std::size_t n = 0;
  int shift = 0;
  while (*record & 0x80) {
    // The lowest seven bits come first: 300 is stored as AC 02 and read back as 0x2C + (2 << 7) =
    // 44 + 256.
    n |= static_cast<std::size_t>(*record++ & 0x7F) << shift;
    shift += 7;
  }
  n |= static_cast<std::size_t>(*record++) << shift;
  return {reinterpret_cast<const char*>(record), n};
}

CNameList::Position CNameList::Reserve(std::size_t n) {
  // Only the last block is looked at. What a record does not fit into there stays unused.
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < n) {
    if (blocks_.size() >= UINT32_MAX) throw std::length_error("too many names");
    // A record larger than a block gets a block of its own.
    Block block;
    block.size = std::max(n, kBlockBytes);
    block.bytes = std::make_unique_for_overwrite<char[]>(block.size);
    blocks_.push_back(std::move(block));
  }
  Block& last = blocks_.back();
  // The offset is taken before used grows, so it is the start of the new record.
  const Position p{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(last.used)};
  last.used += n;
  return p;
}

// Writes the record without listing it; the caller puts the position into at_. A new block leaves
// the bytes of the older ones in place, so name may be a view into this same list.
CNameList::Position CNameList::Store(std::string_view prefix, std::string_view name) {
  std::size_t n = prefix.size() + name.size();
  const std::size_t bytes = RecordBytes(n);
  // Offsets within a block are 32 bits; no name comes near that.
  if (bytes > UINT32_MAX) throw std::length_error("name too long");
  const Position p = Reserve(bytes);
  auto* out = reinterpret_cast<unsigned char*>(blocks_[p.block].bytes.get() + p.offset);
  while (n >= 0x80) {
    *out++ = static_cast<unsigned char>(n | 0x80);
    // The loop uses n up, which is why the zero byte below is placed by the two sizes again.
    n >>= 7;
  }
  *out++ = static_cast<unsigned char>(n);
  if (!prefix.empty()) std::memcpy(out, prefix.data(), prefix.size());
  if (!name.empty()) std::memcpy(out + prefix.size(), name.data(), name.size());
  out[prefix.size() + name.size()] = 0;
  live_ += bytes;
  return p;
}

void CNameList::Add(std::string_view prefix, std::string_view name) {
  const Position p = Store(prefix, name);
  at_.push_back(p);
}

void CNameList::Insert(std::size_t i, std::string_view name) {
  const Position p = Store({}, name);
  // An i past the end adds at the end.
  at_.insert(at_.begin() + static_cast<std::ptrdiff_t>(std::min(i, at_.size())), p);
}

void CNameList::Erase(std::size_t i) {
  // Measured while the position is still listed, since the length is found through it. i must be
  // below size().
  const std::size_t bytes = RecordBytes((*this)[i].size());
  at_.erase(at_.begin() + static_cast<std::ptrdiff_t>(i));
  live_ -= bytes;
  dead_ += bytes;
  CompactIfMostlyDead();
}

void CNameList::EraseFront(std::size_t n) {
  n = std::min(n, at_.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Only the counts change here; the positions go in one step below, so the remaining ones are
    // moved down once.
    const std::size_t bytes = RecordBytes((*this)[i].size());
    live_ -= bytes;
    dead_ += bytes;
  }
  at_.erase(at_.begin(), at_.begin() + static_cast<std::ptrdiff_t>(n));
  CompactIfMostlyDead();
}

void CNameList::CompactIfMostlyDead() {
  // With no names left the blocks go at once, however few bytes are dead.
  if (at_.empty()) {
    Clear();
    return;
  }
  // Both bounds must be met: 200 KiB dead beside 100 KiB live stays, being under one block of 256
  // KiB, while 300 KiB dead beside 100 KiB live is compacted. The copy is therefore smaller than
  // what it frees.
  if (dead_ <= live_ || dead_ < kBlockBytes) return;
  CNameList compact(*this);
  *this = std::move(compact);
}

void CNameList::Sort() {
  // Only the positions are swapped; the records stay where they were written.
  std::sort(at_.begin(), at_.end(), [this](Position a, Position b) { return At(a) < At(b); });
}

void CNameList::Clear() {
  blocks_.clear();
  // clear() alone would keep the vector's capacity.
  blocks_.shrink_to_fit();
  at_.clear();
  at_.shrink_to_fit();
  live_ = 0;
  dead_ = 0;
}

std::vector<std::string> CNameList::Strings() const {
  std::vector<std::string> names;
  names.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) names.emplace_back((*this)[i]);
  return names;
}

}  // namespace velnor
