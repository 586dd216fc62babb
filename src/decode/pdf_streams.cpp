// SPDX-License-Identifier: MIT
// The weighing of a PDF document's streams: a tolerant reader of the
// document's objects, found by their "N G obj" headers, and the stream
// filters, each a pull decoder over the one before it. Only what the
// weighing needs is kept of an object: the references it holds are counted
// as they are read, and a stream's dictionary keeps its few entries of
// interest; no array or dictionary is held whole, whatever its size.

#include "decode/pdf_streams.h"

#include <zlib.h>

#include <string.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "decode/pdf_security.h"

namespace velnor::decode {
namespace {

// As deep as arrays and dictionaries may nest; deeper ones are read as
// their brackets alone.
constexpr int kMaxDepth = 64;
// At most this many filters of one stream are applied.
constexpr std::size_t kMaxFilters = 16;
// Of an object stream, the first bytes that are parsed for its objects.
constexpr std::size_t kMaxObjectStreamBytes = 16u << 20;
// What a filter takes from the one before it at a time.
constexpr std::size_t kChunk = 16 * 1024;
// How far a search or a stream's bytes go before the weighing says that
// what lies before may be let go.
constexpr std::size_t kWindow = 8u << 20;
// The longest row of samples a predictor is applied to.
constexpr std::size_t kMaxRowBytes = std::size_t{1} << 20;
// At most this many object headers are kept between the passes.
constexpr std::size_t kMaxKeptHeaders = std::size_t{1} << 18;
// Names are at most 127 bytes long; longer ones are cut there.
constexpr std::size_t kMaxName = 127;

bool IsWhite(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsDelimiter(unsigned char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}
bool IsRegular(unsigned char c) { return !IsWhite(c) && !IsDelimiter(c); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// The first place of needle at or after from; npos when there is none.
std::size_t Find(std::string_view d, std::string_view needle, std::size_t from) {
  if (from >= d.size()) return std::string_view::npos;
  const void* p = ::memmem(d.data() + from, d.size() - from, needle.data(), needle.size());
  return p == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(p) - d.data());
}

// The dictionary entries the weighing reads: of a stream, and of its
// filters' parameters.
bool Wanted(std::string_view key) {
  for (const char* k : {"Length", "Filter", "DecodeParms", "Type", "Subtype", "N", "First", "Predictor", "Colors",
                        "BitsPerComponent", "Columns", "EarlyChange", "Encrypt", "ID"})
    if (key == k) return true;
  return false;
}

// Whether a link's text begins with "mailto:", in any case.
bool IsMailto(std::string_view uri) {
  constexpr std::string_view kScheme = "mailto:";
  if (uri.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    const char c = uri[i] >= 'A' && uri[i] <= 'Z' ? static_cast<char>(uri[i] - 'A' + 'a') : uri[i];
    if (c != kScheme[i]) return false;
  }
  return true;
}

int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A value as far as the weighing looks at it.
struct CValue {
  enum class Type : std::uint8_t { kOther, kInteger, kReal, kName, kString, kArray, kDict, kRef, kKeyword };
  Type type = Type::kOther;
  std::int64_t integer = 0;   // kInteger, and a kRef's object number
  std::string text;           // kName, kString, kKeyword
  std::vector<CValue> items;  // kArray; kDict: key, value, key, value...

  const CValue* Get(std::string_view key) const {
    if (type != Type::kDict) return nullptr;
    for (std::size_t i = 0; i + 1 < items.size(); i += 2)
      if (items[i].text == key) return &items[i + 1];
    return nullptr;
  }
  bool IsName(std::string_view name) const { return type == Type::kName && text == name; }
};

// Reads values from bytes [at, end) of the document, telling on_ref of
// each reference met.
class CParser {
 public:
  using RefHandler = std::function<void(std::int64_t number, bool image_place)>;
  // Told of each value that stands under a /URI key, at any depth.
  using UriHandler = std::function<void(const CValue& uri)>;
  CParser(std::string_view bytes, std::size_t at, std::size_t end, const RefHandler* on_ref,
          const UriHandler* on_uri = nullptr)
      : d_(bytes), at_(at), end_(std::min(end, bytes.size())), on_ref_(on_ref), on_uri_(on_uri) {}

  // Every entry is kept, not only the wanted ones (of an encryption
  // dictionary).
  void KeepAll() { keep_all_ = true; }

  std::size_t at() const { return at_; }

  void SkipWhite() {
    while (at_ < end_) {
      const auto c = static_cast<unsigned char>(d_[at_]);
      if (IsWhite(c)) {
        ++at_;
      } else if (c == '%') {
        while (at_ < end_ && d_[at_] != '\n' && d_[at_] != '\r') ++at_;
      } else {
        break;
      }
    }
  }

  // The next token is the keyword word: consumed when it is.
  bool Keyword(std::string_view word) {
    SkipWhite();
    if (end_ - at_ < word.size() || d_.compare(at_, word.size(), word) != 0) return false;
    if (at_ + word.size() < end_ && IsRegular(static_cast<unsigned char>(d_[at_ + word.size()]))) return false;
    at_ += word.size();
    return true;
  }

  // One value. keep: strings, arrays and dictionaries are kept with their
  // wanted items (of a stream's dictionary); otherwise only read through.
  // key is the dictionary key the value stands under, xobjects whether it
  // stands in a dictionary of named images and forms: an image's place,
  // like a mask's or a thumbnail's, refers to what poppler reads no data of
  // for text, while any other place may have a stream read, whatever its
  // dictionary says it is.
  CValue Value(int depth, bool keep, std::string_view key = {}, bool xobjects = false) {
    CValue v;
    SkipWhite();
    if (at_ >= end_) return v;
    const auto c = static_cast<unsigned char>(d_[at_]);
    if (c == '/') {
      v.type = CValue::Type::kName;
      ++at_;
      while (at_ < end_ && IsRegular(static_cast<unsigned char>(d_[at_]))) {
        if (d_[at_] == '#' && at_ + 2 < end_ && HexDigit(d_[at_ + 1]) >= 0 && HexDigit(d_[at_ + 2]) >= 0) {
          v.text += static_cast<char>(HexDigit(d_[at_ + 1]) * 16 + HexDigit(d_[at_ + 2]));
          at_ += 3;
        } else {
          v.text += d_[at_++];
        }
        if (v.text.size() > kMaxName) v.text.resize(kMaxName);
      }
      return v;
    }
    if (c == '(') return LiteralString(keep);
    if (c == '<' && at_ + 1 < end_ && d_[at_ + 1] == '<') {
      if (depth >= kMaxDepth) {
        at_ += 2;
        return v;
      }
      at_ += 2;
      if (keep) v.type = CValue::Type::kDict;
      for (;;) {
        SkipWhite();
        if (at_ >= end_) break;
        if (d_[at_] == '>' && at_ + 1 < end_ && d_[at_ + 1] == '>') {
          at_ += 2;
          break;
        }
        CValue name = Value(depth + 1, false);
        if (name.type != CValue::Type::kName) continue;  // not a key: passed over
        SkipWhite();
        CValue item;
        const bool wanted = keep && (keep_all_ || Wanted(name.text));
        const bool uri = on_uri_ != nullptr && name.text == "URI";
        if (!(at_ + 1 < end_ && d_[at_] == '>' && d_[at_ + 1] == '>'))
          item = Value(depth + 1, wanted || uri, name.text, key == "XObject");
        if (uri) (*on_uri_)(item);
        if (wanted) {
          v.items.push_back(std::move(name));
          v.items.push_back(std::move(item));
        }
      }
      return v;
    }
    if (c == '<') return HexString(keep);
    if (c == '[') {
      ++at_;
      if (depth >= kMaxDepth) return v;
      if (keep) v.type = CValue::Type::kArray;
      for (;;) {
        SkipWhite();
        if (at_ >= end_) break;
        if (d_[at_] == ']') {
          ++at_;
          break;
        }
        CValue item = Value(depth + 1, keep, key, false);
        if (keep && v.items.size() < kMaxFilters) v.items.push_back(std::move(item));
      }
      return v;
    }
    if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
      v = Number();
      if (v.type == CValue::Type::kInteger && v.integer >= 0) {
        // "N G R" is a reference.
        const std::size_t back = at_;
        SkipWhite();
        if (at_ < end_ && IsDigit(static_cast<unsigned char>(d_[at_]))) {
          const CValue generation = Number();
          if (generation.type == CValue::Type::kInteger && Keyword("R")) {
            v.type = CValue::Type::kRef;
            if (on_ref_ != nullptr)
              (*on_ref_)(v.integer, xobjects || key == "SMask" || key == "Mask" || key == "Thumb");
            return v;
          }
        }
        at_ = back;
      }
      return v;
    }
    if (IsRegular(c)) {
      v.type = CValue::Type::kKeyword;
      while (at_ < end_ && IsRegular(static_cast<unsigned char>(d_[at_]))) v.text += d_[at_++];
      return v;
    }
    ++at_;  // a stray delimiter
    return v;
  }

 private:
  CValue Number() {
    CValue v;
    v.type = CValue::Type::kInteger;
    bool negative = false;
    if (d_[at_] == '+' || d_[at_] == '-') negative = d_[at_++] == '-';
    int digits = 0;
    while (at_ < end_ && (IsDigit(static_cast<unsigned char>(d_[at_])) || d_[at_] == '.')) {
      if (d_[at_] == '.') {
        v.type = CValue::Type::kReal;
      } else if (++digits > 18) {
        v.type = CValue::Type::kReal;  // too long to be an object number or a length
      } else {
        v.integer = v.integer * 10 + (d_[at_] - '0');
      }
      ++at_;
    }
    if (negative) v.integer = -v.integer;
    return v;
  }

  // A string; its bytes only when kept.
  CValue LiteralString(bool keep) {
    CValue v;
    v.type = CValue::Type::kString;
    ++at_;
    int open = 1;
    while (at_ < end_) {
      const char c = d_[at_++];
      if (c == '\\') {
        if (at_ >= end_) break;
        const char e = d_[at_++];
        switch (e) {
          case 'n': v.text += '\n'; break;
          case 'r': v.text += '\r'; break;
          case 't': v.text += '\t'; break;
          case 'b': v.text += '\b'; break;
          case 'f': v.text += '\f'; break;
          case '\r':
            if (at_ < end_ && d_[at_] == '\n') ++at_;
            break;
          case '\n': break;
          default:
            if (e >= '0' && e <= '7') {
              int value = e - '0';
              for (int k = 0; k < 2 && at_ < end_ && d_[at_] >= '0' && d_[at_] <= '7'; ++k)
                value = value * 8 + (d_[at_++] - '0');
              v.text += static_cast<char>(value);
            } else {
              v.text += e;
            }
        }
        continue;
      }
      if (c == '(') ++open;
      if (c == ')' && --open == 0) break;
      if (keep) v.text += c;
    }
    return v;
  }

  CValue HexString(bool keep) {
    CValue v;
    v.type = CValue::Type::kString;
    ++at_;
    int high = -1;
    while (at_ < end_ && d_[at_] != '>') {
      const int h = HexDigit(static_cast<unsigned char>(d_[at_++]));
      if (h < 0) continue;
      if (high < 0) {
        high = h;
      } else {
        if (keep) v.text += static_cast<char>(high * 16 + h);
        high = -1;
      }
    }
    if (high >= 0 && keep) v.text += static_cast<char>(high * 16);
    if (at_ < end_) ++at_;
    return v;
  }

  std::string_view d_;
  std::size_t at_;
  std::size_t end_;
  const RefHandler* on_ref_;
  const UriHandler* on_uri_;
  bool keep_all_ = false;
};

// ---- the filters ----

// Counts what the filters put out, times the stream's weight, and tells
// the weighing; once it says stop, every filter ends.
class CCounter {
 public:
  CCounter(const CPdfWeighing& weighing, std::uint64_t weight) : weighing_(weighing), weight_(weight) {}
  void Add(std::size_t n) {
    if (n == 0 || stopped_) return;
    // Saturating: a hostile weight times a large count must not wrap.
    const std::uint64_t limit = std::uint64_t{1} << 62;
    const std::uint64_t bytes = weight_ > limit / n ? limit : weight_ * n;
    if (!weighing_.more(bytes)) stopped_ = true;
  }
  bool stopped() const { return stopped_; }

