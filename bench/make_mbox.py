#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes an mbox of MESSAGES tiny messages (default 3,000,000; 120 bytes
each, 360 MB in all) for the memory benches. Message N (from 1) holds the address
personK@example.org with K = N mod DISTINCT (default 1,000) in its body, and
its sender, sender@example.com, in its separator line and From header, so a
scan finds DISTINCT + 1 addresses whatever the number of messages.

Usage: make_mbox.py OUTPUT.mbox [MESSAGES] [DISTINCT]
"""
import sys


def write_mbox(path, messages=3000000, distinct=1000):
    """Writes the mbox at path; importable by other benches."""
    with open(path, "wb") as out:
        batch = []
        for n in range(1, messages + 1):
            batch.append(b"From sender@example.com Mon Jan  1 00:00:00 2024\n"
                         b"From: sender@example.com\n"
                         b"Subject: %d\n\n"
                         b"hello person%d@example.org\n\n" % (n, n % distinct))
            if len(batch) == 10000:
                out.write(b"".join(batch))
                batch.clear()
        out.write(b"".join(batch))


if __name__ == "__main__":
    write_mbox(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 3000000,
               int(sys.argv[3]) if len(sys.argv) > 3 else 1000)
