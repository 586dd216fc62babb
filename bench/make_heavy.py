#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes files whose decoding takes memory in proportion to what they hold,
COPIES of each kind (hard links of one file), for the deep-scan bench:
  lzmaNN.zip  a zip member of MEGABYTES of random bytes, compressed with
              lzma, whose header asks for a dictionary of 1 GB;
  mailNN.eml  a message with an attachment of MEGABYTES of random bytes in
              base64.

Usage: make_heavy.py FOLDER [COPIES] [MEGABYTES]
"""
import os
import struct
import sys
import zipfile
from email.message import EmailMessage

folder = sys.argv[1]
copies = int(sys.argv[2]) if len(sys.argv) > 2 else 16
megabytes = int(sys.argv[3]) if len(sys.argv) > 3 else 8
os.makedirs(folder, exist_ok=True)
data = os.urandom(megabytes << 20)

first = os.path.join(folder, "lzma00.zip")
with zipfile.ZipFile(first, "w", zipfile.ZIP_LZMA) as z:
    z.writestr("big.txt", data)
raw = bytearray(open(first, "rb").read())
name_length, extra_length = struct.unpack_from("<HH", raw, 26)
# The member's data begins with the lzma properties: version (2 bytes),
# their size (2), then lc/lp/pb (1) and the dictionary size (4).
struct.pack_into("<I", raw, 30 + name_length + extra_length + 5, 1 << 30)
open(first, "wb").write(raw)

message = EmailMessage()
message["From"] = "sender@example.com"
message.set_content("see the attachment, heavy.person@example.org")
message.add_attachment(data, maintype="application", subtype="octet-stream", filename="data.bin")
mail = os.path.join(folder, "mail00.eml")
open(mail, "wb").write(bytes(message))

for i in range(1, copies):
    for kind, source in (("lzma", first), ("mail", mail)):
        link = os.path.join(folder, "%s%02d.%s" % (kind, i, "zip" if kind == "lzma" else "eml"))
        if os.path.exists(link):
            os.remove(link)
        os.link(source, link)
