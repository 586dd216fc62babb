// SPDX-License-Identifier: MIT
// Mail through GMime: a single message (.eml) or an mbox of many. Each
// message gives a stream of its headers, unfolded and with their encoded
// words decoded, and one stream per leaf part, decoded from base64 or
// quoted-printable; a part with a file name is named by it and decoded
// again like any file, so an attached archive or document is read too.
// Streams are named within the file: "header", "1", "2.1", "invoice.pdf",
// and in an mbox under the message's number: "3/header".

#include <gmime/gmime.h>

#include <mutex>

#include "decode/decoder.h"

// A GMime stream over one of our byte sources, read once from its start.
// The parser holds a message whole while it builds it, so the stream ends
// early once one message has taken `limit` bytes; `cut` tells it happened.
// What the message being built takes is held in `memory` before it is
// read, counted from `message_start`: twice its bytes, since the parser
// keeps its parts in arrays that grow by doubling.
struct VelnorSourceStream {
  GMimeStream parent;
  velnor::decode::IByteSource* source;
  velnor::decode::CMemoryHold* memory;
  gboolean ended;
  gboolean cut;
  guint64 read;
  guint64 limit;
  guint64 message_start;
};
struct VelnorSourceStreamClass {
  GMimeStreamClass parent_class;
};

G_DEFINE_TYPE(VelnorSourceStream, velnor_source_stream, GMIME_TYPE_STREAM)

namespace {

ssize_t SourceRead(GMimeStream* stream, char* buffer, size_t n) {
  auto* self = reinterpret_cast<VelnorSourceStream*>(stream);
  if (self->ended) return 0;
  if (self->read >= self->limit) {
    self->ended = TRUE;
    self->cut = TRUE;
    return 0;
  }
  if (n > self->limit - self->read) n = static_cast<size_t>(self->limit - self->read);
  if (self->memory != nullptr && !self->memory->GrowTo(2 * (self->read + n - self->message_start))) {
    self->ended = TRUE;  // the scan was given up
    return 0;
  }
  const std::size_t r = self->source->Read(buffer, n);
  self->read += r;
  if (r == 0) self->ended = TRUE;
  stream->position += static_cast<gint64>(r);
  return static_cast<ssize_t>(r);
}
ssize_t SourceWrite(GMimeStream*, const char*, size_t) { return -1; }
int SourceFlush(GMimeStream*) { return 0; }
int SourceClose(GMimeStream*) { return 0; }
gboolean SourceEos(GMimeStream* stream) { return reinterpret_cast<VelnorSourceStream*>(stream)->ended; }
int SourceReset(GMimeStream*) { return -1; }
gint64 SourceSeek(GMimeStream*, gint64, GMimeSeekWhence) { return -1; }
gint64 SourceTell(GMimeStream*) { return -1; }
gint64 SourceLength(GMimeStream*) { return -1; }
GMimeStream* SourceSubstream(GMimeStream*, gint64, gint64) { return nullptr; }

}  // namespace

static void velnor_source_stream_class_init(VelnorSourceStreamClass* klass) {
  GMimeStreamClass* c = GMIME_STREAM_CLASS(klass);
  c->read = SourceRead;
  c->write = SourceWrite;
  c->flush = SourceFlush;
  c->close = SourceClose;
  c->eos = SourceEos;
  c->reset = SourceReset;
  c->seek = SourceSeek;
  c->tell = SourceTell;
  c->length = SourceLength;
  c->substream = SourceSubstream;
}

static void velnor_source_stream_init(VelnorSourceStream* self) {
  self->source = nullptr;
  self->memory = nullptr;
  self->ended = FALSE;
  self->cut = FALSE;
  self->read = 0;
  self->limit = G_MAXUINT64;
  self->message_start = 0;
}

namespace velnor::decode {
namespace {

void InitMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

// A part's content, decoded from its transfer encoding, as a byte source.
class CPartSource : public IByteSource {
 public:
  CPartSource(GMimeStream* stream, CDecoder& decoder, const std::string& route)
      : stream_(stream), decoder_(decoder), route_(route) {}
  std::size_t Read(void* buffer, std::size_t n) override {
    if (decoder_.file_stopped) return 0;
    // A filter may hold back all it was given; the end is told by eos.
    for (int idle = 0; idle < 64; ++idle) {
      const ssize_t r = g_mime_stream_read(stream_, static_cast<char*>(buffer), n);
      if (r < 0) return 0;
      if (r > 0) {
        if (!decoder_.CountDecoded(static_cast<std::size_t>(r), route_)) return 0;
        return static_cast<std::size_t>(r);
      }
      if (g_mime_stream_eos(stream_)) return 0;
    }
    return 0;
  }

 private:
  GMimeStream* stream_;
  CDecoder& decoder_;
  const std::string& route_;
};

class CMailWalk {
 public:
  CMailWalk(CDecoder& decoder, const std::string& route, int depth)
      : decoder_(decoder), route_(route), depth_(depth) {}

  void Message(GMimeMessage* message, const std::string& prefix, const char* marker) {
    Headers(GMIME_OBJECT(message), prefix, marker);
    GMimeObject* body = g_mime_message_get_mime_part(message);
    if (body != nullptr) Object(body, prefix, GMIME_IS_MULTIPART(body) ? "" : "1");
  }

