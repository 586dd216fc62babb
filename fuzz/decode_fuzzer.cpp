// SPDX-License-Identifier: MIT
// The decoding layer on any bytes: sniffing, archives, mail, PDF documents,
// the XML of office documents, compound files (Office 97-2003 documents,
// Outlook messages), TNEF and UTF-16 text must end, within their bounds,
// without a fault, and every stream must be well formed (begun, written in
// bounded pieces, ended). The weighing of a PDF document's streams is also
// given the bytes alone, so that inputs need not pass poppler's slower
// reading to reach it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "decode/decode.h"
#include "decode/pdf_streams.h"
#include "decode/decoder.h"
#include "decode/xml_text_reader.h"

namespace {

using namespace velnor::decode;

class CBytesSource : public IByteSource {
 public:
  CBytesSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t Read(void* buffer, std::size_t n) override {
    // Short reads of varying size, as a pipe or a member would give them.
    std::size_t k = std::min(n, size_ - at_);
    if (k > 1 && (at_ & 1)) k = k / 2 + 1;
    std::memcpy(buffer, data_ + at_, k);
    at_ += k;
    return k;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

class CCheckingSink : public IStreamSink {
 public:
  void BeginStream(const std::string&) override {
    if (open_) std::abort();
    open_ = true;
  }
  void Write(const unsigned char* bytes, std::size_t n) override {
    if (!open_ || n > kPieceBytes) std::abort();
    // Touch every byte, so a bad pointer shows.
    for (std::size_t i = 0; i < n; ++i) sum_ += bytes[i];
  }
  void EndStream() override {
    if (!open_) std::abort();
    open_ = false;
  }
  void Problem(const std::string&, const std::string&) override {}
  bool open() const { return open_; }

 private:
  bool open_ = false;
  unsigned sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the name, which decides the mail kinds and which
  // zips are documents whose XML is read as text; the last one hands the
  // bytes straight to that reader, as one of a document's parts. One value
  // of it (the first byte of the weighing's seeds) the weighing of PDF
  // streams alone.
  static const char* const kNames[] = {"a.txt", "a.eml", "a.mbox", "a.gz", "a", "a.docx", "a.epub", nullptr};
  constexpr std::size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);
  const bool weigh = data[0] == 0xf7;
  const char* const name = kNames[data[0] % kNameCount];
  ++data;
  --size;
  if (weigh) {
    std::uint64_t weight = 0;
    CPdfWeighing weighing;
    weighing.more = [&weight](std::uint64_t bytes) {
      weight += bytes;
      return weight <= (std::uint64_t{64} << 20);
    };
    weighing.passed = [size](std::size_t offset) {
      if (offset > size) std::abort();
    };
    WeighPdfStreams(std::string_view(reinterpret_cast<const char*>(data), size), weighing);
    return 0;
  }
  CDecodeOptions options;
  options.max_decoded_bytes = 16u << 20;
  options.max_buffered_bytes = 4u << 20;
  options.eligible = [](const std::string& member) { return member.find(".exe") == std::string::npos; };
  CCheckingSink sink;
  if (name == nullptr) {
    CDecoder decoder(sink, options);
    CBytesSource source(data, size);
    const CDecoder::CInnerStream state;
    ReadXmlText(decoder, "word/document.xml", source, state);
  } else {
    DecodeFile(name, [&] { return std::make_unique<CBytesSource>(data, size); }, sink, options);
  }
  if (sink.open()) std::abort();
  return 0;
}
