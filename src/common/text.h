// SPDX-License-Identifier: MIT
#pragma once
// Text helpers shared by every subsystem. All texts are single-byte and
// zero-terminated; none of these allocate, but EscapeControls, which makes a
// text of any bytes fit for a terminal.

#include <string>
#include <string_view>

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

// text with every control character written as \xhh (two lower-case hex
// digits), so that a name or message shown on a terminal cannot move the
// cursor, retitle the window, clear the screen or forge a line: the bytes
// 0x00-0x1F and 0x7F, the code points U+0080-U+009F (\x85 for U+0085), and
// the bytes 0x80-0x9F that are not part of valid UTF-8, which an 8-bit
// terminal takes as those same controls. Everything else stays as it is: a
// backslash (Windows paths), valid UTF-8 of any other code point, and the
// other bytes that are not valid UTF-8 (0xA0-0xFF), which are printable
// letters in an 8-bit character set and a replacement mark on a UTF-8
// terminal. The text's own line ends are escaped too: escape each text, not
// the line feeds written between them.
std::string EscapeControls(std::string_view text);

}  // namespace velnor
