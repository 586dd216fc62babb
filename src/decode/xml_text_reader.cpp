// SPDX-License-Identifier: MIT
// The XML parts of office documents read as text with expat, a push parser
// fed the member's pieces as they come: no tree is built, no DTD or other
// entity is ever fetched (expat reads nothing but what it is given, and no
// handler for external entities is set), what internal entities expand to
// is counted as output against the member's bounds, and the parser's own
// memory comes from functions of this reader, bounded like a document held
// whole and held of the shared budget.
//
// The text: a paragraph's runs are joined (an address split by bold,
// italic, spell-check or revision marks comes out whole), and paragraphs,
// cells, shared strings, tabs and breaks end lines. Text in elements of no
// known text vocabulary (metadata, values, formulas) stands on a line of
// its own, so that it can neither cut nor be glued to the text around it.

#include "decode/xml_text_reader.h"

#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// The library is built with its entity-expansion guard, which its header
// declares only then.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

namespace velnor::decode {
namespace {

bool EndsWithNoCase(const std::string& name, const char* suffix) {
  const std::size_t m = std::strlen(suffix);
  return name.size() > m && strcasecmp(name.c_str() + name.size() - m, suffix) == 0;
}

template <std::size_t N>
bool EndsWithAny(const std::string& name, const char* const (&suffixes)[N]) {
  return std::any_of(std::begin(suffixes), std::end(suffixes), [&](const char* s) { return EndsWithNoCase(name, s); });
}

// ---- what each element is to the text ----

enum Role : unsigned char {
  kNone = 0,       // its own text, if any, stands on a line of its own
  kText = 1,       // its text is part of the paragraph around it
  kBreak = 2,      // a line ends before and after it
  kSpace = 4,      // stands for a space
  kHyphen = 8,     // stands for a hyphen that does not break
  kField = 16,     // its instr attribute is a field code, a line of text
  kLinkHref = 32,  // its href attribute is a link
  kLinkTarget = 64,  // its Target attribute is a link
};

enum class Vocabulary { kOther, kWord, kDrawing, kSheet, kOdfText, kXhtml, kRelationships, kXlink };

Vocabulary VocabularyOf(const char* uri) {
  const auto is = [&](const char* known) { return std::strcmp(uri, known) == 0; };
  // Both the transitional and the strict namespaces of each.
  if (is("http://schemas.openxmlformats.org/wordprocessingml/2006/main") ||
      is("http://purl.oclc.org/ooxml/wordprocessingml/main"))
    return Vocabulary::kWord;
  if (is("http://schemas.openxmlformats.org/drawingml/2006/main") || is("http://purl.oclc.org/ooxml/drawingml/main"))
    return Vocabulary::kDrawing;
  if (is("http://schemas.openxmlformats.org/spreadsheetml/2006/main") ||
      is("http://purl.oclc.org/ooxml/spreadsheetml/main"))
    return Vocabulary::kSheet;
  if (is("urn:oasis:names:tc:opendocument:xmlns:text:1.0")) return Vocabulary::kOdfText;
  if (is("http://www.w3.org/1999/xhtml")) return Vocabulary::kXhtml;
  if (is("http://schemas.openxmlformats.org/package/2006/relationships")) return Vocabulary::kRelationships;
  if (is("http://www.w3.org/1999/xlink")) return Vocabulary::kXlink;
  return Vocabulary::kOther;
}

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

template <std::size_t N>
bool OneOf(const char* name, const char* const (&names)[N]) {
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return Is(name, n); });
}

// Told by the first letter: this runs for every element of a document.
unsigned char WordRole(const char* local) {
  switch (local[0]) {
    case 't': return local[1] == 0 ? kText : Is(local, "tab") || Is(local, "tc") ? kBreak : kNone;
    case 'p': return local[1] == 0 || Is(local, "ptab") ? kBreak : kNone;
    case 'b': return Is(local, "br") ? kBreak : kNone;
    case 'c': return Is(local, "cr") ? kBreak : kNone;
    case 's': return Is(local, "sym") ? kBreak : kNone;
    // Deleted text stands apart: joined, it would glue what was taken out
    // of an address to what replaced it.
    case 'd': return Is(local, "delText") || Is(local, "delInstrText") ? kText | kBreak : kNone;
    case 'i': return Is(local, "instrText") ? kText : kNone;
    case 'f': return Is(local, "fldChar") ? kBreak : Is(local, "fldSimple") ? kField : kNone;
    case 'n': return Is(local, "noBreakHyphen") ? kHyphen : kNone;
    default: return kNone;
  }
}

