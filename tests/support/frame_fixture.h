// SPDX-License-Identifier: MIT
#pragma once
// A started CMainFrame on the headless desktop, in a fresh start folder that
// is also the home folder (so the program's defaults land inside it). The
// files are held in memory unless a test's fixture asks for the disk, which
// only a test about the disk itself does (access rights, special files,
// links, the modules loaded from it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "platform/headless/headless_desktop.h"
#include "support/frame_access.h"
#include "support/memory_file_system.h"
#include "support/options_support.h"
#include "support/temp_folder.h"

namespace velnor::test {

// The folder a test works in, by its full path as the program writes it.
class TestFolder {
 public:
  explicit TestFolder(std::string path) : path_(SystemPath(std::move(path))) {}
  const std::string& path() const { return path_; }
  // name (written with "/") in the folder, as the program joins it.
  std::string operator/(const std::string& name) const { return JoinPath(path_, SystemPath(name)); }

 private:
  std::string path_;
};

// The home folder is folder for as long as it lives: the program's default
// folders lie there.
class ScopedHome {
 public:
  explicit ScopedHome(const std::string& folder) {
    if (const char* home = std::getenv(kHomeVariable)) old_ = home;
    SetEnvironment(kHomeVariable, folder);
  }
  ~ScopedHome() { SetEnvironment(kHomeVariable, old_); }
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

 private:
  std::string old_;
};

// The start folder of a program whose files are in memory: a path that
// cannot be made on the disk, not even by root, so a test that reaches the
// disk by mistake fails instead of writing outside its folder.
constexpr const char* kMemoryStart = "/proc/velnor-test/start";

// Where FrameTest keeps the files.
enum class FrameFiles { kInMemory, kOnDisk };

class FrameTest : public ::testing::Test {
 protected:
  explicit FrameTest(FrameFiles where = FrameFiles::kInMemory)
      : disk_(where == FrameFiles::kOnDisk ? std::make_unique<TempFolder>() : nullptr),
        start_(disk_ ? disk_->path() : std::string(kMemoryStart)),
        home_(disk_ ? nullptr : std::make_unique<ScopedHome>(start_.path())) {
    if (!disk_) memory_.AddFolder(start_.path());
  }
  // The program goes before its files.
  ~FrameTest() override { frame_.reset(); }

  // Starts the program in the start folder; call after preparing it.
  CMainFrame& Start(CAllocator* allocator = nullptr) { return StartOn(files(), allocator); }
  CMainFrame& StartOn(IFileSystem& fs, CAllocator* allocator = nullptr) {
    // Defaults that name the drive root would send every test there.
    const std::string options = start_ / "options.dat";
    if (kDefaultsNameTheDrive && !first_start_ && !FileExists(options)) WriteFile(options, HomeDefaults(start_.path()));
    frame_ = std::make_unique<CMainFrame>(desktop_, fs, kTitleString, start_.path(), allocator);
    return *frame_;
  }
  // The next start finds no options.dat it did not make itself, where the
  // defaults name the drive too: for a test of the first start itself.
  void KeepFirstStart() { first_start_ = true; }
  CMainFrame& frame() { return *frame_; }
  HeadlessDesktop& desktop() { return desktop_; }
  const TestFolder& start() const { return start_; }
  bool on_disk() const { return disk_ != nullptr; }
  // The file system the program works on: the one in memory, or the disk's.
  IFileSystem& files() { return disk_ ? RealFileSystem() : static_cast<IFileSystem&>(memory_); }
  // The one in memory, for its faults and its log (a test in memory only).
  MemoryFileSystem& memory() { return memory_; }

  // Whole-file helpers on the test's files, wherever they are kept.
  void WriteFile(const std::string& path, const std::string& bytes) {
    if (disk_) test::WriteFile(path, bytes);
    else memory_.AddFile(path, bytes);
  }
  std::string ReadFile(const std::string& path) const {
    return disk_ ? test::ReadFile(path) : memory_.FileBytes(path);
  }
  bool FileExists(const std::string& path) const {
    return disk_ ? test::FileExists(path) : memory_.HasFile(path) || memory_.HasFolder(path);
  }
  void MakeFolder(const std::string& path) {
    if (disk_) test::MakeFolder(path);
    else memory_.AddFolder(path);
  }
  // Takes away path and everything below it.
  void RemoveTree(const std::string& path) {
    if (disk_) test::RemoveTree(path);
    else memory_.RemoveTree(path);
  }
  // Names in a folder, sorted, without "." and "..".
  std::vector<std::string> ListFolder(const std::string& path) const {
    return disk_ ? test::ListFolder(path) : memory_.Names(path);
  }

  // Runs body while the About box is up: the program is busy then, as it is
  // whenever a dialog or confirmation of its own is shown.
  void WhileBusy(const std::function<void()>& body) {
    desktop_.dialog_scripts.push_back([body](HeadlessDialog& d) {
      body();
      d.Press(1);
    });
    desktop_.Command(ID_ABOUT);
  }
  // Runs ticks until the state is `state` (or nothing runs any more).
  bool TickUntilState(int state, int max_ticks = 100000) {
    return desktop_.RunUntil([&] { return frame_->View().State() == state; }, max_ticks);
  }

  std::unique_ptr<TempFolder> disk_;  // sets HOME itself
  MemoryFileSystem memory_;
  TestFolder start_;
  std::unique_ptr<ScopedHome> home_;
  HeadlessDesktop desktop_;
  std::unique_ptr<CMainFrame> frame_;
  bool first_start_ = false;
};

// The same on the disk.
class FrameOnDiskTest : public FrameTest {
 protected:
  FrameOnDiskTest() : FrameTest(FrameFiles::kOnDisk) {}
};

}  // namespace velnor::test
