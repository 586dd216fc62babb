// SPDX-License-Identifier: MIT
#pragma once
// The settings record, stored byte for byte as options.dat.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velnor {

struct COptionsRecord {
  char szScanFolder[200];
  char szOutputFolder[200];
  char szReserved1[200];
  char szReserved2[200];
  char szReserved3[200];
  char szMailingListName[200];
  char chSeparator;
  char reserved_bytes[3];  // no meaning; never read
  std::int32_t nMaxPerList;
  std::int32_t nMaxLength;
  std::int32_t bCapitals;
};

constexpr std::size_t kOptionsRecordSize = 1216;

static_assert(sizeof(COptionsRecord) == kOptionsRecordSize);
static_assert(offsetof(COptionsRecord, szScanFolder) == 0);
static_assert(offsetof(COptionsRecord, szOutputFolder) == 200);
static_assert(offsetof(COptionsRecord, szReserved1) == 400);
static_assert(offsetof(COptionsRecord, szReserved2) == 600);
static_assert(offsetof(COptionsRecord, szReserved3) == 800);
static_assert(offsetof(COptionsRecord, szMailingListName) == 1000);
static_assert(offsetof(COptionsRecord, chSeparator) == 1200);
static_assert(offsetof(COptionsRecord, nMaxPerList) == 1204);
static_assert(offsetof(COptionsRecord, nMaxLength) == 1208);
static_assert(offsetof(COptionsRecord, bCapitals) == 1212);
// The record is the file: its integers are little-endian on disk.
static_assert(std::endian::native == std::endian::little);

// The settings file in the start folder.
constexpr const char* kOptionsFileName = "options.dat";

// Said by the Options dialog when the folder box is empty.
constexpr const char* kNoOutputFolderTyped = "Please type the folder to save files to!";

// Said wherever a number of addresses per mailing list below 1 would be used.
constexpr const char* kMaxPerListTooSmall = "Max E-mail addresses in each Mailing List must be at least 1!";

// Which defaults a record receives: the ones LoadOptions writes when
// options.dat is missing, or the ones the Options dialog falls back on.
enum class DefaultsKind { kCreation, kDialogFallback };

// Puts the defaults into rec. kCreation writes each text field as a string and
// leaves the rest of the field as it was; kDialogFallback clears the six text
// fields first.
void ApplyDefaults(COptionsRecord& rec, DefaultsKind kind);

// Forces every text field to end inside its 200 bytes, so that a hand-edited
// or short options.dat can never make a reader run past a field.
void TerminateTextFields(COptionsRecord& rec);

// Copies text into a 200-byte field, cut to fit, zero-filling the rest.
void SetField(char (&field)[200], const char* text);

// The default folder (DefaultScanFolder, DefaultOutputFolder of the
// platform) that does not fit its 200-byte field (a long home folder), or ""
// when both fit. Such a default is never created or stored.
std::string DefaultFolderTooLong();

}  // namespace velnor
