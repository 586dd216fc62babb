// SPDX-License-Identifier: MIT
#include "cli/progress.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "app/work_view.h"
#include "common/text.h"

namespace velnor::cli {

std::string FormatProgress(const ProgressFigures& f) {
  const double megabytes = static_cast<double>(f.bytes_read) / 1e6;
  const double rate = f.seconds > 0 ? megabytes / f.seconds : 0;
  char line[160];
  std::snprintf(line, sizeof(line), "%d of %d files  %.1f MB  %d unique  %.1f MB/s", f.files_processed,
                f.files_found, megabytes, f.unique, rate);
  return line;
}

CProgress::CProgress(std::ostream& err, bool enabled, bool escapes)
    : err_(err), enabled_(enabled), escapes_(escapes) {
  Start();
}

void CProgress::Start() {
  start_ = Clock::now();
  // Counting the pause from the start means that nothing is drawn in the first 100 milliseconds,
  // so very short work shows no line.
  last_ = start_;
}

void CProgress::Update(const CWorkView& work) {
  if (!enabled_) return;
  const auto now = Clock::now();
  if (now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  ProgressFigures figures;
  figures.files_processed = work.FilesProcessed();
  figures.files_found = work.FilesFound();
  figures.bytes_read = work.BytesRead();
  figures.unique = work.Unique();
  figures.seconds = std::chrono::duration<double>(now - start_).count();
  Draw(figures);
}

void CProgress::Draw(const ProgressFigures& figures) {
  if (!enabled_) return;
  const std::string line = EscapeControls(FormatProgress(figures));
  // Carriage return, then erase to the end of the line, or blanks over what
  // a longer line left: the line is redrawn where it stands.
  err_ << '\r' << line;
  if (escapes_) err_ << "\033[K";
  else if (line.size() < width_) err_ << std::string(width_ - line.size(), ' ');
  err_ << std::flush;
  // Keeps the longest length since the last Finish, not merely the latest, so that Finish blanks
  // everything that was ever drawn.
  width_ = std::max(width_, line.size());
  drawn_ = true;
}

void CProgress::Finish() {
  // With no line on the screen nothing is written, so a second call, or one on a disabled
  // progress, has no effect.
  if (!drawn_) return;
  if (escapes_) err_ << "\r\033[K";
  else err_ << '\r' << std::string(width_, ' ') << '\r';
  err_ << std::flush;
  drawn_ = false;
  width_ = 0;
}

}  // namespace velnor::cli
