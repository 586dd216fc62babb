// SPDX-License-Identifier: MIT
#pragma once
// options.dat as tests write and compare it: the record's bytes, as stored.

#include <cstring>
#include <string>

#include "settings/options_record.h"

namespace velnor::test {

inline std::string RecordBytes(const COptionsRecord& rec) {
  return std::string(reinterpret_cast<const char*>(&rec), sizeof(rec));
}

// options.dat as a first start writes it with these two folders, put
// together byte by byte at the record's offsets: each text a string followed
// by zeros, the numbers little-endian, bytes 1201 to 1203 zero.
inline std::string FirstStartBytes(const std::string& scan, const std::string& output) {
  std::string file(kOptionsRecordSize, '\0');
  const auto put = [&file](std::size_t offset, const std::string& bytes) {
    std::memcpy(file.data() + offset, bytes.data(), bytes.size());
  };
  put(0, scan);
  put(200, output);
  put(400, "--none--");
  put(600, "--none--");
  put(800, "C:\\");
  put(1000, "Email-Me");
  put(1200, ",");
  put(1204, std::string("\x2c\x01\0\0", 4));  // 300
  put(1208, std::string("\x1e\0\0\0", 4));    // 30
  return file;                                  // bCapitals 0
}

// Whether a first start's defaults name the drive root ("c:\", "c:\Lists"),
// as on Windows, which every test would share, rather than the home folder,
// which the tests make their own folder. Where they name the drive, a test's
// program finds HomeDefaults in its start folder instead.
#ifdef _WIN32
constexpr bool kDefaultsNameTheDrive = true;
#else
constexpr bool kDefaultsNameTheDrive = false;
#endif

// The options.dat a first start writes where the home folder is start and
// the defaults name it: start scanned, start/Lists the output folder.
inline std::string HomeDefaults(const std::string& start) { return FirstStartBytes(start, start + "/Lists"); }

// A fixed-size text field as a hand-off record holds it: text, then zeros.
inline std::string TextField(const std::string& text, std::size_t size) {
  std::string field(size, '\0');
  field.replace(0, text.size(), text);
  return field;
}

}  // namespace velnor::test
