// SPDX-License-Identifier: MIT
// The text streams of binary formats, and their encodings as UTF-8.

#include "decode/text_out.h"

#include <iconv.h>

#include <cerrno>

#include "decode/utf8.h"

namespace velnor::decode {
namespace {

// Windows code page 1252 at 0x80-0x9F; the rest of it is Latin-1. The five
// unassigned bytes stand as themselves.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void PutUtf8(std::string& out, std::uint32_t c) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(c, bytes));
}

// What is held before it is sent: small enough to stay in the caches.
constexpr std::size_t kHeldBytes = 64 * 1024;

}  // namespace

bool CTextOut::Flush() {
  if (held_.empty()) return !stopped();
  if (stopped()) {
    held_.clear();
    return false;
  }
  if (!decoder_.CountDecoded(held_.size(), route_)) {
    stopped_ = true;
    held_.clear();
    return false;
  }
  IStreamSink& sink = decoder_.sink();
  if (!begun_) {
    sink.BeginStream(route_);
    begun_ = true;
  }
  sink.Write(reinterpret_cast<const unsigned char*>(held_.data()), held_.size());
  held_.clear();
  return true;
}

bool CTextOut::Append(const char* p, std::size_t n) {
  if (stopped()) return false;
  while (n > 0) {
    const std::size_t k = std::min(n, kHeldBytes - held_.size());
    held_.append(p, k);
    p += k;
    n -= k;
    if (held_.size() >= kHeldBytes && !Flush()) return false;
  }
  return true;
}

bool CTextOut::AppendCodePoint(std::uint32_t c) {
  if (stopped()) return false;
  if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) c = '?';
  PutUtf8(held_, c);
  return held_.size() < kHeldBytes || Flush();
}

bool CTextOut::AppendCp1252(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    if (!AppendCodePoint(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c)) return false;
  }
  return !stopped();
}

bool CTextOut::AppendLatin1(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!AppendCodePoint(p[i])) return false;
  return !stopped();
}

bool CTextOut::AppendCodePage(unsigned code_page, const unsigned char* p, std::size_t n) {
  if (code_page == 1252 || n == 0) return AppendCp1252(p, n);
  if (code_page == 65001) return Append(reinterpret_cast<const char*>(p), n);
  const std::string name = "CP" + std::to_string(code_page);
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return AppendCp1252(p, n);
  char out[4096];
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(p));
  std::size_t left = n;
  bool ok = true;
  while (left > 0 && ok) {
    char* dst = out;
    std::size_t room = sizeof(out);
    const std::size_t r = iconv(cd, &in, &left, &dst, &room);
    ok = Append(out, sizeof(out) - room);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A byte the code page has no character for stands as one no
      // address holds.
      ok = ok && Append('?');
      ++in;
      --left;
    }
  }
  iconv_close(cd);
  return ok && !stopped();
}

bool CTextOut::Unit(std::uint16_t u) {
  if (high_ != 0) {
    const std::uint16_t high = high_;
    high_ = 0;
    if (u >= 0xDC00 && u < 0xE000) return AppendCodePoint(0x10000 + ((high - 0xD800u) << 10) + (u - 0xDC00u));
    if (!AppendCodePoint('?')) return false;
  }
  if (u >= 0xD800 && u < 0xDC00) {
    high_ = u;
    return true;
  }
  return AppendCodePoint(u);
}

bool CTextOut::AppendUtf16(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  if (odd_ >= 0 && n > 0) {
    const std::uint16_t u = static_cast<std::uint16_t>(odd_ | (p[0] << 8));
    odd_ = -1;
    i = 1;
    if (!Unit(u)) return false;
  }
  for (; i + 1 < n; i += 2)
    if (!Unit(static_cast<std::uint16_t>(p[i] | (p[i + 1] << 8)))) return false;
  if (i < n) odd_ = p[i];
  return !stopped();
}

void CTextOut::Finish() {
  if (high_ != 0) AppendCodePoint('?');
  EndText();
  Flush();
  if (begun_) decoder_.sink().EndStream();
  begun_ = false;
}

bool CWideRuns::Step(CRun& run, std::uint16_t u, bool after_text) {
  const bool text = (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF);
  if (!text) return Close(run);
  // The last character of 8-bit text and its terminating zero look like
  // one unit of UTF-16: a run does not begin with it.
  if (run.units == 0 && after_text) return true;
  PutUtf8(run.text, u);
  ++run.units;
  // A long run is sent on as it grows, not held whole.
  if (run.units >= kMinUnits && run.text.size() >= kHeldBytes) {
    if (!out_.Append(run.text)) return false;
    run.text.clear();
  }
  return true;
}

bool CWideRuns::Close(CRun& run) {
  bool ok = true;
  if (run.units >= kMinUnits) ok = out_.Append(run.text) && out_.Append('\n');
  run.text.clear();
  run.units = 0;
  return ok;
}

bool CWideRuns::Feed(const unsigned char* p, std::size_t n) {
  const auto printable = [](int c) { return c >= 0x20 && c < 0x7F; };
  for (std::size_t i = 0; i < n; ++i, ++at_) {
    // The unit that ends at this byte, in the runs of its alignment.
    if (last_ >= 0 && !Step(runs_[(at_ - 1) & 1], static_cast<std::uint16_t>(last_ | (p[i] << 8)),
                            printable(before_[0]) && printable(before_[1])))
      return false;
    before_[0] = before_[1];
    before_[1] = last_;
    last_ = p[i];
  }
  return !out_.stopped();
}

bool CWideRuns::End() {
  const bool ok = Close(runs_[0]) && Close(runs_[1]);
  last_ = -1;
  before_[0] = before_[1] = -1;
  return ok;
}

}  // namespace velnor::decode