 private:
  const CPdfWeighing& weighing_;
  std::uint64_t weight_;
  bool stopped_ = false;
};

class CStage {
 public:
  virtual ~CStage() = default;
  // Up to n bytes; 0 at the end.
  virtual std::size_t Read(unsigned char* out, std::size_t n) = 0;
};

// Decrypts the stream of an encrypted document before its filters.
class CDecryptStage final : public CStage {
 public:
  CDecryptStage(CStage& in, CPdfKeys::Cipher cipher, const std::string& key) : in_(in), decryptor_(cipher, key) {}
  std::size_t Read(unsigned char* out, std::size_t n) override {
    const std::size_t block = decryptor_.block();
    for (;;) {
      if (!ended_ && held_ < sizeof(buffer_)) {
        const std::size_t k = in_.Read(buffer_ + held_, sizeof(buffer_) - held_);
        if (k == 0) ended_ = true;
        held_ += k;
      }
      std::size_t take = std::min(held_, n);
      take -= take % block;
      if (take == 0) {
        if (ended_) return 0;
        continue;
      }
      const std::size_t wrote = decryptor_.Decrypt(buffer_, take, out);
      std::memmove(buffer_, buffer_ + take, held_ - take);
      held_ -= take;
      // The first block of AES gives nothing: it is the vector.
      if (wrote > 0 || (ended_ && held_ < block)) return wrote;
    }
  }

