// SPDX-License-Identifier: MIT
// Arbitrary bytes of any length as options.dat: loaded into a record that
// held other bytes before, then shown by the Options dialog as it opens.
// Every text field must end inside its 200 bytes whatever the file held, and
// nothing may crash or read past a field.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/file_system.h"
#include "settings/options_dialog.h"
#include "settings/options_io.h"
#include "settings/options_record.h"

namespace {

// Dialog controls in memory; the dialog only fills them as it opens.
class Controls final : public velnor::IDialogControls {
 public:
  std::string GetText(int id) override { return texts[id]; }
  void SetText(int id, const std::string& text) override { texts[id] = text; }
  bool IsChecked(int id) override { return checks[id]; }
  void SetChecked(int id, bool checked) override { checks[id] = checked; }
  void SetFocus(int) override {}
  velnor::Answer MessageBox(const std::string&, const std::string&, velnor::Icon, velnor::Buttons) override {
    return velnor::Answer::kNo;
  }
  void EndDialog(int) override {}
  std::map<int, std::string> texts;
  std::map<int, bool> checks;
};

const std::string& Folder() {
  static const std::string folder = [] {
    static char name[] = "/tmp/velnor-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr || chdir(name) != 0) abort();
    setenv("HOME", name, 1);
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(name, ec);
    });
    return std::string(name);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  const std::string path = Folder() + "/options.dat";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) abort();
  if (std::fclose(out) != 0) abort();

  velnor::COptionsRecord rec;
  std::memset(&rec, 0xAA, sizeof(rec));  // what an earlier load left
  if (!velnor::ReadOptionsFile(velnor::RealFileSystem(), path, rec)) abort();
  for (const char* field : {rec.szScanFolder, rec.szOutputFolder, rec.szReserved1, rec.szReserved2,
                            rec.szReserved3, rec.szMailingListName})
    if (::memchr(field, 0, 200) == nullptr) abort();

  Controls controls;
  velnor::COptionsDlg dialog(velnor::RealFileSystem(), Folder(), rec);
  dialog.OnInitDialog(controls);
  for (const auto& [id, text] : controls.texts)
    if (text.size() > 200) abort();
  return 0;
}