unsigned char RoleOf(Vocabulary vocabulary, const char* local) {
  switch (vocabulary) {
    case Vocabulary::kWord: return WordRole(local);
    case Vocabulary::kDrawing:
      if (Is(local, "t")) return kText;
      return Is(local, "p") || Is(local, "br") ? kBreak : kNone;
    case Vocabulary::kSheet: {
      // Shared and inline strings, cells, comments; a phonetic run is a
      // reading of the text before it, not part of it.
      static const char* const kBreaks[] = {"si", "is", "c", "text", "rPh"};
      if (Is(local, "t")) return kText;
      return OneOf(local, kBreaks) ? kBreak : kNone;
    }
    case Vocabulary::kOdfText: {
      // A footnote's citation is its number, not part of the word before it.
      static const char* const kParagraphs[] = {"p", "h", "note-citation"};
      if (OneOf(local, kParagraphs)) return kText | kBreak;
      if (Is(local, "span")) return kText;
      if (Is(local, "tab") || Is(local, "line-break")) return kBreak;
      if (Is(local, "s")) return kSpace;
      return kText;
    }
    case Vocabulary::kXhtml: {
      // Blocks end lines, the rest is inline; superscripts and ruby texts
      // (note marks, readings) are words of their own.
      static const char* const kBlocks[] = {
          "address", "article", "aside", "blockquote", "body", "br", "caption", "dd", "details", "div",
          "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3",
          "h4", "h5", "h6", "head", "header", "hr", "html", "img", "legend", "li",
          "main", "nav", "ol", "option", "p", "pre", "rp", "rt", "script", "section",
          "style", "sub", "summary", "sup", "table", "tbody", "td", "tfoot", "th", "thead",
          "title", "tr", "ul"};
      unsigned char role = OneOf(local, kBlocks) ? kText | kBreak : kText;
      if (Is(local, "a") || Is(local, "area")) role |= kLinkHref;
      return role;
    }
    case Vocabulary::kRelationships: return Is(local, "Relationship") ? kLinkTarget : kNone;
    case Vocabulary::kXlink:
    case Vocabulary::kOther: return kNone;
  }
  return kNone;
}

// ---- the parser's memory ----

// What one parser has taken; its blocks carry their size and their owner.
struct CParserMemory {
  std::uint64_t used = 0;
  std::uint64_t limit = 0;
  CMemoryHold* hold = nullptr;
  std::uint64_t others = 0;  // what the reader holds besides, held together
  bool refused = false;
  bool Take(std::size_t n) {
    if (used + n > limit || !hold->GrowTo(used + n + others)) {
      refused = true;
      return false;
    }
    used += n;
    return true;
  }
};

// expat's memory functions take no context: the reader of this thread is
// told of here while it lives. XML holds no member, but a thread whose
// reader waits to hand its text over may meanwhile decode another file's
// part, and a reader there: each gives back the one it found.
thread_local CParserMemory* t_parser_memory = nullptr;

