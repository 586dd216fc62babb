// SPDX-License-Identifier: MIT
// velnor-cli scan --jobs: whatever the number of threads, the list, the
// three reject files, the messages, the status lines and the exit status
// are byte for byte those of one thread.

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

class CliJobsTest : public ::testing::Test {
 protected:
  // Everything one scan of folder with `jobs` threads leaves behind, from a
  // start folder of its own.
  std::string ScanWith(const std::string& folder, int jobs) {
    const std::string run = start_ / ("run" + std::to_string(++runs_));
    MakeFolder(run);
    MakeFolder(run + "/out");
    Settings settings;
    settings.scan_folder = folder;
    settings.output_folder = run + "/out";
    settings.max_length = 30;
    WriteFile(run + "/options.dat", OptionsBytes(settings));
    if (::chdir(run.c_str()) != 0) throw std::runtime_error("chdir");
    const CliResult r = RunVelnorCli({"scan", "--name", "L", "--jobs", std::to_string(jobs)});
    if (::chdir(start_.path().c_str()) != 0) throw std::runtime_error("chdir");
    std::string all = "status " + std::to_string(r.status) + "\n-- out\n" + r.out + "-- err\n" + r.err;
    for (const char* name : {"L", "rejected.txt", "too_shrt.txt", "too_long.txt"}) {
      const std::string path = run + "/out/" + name;
      all += std::string("-- ") + name + "\n" + (FileExists(path) ? ReadFile(path) : "(none)\n");
    }
    return all;
  }

  TempFolder start_;
  int runs_ = 0;
};

std::string Addresses(std::mt19937& rng, std::size_t size, int pool) {
  std::string s;
  while (s.size() < size) {
    const unsigned kind = rng() % 10;
    const std::string n = std::to_string(rng() % static_cast<unsigned>(pool));
    if (kind < 4) s += " user" + n + "@host" + std::to_string(rng() % 9) + ".example.org";
    else if (kind == 4) s += " x" + n + "@ab.de";                      // too short
    else if (kind == 5) s += " list-subscribe" + n + "@lists.example.org";  // rejected
    else if (kind == 6) s += " averyveryverylongname" + n + "@example.de";  // too long
    else s += static_cast<char>(rng() % 256);
  }
  s.resize(size);
  return s;
}

