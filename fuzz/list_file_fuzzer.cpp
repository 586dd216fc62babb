// SPDX-License-Identifier: MIT
// Arbitrary bytes as a list file: read line by line in text mode, each line
// normalised and stored once in the address table, the table sorted and
// formatted as a list. Nothing may crash or overrun, every line keeps its
// text inside 79 characters, the table holds each distinct line once and
// the sort leaves it in order.
//
// Input: byte 0 chooses the separator and the capitals; the rest is the file.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "lists/indexed_table.h"
#include "lists/list_file.h"
#include "platform/file_system.h"

namespace {

// The test's folder and one table for the whole run, as the program keeps
// its own.
const std::string& Folder() {
  static const std::string folder = [] {
    static char name[] = "/tmp/velnor-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) abort();
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(name, ec);
    });
    return std::string(name);
  }();
  return folder;
}

velnor::CIndexedTable& Table() {
  static velnor::CIndexedTable* table = [] {
    auto* t = new velnor::CIndexedTable;
    t->Attach(static_cast<velnor::CAddressTable*>(std::calloc(1, sizeof(velnor::CAddressTable))));
    return t;
  }();
  return *table;
}

void WriteWhole(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && std::fwrite(bytes, 1, size, f) != size) abort();
  if (std::fclose(f) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1000000) return 0;
  const std::string path = Folder() + "/fuzz-list.txt";
  WriteWhole(path, data + 1, size - 1);

  velnor::CIndexedTable& table = Table();
  table.Clear();
  int unique = 0;
  velnor::CListReader reader(velnor::RealFileSystem(), path);
  if (!reader.opened()) abort();
  std::set<std::string> distinct;
  while (const char* line = reader.Next()) {
    if (std::strlen(line) > velnor::kMaxSlotText) abort();
    distinct.insert(line);
    // Stored once, as the merge stores what it reads.
    if (!table.Contains(unique, line)) table.Append(unique++, line);
  }
  if (reader.End() != velnor::ListRead::kWhole) abort();
  if (static_cast<std::size_t>(unique) != distinct.size()) abort();

  table.Sort(unique, true);
  for (int i = 1; i < unique; ++i)
    if (std::strcmp(table.Slot(i - 1), table.Slot(i)) >= 0) abort();
  int at = 0;
  for (const std::string& text : distinct)
    if (text != table.Slot(at++)) abort();

  velnor::CListFormat format;
  format.separator = static_cast<char>(data[0] & 0x7f);
  format.capitals = (data[0] & 0x80) != 0;
  const std::string text = velnor::FormatListEntries(*table, 0, unique, format);
  if (text.size() > static_cast<std::size_t>(unique) * (velnor::kMaxSlotText + 2)) abort();
  return 0;
}