struct CBlockHeader {
  std::size_t size;
  CParserMemory* owner;
};
// Rounded up so that what follows is aligned as malloc aligns.
constexpr std::size_t kHeaderBytes =
    (sizeof(CBlockHeader) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

void* Allocate(CParserMemory* owner, std::size_t n) {
  if (owner == nullptr || !owner->Take(n)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(kHeaderBytes + n));
  if (block == nullptr) {
    owner->used -= n;
    return nullptr;
  }
  *reinterpret_cast<CBlockHeader*>(block) = {n, owner};
  return block + kHeaderBytes;
}

CBlockHeader* HeaderOf(void* p) {
  return reinterpret_cast<CBlockHeader*>(static_cast<unsigned char*>(p) - kHeaderBytes);
}

void* ParserMalloc(std::size_t n) { return Allocate(t_parser_memory, n); }

void ParserFree(void* p) {
  if (p == nullptr) return;
  CBlockHeader* header = HeaderOf(p);
  header->owner->used -= header->size;
  std::free(header);
}

void* ParserRealloc(void* p, std::size_t n) {
  if (p == nullptr) return ParserMalloc(n);
  CBlockHeader* header = HeaderOf(p);
  CParserMemory* owner = header->owner;
  const std::size_t old = header->size;
  if (n > old && !owner->Take(n - old)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::realloc(header, kHeaderBytes + n));
  if (block == nullptr) {
    if (n > old) owner->used -= n - old;
    return nullptr;
  }
  if (n < old) owner->used -= old - n;
  reinterpret_cast<CBlockHeader*>(block)->size = n;
  return block + kHeaderBytes;
}

const XML_Memory_Handling_Suite kParserMemory = {ParserMalloc, ParserRealloc, ParserFree};

// ---- the reader ----

class CXmlTextReader {
 public:
  CXmlTextReader(CDecoder& decoder, const std::string& route, IByteSource& source,
                 const CDecoder::CInnerStream& state)
      : decoder_(decoder), options_(decoder.options()), sink_(decoder.sink()), route_(route), source_(source),
        state_(state), links_in_text_(EndsWithNoCase(route, ".rels")), hold_(options_.memory) {
    memory_.limit = options_.max_buffered_bytes;
    memory_.hold = &hold_;
    outer_memory_ = t_parser_memory;
    t_parser_memory = &memory_;
    // Namespaces are told apart here, by prefix: with the parser's own
    // namespace processing, which builds every name anew, parsing takes
    // two thirds longer.
    parser_ = XML_ParserCreate_MM(nullptr, &kParserMemory, nullptr);
  }
  ~CXmlTextReader() {
    if (parser_ != nullptr) XML_ParserFree(parser_);
    t_parser_memory = outer_memory_;
  }
  CXmlTextReader(const CXmlTextReader&) = delete;
  CXmlTextReader& operator=(const CXmlTextReader&) = delete;

  void Read();

 private:
  // expat's callbacks, user data being the reader.
  static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<CXmlTextReader*>(data)->Start(name, attributes);
  }
  static void OnEnd(void* data, const XML_Char*) { static_cast<CXmlTextReader*>(data)->End(); }
  static void OnText(void* data, const XML_Char* s, int n) { static_cast<CXmlTextReader*>(data)->Text(s, n); }
  static void OnSkippedEntity(void* data, const XML_Char*, int) {
    // An entity the document declares nowhere it may be read from (an
    // XHTML &nbsp;): it stands between words.
    auto* self = static_cast<CXmlTextReader*>(data);
    self->Mark();
    self->Put(" ", 1);
  }
  static void OnOther(void* data, const XML_Char*, int) { static_cast<CXmlTextReader*>(data)->Mark(); }

  void Start(const XML_Char* name, const XML_Char** attributes);
  void End();
  void Text(const char* s, int n);
  void Attributes(unsigned char role, const XML_Char** attributes);
  // The vocabulary of the namespace a prefix stands for where the parser is.
  Vocabulary Resolve(const char* prefix, std::size_t n);

  // Everything before the end of the event being handled has been read.
  void Mark() {
    const XML_Index at = XML_GetCurrentByteIndex(parser_);
    if (at < 0) return;
    handled_ = std::max<std::uint64_t>(handled_, static_cast<std::uint64_t>(at) + XML_GetCurrentByteCount(parser_));
  }
  // Ends the line of text in progress: the next text begins a new one.
  void Break() { pending_break_ = any_text_; }
  void EndOwnLine() {
    if (own_line_) {
      own_line_ = false;
      Break();
    }
  }
  void Put(const char* s, std::size_t n);
  void AddLink(const char* value);
  // Holds of the budget what the parser, the links and the bytes kept
  // take; false when the scan was given up meanwhile.
  bool HoldMemory();
  void Flush();
  bool WithinBounds();
  void Stop() {
    stopped_ = true;
    XML_StopParser(parser_, XML_FALSE);
  }
  // The bytes from the first one no event has read, in the piece given
  // last (from = where that piece begins), and then the rest of the source,
  // sent as they are.
  void SendRest(const unsigned char* piece, std::size_t n, std::uint64_t from);
  void Write(const unsigned char* bytes, std::size_t n);
  std::string FaultText() const;

  CDecoder& decoder_;
  const CDecodeOptions& options_;
  IStreamSink& sink_;
  const std::string& route_;
  IByteSource& source_;
  const CDecoder::CInnerStream& state_;
  // A relationships part holds nothing but links: they are its text.
  const bool links_in_text_;
  // Declared before the parser, so that they outlive it.
  CMemoryHold hold_;
  CParserMemory memory_;
  CParserMemory* outer_memory_ = nullptr;  // of a reader this thread was in before
  XML_Parser parser_ = nullptr;

  std::vector<unsigned char> roles_;  // of the open elements
  struct CBinding {
    std::string prefix;  // empty for the default namespace
    Vocabulary vocabulary;
    std::size_t depth;  // of the element that declares it
  };
  std::vector<CBinding> bindings_;
  std::string cached_prefix_;  // the prefix resolved last, most often the next one too
  Vocabulary cached_vocabulary_ = Vocabulary::kOther;
  bool cached_ = false;
  // Text not yet sent, and how much of it there is.
  std::unique_ptr<unsigned char[]> out_ = std::make_unique<unsigned char[]>(kReadBytes);
  std::size_t out_size_ = 0;
  std::string links_;
  std::uint64_t in_bytes_ = 0;        // given to the parser
  std::uint64_t out_bytes_ = 0;       // text and links made of them
  std::uint64_t counted_ = 0;         // of the output past the input, counted for the file
  std::uint64_t handled_ = 0;         // input bytes every event of which has been handled
  // Input bytes from handled_ on that the parser holds, kept to be sent as
  // they are should the XML turn out broken further on.
  std::vector<unsigned char> unhandled_;
  bool pending_break_ = false;
  bool any_text_ = false;
  bool own_line_ = false;  // the text of an element of no text vocabulary is being written
  bool stopped_ = false;
};

