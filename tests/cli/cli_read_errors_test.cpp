// SPDX-License-Identifier: MIT
// A read that fails in the middle of an input file: what came before it is
// kept, the user is told once for that file at its place in the walk, with
// the reason on the command line, and the scan reports failure, whatever
// the number of threads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "engine/engine.h"
#include "settings/options_record.h"
#include "support/memory_file_system.h"
#include "support/options_support.h"
#include "support/posix_calls.h"

namespace velnor {
namespace {

using test::FsOp;

constexpr const char* kStart = "/w";
constexpr const char* kScan = "/mail";
constexpr const char* kOut = "/w/Lists";

struct Outcome : test::CliResult {
  std::string list;
  std::string rejected;
};

std::string In(const std::string& name) { return std::string(kScan) + "/" + name; }

// One scan of /mail with `jobs` threads on a fresh machine that arrange
// fills.
Outcome ScanWith(int jobs, const std::function<void(test::MemoryFileSystem&)>& arrange,
                 const char* deep = nullptr) {
  test::MemoryFileSystem fs;
  fs.AddFolder(kStart);
  fs.AddFolder(kOut);
  COptionsRecord rec{};
  ApplyDefaults(rec, DefaultsKind::kCreation);
  SetField(rec.szScanFolder, kScan);
  SetField(rec.szOutputFolder, kOut);
  fs.AddFile(std::string(kStart) + "/options.dat", test::RecordBytes(rec));
  arrange(fs);
  const std::string count = std::to_string(jobs);
  std::vector<const char*> argv = {"scan", "--name", "L", "--jobs", count.c_str()};
  if (deep != nullptr) argv.push_back(deep);
  test::CliResult run = test::RunCliOn(fs, kStart, std::move(argv));
  return Outcome{std::move(run), fs.FileBytes(std::string(kOut) + "/L"),
                 fs.FileBytes(std::string(kOut) + "/rejected.txt")};
}

// Files a.txt to d.txt; b.txt is cut by the disk in the middle of its last
// address, d.txt in its second chunk.
void Folder(test::MemoryFileSystem& fs) {
  fs.AddFile(In("a.txt"), "ann@example.de");
  fs.AddFile(In("b.txt"), "bob@example.org list-subscribe@lists.example.org carol@example.net");
  fs.AddFile(In("c.txt"), "dave@example.com");
  std::string big(static_cast<std::size_t>(kChunkSize) + 500, ' ');
  big.replace(10, 15, "eve@example.org");
  big.replace(static_cast<std::size_t>(kChunkSize) + 100, 16, "fred@example.org");
  fs.AddFile(In("d.txt"), big);
}

void Faults(test::MemoryFileSystem& fs) {
  Folder(fs);
  fs.Fail(FsOp::kRead, In("b.txt"), std::string("bob@example.org list-subscribe@lists.example.org carol@exa").size());
  fs.Fail(test::FsFault{FsOp::kRead, In("d.txt"), static_cast<std::size_t>(kChunkSize) + 50, 28});  // ENOSPC stands in
}

const std::string kToldOfB = "Error: Could not read input file b.txt: Input/output error\n";
const std::string kToldOfD = "Error: Could not read input file d.txt: No space left on device\n";

TEST(CliReadErrorsTest, AFailedReadKeepsWhatCameBeforeAndIsToldAtItsPlaceInTheWalk) {
  const auto faults = Faults;
  const Outcome one = ScanWith(1, faults);
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.list, "ann@example.de,\r\nbob@example.org,\r\ndave@example.com,\r\neve@example.org");
  EXPECT_EQ(one.rejected, "LIST-SUBSCRIBE@LISTS.EXAMPLE.ORG,\r\n");
  // Once per file, in walk order, with the reason; the scan went on.
  const std::string& b = kToldOfB;
  const std::string& d = kToldOfD;
  const std::size_t at_b = one.err.find(b);
  ASSERT_NE(at_b, std::string::npos) << one.err;
  ASSERT_NE(one.err.find(d, at_b + b.size()), std::string::npos) << one.err;
  EXPECT_EQ(one.err.find(b, at_b + 1), std::string::npos) << one.err;
  EXPECT_NE(one.out.find("Processed: 4"), std::string::npos) << one.out;
  EXPECT_NE(one.out.find("Unique Addresses: 4"), std::string::npos) << one.out;