 private:
  CStage& in_;
  CPdfDecryptor decryptor_;
  unsigned char buffer_[kChunk];
  std::size_t held_ = 0;
  bool ended_ = false;
};

// A stream's own bytes, at offset `offset` of the document; passed is
// told as it reads them, a window at a time.
class CSpanStage final : public CStage {
 public:
  CSpanStage(std::string_view bytes, std::size_t offset, const std::function<void(std::size_t)>& passed)
      : bytes_(bytes), offset_(offset), passed_(passed) {}
  std::size_t Read(unsigned char* out, std::size_t n) override {
    const std::size_t k = std::min(n, bytes_.size() - at_);
    std::memcpy(out, bytes_.data() + at_, k);
    at_ += k;
    if (passed_ && at_ - told_ >= kWindow) {
      told_ = at_;
      passed_(offset_ + at_);
    }
    return k;
  }

 private:
  std::string_view bytes_;
  std::size_t offset_;
  const std::function<void(std::size_t)>& passed_;
  std::size_t at_ = 0;
  std::size_t told_ = 0;
};

// A filter: reads its input in chunks, counts what it puts out.
class CFilterStage : public CStage {
 public:
  CFilterStage(CStage& in, CCounter& counter) : in_(in), counter_(counter) {}
  std::size_t Read(unsigned char* out, std::size_t n) override {
    if (ended_ || counter_.stopped()) return 0;
    const std::size_t k = Produce(out, n);
    if (k == 0) ended_ = true;
    counter_.Add(k);
    return k;
  }

 protected:
  virtual std::size_t Produce(unsigned char* out, std::size_t n) = 0;
  // The next input byte, -1 at the end of the input.
  int Next() {
    if (next_ == got_) {
      got_ = in_.Read(buffer_, sizeof(buffer_));
      next_ = 0;
      if (got_ == 0) return -1;
    }
    return buffer_[next_++];
  }
  CStage& in_;
  CCounter& counter_;
  unsigned char buffer_[kChunk];
  std::size_t next_ = 0;
  std::size_t got_ = 0;
  bool ended_ = false;
};

class CFlateStage final : public CFilterStage {
 public:
  CFlateStage(CStage& in, CCounter& counter) : CFilterStage(in, counter) { ok_ = inflateInit(&z_) == Z_OK; }
  ~CFlateStage() override {
    if (ok_) inflateEnd(&z_);
  }
  CFlateStage(const CFlateStage&) = delete;
  CFlateStage& operator=(const CFlateStage&) = delete;

 private:
  std::size_t Produce(unsigned char* out, std::size_t n) override {
    if (!ok_ || done_) return 0;
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(std::min<std::size_t>(n, 1u << 30));
    const uInt asked = z_.avail_out;
    while (z_.avail_out == asked) {
      if (z_.avail_in == 0) {
        got_ = in_.Read(buffer_, sizeof(buffer_));
        if (got_ == 0) break;
        z_.next_in = buffer_;
        z_.avail_in = static_cast<uInt>(got_);
      }
      const int r = inflate(&z_, Z_NO_FLUSH);
      // A stream's end, or damage (a wrong checksum at the end included):
      // what came out before stands, as it does for poppler.
      if (r != Z_OK) {
        done_ = true;
        break;
      }
    }
    return asked - z_.avail_out;
  }

  z_stream z_{};
  bool ok_ = false;
  bool done_ = false;
};

class CAsciiHexStage final : public CFilterStage {
 public:
  using CFilterStage::CFilterStage;

