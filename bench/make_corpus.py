#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the comparison's corpus: FILES files of SIZE bytes each into FOLDER,
real text from the machine's documentation files interleaved with 20% random
bytes (4000 bytes of text, then 1000 random ones)."""
import gzip
import os
import random
import sys


def text_pool(limit=64 << 20):
    parts, total = [], 0
    for root, _, names in sorted(os.walk("/usr/share/doc")):
        for name in sorted(names):
            path = os.path.join(root, name)
            try:
                if name.endswith(".gz"):
                    with gzip.open(path, "rb") as f:
                        data = f.read()
                else:
                    with open(path, "rb") as f:
                        data = f.read()
            except OSError:
                continue
            parts.append(data)
            total += len(data)
            if total >= limit:
                return b"".join(parts)
    return b"".join(parts)


def main():
    folder, files, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    os.makedirs(folder, exist_ok=True)
    pool = text_pool()
    rnd = random.Random(1216)
    text_run, junk_run = 4000, 1000
    offset = 0
    for i in range(files):
        pieces, written = [], 0
        while written < size:
            if offset + text_run > len(pool):
                offset = 0
            pieces.append(pool[offset:offset + text_run])
            offset += text_run
            pieces.append(rnd.randbytes(junk_run))
            written += text_run + junk_run
        with open(os.path.join(folder, "part%05d.txt" % i), "wb") as f:
            f.write(b"".join(pieces)[:size])


if __name__ == "__main__":
    main()
