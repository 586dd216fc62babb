#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a 7z archive of one solid LZMA2 folder, as 7-Zip lays it out,
with Python's own lzma module (no 7z program needed at test time).

  make_7z.py OUTPUT.7z [--dictionary BYTES] [--packed-header] MEMBER...

MEMBER is NAME=log:MEGABYTES (lines of a mail server's log, an address
planted in the first and the last line: first.person@example.com and
last.person@example.com), NAME=zeros:MEGABYTES, or NAME=PATH (a file's
bytes). --dictionary is the dictionary the coder's properties ask for
(default 64 MiB, as 7z -mx9 asks); the data itself is compressed at
preset 0 whatever is asked, so that large members are written fast.
--packed-header packs the header with LZMA, as 7-Zip does by default.
--header-padding MEGABYTES pads the header with archive properties of
zeros, and --folders N makes it name N folders: headers that ask the
reader to hold more than any archive needs.
"""
import lzma
import random
import struct
import sys
import zlib


def number(v):
    """The format's variable-length number."""
    for n in range(8):
        if v < 1 << (7 * (n + 1)):
            first = (0xFF << (8 - n)) & 0xFF | (v >> (8 * n))
            return bytes([first]) + (v & ((1 << (8 * n)) - 1)).to_bytes(n, "little")
    return b"\xff" + v.to_bytes(8, "little")


def dictionary_byte(size):
    """The LZMA2 property byte of the smallest dictionary of at least size."""
    for b in range(40):
        if (2 | (b & 1)) << (b // 2 + 11) >= size:
            return b
    return 40


def log_lines(megabytes):
    rng = random.Random(7)
    hosts = ["mx%d.example.net" % i for i in range(40)]
    users = ["user%04d" % i for i in range(500)]
    yield b"Jan  1 00:00:00 mail postfix/smtpd[1]: from=<first.person@example.com>\n"
    size, target, i = 0, megabytes << 20, 0
    while size < target:
        # Lines in batches, the random parts drawn at once.
        numbers = [rng.getrandbits(64) for _ in range(4096)]
        batch = "".join(
            "Jan %2d %02d:%02d:%02d %s postfix/qmgr[%d]: %08X: from=<%s>, size=%d, nrcpt=%d (queue active)\n" % (
                1 + (i + k) // 80000 % 28, (i + k) // 3600 % 24, (i + k) // 60 % 60, (i + k) % 60, hosts[n % 40],
                100 + n % 29900, n >> 32, users[(n >> 8) % 500], 300 + (n >> 20) % 89700,
                1 + (n >> 40) % 8) for k, n in enumerate(numbers)).encode()
        i += len(numbers)
        size += len(batch)
        yield batch
    yield b"Jan 28 23:59:59 mail postfix/smtpd[2]: from=<last.person@example.com>\n"


def member_chunks(recipe):
    if recipe.startswith("log:"):
        yield from log_lines(int(recipe[4:]))
    elif recipe.startswith("zeros:"):
        block = bytes(1 << 24)
        left = int(recipe[6:]) << 20
        while left > 0:
            yield block[:min(left, len(block))]
            left -= len(block)
    else:
        with open(recipe, "rb") as f:
            yield f.read()


def folder(props, unpack_size):
    # One coder: id 21 (LZMA2), with properties.
    return (b"\x0b" + number(1) + b"\x00" + number(1) + b"\x21\x21" + number(len(props)) + props +
            b"\x0c" + number(unpack_size) + b"\x00")


def main(argv):
    out_path = argv[0]
    dictionary = 64 << 20
    packed_header = False
    padding = 0
    folders = 1
    members = []
    args = iter(argv[1:])
    for a in args:
        if a == "--dictionary":
            dictionary = int(next(args))
        elif a == "--packed-header":
            packed_header = True
        elif a == "--header-padding":
            padding = int(next(args)) << 20
        elif a == "--folders":
            folders = int(next(args))
        else:
            name, recipe = a.split("=", 1)
            members.append((name, recipe))
    props = bytes([dictionary_byte(dictionary)])
    with open(out_path, "wb") as f:
        f.write(bytes(32))
        sizes = []
        compressor = lzma.LZMACompressor(format=lzma.FORMAT_RAW, filters=[{"id": lzma.FILTER_LZMA2, "preset": 0}])
        packed = 0
        for name, recipe in members:
            sizes.append(0)
            for chunk in member_chunks(recipe):
                sizes[-1] += len(chunk)
                data = compressor.compress(chunk)
                packed += len(data)
                f.write(data)
        data = compressor.flush()
        packed += len(data)
        f.write(data)
        names = b"".join(name.encode("utf-16-le") + b"\x00\x00" for name, _ in members)
        properties = b"\x02\x01" + number(padding) + bytes(padding) + b"\x00" if padding else b""
        unpack_info = folder(props, sum(sizes))
        if folders != 1:
            # The same coder named again and again.
            one = unpack_info[2 + len(number(1)):unpack_info.index(b"\x0c")]
            unpack_info = (b"\x0b" + number(folders) + b"\x00" + one * folders + b"\x0c" +
                           number(sum(sizes)) * folders + b"\x00")
        header = (b"\x01" + properties + b"\x04" + b"\x06" + number(0) + number(1) + b"\x09" + number(packed) +
                  b"\x00" + b"\x07" + unpack_info +
                  b"\x08\x0d" + number(len(members)) + b"\x09" + b"".join(number(s) for s in sizes[:-1]) + b"\x00" +
                  b"\x00" +
                  b"\x05" + number(len(members)) + b"\x11" + number(len(names) + 1) + b"\x00" + names + b"\x00" +
                  b"\x00")
        if packed_header:
            header_props = bytes([dictionary_byte(1 << 20)])
            packed_bytes = lzma.compress(header, format=lzma.FORMAT_RAW,
                                         filters=[{"id": lzma.FILTER_LZMA2, "dict_size": 1 << 20}])
            f.write(packed_bytes)
            header = (b"\x17" + b"\x06" + number(packed) + number(1) + b"\x09" + number(len(packed_bytes)) + b"\x00" +
                      b"\x07" + folder(header_props, len(header)) + b"\x00")
            packed += len(packed_bytes)
        f.write(header)
        start = struct.pack("<QQI", packed, len(header), zlib.crc32(header))
        f.seek(0)
        f.write(b"7z\xbc\xaf\x27\x1c\x00\x04" + struct.pack("<I", zlib.crc32(start)) + start)


if __name__ == "__main__":
    main(sys.argv[1:])