 private:
  std::size_t Produce(unsigned char* out, std::size_t n) override {
    std::size_t k = 0;
    while (k < n && !done_) {
      const int c = Next();
      if (c < 0 || c == '>') {
        if (high_ >= 0) out[k++] = static_cast<unsigned char>(high_ << 4);
        done_ = true;
        break;
      }
      const int h = HexDigit(static_cast<unsigned char>(c));
      if (h < 0) continue;
      if (high_ < 0) {
        high_ = h;
      } else {
        out[k++] = static_cast<unsigned char>(high_ << 4 | h);
        high_ = -1;
      }
    }
    return k;
  }
  int high_ = -1;
  bool done_ = false;
};

class CAscii85Stage final : public CFilterStage {
 public:
  using CFilterStage::CFilterStage;

 private:
  std::size_t Produce(unsigned char* out, std::size_t n) override {
    std::size_t k = 0;
    while (k < n) {
      if (pending_at_ < pending_size_) {
        out[k++] = pending_[pending_at_++];
        continue;
      }
      if (done_) break;
      int c = Next();
      if (c >= 0 && IsWhite(static_cast<unsigned char>(c))) continue;
      if (c == 'z' && count_ == 0) {
        Emit(0, 4);
        continue;
      }
      if (c < 0 || c == '~' || c < '!' || c > 'u') {
        // The end: a last group of 2 to 4 digits gives 1 to 3 bytes.
        done_ = true;
        if (count_ > 1) {
          std::uint32_t group = group_;
          for (int i = count_; i < 5; ++i) group = group * 85 + 84;
          Emit(group, count_ - 1);
        }
        continue;
      }
      Digit(c - '!');
    }
    return k;
  }
  void Digit(int d) {
    group_ = group_ * 85 + static_cast<std::uint32_t>(d);
    if (++count_ == 5) Emit(group_, 4);
  }
  void Emit(std::uint32_t group, int bytes) {
    for (int i = 0; i < 4; ++i) pending_[i] = static_cast<unsigned char>(group >> (24 - 8 * i));
    pending_at_ = 0;
    pending_size_ = static_cast<std::size_t>(bytes);
    group_ = 0;
    count_ = 0;
  }
  std::uint32_t group_ = 0;
  int count_ = 0;
  unsigned char pending_[4] = {};
  std::size_t pending_at_ = 0;
  std::size_t pending_size_ = 0;
  bool done_ = false;
};

class CRunLengthStage final : public CFilterStage {
 public:
  using CFilterStage::CFilterStage;

 private:
  std::size_t Produce(unsigned char* out, std::size_t n) override {
    std::size_t k = 0;
    while (k < n) {
      if (left_ > 0) {
        const int c = literal_ ? Next() : repeated_;
        if (c < 0) {
          done_ = true;
          left_ = 0;
          break;
        }
        out[k++] = static_cast<unsigned char>(c);
        --left_;
        continue;
      }
      if (done_) break;
      const int length = Next();
      if (length < 0 || length == 128) {
        done_ = true;
      } else if (length < 128) {
        literal_ = true;
        left_ = length + 1;
      } else {
        literal_ = false;
        repeated_ = Next();
        left_ = repeated_ < 0 ? 0 : 257 - length;
      }
    }
    return k;
  }
  int left_ = 0;
  bool literal_ = false;
  int repeated_ = 0;
  bool done_ = false;
};

class CLzwStage final : public CFilterStage {
 public:
  CLzwStage(CStage& in, CCounter& counter, int early_change)
      : CFilterStage(in, counter), early_(early_change != 0 ? 1 : 0) {
    Clear();
  }

 private:
  std::size_t Produce(unsigned char* out, std::size_t n) override {
    std::size_t k = 0;
    while (k < n) {
      if (pending_ > 0) {
        out[k++] = stack_[--pending_];
        continue;
      }
      if (done_ || !Step()) break;
    }
    return k;
  }

  void Clear() {
    next_code_ = 258;
    bits_ = 9;
    previous_ = -1;
  }
  int Code() {
    while (held_ < bits_) {
      const int c = Next();
      if (c < 0) return -1;
      buffer_bits_ = (buffer_bits_ << 8) | static_cast<std::uint32_t>(c);
      held_ += 8;
    }
    held_ -= bits_;
    return static_cast<int>((buffer_bits_ >> held_) & ((1u << bits_) - 1));
  }
  // Decodes one code onto the stack (reversed); false at the end.
  bool Step() {
    for (;;) {
      const int code = Code();
      if (code < 0 || code == 257) {
        done_ = true;
        return false;
      }
      if (code == 256) {
        Clear();
        continue;
      }
      int first;
      if (code < 256) {
        stack_[pending_++] = static_cast<unsigned char>(code);
        first = code;
      } else if (code < next_code_) {
        first = Unwind(code);
      } else if (code == next_code_ && previous_ >= 0) {
        // The code being defined: the previous string and its first byte.
        const int head = Unwind(previous_);
        std::memmove(stack_ + 1, stack_, pending_);
        stack_[0] = static_cast<unsigned char>(head);
        ++pending_;
        first = head;
      } else {
        done_ = true;  // damaged
        return false;
      }
      if (previous_ >= 0 && next_code_ < 4096) {
        prefix_[next_code_] = static_cast<std::uint16_t>(previous_);
        suffix_[next_code_] = static_cast<unsigned char>(first);
        ++next_code_;
        if (next_code_ + early_ >= 512 && bits_ < 10) bits_ = 10;
        if (next_code_ + early_ >= 1024 && bits_ < 11) bits_ = 11;
        if (next_code_ + early_ >= 2048 && bits_ < 12) bits_ = 12;
      }
      previous_ = code;
      return true;
    }
  }
  // Pushes code's string onto the stack, last byte first; its first byte.
  int Unwind(int code) {
    while (code >= 256) {
      stack_[pending_++] = suffix_[code];
      code = prefix_[code];
    }
    stack_[pending_++] = static_cast<unsigned char>(code);
    return code;
  }

