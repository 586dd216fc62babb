// SPDX-License-Identifier: MIT
#pragma once
// The one progress line of a scan, redrawn in place on a terminal.

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace velnor {
class CWorkView;
}

namespace velnor::cli {

struct ProgressFigures {
  int files_processed = 0;
  int files_found = 0;
  std::int64_t bytes_read = 0;
  int unique = 0;
  double seconds = 0;
};

// "12 of 40 files  35.2 MB  1804 unique  1210.4 MB/s"
std::string FormatProgress(const ProgressFigures& figures);

class CProgress {
 public:
  // Draws nothing at all unless enabled. Without escapes (a dumb terminal)
  // the line is redrawn with a carriage return and blanks only.
  CProgress(std::ostream& err, bool enabled, bool escapes = true);
  // The rate is measured from here.
  void Start();
  // Redraws the line at most ten times a second.
  void Update(const CWorkView& work);
  // Draws the line for figures now, over the one drawn before.
  void Draw(const ProgressFigures& figures);
  // Removes the line, leaving the cursor at the start of an empty line.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  bool enabled_;
  bool escapes_;
  bool drawn_ = false;
  std::size_t width_ = 0;  // length of the line drawn last
  Clock::time_point start_;
  Clock::time_point last_;
};

}  // namespace velnor::cli
