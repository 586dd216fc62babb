// SPDX-License-Identifier: MIT
// PDF documents through poppler: one stream per page, its text followed by
// the addresses of its mailto: links, one per line. A document on disk is
// read from there at random; one inside a container is held in memory, up
// to a bound. Before poppler sees a document, its streams are weighed
// against the bounds of a file: poppler decodes whatever a page asks for,
// however large, and cannot be stopped while it reads a page. A worker
// process with limits could only kill it; weighing first gives the bound's
// own warning, costs a fraction of poppler's own reading, and leaves the
// document's bytes for the plain reading that a document over its bounds
// gets instead.

#include <poppler.h>

#include <poppler-global.h>

#include <mutex>
#include <strings.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "decode/decoder.h"
#include "decode/pdf_streams.h"

namespace velnor::decode {
namespace {

void QuietPoppler() {
  static std::once_flag once;
  // A damaged document is reported once by us; the library's own running
  // commentary on stderr would only repeat it, line by line.
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The address part of a mailto: link, its %-escapes undone.
std::string MailtoText(const char* uri) {
  std::string out;
  for (const char* p = uri + 7; *p != 0; ++p) {
    if (*p == '%' && HexValue(p[1]) >= 0 && HexValue(p[2]) >= 0) {
      out += static_cast<char>(HexValue(p[1]) * 16 + HexValue(p[2]));
      p += 2;
    } else {
      out += *p;
    }
  }
  return out;
}

// Bytes in memory as a source.
class CSpanSource final : public IByteSource {
 public:
  explicit CSpanSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(void* buffer, std::size_t n) override {
    const std::size_t k = std::min(n, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, k);
    at_ += k;
    return k;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// A document on disk, mapped to be weighed; its pages are let go as the
// weighing passes them, so that a large document does not stay resident.
class CMappedFile {
 public:
  CMappedFile(int fd, std::size_t size) : size_(size) {
    if (size == 0) return;
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) data_ = static_cast<const char*>(p);
  }
  ~CMappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
  }
  CMappedFile(const CMappedFile&) = delete;
  CMappedFile& operator=(const CMappedFile&) = delete;

  bool ok() const { return data_ != nullptr; }
  std::string_view bytes() const { return {data_, size_}; }
  // What lies before offset is not read again soon: once that is 8 MiB
  // more than was let go, it is let go too (read again, it comes back from
  // the page cache). An offset before the last one starts again from there.
  void Passed(std::size_t offset) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t until = std::min(offset, size_) / page * page;
    if (until < released_) {
      released_ = until;
    } else if (until >= released_ + (8u << 20)) {
      ::madvise(const_cast<char*>(data_) + released_, until - released_, MADV_DONTNEED);
      released_ = until;
    }
  }

 private:
  const char* data_ = nullptr;
  std::size_t size_;
  std::size_t released_ = 0;
};

}  // namespace

bool CDecoder::WithinPdfBounds(const std::string& route, std::string_view document,
                               const std::function<void(std::size_t)>& passed) {
  std::uint64_t weight = 0;
  std::string bound;
  CPdfWeighing weighing;
  weighing.memory = options_.memory;
  weighing.passed = passed;
  weighing.more = [&](std::uint64_t bytes) {
    weight = bytes > UINT64_MAX - weight ? UINT64_MAX : weight + bytes;
    if (weight > options_.max_decoded_bytes) {
      bound = SizeLimitText(options_.max_decoded_bytes);
    } else if (weight > options_.ratio_floor && weight / options_.max_ratio > document.size()) {
      bound = RatioLimitText(options_.max_ratio);
    }
    return bound.empty() && !Cancelled();
  };
  const PdfWeight result = WeighPdfStreams(document, weighing);
  if (result == PdfWeight::kTooLarge)
    bound = "stopped: holds more than " + std::to_string(kMaxPdfObjects) + " objects";
  if (bound.empty()) return !Cancelled();
  Problem(route, bound + ", read as it is");
  CSpanSource raw(document);
  EmitRaw(route, raw);
  return false;
}

bool CDecoder::ReadPdf(const std::string& route, IByteSource& source, bool nested) {
  QuietPoppler();
  GError* error = nullptr;
  PopplerDocument* document = nullptr;
  // Declared before the bytes it holds, so that it is given back after them.
  CMemoryHold memory(options_.memory);
  std::string data;
  if (!nested && !disk_path.empty()) {
    // Opened anew, and only as a regular file: what lies at the path now
    // may no longer be what was sniffed, and a pipe would never end.
    const int fd = ::open(disk_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      // Its text is weighed against all of its bytes, not the few sniffed.
      if (static_cast<std::uint64_t>(st.st_size) > raw_bytes) raw_bytes = static_cast<std::uint64_t>(st.st_size);
      bool within = false;
      {
        CMappedFile mapped(fd, static_cast<std::size_t>(st.st_size));
        if (mapped.ok()) {
          within = WithinPdfBounds(route, mapped.bytes(), [&mapped](std::size_t at) { mapped.Passed(at); });
        } else {
          Problem(route, std::string("not read (") + std::strerror(errno) + ")");
        }
      }
      if (!within) {
        ::close(fd);
        return true;
      }
      document = poppler_document_new_from_fd(fd, nullptr, &error);  // takes the descriptor
    } else if (fd >= 0) {
      ::close(fd);
    }
  } else {
    if (!Buffer(source, data, memory)) {
      if (!Cancelled()) Problem(route, "too large to read inside a container");
      return nested;
    }
    if (!WithinPdfBounds(route, data, nullptr)) return true;
    GBytes* bytes = g_bytes_new_static(data.data(), data.size());
    document = poppler_document_new_from_bytes(bytes, nullptr, &error);
    g_bytes_unref(bytes);
  }
  if (document == nullptr) {
    const bool encrypted = error != nullptr && error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_ENCRYPTED;
    Problem(route, encrypted ? "encrypted, not read" : "damaged document");
    if (error != nullptr) g_error_free(error);
    // An encrypted document is one: its bytes are no text either.
    return encrypted;
  }

  const int pages = poppler_document_get_n_pages(document);
  for (int i = 0; i < pages && !file_stopped; ++i) {
    PopplerPage* page = poppler_document_get_page(document, i);
    if (page == nullptr) continue;
    std::string text;
    if (char* page_text = poppler_page_get_text(page)) {
      text = page_text;
      g_free(page_text);
    }
    GList* links = poppler_page_get_link_mapping(page);
    for (GList* l = links; l != nullptr; l = l->next) {
      const auto* mapping = static_cast<const PopplerLinkMapping*>(l->data);
      const PopplerAction* action = mapping->action;
      if (action == nullptr || action->type != POPPLER_ACTION_URI || action->uri.uri == nullptr) continue;
      if (strncasecmp(action->uri.uri, "mailto:", 7) != 0) continue;
      text += '\n';
      text += MailtoText(action->uri.uri);
    }
    poppler_page_free_link_mapping(links);
    g_object_unref(page);

    const std::string page_route = JoinRoute(route, "page-" + std::to_string(i + 1));
    if (!CountDecoded(text.size(), page_route)) break;
    sink_.BeginStream(page_route);
    for (std::size_t at = 0; at < text.size(); at += kPieceBytes)
      sink_.Write(reinterpret_cast<const unsigned char*>(text.data()) + at, std::min(kPieceBytes, text.size() - at));
    sink_.EndStream();
  }
  g_object_unref(document);
  return true;
}

}  // namespace velnor::decode