  int early_;
  std::uint16_t prefix_[4096] = {};
  unsigned char suffix_[4096] = {};
  unsigned char stack_[4097] = {};
  std::size_t pending_ = 0;
  int next_code_ = 258;
  int bits_ = 9;
  int previous_ = -1;
  std::uint32_t buffer_bits_ = 0;
  int held_ = 0;
  bool done_ = false;
};

// The PNG and TIFF predictors that may follow Flate and LZW.
struct CPredictorParms {
  int predictor = 1;
  int colors = 1;
  int bits = 8;
  int columns = 1;
  int early_change = 1;
};

class CPredictorStage final : public CFilterStage {
 public:
  // row_bytes: the bytes of one row of samples.
  CPredictorStage(CStage& in, CCounter& counter, const CPredictorParms& p, std::size_t row_bytes)
      : CFilterStage(in, counter), png_(p.predictor >= 10),
        pixel_(static_cast<std::size_t>(std::max(1, (p.colors * p.bits + 7) / 8))),
        tiff_(p.bits == 8 ? static_cast<std::size_t>(p.colors) : 0), row_(row_bytes, 0), previous_(row_bytes, 0) {}

 private:
  std::size_t Produce(unsigned char* out, std::size_t n) override {
    std::size_t k = 0;
    while (k < n) {
      if (at_ < valid_) {
        const std::size_t m = std::min(n - k, valid_ - at_);
        std::memcpy(out + k, row_.data() + at_, m);
        at_ += m;
        k += m;
        continue;
      }
      if (!NextRow()) break;
    }
    return k;
  }
  bool NextRow() {
    int tag = 0;
    if (png_) {
      tag = Next();
      if (tag < 0) return false;
    }
    row_.swap(previous_);
    std::size_t got = 0;
    for (; got < row_.size(); ++got) {
      const int c = Next();
      if (c < 0) break;
      row_[got] = static_cast<unsigned char>(c);
    }
    if (got == 0) return false;
    for (std::size_t i = 0; i < got; ++i) {
      const int left = i >= pixel_ ? row_[i - pixel_] : 0;
      const int up = previous_[i];
      const int corner = i >= pixel_ ? previous_[i - pixel_] : 0;
      int add = 0;
      if (!png_) {
        add = tiff_ > 0 && i >= tiff_ ? row_[i - tiff_] : 0;
      } else if (tag == 1) {
        add = left;
      } else if (tag == 2) {
        add = up;
      } else if (tag == 3) {
        add = (left + up) / 2;
      } else if (tag == 4) {
        const int p = left + up - corner;
        const int pa = std::abs(p - left);
        const int pb = std::abs(p - up);
        const int pc = std::abs(p - corner);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      row_[i] = static_cast<unsigned char>(row_[i] + add);
    }
    valid_ = got;
    at_ = 0;
    return true;
  }
  bool png_;
  std::size_t pixel_;
  std::size_t tiff_;
  std::vector<unsigned char> row_;
  std::vector<unsigned char> previous_;
  std::size_t valid_ = 0;
  std::size_t at_ = 0;
};

int IntegerOf(const CValue* v, int fallback) {
  return v != nullptr && v->type == CValue::Type::kInteger && v->integer >= -1000000000 && v->integer <= 1000000000
             ? static_cast<int>(v->integer)
             : fallback;
}

// ---- the document ----

struct CUses {
  std::uint32_t all = 0;
  std::uint32_t image = 0;  // of all, those from an image's place
};

class CWeigher {
 public:
  CWeigher(std::string_view d, const CPdfWeighing& weighing) : d_(d), weighing_(weighing), memory_(weighing.memory) {
    on_ref_ = [this](std::int64_t number, bool image) {
      auto it = uses_.find(number);
      if (it == uses_.end()) {
        if (uses_.size() >= kMaxPdfObjects) {
          too_many_ = true;
          return;
        }
        it = uses_.emplace(number, CUses{}).first;
      }
      if (it->second.all < UINT32_MAX) ++it->second.all;
      if (image && it->second.image < UINT32_MAX) ++it->second.image;
    };
    on_uri_ = [this](const CValue& uri) {
      if (uri.type != CValue::Type::kString || IsMailto(uri.text)) MayLink();
    };
  }

  PdfWeight Run() {
    // An encrypted document that opens without a password has its streams
    // decrypted first. Then every reference and every object that is a
    // number (the length of a stream may be one), with the objects inside
    // object streams; then every other stream, weighted by the references
    // to it.
    if (Search("/Encrypt", 0) != std::string_view::npos) {
      FindKeys();
      // Its strings are encrypted too, and are not read here.
      MayLink();
    }
    if (!ForEachObject([this](const CObjectAt& o) { return Survey(o); })) return PdfWeight::kStopped;
    if (too_many_) return PdfWeight::kTooLarge;
    if (weighing_.numbered) weighing_.numbered(static_cast<std::uint64_t>(highest_) + 1);
    if (!ForEachObject([this](const CObjectAt& o) { return WeighStream(o); })) return PdfWeight::kStopped;
    return PdfWeight::kWithin;
  }

 private:
  void MayLink() {
    if (may_link_ || !weighing_.mailto) return;
    may_link_ = true;
    weighing_.mailto();
  }

  // An object's header and where its value lies: from at to end, where the
  // next header begins.
  struct CObjectAt {
    std::int64_t number = 0;
    std::int64_t generation = 0;
    std::size_t header = 0;
    std::size_t at = 0;
    std::size_t end = 0;
  };

