// SPDX-License-Identifier: MIT
#pragma once
// Text helpers shared by every subsystem. All texts are single-byte and
// zero-terminated; none of these allocate.

namespace velnor {

// Length measure used everywhere: 0 when the first byte is zero; otherwise the
// first byte counts whatever its code, then each following byte while its code
// lies from 32 to 126, never more than 300.
int BoundedLength(const char* text);

// "a".."z" <-> "A".."Z" in place; every other byte stays.
void ToUpperInPlace(char* text);
void ToLowerInPlace(char* text);

// 1 when pattern occurs in text as a contiguous run of bytes (case counts).
int ContainsText(const char* text, const char* pattern);

}  // namespace velnor
