// SPDX-License-Identifier: MIT
#pragma once
// The fixed address tables: 100,000 slots of 80 bytes, each a zero-terminated
// text of at most 79 characters, empty when its first byte is zero.

#include <cstddef>
#include <cstdint>

#include "platform/zero_pages.h"

namespace velnor {

constexpr int kTableSlots = 100000;
constexpr int kSlotSize = 80;
constexpr int kMaxSlotText = kSlotSize - 1;

struct CAddressTable {
  char slots[kTableSlots][kSlotSize];
};
static_assert(sizeof(CAddressTable) == 8000000);

// A hash index beside a table's slots. It answers "does one of the first n
// slots hold exactly this text", giving the same result as trying the slots
// in order. It covers a leading range of slots and is extended as that range
// grows; any change to a covered slot must call Invalidate, after which the
// next query rebuilds it.
class CSlotIndex {
 public:
  CSlotIndex();
  void Invalidate() { dirty_ = true; }
  // Slot `slot` changed: only a covered slot makes the index stale.
  void Written(int slot) {
    if (slot < covered_) dirty_ = true;
  }
  bool Contains(const CAddressTable& table, int count, const char* text) { return Find(table, count, text) >= 0; }
  // One of the first `count` slots that holds exactly this text, or -1.
  int Find(const CAddressTable& table, int count, const char* text);
  // Slot `slot` was just filled with count == slot: extend without a rebuild
  // when the index is up to date.
  void Appended(const CAddressTable& table, int slot);

 private:
  void Sync(const CAddressTable& table, int count);
  void Insert(const CAddressTable& table, int slot, std::uint32_t hash);
  // Slot number + 1, or 0 when free: the buckets start as zero pages, and
  // only the buckets of slots ever indexed are touched.
  CZeroBlock<std::int32_t> buckets_;
  int covered_ = 0;
  bool dirty_ = false;
};

// Trims a line read from a list file (a buffer of at least 80 bytes) to its
// canonical entry, in place.
void TrimListLine(char* line);
// TrimListLine, then upper case.
void NormaliseListLine(char* line);

}  // namespace velnor
