// SPDX-License-Identifier: MIT
// The compact list of names against a vector of strings doing the same:
// whatever is added, inserted, erased or sorted, the names come back as
// they went in, in the same order, each followed by its zero byte.

#include "common/name_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace velnor {
namespace {

std::string RandomName(std::mt19937& rng) {
  // Lengths about the 128 where a length takes a second byte, empty names,
  // and now and then one larger than a block; bytes of every value but 0,
  // so that order by signed and by unsigned bytes differ.
  static const std::size_t lengths[] = {0, 1, 15, 16, 127, 128, 129, 255, 300};
  std::size_t n = lengths[rng() % std::size(lengths)];
  if (rng() % 200 == 0) n = 300'000 + rng() % 1000;
  std::string name(n, 'a');
  for (char& c : name) c = static_cast<char>(1 + rng() % 255);
  // Shared beginnings put the order on the later bytes.
  if (n > 4 && rng() % 3 == 0) name.replace(0, 4, "list");
  return name;
}

void ExpectSame(const CNameList& list, const std::vector<std::string>& model) {
  ASSERT_EQ(list.size(), model.size());
  EXPECT_TRUE(list.Strings() == model);
  for (std::size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(std::strlen(list.c_str(i)) <= model[i].size(), true);
    ASSERT_EQ(list.c_str(i)[model[i].size()], '\0') << i;
  }
}

TEST(NameList, DoesWhatAVectorOfStringsDoes) {
  std::mt19937 rng(7);
  CNameList list;
  std::vector<std::string> model;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int i = 0; i < 3000; ++i) {
      const std::string name = RandomName(rng);
      if (rng() % 4 == 0 && !model.empty()) {
        const std::size_t at = rng() % (model.size() + 1);
        list.Insert(at, name);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), name);
      } else if (rng() % 2 == 0) {
        list.Add(name);
        model.push_back(name);
      } else {
        const std::string prefix = name.substr(0, name.size() / 3);
        list.Add(prefix, name.substr(prefix.size()));
        model.push_back(name);
      }
    }
    ExpectSame(list, model);
    // Most of them erased, one at a time and from the front, so that the
    // erased bytes outweigh the rest and the blocks are compacted.
    for (int i = 0; i < 2000 && !model.empty(); ++i) {
      const std::size_t at = rng() % model.size();
      list.Erase(at);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const std::size_t front = std::min<std::size_t>(model.size(), 400);
    list.EraseFront(front);
    model.erase(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(front));
    ExpectSame(list, model);
    if (round % 2 == 1) {
      list.Sort();
      std::sort(model.begin(), model.end());
      ExpectSame(list, model);
    }
    const CNameList copy = list;
    ExpectSame(copy, model);
  }
  list.EraseFront(list.size());
  EXPECT_TRUE(list.empty());
  list.Add("again");
  ExpectSame(list, {"again"});
  list.Clear();
  ExpectSame(list, {});
}

}  // namespace
}  // namespace velnor
