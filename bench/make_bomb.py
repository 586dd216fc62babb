#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the bombs of the deep-scan bench.

  make_bomb.py OUTPUT.zip [GIGABYTES]
      a zip of one member of GIGABYTES (default 10) gigabytes of zeros,
      deflated (about 10 MB on disk), ZIP64.
  make_bomb.py --pdf OUTPUT.pdf [PAGES] [GIGABYTES]
      a PDF document of a few kilobytes whose PAGES pages (default 50) all
      show one content stream of GIGABYTES (default 1) gigabytes of blanks,
      deflated twice (/Filter [/FlateDecode /FlateDecode]).
  make_bomb.py --xz OUTPUT.xz [GIGABYTES]
  make_bomb.py --gzip OUTPUT.gz [GIGABYTES]
      GIGABYTES (default 10) gigabytes of zeros, compressed at the largest
      preset (xz -9e: a 64 MiB dictionary; gzip -9).
  make_bomb.py --7z OUTPUT.7z [GIGABYTES]
      a 7z archive of one member of GIGABYTES (default 10) gigabytes of
      zeros, its LZMA2 coder asking for the 64 MiB dictionary of 7z -mx9.
"""
import os
import gzip
import lzma
import sys
import zipfile
import zlib


def zip_bomb(path, gigabytes):
    block = bytes(1 << 24)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        with z.open("zeros.txt", "w", force_zip64=True) as member:
            for _ in range(gigabytes * (1 << 30) // len(block)):
                member.write(block)


def pdf_document(objects):
    """A PDF document of the given object bodies (object 1 the catalog),
    with a cross-reference table that points at each."""
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def pdf_bomb(path, pages, gigabytes):
    once = zlib.compressobj(9)
    block = b" " * (1 << 24)
    inner = bytearray()
    for _ in range(gigabytes * (1 << 30) // len(block)):
        inner += once.compress(block)
    inner += once.flush()
    data = zlib.compress(bytes(inner), 9)
    kids = b" ".join(b"%d 0 R" % (4 + i) for i in range(pages))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Count %d /MediaBox [0 0 612 792] /Kids [%s] >>" % (pages, kids),
        b"<< /Length %d /Filter [/FlateDecode /FlateDecode] >>\nstream\n" % len(data) + data + b"\nendstream",
    ]
    objects += [b"<< /Type /Page /Parent 2 0 R /Contents 3 0 R >>"] * pages
    with open(path, "wb") as f:
        f.write(pdf_document(objects))


def stream_bomb(path, gigabytes, kind):
    block = bytes(1 << 24)
    if kind == "--xz":
        out = lzma.open(path, "wb", preset=9 | lzma.PRESET_EXTREME)
    else:
        out = gzip.open(path, "wb", compresslevel=9)
    with out:
        for _ in range(gigabytes * (1 << 30) // len(block)):
            out.write(block)


def seven_zip_bomb(path, gigabytes):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
    import make_7z
    make_7z.main([path, "--packed-header", "zeros.txt=zeros:%d" % (gigabytes << 10)])


if sys.argv[1] == "--7z":
    seven_zip_bomb(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 10)
elif sys.argv[1] in ("--xz", "--gzip"):
    stream_bomb(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 10, sys.argv[1])
elif sys.argv[1] == "--pdf":
    pdf_bomb(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 50, int(sys.argv[4]) if len(sys.argv) > 4 else 1)
else:
    zip_bomb(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 10)
