#pragma once
// A started frame for the list steps: the default output folder (HOME/Lists,
// inside the test's start folder), helpers to put lists there and addresses
// into the table, and a file system that fails chosen operations.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/frame_fixture.h"

namespace velnor::test {

// Forwards to the real file system unless `fail` says an operation on a path
// fails. Operations: "OpenAtomic", "AtomicWrite", "Open", "Delete", "Rename".
class FaultyFileSystem final : public IFileSystem {
 public:
  std::function<bool(const std::string& op, const std::string& path)> fail;

  std::string CurrentFolder() override { return real_.CurrentFolder(); }
  bool ChangeFolder(const std::string& folder) override { return real_.ChangeFolder(folder); }
  bool CreateFolder(const std::string& folder) override { return real_.CreateFolder(folder); }
  bool DeleteFile(const std::string& path) override { return !Fails("Delete", path) && real_.DeleteFile(path); }
  bool RenameFile(const std::string& from, const std::string& to) override {
    return !Fails("Rename", from) && real_.RenameFile(from, to);
  }
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  std::unique_ptr<IDirSearch> FindFirst(FindEntry& first) override { return real_.FindFirst(first); }
  std::unique_ptr<IFile> Open(const std::string& path, OpenMode mode) override {
    return Fails("Open", path) ? nullptr : real_.Open(path, mode);
  }
  std::unique_ptr<IFile> OpenAtomic(const std::string& path, bool text) override {
    if (Fails("OpenAtomic", path)) return nullptr;
    auto file = real_.OpenAtomic(path, text);
    if (file && Fails("AtomicWrite", path)) return std::make_unique<FailingWrites>(std::move(file));
    return file;
  }

 private:
  // Half of every write reaches the file, then the disk is full.
  class FailingWrites final : public IFile {
   public:
    explicit FailingWrites(std::unique_ptr<IFile> inner) : inner_(std::move(inner)) {}
    std::size_t Read(void* buffer, std::size_t n) override { return inner_->Read(buffer, n); }
    bool Write(const void* data, std::size_t n) override {
      inner_->Write(data, n / 2);
      failed_ = true;
      return false;
    }
    bool ReadLine(char* buffer, int max_chars) override { return inner_->ReadLine(buffer, max_chars); }
    // A failed file is dropped, never committed: the target stays as it was.
    bool Close() override {
      if (failed_) {
        inner_.reset();
        return false;
      }
      return inner_->Close();
    }

   private:
    std::unique_ptr<IFile> inner_;
    bool failed_ = false;
  };

  bool Fails(const char* op, const std::string& path) { return fail && fail(op, path); }
  IFileSystem& real_ = RealFileSystem();
};

class ListsTest : public FrameTest {
 protected:
  // Starts on the faulty file system (which fails nothing until told).
  CMainFrame& StartLists() {
    g_bSaveAsShown = false;
    g_bRenameShown = false;
    frame_ = std::make_unique<CMainFrame>(desktop_, fs_, kTitleString);
    return *frame_;
  }
  std::string Out() const { return start() / "Lists"; }
  std::string OutFile(const std::string& name) const { return Out() + "/" + name; }

  // Changes the settings in memory and in options.dat.
  void SetOptions(const std::function<void(COptionsRecord&)>& change) {
    change(frame().m_options);
    ASSERT_TRUE(frame().WriteOptions());
  }
  // A list file in the output folder, shown in both boxes.
  void AddList(const std::string& name, const std::string& bytes) {
    WriteFile(OutFile(name), bytes);
    frame().AddListName(name);
  }
  // Puts texts into the address table as a scan would.
  void Fill(const std::vector<std::string>& texts) {
    for (const auto& text : texts) {
      std::memset(frame().m_szLine, 0, sizeof(frame().m_szLine));
      std::strncpy(frame().m_szLine, text.c_str(), sizeof(frame().m_szLine) - 1);
      frame().AddUnique();
    }
  }
  // Runs one tick of the current state's step.
  void Tick() { desktop().Tick(); }
  void RunState(int state) {
    frame().m_nState = state;
    Tick();
  }
  // Answers the next Save-As dialog with a typed name.
  void AnswerSaveAs(const std::string& name) {
    desktop().dialog_scripts.push_back([name](HeadlessDialog& d) {
      d.Type(1023, name);
      d.Press(1);
    });
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : desktop_.messages) texts.push_back(m.text);
    return texts;
  }

  FaultyFileSystem fs_;
};

}  // namespace velnor::test
