#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the inputs of the memory bench whose size is the point (the mbox
comes from make_mbox.py, the PDF bomb from make_bomb.py):

  small FOLDER COUNT       COUNT small text files of a few addresses each
  list OUTPUT MEGABYTES    a list file (one address and "," a line, CR LF)
                           of about MEGABYTES megabytes, all addresses distinct
  entries FOLDER COUNT     COUNT empty files in one folder

Usage: make_memory_cases.py KIND PATH SIZE
"""
import os
import sys

kind, path, size = sys.argv[1], sys.argv[2], int(sys.argv[3])


def write_in_pieces(f, lines):
    piece = []
    for line in lines:
        piece.append(line)
        if len(piece) == 100000:
            f.write("".join(piece))
            piece = []
    f.write("".join(piece))


if kind == "small":
    os.makedirs(path, exist_ok=True)
    for i in range(size):
        with open(os.path.join(path, "f%05d.txt" % i), "w") as f:
            f.write("Dear user%d@example.org, write to desk%d@example.net or to help@example.com.\n" % (i, i % 97))
elif kind == "list":
    limit = size * 1000000
    with open(path, "w", newline="") as f:
        def lines():
            written = 0
            i = 0
            while written < limit:
                line = "person%d@example%d.org,\r\n" % (i, i % 97)
                written += len(line)
                i += 1
                yield line
        write_in_pieces(f, lines())
elif kind == "entries":
    os.makedirs(path, exist_ok=True)
    for i in range(size):
        os.close(os.open(os.path.join(path, "entry%07d.txt" % i), os.O_CREAT | os.O_WRONLY, 0o644))
else:
    sys.exit("unknown kind: " + kind)
