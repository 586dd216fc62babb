// SPDX-License-Identifier: MIT
#include "cli/usage.h"

#include <algorithm>

namespace velnor::cli {
namespace {

// Optimal string alignment distance.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[n][m];
}

}  // namespace

std::string ClosestName(const std::string& word, const std::vector<std::string>& names) {
  std::string best;
  std::size_t best_distance = 0;
  for (const std::string& name : names) {
    // A word that is the name itself needs no correction: it is unknown
    // where it stands, and the message must say so, not offer it back.
    if (name == word) return {};
    const std::size_t distance = EditDistance(word, name);
    if (best.empty() || distance < best_distance) {
      best = name;
      best_distance = distance;
    }
  }
  // Near: at most two edits, and fewer than half the letters of the name, so
  // a short word is not "corrected" into something unrelated.
  if (best.empty() || best_distance > 2 || best_distance * 2 >= best.size()) return {};
  return best;
}

std::string UnknownName(const std::string& kind, const std::string& word, const std::vector<std::string>& names,
                        const std::string& where) {
  std::string text = "unknown " + kind + " '" + word + "'";
  if (!where.empty()) text += " for '" + where + "'";
  const std::string closest = ClosestName(word, names);
  if (!closest.empty()) text += "; did you mean '" + closest + "'?";
  return text;
}

}  // namespace velnor::cli