// Links past this many bytes go into the text, each on a line of its own.
constexpr std::size_t kMaxLinkBytes = kPieceBytes;

void CXmlTextReader::Start(const XML_Char* name, const XML_Char** attributes) {
  Mark();
  EndOwnLine();
  const std::size_t depth = roles_.size();
  // The namespaces it declares hold for it and what it holds.
  for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
    if (std::strncmp(a[0], "xmlns", 5) != 0 || (a[0][5] != 0 && a[0][5] != ':')) continue;
    bindings_.push_back({a[0][5] == 0 ? std::string() : std::string(a[0] + 6), VocabularyOf(a[1]), depth});
    cached_ = false;
  }
  const char* colon = std::strchr(name, ':');
  const unsigned char role = colon != nullptr
                                 ? RoleOf(Resolve(name, static_cast<std::size_t>(colon - name)), colon + 1)
                                 : RoleOf(Resolve(name, 0), name);
  roles_.push_back(role);
  if (role & kBreak) Break();
  if (role & kSpace) Put(" ", 1);
  if (role & kHyphen) Put("-", 1);
  if (attributes[0] != nullptr) Attributes(role, attributes);
}

Vocabulary CXmlTextReader::Resolve(const char* prefix, std::size_t n) {
  if (cached_ && cached_prefix_.size() == n && std::memcmp(cached_prefix_.data(), prefix, n) == 0)
    return cached_vocabulary_;
  Vocabulary vocabulary = Vocabulary::kOther;
  for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b) {
    if (b->prefix.size() == n && std::memcmp(b->prefix.data(), prefix, n) == 0) {
      vocabulary = b->vocabulary;
      break;
    }
  }
  cached_prefix_.assign(prefix, n);
  cached_vocabulary_ = vocabulary;
  cached_ = true;
  return vocabulary;
}

void CXmlTextReader::Attributes(unsigned char role, const XML_Char** attributes) {
  for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
    const char* name = a[0];
    const char* value = a[1];
    const char* colon = std::strchr(name, ':');
    bool link = false;
    if (colon == nullptr) {
      link = ((role & kLinkHref) && Is(name, "href")) || ((role & kLinkTarget) && Is(name, "Target"));
    } else if (Is(colon + 1, "href")) {
      link = Resolve(name, static_cast<std::size_t>(colon - name)) == Vocabulary::kXlink;
    } else if ((role & kField) && Is(colon + 1, "instr")) {
      // A field code, as the text of a complex field's instruction.
      Break();
      Put(value, std::strlen(value));
      Break();
      continue;
    } else if (std::strncmp(name, "xmlns:", 6) == 0) {
      continue;
    }
    // Authors of revisions and comments, user ids: read as the raw XML
    // showed them.
    if (link || std::strchr(value, '@') != nullptr) AddLink(value);
  }
}

