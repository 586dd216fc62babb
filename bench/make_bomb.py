#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a zip bomb for the deep-scan bench: one member of GIGABYTES
(default 10) gigabytes of zeros, deflated (about 10 MB on disk), ZIP64.

Usage: make_bomb.py OUTPUT.zip [GIGABYTES]
"""
import sys
import zipfile

path = sys.argv[1]
gigabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 10
block = bytes(1 << 24)
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    with z.open("zeros.txt", "w", force_zip64=True) as member:
        for _ in range(gigabytes * (1 << 30) // len(block)):
            member.write(block)