TEST_F(CliJobsTest, EveryJobCountWritesWhatOneThreadWrites) {
  std::mt19937 rng(5);
  const std::string corpus = start_ / "corpus";
  MakeFolder(corpus);
  struct Folder {
    std::string name;
    std::function<void(const std::string&)> make;
    std::vector<std::string> expect;  // texts that must show, so the case proves something
  };
  const std::vector<Folder> folders = {
      {"random",
       [&](const std::string& f) {
         for (int i = 0; i < 6; ++i) {
           std::string bytes(150'000, 0);
           for (char& c : bytes) c = "ab.-_@ \x80"[rng() % 8];
           WriteFile(f + "/r" + std::to_string(i) + ".bin.txt", bytes);
         }
       },
       {"-- L\n"}},
      {"samples", nullptr, {"Unique Addresses: 24"}},
      {"overflow",
       [&](const std::string& f) {
         // 130,000 distinct addresses and repeats: which are kept, and how
         // many are not, shows any reordering.
         for (int i = 0; i < 5; ++i) {
           std::string bytes;
           for (int k = 0; k < 26'000; ++k) {
             // Appended piece by piece: GCC 12 at -O3 takes the chain of + for
             // an overlapping copy (-Wrestrict).
             bytes += 'u';
             bytes += std::to_string(i * 26'000 + k);
             bytes += "@host.example.org\n";
           }
           bytes += Addresses(rng, 200'000, 50'000);
           WriteFile(f + "/part" + std::to_string(i) + ".txt", bytes);
         }
       },
       {"addresses were not stored"}},
#ifndef _WIN32  // the names no one can open are dangling links
      {"unopenable",
       [&](const std::string& f) {
         for (int i = 0; i < 8; ++i) WriteFile(f + "/m" + std::to_string(i) + ".txt", Addresses(rng, 20'000, 200));
         for (const char* gone : {"gone1.txt", "gone2.txt"})
           if (::symlink("no-such-file", (f + "/" + gone).c_str()) != 0) throw std::runtime_error("symlink");
         MakeFolder(f + "/sub");
       },
       {"Error: Could not open input file gone1.txt\n", "Error: Could not open input file gone2.txt\n"}},
#endif
      {"empty",
       [&](const std::string& f) {
         for (int i = 0; i < 5; ++i) WriteFile(f + "/e" + std::to_string(i), "");
         WriteFile(f + "/one.txt", "write to ann@example.de");
       },
       {"ann@example.de"}},
      {"chunks",
       [&](const std::string& f) {
         // Whole chunks: an address across the chunk border with its at
         // sign before it, one with its at sign after it, and one running
         // to the last byte.
         for (std::size_t size : {1'000'000u, 2'000'000u}) {
           std::string bytes = Addresses(rng, size, 3'000);
           bytes.replace(size - 16, 16, " ann@example.org");
           if (size == 2'000'000) bytes.replace(999'990, 21, " maryjane@example.de ");
           else bytes.replace(999'000, 18, " anne@example.org ");
           if (bytes.size() != size) throw std::logic_error("size");
           WriteFile(f + "/c" + std::to_string(size) + ".txt", bytes);
         }
         std::string three = Addresses(rng, 3'000'000, 3'000);
         three.replace(1'999'997, 18, " anne@example.net ");
         WriteFile(f + "/c3000000.txt", three);
       },
       {"maryjane@example.de", "anne@example.net", "ann@example.org"}},
  };
  for (const Folder& folder : folders) {
    SCOPED_TRACE(folder.name);
    std::string path = std::string(VELNOR_SOURCE_DIR) + "/samples";
    if (folder.make) {
      path = corpus + "/" + folder.name;
      MakeFolder(path);
      folder.make(path);
    }
    const std::string one = ScanWith(path, 1);
    for (const std::string& text : folder.expect) EXPECT_NE(one.find(text), std::string::npos) << text;
    for (int jobs : {2, 3, 8}) {
      const std::string many = ScanWith(path, jobs);
      EXPECT_TRUE(many == one) << "--jobs " << jobs;
    }
  }
}

TEST_F(CliJobsTest, RejectFilesThatAreScannedTooAreReadAsOneThreadReadsThem) {
  // The output folder is the folder to scan, with the reject files the scan
  // appends to lying in it (they are not scanned themselves).
  std::mt19937 rng(9);
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 12; ++i) {
    std::string name = "m";
    name += std::to_string(i);
    name += ".txt";
    files.emplace_back(name, Addresses(rng, 30'000, 100));
  }
  for (const char* name : {"rejected.txt", "too_shrt.txt", "too_long.txt"})
    files.emplace_back(name, "old-" + std::string(name, 3) + "@lists.example.org,\r\n");
  std::string one;
  for (int jobs : {1, 8}) {
    const std::string folder = start_ / ("both" + std::to_string(jobs));
    MakeFolder(folder);
    for (const auto& [name, bytes] : files) WriteFile(folder + "/" + name, bytes);
    Settings settings;
    settings.scan_folder = folder;
    settings.output_folder = folder;
    settings.max_length = 30;
    WriteFile(start_ / "options.dat", OptionsBytes(settings));
    const CliResult r = RunVelnorCli({"scan", "--name", "L", "--jobs", std::to_string(jobs)});
    std::string all = "status " + std::to_string(r.status) + "\n" + r.err;
    for (const char* name : {"L", "rejected.txt", "too_shrt.txt", "too_long.txt"})
      all += std::string("-- ") + name + "\n" + ReadFile(folder + "/" + name);
    if (jobs == 1) one = all;
    else EXPECT_TRUE(all == one);
  }
}

TEST_F(CliJobsTest, AJobCountBelowOneIsAUsageError) {
  EXPECT_NE(RunVelnorCli({"scan", "--help"}).out.find("-j,--jobs N"), std::string::npos);
  for (const char* jobs : {"0", "-2", "many"}) {
    const CliResult r = RunVelnorCli({"scan", "-j", jobs});
    EXPECT_EQ(r.status, 2) << jobs;
    EXPECT_FALSE(FileExists(start_ / "options.dat")) << jobs;
  }
}

// The threads a scan starts on the processors it may use: strace counts
// every thread it creates (clone/clone3), the main one aside.
TEST_F(CliJobsTest, TheDefaultFollowsTheProcessorsAllowed) {
  if (std::system("command -v strace > /dev/null && command -v taskset > /dev/null") != 0)
    GTEST_SKIP() << "strace and taskset are needed (scripts/setup installs them)";
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof(all), &all), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
    if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
  const std::string corpus = start_ / "many";
  MakeFolder(corpus);
  MakeFolder(corpus + "/sub");
  // Appended piece by piece: GCC 12 warns falsely of overlapping copies
  // when a literal is put before a temporary string.
  for (int i = 0; i < 40; ++i)
    WriteFile(corpus + "/f" + std::to_string(i) + ".txt", std::string("a").append(std::to_string(i)) + "@example.org\n");
  WriteFile(corpus + "/sub/g.txt", "deep@example.org\n");
  for (std::size_t n = 1; n <= cpus.size(); ++n) {
    std::string set = std::to_string(cpus[0]);
    if (n == 2) set.append(",").append(std::to_string(cpus[1]));
    for (const char* options : {"", "--decode", "--recursive", "--report r.csv"}) {
      SCOPED_TRACE("taskset -c " + set + " scan " + options);
      const std::string run = start_ / std::string("threads").append(std::to_string(++runs_));
      MakeFolder(run);
      const std::string trace = run + "/trace";
      // LeakSanitizer's check at exit runs on a thread of its own.
      const std::string command = "cd '" + run + "' && ASAN_OPTIONS=detect_leaks=0 taskset -c " + set +
                                  " strace -f -qq -e trace=clone,clone3 -o '" +
                                  trace + "' " + VELNOR_CLI_PATH + " -q --start-folder . scan '" + corpus +
                                  "' --name L" + std::to_string(runs_) + " " + options + " > out 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(run + "/out");
      const std::string calls = ReadFile(trace);
      std::size_t clones = 0;
      for (std::size_t at = 0; (at = calls.find(" clone", at)) != std::string::npos; ++at) ++clones;
      EXPECT_EQ(clones, n) << calls;
    }
  }
}

}  // namespace
}  // namespace velnor::test
