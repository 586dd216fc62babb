// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/headless/headless_desktop.h"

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

}  // namespace
}  // namespace velnor
