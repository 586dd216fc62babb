// SPDX-License-Identifier: MIT
#pragma once
// PDF documents built byte by byte for the tests, so that each shows the
// one thing it is about: objects numbered from 1 (the first the catalog),
// a cross-reference table that points at each, and deflated streams.

#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace velnor::test {

// bytes in the zlib format, as a PDF's FlateDecode filter takes them.
inline std::string Deflate(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uLong>(bytes.size()), 9);
  out.resize(size);
  return out;
}

// A stream object's body: its dictionary's entries besides /Length, then
// its data.
inline std::string StreamObject(const std::string& entries, const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " " + entries + " >>\nstream\n" + data + "\nendstream";
}

// The document of the given object bodies.
inline std::string PdfDocument(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof(line), "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// A document of `pages` pages that all show object 3, the stream given.
inline std::string SharedStreamDocument(int pages, const std::string& stream) {
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count " + std::to_string(pages) + " /MediaBox [0 0 612 792] /Kids [" + kids + "] >>",
      stream,
  };
  for (int i = 0; i < pages; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R /Contents 3 0 R >>");
  return PdfDocument(objects);
}

}  // namespace velnor::test
