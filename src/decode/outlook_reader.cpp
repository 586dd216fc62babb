// SPDX-License-Identifier: MIT
// Outlook messages, as a compound file (.msg) or as TNEF (winmail.dat, the
// attachment Outlook sends in place of a plain message). Both keep a
// message as properties, and yield the same streams:
//   header      the transport headers as they came
//   body        the plain-text body
//   body.html   the HTML body
//   body.rtf    the text of the RTF body, its compression undone
//   properties  every other string property (sender, subject, display
//               names, attachment names), one a line
//   recipient-N each recipient's string properties
//   NAME        each attachment, decoded again like any file, named by its
//               long file name, else its short one, else its display name,
//               else attachment-N; an attached message is read as a message,
//               its streams under NAME.

#include <cstring>
#include <map>
#include <vector>

#include "decode/compound.h"
#include "decode/little_endian.h"
#include "decode/rtf_text.h"

namespace velnor::decode {
namespace {

constexpr std::uint16_t kTypeString8 = 0x001E;
constexpr std::uint16_t kTypeUnicode = 0x001F;
constexpr std::uint16_t kTypeBinary = 0x0102;
constexpr std::uint16_t kTypeObject = 0x000D;
// A flag set on top of a type, not a type itself: 0x101F is a list of UTF-16 strings. A test for a
// plain type fails on such a value unless this bit is cleared first.
constexpr std::uint16_t kMultiValued = 0x1000;

constexpr std::uint16_t kHeaders = 0x007D;
// An id. That kMultiValued has the same number means nothing, since ids and types are held in
// separate variables.
constexpr std::uint16_t kBody = 0x1000;
constexpr std::uint16_t kRtfCompressed = 0x1009;
constexpr std::uint16_t kBodyHtml = 0x1013;
constexpr std::uint16_t kAttachData = 0x3701;
constexpr std::uint16_t kAttachFileName = 0x3704;
constexpr std::uint16_t kAttachLongFileName = 0x3707;
constexpr std::uint16_t kDisplayName = 0x3001;

// Clearing the flag lets lists of strings pass as well: 0x101E becomes 0x001E and counts as a
// string. Callers that need the width must still compare the type with kTypeUnicode themselves.
bool IsString(std::uint16_t type) {
  return (type & ~kMultiValued) == kTypeString8 || (type & ~kMultiValued) == kTypeUnicode;
}

// A name an attachment was given by its sender: only its last part, of a
// path written either way; empty when it gives none.
std::string CleanName(std::string name) {
  while (!name.empty() && name.back() == '\0') name.pop_back();
  // Both separators are looked for whatever the platform, so "C:\docs\a.txt" and "docs/a.txt" both
  // give "a.txt". A name that ends in a separator comes out empty, and the caller goes on to its
  // next candidate.
  const std::size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  // Control characters, zeros inside the name among them, become underscores, so a name cannot
  // break a line where its route is shown. The cast matters where char is signed: UTF-8 bytes from
  // 0x80 up would otherwise be negative and be replaced too.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20) c = '_';
  return name;
}

// Expects a name already through CleanName. The number is used only when that left nothing, so it
// has to be worked out for an attachment before it is known whether a name exists.
std::string AttachmentName(const std::string& clean, std::size_t number) {
  return clean.empty() ? "attachment-" + std::to_string(number) : clean;
}

// The text of a compressed RTF body, fed in pieces.
class CRtfBody {
 public:
  // Data goes from the header to lzfu_, from there through plain_ to text_, and on to out. Call
  // Feed until it returns false or the data ends, then End once; out must outlive this object.
  explicit CRtfBody(CTextOut& out) : text_(out) {}
  // false once nothing more is wanted; *damaged when the data is none.
  bool Feed(const unsigned char* p, std::size_t n, bool* damaged) {
    // The header may be spread over several pieces. It is gathered in header_ until whole, and
    // what is left of the piece that completes it is already compressed data.
    if (header_.size() < CLzfuDecoder::kHeaderBytes) {
      const std::size_t k = std::min(n, CLzfuDecoder::kHeaderBytes - header_.size());
      header_.append(reinterpret_cast<const char*>(p), k);
      p += k;
      n -= k;
      if (header_.size() < CLzfuDecoder::kHeaderBytes) return true;
      // Reached once, in the call that fills header_. After a failure the decoder has not been
      // started, so the caller must not feed it again; returning false is what stops it.
      if (!lzfu_.Begin(reinterpret_cast<const unsigned char*>(header_.data()), header_.size())) {
        *damaged = true;
        return false;
      }
    }
    plain_.clear();
    const bool more = lzfu_.Feed(p, n, plain_);
    // The text is passed on before more is looked at. With the two sides swapped, the text from
    // the decoder's last piece would be lost whenever it says that it is done.
    return text_.Feed(reinterpret_cast<const unsigned char*>(plain_.data()), plain_.size()) && more;
  }
  void End() { text_.End(); }

