// SPDX-License-Identifier: MIT
#pragma once
// One fixed address table with its hash index: the address table and the
// exclude table are each one of these. It keeps the index right whatever is
// done to the slots, and remembers how far the slots were ever written, so
// that emptying the table touches only that part of its 8 MB.

#include <cstdint>

#include "lists/address_table.h"

namespace velnor {

class CIndexedTable {
 public:
  // The slots, allocated by the caller for the whole run and all zero
  // (nullptr: none yet).
  void Attach(CAddressTable* slots) {
    table_ = slots;
    used_ = 0;
    index_.Invalidate();
  }
  CAddressTable* get() const { return table_; }
  bool allocated() const { return table_ != nullptr; }
  // Read access as to the table itself: table->slots[i], *table.
  const CAddressTable* operator->() const { return table_; }
  const CAddressTable& operator*() const { return *table_; }
  const char* Slot(int i) const { return table_->slots[i]; }

  // Every slot empty.
  void Clear();
  // Slot i = text, cut to 79 characters.
  void Write(int i, const char* text);
  // Slot i empty.
  void ClearSlot(int i);
  // One of the first count slots that holds exactly text, or -1.
  int Find(int count, const char* text) { return index_.Find(*table_, count, text); }
  bool Contains(int count, const char* text) { return Find(count, text) >= 0; }
  // Slot i = text (at most 79 characters), where the first i slots are the
  // ones the index covers: it grows without a rebuild.
  void Append(int i, const char* text);
  // What AddUnique did with a text.
  enum class Added { kStored, kThere, kTooLong, kFull };
  // The one way a text enters the table as a distinct address: stored in
  // slot count, count then one more, unless one of the first count slots
  // holds it already (kThere). A text longer than a slot is never cut
  // (kTooLong), and nothing is written past the last slot (kFull).
  Added AddUnique(std::int32_t& count, const char* text);
  void Swap(int a, int b);
  // Sorts the first n slots by their bytes; equal texts are identical, so the
  // order is the exchange sort's.
  void Sort(int n, bool ascending);

 private:
  void Touch(int end) {
    if (end > used_) used_ = end;
  }
  CAddressTable* table_ = nullptr;
  CSlotIndex index_;
  // Slots at and beyond this were never written since the last clear, so a
  // clear need not touch them (a clear of the whole 8 MB per scan shows, and
  // untouched zero pages stay unbacked).
  int used_ = 0;
};

}  // namespace velnor
