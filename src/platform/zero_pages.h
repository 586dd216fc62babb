// SPDX-License-Identifier: MIT
#pragma once
// Large blocks that start as zero pages from the system: a page is backed by
// memory only once it is written, so a table that is mostly never used costs
// nothing to allocate and nothing to clear.

#include <cstddef>

namespace velnor {

// bytes rounded up to whole pages, page-aligned and all zero; nullptr when
// the system has no room.
void* AllocateZeroPages(std::size_t bytes);
// Gives back a block of AllocateZeroPages with the size it was asked for.
void ReleaseZeroPages(void* block, std::size_t bytes);

// Owns one such block.
template <typename T>
class CZeroBlock {
 public:
  CZeroBlock() = default;
  explicit CZeroBlock(std::size_t count)
      : data_(static_cast<T*>(AllocateZeroPages(count * sizeof(T)))), count_(data_ != nullptr ? count : 0) {}
  ~CZeroBlock() { ReleaseZeroPages(data_, count_ * sizeof(T)); }
  CZeroBlock(CZeroBlock&& other) noexcept : data_(other.data_), count_(other.count_) {
    other.data_ = nullptr;
    other.count_ = 0;
  }
  CZeroBlock& operator=(CZeroBlock&& other) noexcept {
    if (this != &other) {
      ReleaseZeroPages(data_, count_ * sizeof(T));
      data_ = other.data_;
      count_ = other.count_;
      other.data_ = nullptr;
      other.count_ = 0;
    }
    return *this;
  }
  CZeroBlock(const CZeroBlock&) = delete;
  CZeroBlock& operator=(const CZeroBlock&) = delete;

  T* get() const { return data_; }
  std::size_t size() const { return count_; }
  explicit operator bool() const { return data_ != nullptr; }
  T& operator[](std::size_t i) const { return data_[i]; }

 private:
  T* data_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace velnor
