// SPDX-License-Identifier: MIT
#include "settings/options_record.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/start_folder.h"

namespace velnor {
namespace {

// Writes text as a string into the field; bytes after its terminator keep
// what they held.
void PutString(char (&field)[200], const char* text) {
  // At most 199 bytes are copied: a 250-byte text loses its last 51, and the terminator lands at
  // index 199.
  const std::size_t n = std::min<std::size_t>(std::strlen(text), sizeof(field) - 1);
  std::memcpy(field, text, n);
  field[n] = 0;
}

}  // namespace

std::string DefaultFolderTooLong() {
  // A path of exactly 200 bytes already counts, as its terminator needs room; empty means both
  // fit.
  for (const std::string& folder : {DefaultScanFolder(), DefaultOutputFolder()})
    if (folder.size() >= sizeof(COptionsRecord::szScanFolder)) return folder;
  return {};
}

void SetField(char (&field)[200], const char* text) {
  // PutString alone would leave the tail of a longer earlier text behind the terminator.
  std::memset(field, 0, sizeof(field));
  PutString(field, text);
}

void ApplyDefaults(COptionsRecord& rec, DefaultsKind kind) {
  const bool fallback = kind == DefaultsKind::kDialogFallback;
  // Any other kind keeps the bytes that stood after each new terminator.
  if (fallback) {
    for (char* field : {rec.szScanFolder, rec.szOutputFolder, rec.szReserved1, rec.szReserved2,
                        rec.szReserved3, rec.szMailingListName})
      std::memset(field, 0, 200);
  }
  PutString(rec.szScanFolder, DefaultScanFolder().c_str());
  PutString(rec.szOutputFolder, DefaultOutputFolder().c_str());
  PutString(rec.szReserved1, "--none--");
  PutString(rec.szReserved2, "--none--");
  PutString(rec.szReserved3, fallback ? "List" : "C:\\");
  PutString(rec.szMailingListName, "Email-Me");
  rec.chSeparator = ',';
  rec.nMaxPerList = 300;
  rec.nMaxLength = 30;
  rec.bCapitals = 0;
}

// A record read from a file may hold no NUL in a field; this caps each text at 199 characters.
void TerminateTextFields(COptionsRecord& rec) {
  for (char* field : {rec.szScanFolder, rec.szOutputFolder, rec.szReserved1, rec.szReserved2,
                      rec.szReserved3, rec.szMailingListName})
    field[199] = 0;
}

}  // namespace velnor
