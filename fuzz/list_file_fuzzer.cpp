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
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "app/main_frame.h"
#include "lists/list_file.h"
#include "platform/headless/headless_desktop.h"

namespace {

using velnor::CMainFrame;

CMainFrame& Frame() {
  static velnor::HeadlessDesktop desktop;
  static CMainFrame* frame = [] {
    static char folder[] = "/tmp/velnor-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) abort();
    setenv("HOME", folder, 1);
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return new CMainFrame(desktop, velnor::RealFileSystem(), velnor::kTitleString);
  }();
  return *frame;
}

void WriteWhole(const char* path, const std::uint8_t* bytes, std::size_t size) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) abort();
  if (size > 0 && std::fwrite(bytes, 1, size, f) != size) abort();
  if (std::fclose(f) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1000000) return 0;
  CMainFrame& f = Frame();
  const std::string path = f.m_szStartDir + "/fuzz-list.txt";
  WriteWhole(path.c_str(), data + 1, size - 1);

  f.ClearAddressTable();
  f.m_nUnique = 0;
  f.ResetNotStored();
  auto file = velnor::OpenListFile(f.fs(), path);
  if (!file) abort();
  std::set<std::string> distinct;
  while (velnor::ReadListLine(*file, f.m_szLine, sizeof(f.m_szLine))) {
    if (std::strlen(f.m_szLine) > velnor::kMaxSlotText) abort();
    distinct.insert(f.m_szLine);
    if (!f.AddUnique()) abort();
  }
  file->Close();
  if (static_cast<std::size_t>(f.m_nUnique) != distinct.size()) abort();

  f.SortSlots(f.m_nUnique, true);
  for (int i = 1; i < f.m_nUnique; ++i)
    if (std::strcmp(f.m_addresses->slots[i - 1], f.m_addresses->slots[i]) >= 0) abort();
  int at = 0;
  for (const std::string& text : distinct)
    if (text != f.m_addresses->slots[at++]) abort();

  velnor::CListFormat format;
  format.separator = static_cast<char>(data[0] & 0x7f);
  format.capitals = (data[0] & 0x80) != 0;
  const std::string text = velnor::FormatListEntries(*f.m_addresses, 0, f.m_nUnique, format);
  if (text.size() > static_cast<std::size_t>(f.m_nUnique) * (velnor::kMaxSlotText + 2)) abort();
  return 0;
}