 private:
  void Headers(GMimeObject* object, const std::string& prefix, const char* marker) {
    std::string text;
    // The mbox separator line names the envelope's sender.
    if (marker != nullptr) {
      text += marker;
      text += '\n';
    }
    GMimeHeaderList* list = g_mime_object_get_header_list(object);
    const int count = list != nullptr ? g_mime_header_list_get_count(list) : 0;
    for (int i = 0; i < count; ++i) {
      GMimeHeader* header = g_mime_header_list_get_header_at(list, i);
      const char* raw = g_mime_header_get_raw_value(header);
      char* unfolded = g_mime_utils_header_unfold(raw != nullptr ? raw : "");
      char* decoded = g_mime_utils_header_decode_text(nullptr, unfolded);
      text += g_mime_header_get_name(header);
      text += ": ";
      text += decoded != nullptr ? decoded : "";
      text += '\n';
      g_free(decoded);
      g_free(unfolded);
    }
    const std::string route = JoinRoute(route_, prefix + "header");
    if (!decoder_.CountDecoded(text.size(), route)) return;
    IStreamSink& sink = decoder_.sink();
    sink.BeginStream(route);
    for (std::size_t at = 0; at < text.size(); at += kPieceBytes)
      sink.Write(reinterpret_cast<const unsigned char*>(text.data()) + at, std::min(kPieceBytes, text.size() - at));
    sink.EndStream();
  }

  void Object(GMimeObject* object, const std::string& prefix, const std::string& number) {
    if (decoder_.file_stopped) return;
    if (GMIME_IS_MULTIPART(object)) {
      GMimeMultipart* multipart = GMIME_MULTIPART(object);
      const int count = g_mime_multipart_get_count(multipart);
      for (int i = 0; i < count; ++i) {
        const std::string child = (number.empty() ? "" : number + ".") + std::to_string(i + 1);
        Object(g_mime_multipart_get_part(multipart, i), prefix, child);
      }
    } else if (GMIME_IS_MESSAGE_PART(object)) {
      GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
      if (inner != nullptr) Message(inner, prefix + number + "/", nullptr);
    } else if (GMIME_IS_PART(object)) {
      Leaf(GMIME_PART(object), prefix, number);
    }
  }

  void Leaf(GMimePart* part, const std::string& prefix, const std::string& number) {
    const char* filename = g_mime_part_get_filename(part);
    std::string name = filename != nullptr && *filename != 0 ? filename : number;
    // A file name is the sender's: only its last part names the stream.
    if (filename != nullptr) {
      name = BaseName(name);
      if (name.empty()) name = number;
      if (!decoder_.Eligible(name)) return;
    }
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content == nullptr) return;
    GMimeStream* raw = g_mime_data_wrapper_get_stream(content);
    if (raw == nullptr) return;
    g_mime_stream_reset(raw);
    GMimeStream* filtered = g_mime_stream_filter_new(raw);
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
    if (encoding == GMIME_CONTENT_ENCODING_BASE64 || encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
        encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
      GMimeFilter* filter = g_mime_filter_basic_new(encoding, FALSE);
      g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), filter);
      g_object_unref(filter);
    }
    const std::string route = JoinRoute(route_, prefix + name);
    CPartSource source(filtered, decoder_, route);
    decoder_.DecodeStream(route, name, source, depth_);
    g_object_unref(filtered);
  }

  CDecoder& decoder_;
  const std::string& route_;
  int depth_;
};

}  // namespace

bool CDecoder::ReadMail(const std::string& route, IByteSource& source, int depth, bool mbox) {
  InitMime();
  // Declared before the parser, so that it is given back after the parser
  // let go of what it read ahead.
  CMemoryHold memory(options_.memory);
  auto* stream = static_cast<VelnorSourceStream*>(g_object_new(velnor_source_stream_get_type(), nullptr));
  stream->source = &source;
  stream->memory = &memory;
  g_mime_stream_construct(GMIME_STREAM(stream), 0, -1);
  GMimeParser* parser = g_mime_parser_new_with_stream(GMIME_STREAM(stream));
  g_mime_parser_set_format(parser, mbox ? GMIME_FORMAT_MBOX : GMIME_FORMAT_MESSAGE);

  CMailWalk walk(*this, route, depth);
  bool any = false;
  // What the parser has read ahead of a message counts towards it too: the
  // bound is loose by the parser's buffer, never by a message.
  const guint64 bound = 2 * static_cast<guint64>(options_.max_buffered_bytes);
  for (int number = 1; !file_stopped; ++number) {
    stream->limit = stream->read + bound;
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    if (stream->cut) Problem(route, "message " + std::to_string(number) + " too large, read in part");
    if (message == nullptr) break;
    any = true;
    char* marker = mbox ? g_mime_parser_get_mbox_marker(parser) : nullptr;
    walk.Message(message, mbox ? std::to_string(number) + "/" : std::string(), marker);
    g_free(marker);
    g_object_unref(message);
    // The next message is held from the reads that follow; the parser's
    // few kilobytes read ahead of it are left out.
    memory.Clear();
    stream->message_start = stream->read;
    if (!mbox || stream->cut || g_mime_parser_eos(parser)) break;
  }
  g_object_unref(parser);
  g_object_unref(stream);
  if (!any) Problem(route, mbox ? "damaged mailbox" : "damaged mail");
  return any;
}

}  // namespace velnor::decode