void CXmlTextReader::End() {
  Mark();
  EndOwnLine();
  if (roles_.empty()) return;
  if (roles_.back() & kBreak) Break();
  roles_.pop_back();
  while (!bindings_.empty() && bindings_.back().depth == roles_.size()) {
    bindings_.pop_back();
    cached_ = false;
  }
}

void CXmlTextReader::Text(const char* s, int n) {
  Mark();
  if (!roles_.empty() && (roles_.back() & kText)) {
    Put(s, static_cast<std::size_t>(n));
    return;
  }
  if (!own_line_) {
    // White space between elements is layout, not text.
    if (std::all_of(s, s + n, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; })) return;
    Break();
    own_line_ = true;
  }
  Put(s, static_cast<std::size_t>(n));
}

void CXmlTextReader::Put(const char* s, std::size_t n) {
  if (stopped_ || n == 0) return;
  if (pending_break_) {
    pending_break_ = false;
    Put("\n", 1);
  }
  out_bytes_ += n;
  any_text_ = true;
  while (n > 0) {
    const std::size_t k = std::min(n, kReadBytes - out_size_);
    std::memcpy(out_.get() + out_size_, s, k);
    out_size_ += k;
    s += k;
    n -= k;
    if (out_size_ == kReadBytes) {
      Flush();
      if (stopped_) return;
    }
  }
}

void CXmlTextReader::AddLink(const char* value) {
  if (stopped_) return;
  const std::size_t n = std::strlen(value);
  if (links_in_text_ || links_.size() + n + 1 > kMaxLinkBytes) {
    const bool own = own_line_;
    Break();
    Put(value, n);
    Break();
    own_line_ = own;
    return;
  }
  links_.append(value, n).push_back('\n');
  out_bytes_ += n + 1;
  if (!HoldMemory()) Stop();
}

bool CXmlTextReader::HoldMemory() {
  memory_.others = links_.capacity() + unhandled_.capacity();
  return hold_.GrowTo(memory_.used + memory_.others);
}

bool CXmlTextReader::WithinBounds() {
  if (decoder_.file_stopped) return false;
  if (out_bytes_ > options_.max_decoded_bytes) {
    decoder_.Problem(route_, SizeLimitText(options_.max_decoded_bytes));
    return false;
  }
  // Entities expand: what the text grew to past the XML read is counted.
  if (out_bytes_ > options_.ratio_floor && out_bytes_ / options_.max_ratio > in_bytes_) {
    decoder_.Problem(route_, RatioLimitText(options_.max_ratio));
    return false;
  }
  const std::uint64_t past = out_bytes_ > in_bytes_ ? out_bytes_ - in_bytes_ : 0;
  if (past > counted_) {
    const std::uint64_t more = past - counted_;
    counted_ = past;
    if (!decoder_.CountDecoded(static_cast<std::size_t>(more), route_)) return false;
  }
  return true;
}

void CXmlTextReader::Flush() {
  if (stopped_) return;
  if (!WithinBounds()) {
    out_size_ = 0;
    Stop();
    return;
  }
  Write(out_.get(), out_size_);
  out_size_ = 0;
}

void CXmlTextReader::Write(const unsigned char* bytes, std::size_t n) {
  while (n > 0) {
    const std::size_t k = std::min(n, kPieceBytes);
    sink_.Write(bytes, k);
    bytes += k;
    n -= k;
  }
}

std::string CXmlTextReader::FaultText() const {
  const std::string where = "line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ", column " +
                            std::to_string(XML_GetCurrentColumnNumber(parser_) + 1);
  const std::string why = XML_GetErrorCode(parser_) == XML_ERROR_NO_MEMORY && memory_.refused
                              ? "a token of more than " + std::to_string(memory_.limit) + " bytes"
                              : XML_ErrorString(XML_GetErrorCode(parser_));
  return "broken XML at " + where + " (" + why + "), read as it is from there";
}

void CXmlTextReader::SendRest(const unsigned char* piece, std::size_t n, std::uint64_t from) {
  Flush();
  if (stopped_) return;
  if (any_text_) {
    // The text so far and the bytes after it are not one word.
    const unsigned char line_end = '\n';
    Write(&line_end, 1);
  }
  if (handled_ < from) {
    const std::size_t skip = static_cast<std::size_t>(handled_ - (from - unhandled_.size()));
    if (skip < unhandled_.size()) Write(unhandled_.data() + skip, unhandled_.size() - skip);
  }
  const std::size_t skip = handled_ > from ? static_cast<std::size_t>(std::min<std::uint64_t>(handled_ - from, n)) : 0;
  Write(piece + skip, n - skip);
  unsigned char buffer[kReadBytes];
  while (!decoder_.Cancelled()) {
    const std::size_t got = source_.Read(buffer, sizeof(buffer));
    if (got == 0) break;
    Write(buffer, got);
  }
}

