// SPDX-License-Identifier: MIT
/* The floor of the comparison: read every regular file directly in a folder
 * in 1 MB chunks and count the at signs with memchr. No scan of the same
 * files can be faster than this. Prints the count. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kChunk = 1 << 20 };

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  DIR* dir = opendir(argv[1]);
  if (dir == NULL) {
    perror(argv[1]);
    return 1;
  }
  int folder = dirfd(dir);
  char* buffer = aligned_alloc(4096, kChunk);
  long long count = 0;
  struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    int fd = openat(folder, entry->d_name, O_RDONLY);
    if (fd < 0) continue;
    ssize_t n;
    while ((n = read(fd, buffer, kChunk)) > 0) {
      const char* p = buffer;
      const char* end = buffer + n;
      while ((p = memchr(p, '@', (size_t)(end - p))) != NULL) {
        ++count;
        ++p;
      }
    }
    close(fd);
  }
  closedir(dir);
  free(buffer);
  printf("%lld\n", count);
  return 0;
}
