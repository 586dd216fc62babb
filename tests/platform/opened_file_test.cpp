// SPDX-License-Identifier: MIT
// A file opened for the readers at random, on the real disk (the
// descriptor and the mapping are the subject): what each call reads, where
// it leaves the offset, who closes the descriptor.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/opened_file.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

using test::TempFolder;
using test::WriteFile;

bool IsOpen(int descriptor) { return ::fcntl(descriptor, F_GETFD) != -1; }

// Three pages and a half of numbered lines: no two pages alike.
std::string Numbered() {
  std::string text;
  for (int i = 0; text.size() < 14000; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(OpenedFile, ReadsAtOffsetsRewindsAndClosesWhatItWasNotToldToHandOn) {
  TempFolder dir;
  const std::string text = Numbered();
  WriteFile("f.txt", text);
  int kept = -1;
  {
    CReadDescriptor file(::open("f.txt", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(file.number(), 0);
    kept = file.number();
    char head[7];
    ASSERT_EQ(::read(file.number(), head, sizeof(head)), 7);
    // A read at an offset leaves the offset where the reads in order left it.
    std::string middle(100, '\0');
    ASSERT_TRUE(file.ReadAt(middle.data(), middle.size(), 5000));
    EXPECT_EQ(middle, text.substr(5000, 100));
    EXPECT_EQ(::lseek(file.number(), 0, SEEK_CUR), 7);
    // Past the end there are not all the bytes asked for.
    std::string tail(10, '\0');
    EXPECT_TRUE(file.ReadAt(tail.data(), 10, text.size() - 10));
    EXPECT_EQ(tail, text.substr(text.size() - 10));
    EXPECT_FALSE(file.ReadAt(tail.data(), 10, text.size() - 9));
    EXPECT_FALSE(file.ReadAt(tail.data(), 1, text.size()));
    ASSERT_TRUE(file.Rewind());
    ASSERT_EQ(::read(file.number(), head, sizeof(head)), 7);
    EXPECT_EQ(std::string(head, 7), text.substr(0, 7));
  }
  EXPECT_FALSE(IsOpen(kept));

  // Handed on, it is the receiver's to close.
  {
    CReadDescriptor file(::open("f.txt", O_RDONLY | O_CLOEXEC));
    kept = file.Release();
    EXPECT_EQ(file.number(), -1);
    EXPECT_FALSE(file.Rewind());
  }
  EXPECT_TRUE(IsOpen(kept));
  ::close(kept);

  // As a stream it reads from the start, wherever the offset stood, and
  // the stream closes it.
  {
    CReadDescriptor file(::open("f.txt", O_RDONLY | O_CLOEXEC));
    kept = file.number();
    ASSERT_EQ(::lseek(file.number(), 0, SEEK_END), static_cast<off_t>(text.size()));
    std::FILE* stream = file.ReleaseAsStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(file.number(), -1);
    char line[16];
    ASSERT_NE(std::fgets(line, sizeof(line), stream), nullptr);
    EXPECT_STREQ(line, "line 0\n");
    EXPECT_TRUE(IsOpen(kept));
    std::fclose(stream);
  }
  EXPECT_FALSE(IsOpen(kept));
}

TEST(OpenedFile, AMappedFileHoldsItsBytesWhenItsPagesAreLetGo) {
  TempFolder dir;
  const std::string text = Numbered();
  WriteFile("f.txt", text);
  WriteFile("empty.txt", "");
  CReadDescriptor file(::open("f.txt", O_RDONLY | O_CLOEXEC));
  const auto mapping = CFileMapping::Map(file.number(), text.size());
  ASSERT_NE(mapping, nullptr);
  ASSERT_EQ(mapping->size(), text.size());
  EXPECT_EQ(std::string(mapping->data(), mapping->size()), text);
  // Let go in steps that fall inside pages, and past the end: what was let
  // go comes back from the file when it is read again.
  mapping->LetGo(0, 5000);
  mapping->LetGo(5000, 9000);
  mapping->LetGo(9000, text.size() + 100000);
  EXPECT_EQ(std::string(mapping->data(), mapping->size()), text);

  // An empty file cannot be mapped, nor a descriptor that is none; errno says why.
  CReadDescriptor empty(::open("empty.txt", O_RDONLY | O_CLOEXEC));
  errno = 0;
  EXPECT_EQ(CFileMapping::Map(empty.number(), 0), nullptr);
  EXPECT_NE(errno, 0);
  errno = 0;
  EXPECT_EQ(CFileMapping::Map(-1, text.size()), nullptr);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace velnor
