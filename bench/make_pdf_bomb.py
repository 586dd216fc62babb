#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a PDF bomb for the memory bench: PAGES pages (default 50) that all
share one content stream of GIGABYTES (default 1) gigabytes of blanks,
deflated twice (/Filter [/FlateDecode /FlateDecode]): a few kilobytes on
disk.

Usage: make_pdf_bomb.py OUTPUT.pdf [PAGES] [GIGABYTES]
"""
import sys
import zlib

path = sys.argv[1]
pages = int(sys.argv[2]) if len(sys.argv) > 2 else 50
gigabytes = int(sys.argv[3]) if len(sys.argv) > 3 else 1

block = b" " * (1 << 24)
once = zlib.compressobj(9)
inner = bytearray()
for _ in range(gigabytes * (1 << 30) // len(block)):
    inner += once.compress(block)
inner += once.flush()
stream = zlib.compress(bytes(inner), 9)

# Objects: 1 catalog, 2 page tree (the pages inherit its media box), 3 the
# shared content stream, then the pages.
kids = " ".join("%d 0 R" % (4 + i) for i in range(pages))
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [%s] /Count %d /MediaBox [0 0 612 792] >>" % (kids.encode(), pages),
    b"<< /Length %d /Filter [/FlateDecode /FlateDecode] >>\nstream\n%s\nendstream" % (len(stream), stream),
]
for _ in range(pages):
    objects.append(b"<< /Type /Page /Parent 2 0 R /Contents 3 0 R >>")

out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
offsets = []
for number, body in enumerate(objects, start=1):
    offsets.append(len(out))
    out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for offset in offsets:
    out += b"%010d 00000 n \n" % offset
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
with open(path, "wb") as f:
    f.write(out)
