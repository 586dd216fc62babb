#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes large office documents for bench/office_xml: a .docx marked up as
Word marks up text it has edited for years (each paragraph cut into runs by
formatting, revision ids, spell-check marks and bookmarks) and an .odt whose
paragraphs are cut by spans in the same way, each with PARAGRAPHS paragraphs
of documentation text. Every hundredth paragraph holds an address whose
local part, at sign and domain lie in runs of their own, as bold or italic
parts of an address do; their lists go to FOLDER/planted-docx.txt and
FOLDER/planted-odt.txt.

Usage: make_office_xml.py FOLDER [PARAGRAPHS]   (default 100,000: 75 MB of
XML in the .docx, 28 MB in the .odt)
"""
import os
import random
import sys
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
WORDS = ("the of and to in is that for it as with was on be by this are or his from at which but have an they "
         "not were all there been one had can their more when will would who so no other some into these could "
         "such two first than out only then also most may any over where like after system file folder list "
         "address mail message document archive table column report page section value number order").split()


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def sentence(rnd, n):
    return " ".join(rnd.choice(WORDS) for _ in range(n))


def docx_paragraph(rnd, i, planted):
    rsid = "%08X" % rnd.getrandbits(32)
    runs = []
    for k in range(rnd.randrange(3, 7)):
        text = sentence(rnd, rnd.randrange(2, 9)) + " "
        props = rnd.choice(["", "<w:b/>", "<w:i/>", '<w:color w:val="1F3864"/>', '<w:lang w:val="en-GB"/>'])
        runs.append('<w:r w:rsidR="%s"><w:rPr>%s<w:sz w:val="22"/></w:rPr><w:t xml:space="preserve">%s</w:t></w:r>'
                    % (rsid, props, esc(text)))
        if k == 1:
            runs.append('<w:proofErr w:type="spellStart"/>')
    if i % 100 == 0:
        local, domain = "split%06d" % i, "example%d.com" % (i % 7)
        planted.append("%s@%s" % (local, domain))
        runs.append('<w:r><w:t xml:space="preserve">write to </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>%s</w:t></w:r>'
                    '<w:bookmarkStart w:id="%d" w:name="m%d"/><w:r><w:rPr><w:i/></w:rPr><w:t>@</w:t></w:r>'
                    '<w:bookmarkEnd w:id="%d"/><w:proofErr w:type="spellEnd"/><w:r><w:t>%s</w:t></w:r>'
                    '<w:r><w:t xml:space="preserve"> today.</w:t></w:r>' % (local, i, i, i, domain))
    return ('<w:p w:rsidR="%s" w:rsidRDefault="%s"><w:pPr><w:spacing w:after="120"/><w:jc w:val="both"/></w:pPr>%s</w:p>'
            % (rsid, rsid, "".join(runs)))


def odt_paragraph(rnd, i, planted):
    parts = []
    for _ in range(rnd.randrange(3, 7)):
        text = esc(sentence(rnd, rnd.randrange(2, 9)) + " ")
        style = rnd.choice(["", "T1", "T2"])
        parts.append('<text:span text:style-name="%s">%s</text:span>' % (style, text) if style else text)
    if i % 100 == 0:
        local, domain = "odt%06d" % i, "example%d.org" % (i % 7)
        planted.append("%s@%s" % (local, domain))
        parts.append('write to <text:span text:style-name="T1">%s</text:span><text:span text:style-name="T2">@</text:span>'
                     '%s today.' % (local, domain))
    return '<text:p text:style-name="P1">%s</text:p>' % "".join(parts)


def write_docx(path, paragraphs, planted):
    rnd = random.Random(19)
    body = "".join(docx_paragraph(rnd, i, planted) for i in range(paragraphs))
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document xmlns:w="%s" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>%s'
                '<w:sectPr/></w:body></w:document>' % (W, body))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                   'content-types"><Default Extension="xml" ContentType="application/xml"/></Types>')
        z.writestr("word/document.xml", document)


def write_odt(path, paragraphs, planted):
    rnd = random.Random(23)
    body = "".join(odt_paragraph(rnd, i, planted) for i in range(paragraphs))
    content = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content '
               'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text>%s'
               '</office:text></office:body></office:document-content>' % body)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.text")
        z.writestr("content.xml", content)


def main():
    folder = sys.argv[1]
    paragraphs = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    os.makedirs(folder, exist_ok=True)
    for kind, write in (("docx", write_docx), ("odt", write_odt)):
        planted = []
        write(os.path.join(folder, "large." + kind), paragraphs, planted)
        with open(os.path.join(folder, "planted-%s.txt" % kind), "w") as f:
            f.write("\n".join(planted) + "\n")


if __name__ == "__main__":
    main()
