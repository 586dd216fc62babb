// SPDX-License-Identifier: MIT
#pragma once
// How often each text stands in a list box. A box of the output folder's lists
// may hold hundreds of thousands of names; asking it "is this name there"
// item by item made every start quadratic in the number of lists.

#include <string>
#include <unordered_map>

namespace velnor {

class CItemIndex {
 public:
  void Added(const std::string& text) { ++counts_[text]; }
  void Removed(const std::string& text) {
    const auto it = counts_.find(text);
    if (it != counts_.end() && --it->second <= 0) counts_.erase(it);
  }
  bool Contains(const std::string& text) const { return counts_.find(text) != counts_.end(); }
  void Clear() { counts_.clear(); }

 private:
  std::unordered_map<std::string, int> counts_;
};

}  // namespace velnor
