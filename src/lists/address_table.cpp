// SPDX-License-Identifier: MIT
// The address tables. Results are those of trying the slots in order and of
// the exchange sort; a hash index and a real sort make them fast.

#include "lists/address_table.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/text.h"
#include "lists/indexed_table.h"

namespace velnor {
namespace {

// A power of two, so `hash & (kBuckets - 1)` picks a bucket without a division. With more buckets
// than slots some bucket stays empty, which is what ends the probing loops.
constexpr std::size_t kBuckets = 1u << 18;  // > 2 x the slots; 1 MB

std::uint32_t HashText(const char* text) {
  std::uint32_t h = 2166136261u;
  for (; *text; ++text) h = (h ^ static_cast<unsigned char>(*text)) * 16777619u;
  return h;
}

const char* SlotText(const CAddressTable& table, int slot) { return table.slots[slot]; }

}  // namespace

CSlotIndex::CSlotIndex() : buckets_(kBuckets) {
  if (!buckets_) throw std::bad_alloc();
}

// Linear probing: a bucket holds slot + 1, so that 0 can mean empty. The text must already be in
// its slot, since comparisons read the table and not a copy.
void CSlotIndex::Insert(const CAddressTable& table, int slot, std::uint32_t hash) {
  std::size_t b = hash & (kBuckets - 1);
  const char* text = SlotText(table, slot);
  while (buckets_[b] > 0) {
    // Equal texts need one entry only: the question is whether any holds it.
    if (std::strcmp(SlotText(table, buckets_[b] - 1), text) == 0) return;
    b = (b + 1) & (kBuckets - 1);
  }
  buckets_[b] = slot + 1;
}

// Makes the index cover exactly slots 0 to count - 1. A single entry can't be taken out without
// breaking the probe chains that run through it, so a shrunken table (covered_ 5, count 3) is
// indexed afresh. Inserting in ascending order lets the lowest of several equal slots win, as a
// search in order would.
void CSlotIndex::Sync(const CAddressTable& table, int count) {
  if (dirty_ || covered_ > count) {
    // An index that covers nothing is empty already.
    if (covered_ > 0) std::memset(buckets_.get(), 0, kBuckets * sizeof(std::int32_t));
    covered_ = 0;
    dirty_ = false;
  }
  for (; covered_ < count; ++covered_) Insert(table, covered_, HashText(SlotText(table, covered_)));
}

int CSlotIndex::Find(const CAddressTable& table, int count, const char* text) {
  if (count <= 0) return -1;
  Sync(table, std::min(count, kTableSlots));
  std::size_t b = HashText(text) & (kBuckets - 1);
  while (buckets_[b] > 0) {
    if (std::strcmp(SlotText(table, buckets_[b] - 1), text) == 0) return buckets_[b] - 1;
    b = (b + 1) & (kBuckets - 1);
  }
  return -1;
}

// Extends the index only when slot directly follows the covered ones: with covered_ at 7, slot 7
// is entered now, while slot 9 would leave a gap and waits for Sync.
void CSlotIndex::Appended(const CAddressTable& table, int slot) {
  Written(slot);
  if (dirty_ || covered_ != slot) return;  // the next query catches up
  Insert(table, slot, HashText(SlotText(table, slot)));
  covered_ = slot + 1;
}

// Drops at most one final character, and only if it lies outside 'A' to 'z': "ABC\n" becomes
// "ABC". A text of one character stays as it is. The line must have room for kSlotSize bytes, as
// the rest is zeroed.
void TrimListLine(char* line) {
  int n = BoundedLength(line);
  if (n <= 1) return;
  if (line[n - 1] < 'A' || line[n - 1] > 'z') --n;
  std::memset(line + n, 0, static_cast<std::size_t>(kSlotSize - n));
}

void NormaliseListLine(char* line) {
  TrimListLine(line);
  ToUpperInPlace(line);
}

void CIndexedTable::Clear() {
  std::memset(table_, 0, static_cast<std::size_t>(used_) * kSlotSize);
  used_ = 0;
  index_.Invalidate();
}

void CIndexedTable::Write(int i, const char* text) {
  char* slot = table_->slots[i];
  Touch(i + 1);
  std::memset(slot, 0, kSlotSize);
  std::strncpy(slot, text, kMaxSlotText);
  index_.Written(i);
}

void CIndexedTable::ClearSlot(int i) {
  std::memset(table_->slots[i], 0, kSlotSize);
  index_.Written(i);
}

// text must not point into slot i, which is zeroed before text is read.
void CIndexedTable::Append(int i, const char* text) {
  char* slot = table_->slots[i];
  Touch(i + 1);
  std::memset(slot, 0, kSlotSize);
  std::memcpy(slot, text, std::min<std::size_t>(std::strlen(text), kMaxSlotText));
  index_.Appended(*table_, i);
}

// The order of the tests decides the answer: a text already present is kThere even when the table
// is full. count changes only on kStored.
CIndexedTable::Added CIndexedTable::AddUnique(std::int32_t& count, const char* text) {
  if (Contains(count, text)) return Added::kThere;
  if (std::strlen(text) > kMaxSlotText) return Added::kTooLong;
  if (count < 0 || count >= kTableSlots) return Added::kFull;
  Append(count, text);
  ++count;
  return Added::kStored;
}

void CIndexedTable::Swap(int a, int b) {
  Touch(std::max(a, b) + 1);
  char temp[kSlotSize];
  std::memcpy(temp, table_->slots[a], kSlotSize);
  std::memcpy(table_->slots[a], table_->slots[b], kSlotSize);
  std::memcpy(table_->slots[b], temp, kSlotSize);
  index_.Invalidate();
}

void CIndexedTable::Sort(int n, bool ascending) {
  if (n <= 1) return;
  n = std::min(n, kTableSlots);
  Touch(n);  // empty slots may move up
  // Sort slot numbers, then apply the permutation cycle by cycle.
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  auto& slots = table_->slots;
  if (ascending)
    std::sort(order.begin(), order.end(), [&](int a, int b) { return std::strcmp(slots[a], slots[b]) < 0; });
  else
    std::sort(order.begin(), order.end(), [&](int a, int b) { return std::strcmp(slots[a], slots[b]) > 0; });
  std::vector<bool> placed(static_cast<std::size_t>(n), false);
  char temp[kSlotSize];
  // order[at] names the slot whose text belongs at `at`. For C, A, B ascending, order is 1, 2, 0:
  // C goes to temp, A moves to slot 0, B to slot 1, and temp fills slot 2, closing the cycle.
  for (int start = 0; start < n; ++start) {
    if (placed[static_cast<std::size_t>(start)] || order[static_cast<std::size_t>(start)] == start) continue;
    std::memcpy(temp, slots[start], kSlotSize);
    int at = start;
    while (true) {
      const int from = order[static_cast<std::size_t>(at)];
      placed[static_cast<std::size_t>(at)] = true;
      if (from == start) {
        std::memcpy(slots[at], temp, kSlotSize);
        break;
      }
      std::memcpy(slots[at], slots[from], kSlotSize);
      at = from;
    }
  }
  // The buckets hold slot numbers, which the moves have made stale.
  index_.Invalidate();
}

}  // namespace velnor