  // Calls visit for each "N G obj" header in the document; stops when visit
  // returns false. The headers a whole search found are kept (up to a
  // bound), so that the passes after it need not search through the
  // streams' data again.
  template <class Visit>
  bool ForEachObject(Visit&& visit) {
    if (headers_found_) {
      for (const CObjectAt& object : headers_) {
        if (!visit(object)) return false;
        if (weighing_.passed) weighing_.passed(object.header);
      }
      return true;
    }
    headers_.clear();
    bool keeping = true;
    CObjectAt object;
    bool found = FindHeader(0, object);
    while (found) {
      CObjectAt next;
      found = FindHeader(object.at, next);
      object.end = found ? next.header : d_.size();
      if (keeping && headers_.size() < kMaxKeptHeaders) {
        headers_.push_back(object);
      } else if (keeping) {
        keeping = false;
        headers_.clear();
        headers_.shrink_to_fit();
      }
      if (!visit(object)) return false;
      if (weighing_.passed) weighing_.passed(object.header);
      object = next;
    }
    headers_found_ = keeping;
    return true;
  }

  // The first place of needle at or after from, npos when there is none;
  // searched a window at a time, each told as passed, so that a search far
  // into a large document does not keep all it looked at.
  std::size_t Search(std::string_view needle, std::size_t from) {
    while (from < d_.size()) {
      const std::size_t end = std::min(d_.size(), from + kWindow + needle.size() - 1);
      const std::size_t p = Find(d_.substr(0, end), needle, from);
      if (p != std::string_view::npos || end == d_.size()) return p;
      from = end - (needle.size() - 1);
      if (weighing_.passed) weighing_.passed(from);
    }
    return std::string_view::npos;
  }

  // The encryption dictionary that the last trailer names (a trailer
  // dictionary, or a cross-reference stream's), and its keys for the empty
  // password.
  void FindKeys() {
    CValue encrypt;
    CValue id;
    const auto take = [&](const CValue& trailer) {
      const CValue* e = trailer.Get("Encrypt");
      if (e == nullptr) return;
      encrypt = *e;
      const CValue* i = trailer.Get("ID");
      id = i != nullptr ? *i : CValue();
    };
    // Each trailer is read up to the next (so that many of them cost no more
    // than the document's length), and no further than a trailer can be.
    std::size_t at = Search("trailer", 0);
    while (at != std::string_view::npos) {
      const std::size_t next = Search("trailer", at + 7);
      CParser parser(d_, at + 7, std::min({next, d_.size(), at + (1u << 20)}), nullptr);
      take(parser.Value(0, true));
      at = next;
    }
    ForEachObject([&](const CObjectAt& o) {
      CParser parser(d_, o.at, o.end, nullptr);
      const CValue value = parser.Value(0, true);
      const CValue* type = value.Get("Type");
      if (type != nullptr && type->IsName("XRef")) take(value);
      return true;
    });
    if (encrypt.type == CValue::Type::kRef) {
      const std::int64_t number = encrypt.integer;
      ForEachObject([&](const CObjectAt& o) {
        if (o.number != number) return true;
        CParser parser(d_, o.at, o.end, nullptr);
        parser.KeepAll();
        encrypt = parser.Value(0, true);
        return true;
      });
    }
    if (encrypt.type != CValue::Type::kDict) return;
    CPdfEncryption e;
    const auto name = [&](const CValue* v) { return v != nullptr && v->type == CValue::Type::kName ? v->text : ""; };
    const auto text = [&](const char* key) {
      const CValue* v = encrypt.Get(key);
      return v != nullptr && v->type == CValue::Type::kString ? v->text : std::string();
    };
    e.filter = name(encrypt.Get("Filter"));
    e.v = IntegerOf(encrypt.Get("V"), 0);
    e.r = IntegerOf(encrypt.Get("R"), 0);
    e.length = IntegerOf(encrypt.Get("Length"), 40);
    e.o = text("O");
    e.u = text("U");
    e.oe = text("OE");
    e.ue = text("UE");
    if (const CValue* p = encrypt.Get("P"); p != nullptr && p->type == CValue::Type::kInteger) e.p = p->integer;
    if (const CValue* m = encrypt.Get("EncryptMetadata"); m != nullptr && m->type == CValue::Type::kKeyword)
      e.encrypt_metadata = m->text != "false";
    e.stream_method = name(encrypt.Get("StmF"));
    if (e.stream_method.empty()) e.stream_method = "Identity";
    if (e.stream_method != "Identity") {
      const CValue* filters = encrypt.Get("CF");
      const CValue* filter = filters != nullptr ? filters->Get(e.stream_method) : nullptr;
      e.stream_method = name(filter != nullptr ? filter->Get("CFM") : nullptr);
    }
    if (id.type == CValue::Type::kArray && !id.items.empty() && id.items[0].type == CValue::Type::kString)
      e.first_id = id.items[0].text;
    keys_ = CPdfKeys::ForEmptyPassword(e);
  }

  // The next "N G obj" header from offset from: its start, its object
  // number and generation and where its value begins; false when there is
  // none.
  bool FindHeader(std::size_t from, CObjectAt& object) {
    for (;;) {
      const std::size_t p = Search("obj", from);
      if (p == std::string_view::npos) return false;
      from = p + 3;
      if (p + 3 < d_.size() && IsRegular(static_cast<unsigned char>(d_[p + 3]))) continue;
      std::size_t q = p;
      while (q > 0 && IsWhite(static_cast<unsigned char>(d_[q - 1]))) --q;
      const std::size_t generation_end = q;
      while (q > 0 && IsDigit(static_cast<unsigned char>(d_[q - 1]))) --q;
      if (q == generation_end || generation_end - q > 5) continue;
      const std::size_t white_end = q;
      while (q > 0 && IsWhite(static_cast<unsigned char>(d_[q - 1]))) --q;
      if (q == white_end) continue;
      const std::size_t number_end = q;
      while (q > 0 && IsDigit(static_cast<unsigned char>(d_[q - 1]))) --q;
      if (q == number_end || number_end - q > 10) continue;
      if (q > 0 && IsRegular(static_cast<unsigned char>(d_[q - 1]))) continue;
      object.number = 0;
      for (std::size_t i = q; i < number_end; ++i) object.number = object.number * 10 + (d_[i] - '0');
      object.generation = 0;
      for (std::size_t i = white_end; i < generation_end; ++i)
        object.generation = object.generation * 10 + (d_[i] - '0');
      object.header = q;
      object.at = p + 3;
      return true;
    }
  }

