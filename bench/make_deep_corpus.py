#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the deep-scan corpora for bench/deep_compare.

  make_deep_corpus.py planted FOLDER COPIES
      COPIES sub-folders copy0001/... each holding the test fixtures (office
      documents and PDF made by LibreOffice, zip/tar/gz/bz2/xz archives, mail
      with base64 and quoted-printable parts, an mbox, UTF-16 text).
  make_deep_corpus.py containers FOLDER FILES
      FILES each of .zip, .docx, .odt and .gz, every one holding about 100 KB
      of documentation text with planted addresses.
"""
import gzip
import io
import os
import random
import shutil
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures", "deep")


def planted(folder, copies):
    template = folder + ".template"
    shutil.rmtree(template, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(FIXTURES, "make_fixtures.py"), template], check=True)
    for i in range(1, copies + 1):
        shutil.copytree(template, os.path.join(folder, "copy%04d" % i))
    shutil.rmtree(template)


def text_pool(limit=8 << 20):
    sys.path.insert(0, HERE)
    from make_corpus import text_pool as pool
    return pool(limit)


def body(pool, rnd, i):
    start = rnd.randrange(0, len(pool) - 100000)
    text = bytearray(pool[start:start + 100000])
    for k in range(5):
        address = b" person%d.%d@example%d.com " % (i, k, k)
        at = rnd.randrange(0, len(text))
        text[at:at] = address
    return bytes(text)


def containers(folder, files):
    os.makedirs(folder, exist_ok=True)
    pool = text_pool()
    rnd = random.Random(7)
    docx = open(os.path.join(FIXTURES, "office", "letter.docx"), "rb").read()
    odt = open(os.path.join(FIXTURES, "office", "letter.odt"), "rb").read()

    def office(template, inner, text, path):
        # The LibreOffice document with its text part replaced by the body,
        # escaped as XML text.
        src = zipfile.ZipFile(io.BytesIO(template))
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
            for item in src.infolist():
                data = src.read(item.filename)
                if item.filename == inner:
                    safe = text.replace(b"&", b"&amp;").replace(b"<", b"&lt;").decode("latin-1").encode("utf-8")
                    data = data.replace(b"</", b"<x>" + safe + b"</x></", 1)
                out.writestr(item, data)

    for i in range(files):
        with zipfile.ZipFile(os.path.join(folder, "archive%05d.zip" % i), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("notes/text.txt", body(pool, rnd, i))
        office(docx, "word/document.xml", body(pool, rnd, i), os.path.join(folder, "letter%05d.docx" % i))
        office(odt, "content.xml", body(pool, rnd, i), os.path.join(folder, "letter%05d.odt" % i))
        with open(os.path.join(folder, "notes%05d.txt.gz" % i), "wb") as f:
            f.write(gzip.compress(body(pool, rnd, i), mtime=0))


if __name__ == "__main__":
    kind, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    (planted if kind == "planted" else containers)(folder, count)