 private:
  CLzfuDecoder lzfu_;
  CRtfText text_;
  std::string header_;
  // Output of the decoder for the current piece alone, cleared at each Feed.
  std::string plain_;
};

// ---- .msg ----

// A property stream's name: __substg1.0_IIIITTTT (id, type), a
// multi-valued one's values with -NNNNNNNN after it.
bool PropertyOfStream(const char* name, std::uint16_t* id, std::uint16_t* type) {
  // sizeof counts the terminating zero, hence the - 1 in the comparison and in the step to the
  // digits.
  constexpr char kPrefix[] = "__substg1.0_";
  if (name == nullptr || std::strncmp(name, kPrefix, sizeof(kPrefix) - 1) != 0) return false;
  const char* hex = name + sizeof(kPrefix) - 1;
  // At least eight characters must follow. Whatever comes after them is ignored, which lets the
  // values of a multi-valued property through with their -NNNNNNNN ending.
  if (std::strlen(hex) < 8) return false;
  unsigned value = 0;
  for (int i = 0; i < 8; ++i) {
    const char c = hex[i];
    // Setting bit 0x20 folds upper case into lower: 'F' (0x46) becomes 'f' (0x66), digit 15. For
    // "0037001F" the value ends as 0x0037001F, giving id 0x0037 and type 0x001F. On a false return
    // id and type are left as they were.
    const int digit = c >= '0' && c <= '9'                     ? c - '0'
                      : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                               : -1;
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  *id = static_cast<std::uint16_t>(value >> 16);
  *type = static_cast<std::uint16_t>(value & 0xFFFF);
  return true;
}

// The number after the # of a recipient's or an attachment's storage.
std::size_t NumberOfStorage(const char* name, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (std::strncmp(name, prefix, n) != 0) return 0;
  // The digits are hexadecimal and count from 0, while the names shown count from 1: "#00000000"
  // gives 1 and "#0000000A" gives 11. That leaves 0 for a name without the prefix.
  return static_cast<std::size_t>(std::strtoul(name + n, nullptr, 16)) + 1;
}

// Sends a property stream's text to out: UTF-16 transcoded, 8-bit as it is.
void SendProperty(GsfInput* stream, bool wide, CDecoder& decoder, CTextOut& out) {
  // Reads the stream in pieces until it ends or out wants no more. The line end after the value
  // keeps two properties sent to the same out from running together into one word.
  CGsfSource source(stream, decoder, out.route(), false);
  unsigned char piece[kReadBytes];
  for (;;) {
    const std::size_t n = source.Read(piece, sizeof(piece));
    if (n == 0) break;
    if (!(wide ? out.AppendUtf16(piece, n) : out.Append(reinterpret_cast<const char*>(piece), n))) break;
  }
  out.EndText();
  out.Append('\n');
}

// A name (an attachment's) as UTF-8, up to its terminating zero: UTF-16,
// or 8-bit as it is.
std::string NameText(const unsigned char* p, std::size_t n, bool wide) {
  std::string out;
  // The 8-bit form is returned whole, zeros included; CleanName takes the trailing ones off later.
  if (!wide) return std::string(reinterpret_cast<const char*>(p), n);
  // The bound i + 1 < n leaves out an odd last byte instead of reading past the end.
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    const unsigned u = U16(p + i);
    if (u == 0) break;
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      // Two bytes, for 0x80 to 0x7FF: 0x00E9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u >= 0xD800 && u < 0xE000) {
      // Both halves of a surrogate pair come through here, so one character beyond 16 bits gives
      // two underscores, and the result stays valid UTF-8.
      out += '_';  // half of a pair: no character of a name we keep
    } else {
      // Three bytes for the rest of the 16-bit range: 0x20AC becomes 0xE2 0x82 0xAC.
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// A small property stream (a name) as UTF-8.
std::string SmallString(GsfInput* stream, bool wide) {
  const gsf_off_t size = gsf_input_size(stream);
  unsigned char bytes[4096];
  // An empty or oversized stream yields an empty name, not a cut one, and the caller falls back to
  // the next kind of name. The check also has to come before the size is cast and used to fill the
  // fixed buffer.
  if (size <= 0 || size > static_cast<gsf_off_t>(sizeof(bytes))) return {};
  if (!ReadAt(stream, 0, static_cast<std::size_t>(size), bytes)) return {};
  return NameText(bytes, static_cast<std::size_t>(size), wide);
}

struct CChild {
  // Position within the storage that was listed; it means nothing in another storage, so it must
  // be used with the same holder that was given to PartsOf.
  int index;
  std::string name;
};

// The children of a storage by kind.
struct CMessageParts {
  std::vector<CChild> properties;   // __substg1.0_ streams
  std::vector<CChild> recipients;   // __recip_version1.0_#N storages
  std::vector<CChild> attachments;  // __attach_version1.0_#N storages
};

// Sorts by name prefix alone, keeping the storage's order within each list; children with other
// names are dropped. The numbers 12, 20 and 21 are the lengths of the prefixes and must change
// with them. Whether a child really is a stream or a storage is left for the callers to test.
CMessageParts PartsOf(GsfInfile* storage) {
  CMessageParts parts;
  const int n = gsf_infile_num_children(storage);
  for (int i = 0; i < n; ++i) {
    const char* name = gsf_infile_name_by_index(storage, i);
    if (name == nullptr) continue;
    if (std::strncmp(name, "__substg1.0_", 12) == 0) parts.properties.push_back({i, name});
    if (std::strncmp(name, "__recip_version1.0_#", 20) == 0) parts.recipients.push_back({i, name});
    if (std::strncmp(name, "__attach_version1.0_#", 21) == 0) parts.attachments.push_back({i, name});
  }
  return parts;
}

}  // namespace

// Sends the message in a fixed order: headers and bodies, the other strings, the recipients, then
// the attachments. Attached messages come back into this method with the route of their attachment
// as base and depth one higher, so their streams nest under that name. The storage is borrowed;
// children opened here are released here.
void CCompoundFile::Message(GsfInfile* storage, const std::string& base, int depth) {
  CDecoder& d = decoder_;
  const CMessageParts parts = PartsOf(storage);
  // The streams of properties with a stream of their own, in their order.
  const auto special = [&](std::uint16_t id) {
    return id == kHeaders || id == kBody || id == kBodyHtml || id == kRtfCompressed;
  };
  // The outer loop goes over the wanted ids, so the streams come out in this order however the
  // storage lists them. A property stored twice is sent twice, under the same route.
  for (const std::uint16_t wanted : {kHeaders, kBody, kBodyHtml, kRtfCompressed}) {
    for (const CChild& child : parts.properties) {
      std::uint16_t id = 0;
      std::uint16_t type = 0;
      if (!PropertyOfStream(child.name.c_str(), &id, &type) || id != wanted || d.file_stopped) continue;
      const char* stream_name = wanted == kHeaders    ? "header"
                                : wanted == kBody     ? "body"
                                : wanted == kBodyHtml ? "body.html"
                                                      : "body.rtf";
      GsfInput* stream = gsf_infile_child_by_index(storage, child.index);
      const std::string route = JoinRoute(base, stream_name);
      if (stream == nullptr) {
        Damaged(route, "damaged (a stream cannot be read)");
        continue;
      }
      CTextOut out(d, route);
      if (wanted == kRtfCompressed) {
        // Compressed RTF is binary whatever type its name gives, so it is read raw and goes
        // through CRtfBody; the branch below looks at the type instead.
        CGsfSource source(stream, d, route, false);
        CRtfBody rtf(out);
        bool damaged = false;
        unsigned char piece[kReadBytes];
        for (;;) {
          const std::size_t n = source.Read(piece, sizeof(piece));
          if (n == 0 || !rtf.Feed(piece, n, &damaged)) break;
        }
        rtf.End();
        if (damaged) Damaged(route, "damaged (compressed RTF)");
      } else if (type == kTypeBinary || IsString(type)) {
        // A binary value, as an HTML body often is, counts as not wide and is sent as 8-bit text.
        SendProperty(stream, type == kTypeUnicode, d, out);
      }
      out.Finish();
      g_object_unref(stream);
    }
  }

  // Every other string property, the attachments' too.
  {
    CTextOut out(d, JoinRoute(base, "properties"));
    // With message set, the headers and bodies already sent above are left out. For an
    // attachment's storage nothing was sent before, so all its string properties go through, its
    // names among them.
    const auto strings = [&](GsfInfile* holder, const std::vector<CChild>& children, bool message) {
      for (const CChild& child : children) {
        std::uint16_t id = 0;
        std::uint16_t type = 0;
        if (!PropertyOfStream(child.name.c_str(), &id, &type) || !IsString(type) || (message && special(id))) continue;
        if (out.stopped()) return;
        GsfInput* stream = gsf_infile_child_by_index(holder, child.index);
        if (stream == nullptr) continue;
        SendProperty(stream, (type & ~kMultiValued) == kTypeUnicode, d, out);
        g_object_unref(stream);
      }
    };
    strings(storage, parts.properties, true);
    for (const CChild& attachment : parts.attachments) {
      GsfInput* holder = gsf_infile_child_by_index(storage, attachment.index);
      if (holder == nullptr) continue;
      // The list belongs to a temporary, which lives until the call is over; strings must not keep
      // a reference to it.
      if (GSF_IS_INFILE(holder)) strings(GSF_INFILE(holder), PartsOf(GSF_INFILE(holder)).properties, false);
      g_object_unref(holder);
    }
  }

  for (const CChild& recipient : parts.recipients) {
    if (d.file_stopped) return;
    GsfInput* holder = gsf_infile_child_by_index(storage, recipient.index);
    // A stream can carry a recipient's name too. It is released and skipped, since only a storage
    // has children to list.
    if (holder == nullptr || !GSF_IS_INFILE(holder)) {
      if (holder != nullptr) g_object_unref(holder);
      continue;
    }
    CTextOut out(d, JoinRoute(base, "recipient-" + std::to_string(NumberOfStorage(recipient.name.c_str(),
                                                                                  "__recip_version1.0_#"))));
    // The temporary lives as long as the loop because the range is a field of it. Through a
    // function returning a reference to that field, it would be gone before the first turn under
    // rules older than C++23.
    for (const CChild& child : PartsOf(GSF_INFILE(holder)).properties) {
      std::uint16_t id = 0;
      std::uint16_t type = 0;
      if (!PropertyOfStream(child.name.c_str(), &id, &type) || !IsString(type)) continue;
      GsfInput* stream = gsf_infile_child_by_index(GSF_INFILE(holder), child.index);
      if (stream == nullptr) continue;
      SendProperty(stream, (type & ~kMultiValued) == kTypeUnicode, d, out);
      g_object_unref(stream);
    }
    out.Finish();
    g_object_unref(holder);
  }

  for (const CChild& attachment : parts.attachments) {
    if (d.Cancelled()) return;
    GsfInput* holder = gsf_infile_child_by_index(storage, attachment.index);
    if (holder == nullptr || !GSF_IS_INFILE(holder)) {
      if (holder != nullptr) g_object_unref(holder);
      continue;
    }
    GsfInfile* a = GSF_INFILE(holder);
    const std::size_t number = NumberOfStorage(attachment.name.c_str(), "__attach_version1.0_#");
    std::map<std::uint16_t, std::string> names;
    // Child indexes of the content, -1 for none: data for plain bytes, object for a storage inside
    // this one. All children are gone through before either is opened, because the name that
    // decides the route may be listed after the content.
    int data = -1;
    int object = -1;
    for (const CChild& child : PartsOf(a).properties) {
      std::uint16_t id = 0;
      std::uint16_t type = 0;
      if (!PropertyOfStream(child.name.c_str(), &id, &type)) continue;
      if (id == kAttachData && type == kTypeBinary) data = child.index;
      if (id == kAttachData && type == kTypeObject) object = child.index;
      // The first string found for an id is kept, even if it turned out empty.
      if ((id == kAttachLongFileName || id == kAttachFileName || id == kDisplayName) && IsString(type) &&
          names.count(id) == 0) {
        GsfInput* stream = gsf_infile_child_by_index(a, child.index);
        if (stream != nullptr) {
          names[id] = SmallString(stream, type == kTypeUnicode);
          g_object_unref(stream);
        }
      }
    }
    std::string clean;
    // Goes from the most telling name to the least, and takes the first that still has something
    // left after cleaning: a long name of "docs/" cleans to nothing, so the short one is tried.
    for (const std::uint16_t id : {kAttachLongFileName, kAttachFileName, kDisplayName}) {
      const auto found = names.find(id);
      if (found != names.end()) clean = CleanName(found->second);
      if (!clean.empty()) break;
    }
    const std::string name = AttachmentName(clean, number);
    const std::string route = JoinRoute(base, name);
    if (data >= 0 && d.Eligible(name)) {
      GsfInput* stream = gsf_infile_child_by_index(a, data);
      if (stream == nullptr) {
        Damaged(route, "damaged (a stream cannot be read)");
      } else {
        CGsfSource source(stream, d, route);
        d.DecodeStream(route, name, source, depth);
        // Asked after decoding, since it is the decoding that reads the stream.
        if (source.failed()) Damaged(route, "damaged (a stream is cut short)");
        g_object_unref(stream);
      }
    } else if (object >= 0) {
      GsfInput* inner = gsf_infile_child_by_index(a, object);
      if (inner != nullptr && GSF_IS_INFILE(inner)) {
        // An attached message or document is a storage in this one.
        if (depth >= d.options().max_depth) {
          // With max_depth 3, a message at depth 2 may still open one at depth 3, whose own
          // attached messages end here.
          d.Problem(route, "nested too deep, not read");
        } else if (HasProperties(GSF_INFILE(inner))) {
          // The recursion uses inner without owning it, so the release below must stay after this
          // call.
          Message(GSF_INFILE(inner), route, depth + 1);
        } else {
          Storage(GSF_INFILE(inner), route, "", 1);
        }
      } else if (inner == nullptr) {
        Damaged(route, "damaged (a stream cannot be read)");
      }
      if (inner != nullptr) g_object_unref(inner);
    }
    g_object_unref(holder);
  }
}

// Tells an attached message from another embedded document: a message storage has a child of
// exactly this name. Message itself does not need that child, it only decides which reader gets
// the storage.
bool CCompoundFile::HasProperties(GsfInfile* storage) {
  const int n = gsf_infile_num_children(storage);
  for (int i = 0; i < n; ++i) {
    const char* name = gsf_infile_name_by_index(storage, i);
    if (name != nullptr && std::strcmp(name, "__properties_version1.0") == 0) return true;
  }
  return false;
}

// ---- TNEF ----
namespace {

constexpr std::uint32_t kTnefSignature = 0x223E9F78;
constexpr std::uint8_t kLevelMessage = 1;
constexpr std::uint8_t kLevelAttachment = 2;
// Attributes by their ids, their types left out.
constexpr std::uint16_t kAttrFrom = 0x8000;
constexpr std::uint16_t kAttrSubject = 0x8004;
constexpr std::uint16_t kAttrMessageId = 0x8009;
constexpr std::uint16_t kAttrBody = 0x800C;
constexpr std::uint16_t kAttrAttachData = 0x800F;
constexpr std::uint16_t kAttrAttachTitle = 0x8010;
// This attribute opens a new attachment; those after it belong to that attachment until the next
// one.
constexpr std::uint16_t kAttrAttachRendData = 0x9002;
constexpr std::uint16_t kAttrMapiProperties = 0x9003;
constexpr std::uint16_t kAttrAttachment = 0x9005;

// A view into the buffer that ReadTnef holds, owning nothing; it must not outlive that buffer. A
// null data means that no value was found, which differs from a value of size 0.
struct CSpan {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  bool wide = false;
};

struct CTnefAttachment {
  CSpan data;
  bool message = false;  // data is a TNEF stream of an attached message
  // By property id, with 0 for the title attribute, which has no property id.
  std::map<std::uint16_t, CSpan> names;
};

// What the parsing steps collect before anything is sent. When damaged is set, the values gathered
// up to that point stay and are still used.
struct CTnefMessage {
  std::map<std::uint16_t, std::vector<CSpan>> special;  // header, bodies
  std::vector<CSpan> strings;
  std::vector<CTnefAttachment> attachments;
  bool damaged = false;
};

// The MAPI properties of a message or an attachment, as TNEF lists them.
void ReadMapiProperties(const unsigned char* p, std::size_t n, CTnefMessage& message, CTnefAttachment* attachment) {
  std::size_t at = 0;
  // Testing at <= n first keeps n - at from wrapping round, as rounding up to four bytes can carry
  // at past the end.
  const auto fits = [&](std::size_t k) { return at <= n && k <= n - at; };
  if (!fits(4)) {
    message.damaged = true;
    return;
  }
  const std::uint32_t count = U32(p);
  at = 4;
  // The count comes from the data, so nothing is reserved by it. A turn takes at least four bytes
  // or returns, so even a huge count ends with the data.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!fits(4)) {
      message.damaged = true;
      return;
    }
    const std::uint16_t type = U16(p + at);
    const std::uint16_t id = U16(p + at + 2);
    at += 4;
    if (id >= 0x8000) {  // named: a GUID, then a number or a name
      if (!fits(20)) return void(message.damaged = true);
      const std::uint32_t kind = U32(p + at + 16);
      at += 20;
      // Kind 1 carries a name, padded to four bytes: a length of 5 moves at by 8. Otherwise a
      // 4-byte number follows. Neither is kept, but both must be stepped over exactly to find the
      // type's value.
      if (kind == 1) {
        if (!fits(4)) return void(message.damaged = true);
        const std::uint32_t length = U32(p + at);
        at += 4;
        if (!fits(length)) return void(message.damaged = true);
        at += (length + 3) & ~std::size_t{3};
      } else {
        if (!fits(4)) return void(message.damaged = true);
        at += 4;
      }
    }
    const std::uint16_t base = type & ~kMultiValued;
    const bool variable = base == kTypeString8 || base == kTypeUnicode || base == kTypeBinary || base == kTypeObject;
    std::uint32_t values = 1;
    // Variable-sized types carry a count even for a single value; fixed ones do so only with the
    // multi-value flag, and have one value without it.
    if ((type & kMultiValued) || variable) {
      if (!fits(4)) return void(message.damaged = true);
      values = U32(p + at);
      at += 4;
    }
    // Bytes one value takes in the list, where 16-bit values are filled up to 4.
    std::size_t fixed = 0;
    switch (base) {
      case 0x0002:
      case 0x0003:
      case 0x0004:
      case 0x000A:
      case 0x000B: fixed = 4; break;
      case 0x0005:
      case 0x0006:
      case 0x0007:
      case 0x0014:
      case 0x0040: fixed = 8; break;
      case 0x0048: fixed = 16; break;
      default:
        // Without a known size the start of the next property cannot be found, so the rest of the
        // list is given up.
        if (!variable) return void(message.damaged = true);  // a type no writer uses
    }
    for (std::uint32_t v = 0; v < values; ++v) {
      if (!variable) {
        if (!fits(fixed)) return void(message.damaged = true);
        at += fixed;
        continue;
      }
      if (!fits(4)) return void(message.damaged = true);
      const std::uint32_t length = U32(p + at);
      at += 4;
      if (!fits(length)) return void(message.damaged = true);
      const CSpan span{p + at, length, base == kTypeUnicode};
      // The span keeps the true length while at moves by the padded one: 5 bytes of text take 8.
      // If the last value lacks its padding, at is held at the end.
      at += (static_cast<std::size_t>(length) + 3) & ~std::size_t{3};
      if (at > n) at = n;
      if (attachment != nullptr) {
        // Only the first content is taken.
        if (id == kAttachData && (base == kTypeObject || base == kTypeBinary) && attachment->data.data == nullptr) {
          // An object begins with the 16-byte id of its interface.
          attachment->data = base == kTypeObject && span.size >= 16 ? CSpan{span.data + 16, span.size - 16} : span;
          // An object is taken for an attached message, which lets ReadTnef pass it on without
          // asking whether its name is wanted.
          attachment->message = base == kTypeObject;
          continue;
        }
        if ((id == kAttachLongFileName || id == kAttachFileName || id == kDisplayName) && IsString(base))
          attachment->names.emplace(id, span);
      } else if (id == kHeaders || id == kBody || id == kBodyHtml || id == kRtfCompressed) {
        // Kept under its id for a stream of its own; the continue keeps it from also landing among
        // the strings.
        message.special[id].push_back(span);
        continue;
      }
      // Strings of attachments arrive here too, so a file name is both used as a name and sent
      // with the properties.
      if (IsString(base)) message.strings.push_back(span);
    }
  }
}

// Needs n to be at least 6, which ReadTnef checks. The spans in the result point into p.
CTnefMessage ReadTnefAttributes(const unsigned char* p, std::size_t n) {
  CTnefMessage message;
  std::size_t at = 6;  // the signature and the key
  while (at < n) {
    // Nine bytes lead an attribute: the level, a 16-bit id, a 16-bit type that is not read, and a
    // 32-bit length at offset 5.
    if (n - at < 9) {
      message.damaged = true;
      break;
    }
    const std::uint8_t level = p[at];
    const std::uint16_t id = U16(p + at + 1);
    const std::uint32_t length = U32(p + at + 5);
    at += 9;
    // Compared by subtraction so that a large length cannot wrap; the second test relies on the
    // first having held. An attribute with 10 bytes of data takes 9 + 10 + 2 = 21 in all.
    if (length > n - at || n - at - length < 2) {
      message.damaged = true;
      break;
    }
    const unsigned char* data = p + at;
    at += length + 2;  // the data and its checksum
    if (level == kLevelMessage) {
      if (id == kAttrMapiProperties)
        ReadMapiProperties(data, length, message, nullptr);
      else if (id == kAttrBody)
        message.special[kBody].push_back({data, length});
      else if (id == kAttrFrom || id == kAttrSubject || id == kAttrMessageId)
        message.strings.push_back({data, length});
    } else if (level == kLevelAttachment) {
      // An attachment attribute that comes before any opening one still gets an entry, so back()
      // is never called on an empty list.
      if (id == kAttrAttachRendData || message.attachments.empty()) message.attachments.emplace_back();
      CTnefAttachment& attachment = message.attachments.back();
      if (id == kAttrAttachData)
        attachment.data = {data, length};
      else if (id == kAttrAttachTitle)
        attachment.names.emplace(0, CSpan{data, length});
      else if (id == kAttrAttachment)
        ReadMapiProperties(data, length, message, &attachment);
    } else {
      // Any other level means that the position no longer falls on an attribute, so the walk stops
      // with what it has.
      message.damaged = true;
      break;
    }
  }
  return message;
}

void SendSpan(const CSpan& span, CTextOut& out) {
  if (span.wide) {
    // Up to its terminating zero.
    std::size_t k = span.size & ~std::size_t{1};
    while (k >= 2 && span.data[k - 1] == 0 && span.data[k - 2] == 0) k -= 2;
    // An odd last byte and the zero units at the end are left out: 61 00 00 00 sends two bytes.
    out.AppendUtf16(span.data, k);
    out.EndText();
  } else {
    std::size_t k = span.size;
    while (k > 0 && span.data[k - 1] == 0) --k;
    out.Append(reinterpret_cast<const char*>(span.data), k);
  }
  out.Append('\n');
}

std::string SpanText(const CSpan& span) {
  // A longer name is cut at 4096 bytes, where SmallString would give none.
  return NameText(span.data, std::min<std::size_t>(span.size, 4096), span.wide);
}

}  // namespace

// Buffers the stream, collects spans over it with ReadTnefAttributes, then sends them in the same
// order as a .msg: headers and bodies, strings, attachments. Attachments go back through
// DecodeStream, attached messages included.
bool CDecoder::ReadTnef(const std::string& route, IByteSource& source, int depth, bool nested) {
  // Held whole, as a nested document is: its properties point anywhere in it.
  CMemoryHold memory(options_.memory);
  // The spans in message point into this string, so it must stay unchanged until the last
  // attachment is decoded.
  std::string buffered;
  if (!Buffer(source, buffered, memory)) {
    if (!Cancelled()) Problem(route, nested ? "too large to read inside a container" : "too large to read");
    return true;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(buffered.data());
  const std::size_t n = buffered.size();
  if (n < 6 || U32(p) != kTnefSignature) {
    Problem(route, "damaged (not a TNEF stream)");
    // The problem is reported either way; the result is false only for a stream that is not
    // nested.
    return nested;
  }
  CTnefMessage message = ReadTnefAttributes(p, n);
  bool reported = false;
  // Reports the first damage alone. If the TNEF itself was broken, a damaged RTF body in it adds
  // no second report.
  const auto damaged = [&](const std::string& where, const std::string& why) {
    if (!reported) Problem(where, why);
    reported = true;
  };
  if (message.damaged) damaged(route, "damaged (TNEF cut short or broken), read in part");

  for (const std::uint16_t id : {kHeaders, kBody, kBodyHtml, kRtfCompressed}) {
    const auto found = message.special.find(id);
    if (found == message.special.end() || file_stopped) continue;
    const std::string stream = JoinRoute(route, id == kHeaders    ? "header"
                                                : id == kBody     ? "body"
                                                : id == kBodyHtml ? "body.html"
                                                                  : "body.rtf");
    // Opened outside the inner loop, so repeated values of one id join in a single stream.
    CTextOut out(*this, stream);
    for (const CSpan& span : found->second) {
      if (id == kRtfCompressed) {
        // New for each value, since each begins with its own header. The value is whole in memory,
        // so one Feed is enough and its result is not needed.
        CRtfBody rtf(out);
        bool bad = false;
        rtf.Feed(span.data, span.size, &bad);
        rtf.End();
        if (bad) damaged(stream, "damaged (compressed RTF)");
      } else {
        SendSpan(span, out);
      }
    }
  }
  {
    CTextOut out(*this, JoinRoute(route, "properties"));
    for (const CSpan& span : message.strings) SendSpan(span, out);
  }
  std::size_t number = 0;
  for (const CTnefAttachment& attachment : message.attachments) {
    // Counted before anything is skipped, so numbers follow the order in the message: when the
    // second of three attachments has no data, an unnamed third is still attachment-3.
    ++number;
    if (Cancelled()) break;
    if (attachment.data.data == nullptr) continue;
    std::string clean;
    // The title ranks between the short file name and the display name. Its key is written as
    // std::uint16_t{0} because a plain 0 is an int, and the list needs one element type.
    for (const std::uint16_t id : {kAttachLongFileName, kAttachFileName, std::uint16_t{0}, kDisplayName}) {
      const auto found = attachment.names.find(id);
      if (found != attachment.names.end()) clean = CleanName(SpanText(found->second));
      if (!clean.empty()) break;
    }
    const std::string name = AttachmentName(clean, number);
    // An attached message is opened whatever its name, as the name says nothing about the files
    // inside it.
    if (!attachment.message && !Eligible(name)) continue;
    const std::string member = JoinRoute(route, name);
    CSpanSource data(attachment.data.data, attachment.data.size);
    DecodeStream(member, name, data, depth);
  }
  return true;
}

}  // namespace velnor::decode