  // Where the stream whose keyword "stream" ends at `at` has its data, as
  // poppler finds it: its length, when the keyword "endstream" follows it
  // there, else up to the first "endstream".
  std::string_view StreamData(std::size_t at, const CValue& dict) {
    if (at < d_.size() && d_[at] == '\r') ++at;
    if (at < d_.size() && d_[at] == '\n') ++at;
    std::int64_t length = -1;
    if (const CValue* l = dict.Get("Length")) {
      if (l->type == CValue::Type::kInteger) {
        length = l->integer;
      } else if (l->type == CValue::Type::kRef) {
        const auto it = numbers_.find(l->integer);
        if (it != numbers_.end()) length = it->second;
      }
    }
    if (length >= 0 && static_cast<std::uint64_t>(length) <= d_.size() - at) {
      // Looked for close by only: many streams whose lengths end in one long
      // run of blanks must not each read through it.
      const std::size_t end = at + static_cast<std::size_t>(length);
      CParser after(d_, end, std::min(d_.size(), end + 1024), nullptr);
      if (after.Keyword("endstream")) return d_.substr(at, static_cast<std::size_t>(length));
    }
    // The first "endstream" after at; streams come in order, so one search
    // serves every stream that begins before what it found.
    if (!(at >= endstream_from_ && at <= endstream_at_)) {
      endstream_from_ = at;
      endstream_at_ = Search("endstream", at);
      if (endstream_at_ == std::string_view::npos) endstream_at_ = d_.size();
    }
    std::size_t end = endstream_at_;
    // The line end before the keyword is not the data's.
    if (end > at && d_[end - 1] == '\n') --end;
    if (end > at && d_[end - 1] == '\r') --end;
    return d_.substr(at, end - at);
  }

  // Decodes data through the stream's filters, telling the counter, into
  // `into` up to its bound when given. False when the weighing was stopped.
  bool Decode(const CObjectAt& object, std::string_view data, const CValue& dict, CCounter& counter,
              std::string* into) {
    // The stream's own bytes are read too, each time it is used: a large
    // stream that many pages share weighs as much unfiltered.
    counter.Add(data.size());
    filter_unread_ = false;
    std::vector<std::unique_ptr<CStage>> stages;
    stages.push_back(std::make_unique<CSpanStage>(data, static_cast<std::size_t>(data.data() - d_.data()),
                                                  weighing_.passed));
    std::vector<const CValue*> filters;
    std::vector<const CValue*> parms;
    if (const CValue* f = dict.Get("Filter")) {
      if (f->type == CValue::Type::kArray) {
        for (const CValue& item : f->items) filters.push_back(&item);
      } else {
        filters.push_back(f);
      }
    }
    if (const CValue* p = dict.Get("DecodeParms")) {
      if (p->type == CValue::Type::kArray) {
        for (const CValue& item : p->items) parms.push_back(&item);
      } else {
        parms.push_back(p);
      }
    }
    if (keys_ && keys_->cipher() != CPdfKeys::Cipher::kNone) {
      // Cross-reference streams are never encrypted, metadata may not be,
      // and a stream whose first filter is a crypt filter names its own
      // (the identity, as poppler knows no other).
      const CValue* type = dict.Get("Type");
      const bool plain = (type != nullptr && type->IsName("XRef")) ||
                         (type != nullptr && type->IsName("Metadata") && !keys_->encrypt_metadata()) ||
                         (!filters.empty() && filters[0]->IsName("Crypt"));
      if (!plain)
        stages.push_back(std::make_unique<CDecryptStage>(*stages.back(), keys_->cipher(),
                                                         keys_->StreamKey(object.number, object.generation)));
    }
    for (std::size_t i = 0; i < filters.size() && i < kMaxFilters; ++i) {
      const CValue& f = *filters[i];
      if (f.type != CValue::Type::kName) break;
      const CValue* p = i < parms.size() ? parms[i] : nullptr;
      CPredictorParms pp;
      pp.predictor = IntegerOf(p != nullptr ? p->Get("Predictor") : nullptr, 1);
      pp.colors = IntegerOf(p != nullptr ? p->Get("Colors") : nullptr, 1);
      pp.bits = IntegerOf(p != nullptr ? p->Get("BitsPerComponent") : nullptr, 8);
      pp.columns = IntegerOf(p != nullptr ? p->Get("Columns") : nullptr, 1);
      pp.early_change = IntegerOf(p != nullptr ? p->Get("EarlyChange") : nullptr, 1);
      CStage& in = *stages.back();
      const std::string& name = f.text;
      bool predicted = false;
      if (name == "FlateDecode" || name == "Fl") {
        stages.push_back(std::make_unique<CFlateStage>(in, counter));
        predicted = true;
      } else if (name == "LZWDecode" || name == "LZW") {
        stages.push_back(std::make_unique<CLzwStage>(in, counter, pp.early_change));
        predicted = true;
      } else if (name == "ASCIIHexDecode" || name == "AHx") {
        stages.push_back(std::make_unique<CAsciiHexStage>(in, counter));
      } else if (name == "ASCII85Decode" || name == "A85") {
        stages.push_back(std::make_unique<CAscii85Stage>(in, counter));
      } else if (name == "RunLengthDecode" || name == "RL") {
        stages.push_back(std::make_unique<CRunLengthStage>(in, counter));
      } else if (name == "Crypt") {
        continue;  // the identity, unless the document is encrypted
      } else {
        // An image's filter, or one poppler does not know: what it reads
        // was counted.
        filter_unread_ = true;
        break;
      }
      // A predictor poppler would refuse leaves the bytes as they are, and so
      // does one of rows longer than any image has: what comes out of it is
      // as long either way, and only a filter after it could tell.
      const std::size_t row = pp.columns >= 1 && pp.columns <= (1 << 20)
                                  ? (static_cast<std::size_t>(pp.colors) * pp.bits * pp.columns + 7) / 8
                                  : 0;
      if (predicted && pp.predictor >= 2 && pp.colors >= 1 && pp.colors <= 32 &&
          (pp.bits == 1 || pp.bits == 2 || pp.bits == 4 || pp.bits == 8 || pp.bits == 16) && row >= 1 &&
          row <= kMaxRowBytes)
        stages.push_back(std::make_unique<CPredictorStage>(*stages.back(), counter, pp, row));
    }
    unsigned char out[kChunk];
    for (;;) {
      const std::size_t n = stages.back()->Read(out, sizeof(out));
      if (n == 0) break;
      if (into != nullptr && into->size() < kMaxObjectStreamBytes) {
        const std::size_t keep = std::min(n, kMaxObjectStreamBytes - into->size());
        if (!memory_.GrowTo(into->size() + keep)) return false;
        into->append(reinterpret_cast<const char*>(out), keep);
      }
    }
    return !counter.stopped();
  }

