// SPDX-License-Identifier: MIT
#pragma once
// The XML parts of office documents and e-books read as the text a reader
// sees, not as markup: a paragraph, cell or shared string comes out whole
// however many runs its formatting, spell-check and revision marks cut it
// into, each on a line of its own, and the links of a part (relationship
// targets, xlink and XHTML hrefs) and its attribute values holding an at
// sign come as a stream of their own.

#include <string>

#include "decode/decoder.h"

namespace velnor::decode {

// Whether the member called member (a path) of the zip called container (a
// file name) is read as XML text: the XML parts of Word, Excel and
// PowerPoint documents, of OpenDocument files and of EPUB books, told by
// the document's name. Every other member, and XML outside such documents,
// is read as it is.
bool ReadsAsXmlText(const std::string& container, const std::string& member);

// Sends the text of the XML in source to the sink as the stream route, then
// its links, when it has any, as route + "!links" (the links of a .rels
// part, which holds nothing else, are its text). Where the XML turns out
// not to be well formed, the text so far is kept and the bytes from there
// on are sent as they are, with one problem said. state tells whether the
// source stopped short (reported by its reader): then no more is said.
void ReadXmlText(CDecoder& decoder, const std::string& route, IByteSource& source,
                 const CDecoder::CInnerStream& state);

// The suffix of the stream that holds a part's links.
inline constexpr const char* kLinksStream = "links";

}  // namespace velnor::decode
