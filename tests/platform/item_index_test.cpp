// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless_desktop.h"
#include "platform/item_index.h"

namespace velnor {
namespace {

// The exact-match search of a list box answers from its index; the index
// must follow every append, insert and delete.
TEST(HeadlessListBoxIndex, FollowsAppendInsertAndDelete) {
  HeadlessDesktop desktop;
  ASSERT_TRUE(desktop.CreateListBox(501, Rect{}));
  desktop.ListAppend(501, "a");
  desktop.ListAppend(501, "b");
  desktop.ListInsert(501, 0, "b");
  EXPECT_EQ(desktop.ListFindExact(501, "b"), 0);
  EXPECT_EQ(desktop.ListFindExact(501, "B"), -1);
  desktop.ListDelete(501, 0);
  EXPECT_EQ(desktop.ListFindExact(501, "b"), 1);  // the other "b" is still there
  desktop.ListDelete(501, 1);
  EXPECT_EQ(desktop.ListFindExact(501, "b"), -1);
  EXPECT_EQ(desktop.ListFindExact(501, "a"), 0);
  desktop.DestroyListBox(501);
  ASSERT_TRUE(desktop.CreateListBox(501, Rect{}));
  EXPECT_EQ(desktop.ListFindExact(501, "a"), -1);
}

// The index alone against a count of each text: texts added, some many
// times, and removed in any order, with the table growing on the way; a
// removal must leave every other text findable.
TEST(ItemIndex, AnswersAsACountOfEachTextWould) {
  std::mt19937 rng(11);
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back("List No. " + std::to_string(i));
  CItemIndex index;
  std::map<std::string, int> counts;
  for (int step = 0; step < 60000; ++step) {
    const std::string& text = texts[rng() % (step < 30000 ? 2500 : texts.size())];
    if (rng() % 3 == 0) {
      index.Removed(text);
      if (auto it = counts.find(text); it != counts.end() && --it->second == 0) counts.erase(it);
    } else {
      index.Added(text);
      ++counts[text];
    }
    if (step % 5000 == 4999) {
      for (const std::string& t : texts) ASSERT_EQ(index.Contains(t), counts.count(t) != 0) << t << " at " << step;
    }
  }
  index.Clear();
  EXPECT_FALSE(index.Contains(texts[0]));
  index.Removed(texts[0]);  // nothing to remove: no harm
  index.Added(texts[0]);
  EXPECT_TRUE(index.Contains(texts[0]));
}

}  // namespace
}  // namespace velnor