  // Pass one: references, numbers, and the objects of object streams.
  bool Survey(const CObjectAt& object) {
    highest_ = std::max(highest_, object.number);
    CParser parser(d_, object.at, object.end, &on_ref_, &on_uri_);
    const CValue value = parser.Value(0, true);
    if (value.type == CValue::Type::kInteger) {
      if (numbers_.size() < kMaxPdfObjects) numbers_[object.number] = value.integer;
      return true;
    }
    if (value.type != CValue::Type::kDict || !parser.Keyword("stream")) return true;
    if (!value.Get("Type") || !value.Get("Type")->IsName("ObjStm")) return true;
    CCounter counter(weighing_, 1);
    std::string objects;
    const bool within = Decode(object, StreamData(parser.at(), value), value, counter, &objects);
    // What this reading could not see of the objects may hold a link.
    if (filter_unread_ || objects.size() >= kMaxObjectStreamBytes) MayLink();
    if (within) SurveyObjectStream(objects, IntegerOf(value.Get("N"), 0), IntegerOf(value.Get("First"), 0));
    objects.clear();
    objects.shrink_to_fit();
    memory_.Clear();
    return within;
  }

  void SurveyObjectStream(std::string_view objects, int count, int first) {
    if (count <= 0 || first < 0 || static_cast<std::size_t>(first) > objects.size()) return;
    // The header: pairs of an object number and its offset after first.
    std::vector<std::pair<std::size_t, std::int64_t>> places;
    CParser header(objects, 0, static_cast<std::size_t>(first), nullptr);
    for (int i = 0; i < count && places.size() < kMaxPdfObjects; ++i) {
      const CValue n = header.Value(0, false);
      const CValue offset = header.Value(0, false);
      if (n.type != CValue::Type::kInteger || offset.type != CValue::Type::kInteger || offset.integer < 0) break;
      places.emplace_back(static_cast<std::size_t>(first) + std::min<std::uint64_t>(offset.integer, objects.size()),
                          n.integer);
    }
    std::sort(places.begin(), places.end());
    for (std::size_t i = 0; i < places.size(); ++i) {
      const std::size_t end = i + 1 < places.size() ? places[i + 1].first : objects.size();
      CParser parser(objects, places[i].first, end, &on_ref_, &on_uri_);
      const CValue value = parser.Value(0, false);
      highest_ = std::max(highest_, places[i].second);
      if (value.type == CValue::Type::kInteger && numbers_.size() < kMaxPdfObjects)
        numbers_[places[i].second] = value.integer;
    }
  }

  // Pass two: every stream but the object streams, each weighted by the
  // references to it; an image that only images' places refer to is not
  // read for text, and weighs nothing.
  bool WeighStream(const CObjectAt& object) {
    CParser parser(d_, object.at, object.end, nullptr);
    const CValue value = parser.Value(0, true);
    if (value.type != CValue::Type::kDict || !parser.Keyword("stream")) return true;
    const CValue* type = value.Get("Type");
    if (type != nullptr && type->IsName("ObjStm")) return true;
    CUses uses;
    if (const auto it = uses_.find(object.number); it != uses_.end()) uses = it->second;
    const CValue* subtype = value.Get("Subtype");
    if (subtype != nullptr && subtype->IsName("Image") && uses.image == uses.all) return true;
    CCounter counter(weighing_, std::max<std::uint32_t>(1, uses.all));
    return Decode(object, StreamData(parser.at(), value), value, counter, nullptr);
  }

  std::string_view d_;
  const CPdfWeighing& weighing_;
  CMemoryHold memory_;
  CParser::RefHandler on_ref_;
  CParser::UriHandler on_uri_;
  bool may_link_ = false;
  bool filter_unread_ = false;  // of the stream Decode read last
  std::unordered_map<std::int64_t, CUses> uses_;
  std::unordered_map<std::int64_t, std::int64_t> numbers_;
  std::vector<CObjectAt> headers_;
  bool headers_found_ = false;
  std::int64_t highest_ = -1;  // the highest object number surveyed
  std::optional<CPdfKeys> keys_;
  bool too_many_ = false;
  std::size_t endstream_from_ = 1;
  std::size_t endstream_at_ = 0;
};

}  // namespace

PdfWeight WeighPdfStreams(std::string_view document, const CPdfWeighing& weighing) {
  CWeigher weigher(document, weighing);
  return weigher.Run();
}

}  // namespace velnor::decode