  for (const int jobs : {2, 3, 8}) {
    SCOPED_TRACE(jobs);
    const Outcome many = ScanWith(jobs, faults);
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, one.err);
    EXPECT_EQ(many.list, one.list);
    EXPECT_EQ(many.rejected, one.rejected);
  }
}

TEST(CliReadErrorsTest, AFileReadToItsEndIsNoFailure) {
  // A fault that would strike only past the last byte, and one at the
  // very last byte, leave the scan as it is without them.
  const auto late = [](test::MemoryFileSystem& fs) {
    Folder(fs);
    fs.Fail(FsOp::kRead, In("a.txt"), 14);
    fs.Fail(FsOp::kRead, In("c.txt"), 1000);
  };
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    const Outcome with = ScanWith(jobs, late);
    const Outcome without = ScanWith(jobs, Folder);
    EXPECT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(with.err, without.err);
    EXPECT_EQ(with.out, without.out);
    EXPECT_EQ(with.list, without.list);
  }
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// The scan through the decoding layer (archives and mail decoded) tells of
// a failed read just the same, with any job count. (The walk of every
// sub-folder reads the real disk's folders, so it is not run here; its
// files go through the same decoding.)
TEST(CliReadErrorsTest, TheDecodingScansTellOfAFailedReadToo) {
  for (const char* deep : {"--decode"}) {
    SCOPED_TRACE(deep);
    const Outcome one = ScanWith(1, Faults, deep);
    EXPECT_EQ(one.status, 1) << one.out << one.err;
    EXPECT_EQ(one.list, "ann@example.de,\r\nbob@example.org,\r\ndave@example.com,\r\neve@example.org");
    const std::size_t at_b = one.err.find(kToldOfB);
    ASSERT_NE(at_b, std::string::npos) << one.err;
    EXPECT_NE(one.err.find(kToldOfD, at_b), std::string::npos) << one.err;
    EXPECT_EQ(one.err.find(kToldOfB, at_b + 1), std::string::npos) << one.err;
    for (const int jobs : {2, 5}) {
      SCOPED_TRACE(jobs);
      const Outcome many = ScanWith(jobs, Faults, deep);
      EXPECT_EQ(many.status, one.status);
      EXPECT_EQ(many.out, one.out);
      EXPECT_EQ(many.err, one.err);
      EXPECT_EQ(many.list, one.list);
      EXPECT_EQ(many.rejected, one.rejected);
    }
    const Outcome whole = ScanWith(1, Folder, deep);
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err.find("Could not read"), std::string::npos) << whole.err;
  }
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// An export whose list cannot be read to its end gives out what it read,
// and says so instead of passing for the whole list.
TEST(CliReadErrorsTest, AnExportOfAListThatFailsPartWayIsAnError) {
  test::MemoryFileSystem fs;
  fs.AddFolder(kStart);
  fs.AddFolder(kOut);
  COptionsRecord rec{};
  ApplyDefaults(rec, DefaultsKind::kCreation);
  SetField(rec.szOutputFolder, kOut);
  fs.AddFile(std::string(kStart) + "/options.dat", test::RecordBytes(rec));
  const std::string list = std::string(kOut) + "/L";
  fs.AddFile(list, "ann@example.de,\r\nbob@example.org,\r\ncarol@example.net");
  const test::CliResult whole = test::RunCliOn(fs, kStart, {"export", "L"});
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.out, "ann@example.de\nbob@example.org\ncarol@example.net\n");

  fs.Fail(FsOp::kReadLine, list, std::string("ann@example.de,\r\nbob@ex").size());
  const test::CliResult cut = test::RunCliOn(fs, kStart, {"export", "L"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.out.rfind("ann@example.de\n", 0), 0U) << cut.out;
  EXPECT_EQ(cut.out.find("carol"), std::string::npos) << cut.out;
  EXPECT_NE(cut.err.find("Error: Unable to read " + test::SystemPath(list) + ": Input/output error"), std::string::npos)
      << cut.err;
}

}  // namespace
}  // namespace velnor