void CXmlTextReader::Read() {
  if (parser_ == nullptr) {
    // No parser to be had: the bytes as they are lose nothing.
    decoder_.EmitRaw(route_, source_);
    return;
  }
  sink_.BeginStream(route_);
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser_, OnText);
  XML_SetSkippedEntityHandler(parser_, OnSkippedEntity);
  // Every other event too, so that where the parser stands is always known.
  XML_SetDefaultHandlerExpand(parser_, OnOther);
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser_, static_cast<float>(options_.max_ratio));
  XML_SetBillionLaughsAttackProtectionActivationThreshold(parser_, options_.ratio_floor);

  std::vector<unsigned char> piece(kReadBytes);
  for (;;) {
    const std::size_t n = decoder_.Cancelled() ? 0 : source_.Read(piece.data(), piece.size());
    const std::uint64_t from = in_bytes_;
    in_bytes_ += n;
    if (n == 0 && in_bytes_ == 0) break;  // nothing to read
    const bool last = n == 0;
    if (XML_Parse(parser_, reinterpret_cast<const char*>(piece.data()), static_cast<int>(n), last) !=
        XML_STATUS_OK) {
      if (stopped_) break;  // a bound, said already
      const XML_Error error = XML_GetErrorCode(parser_);
      if (error == XML_ERROR_AMPLIFICATION_LIMIT_BREACH) {
        decoder_.Problem(route_, RatioLimitText(options_.max_ratio));
        break;
      }
      // Broken XML, or a token the parser could not hold: what is left is
      // read as it is. A stream that stopped short was reported by its
      // reader, and a scan given up says nothing.
      if (decoder_.Cancelled()) break;
      if (!state_.failed) decoder_.Problem(route_, FaultText());
      SendRest(piece.data(), n, from);
      break;
    }
    if (last) break;
    // Keep what the parser holds of this piece beyond its last event.
    if (handled_ >= from) {
      unhandled_.assign(piece.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(handled_ - from, n)),
                        piece.begin() + static_cast<std::ptrdiff_t>(n));
    } else {
      const std::uint64_t held_from = from - unhandled_.size();
      unhandled_.erase(unhandled_.begin(), unhandled_.begin() + static_cast<std::ptrdiff_t>(handled_ - held_from));
      unhandled_.insert(unhandled_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (!HoldMemory()) break;
  }
  Flush();
  sink_.EndStream();
  if (links_.empty() || stopped_ || decoder_.file_stopped) return;
  sink_.BeginStream(JoinRoute(route_, kLinksStream));
  Write(reinterpret_cast<const unsigned char*>(links_.data()), links_.size());
  sink_.EndStream();
}

}  // namespace

bool ReadsAsXmlText(const std::string& container, const std::string& member) {
  static const char* const kOoxml[] = {".docx", ".docm", ".dotx", ".dotm", ".xlsx", ".xlsm", ".xltx",
                                       ".xltm", ".pptx", ".pptm", ".potx", ".potm", ".ppsx", ".ppsm"};
  static const char* const kOdf[] = {".odt", ".ott", ".odm", ".ods", ".ots", ".odp", ".otp", ".odg", ".otg"};
  static const char* const kOoxmlParts[] = {".xml", ".rels"};
  static const char* const kOdfParts[] = {".xml"};
  static const char* const kEpubParts[] = {".xhtml", ".html", ".htm", ".xml", ".opf", ".ncx"};
  if (EndsWithAny(container, kOoxml)) return EndsWithAny(member, kOoxmlParts);
  if (EndsWithAny(container, kOdf)) return EndsWithAny(member, kOdfParts);
  if (EndsWithNoCase(container, ".epub")) return EndsWithAny(member, kEpubParts);
  return false;
}

void ReadXmlText(CDecoder& decoder, const std::string& route, IByteSource& source,
                 const CDecoder::CInnerStream& state) {
  CXmlTextReader reader(decoder, route, source, state);
  reader.Read();
}

}  // namespace velnor::decode
