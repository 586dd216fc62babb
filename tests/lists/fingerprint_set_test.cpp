// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "lists/fingerprint_set.h"

namespace velnor {
namespace {

TEST(FingerprintSet, CountsDistinctTextsThroughManyGrowths) {
  CFingerprintSet set;
  constexpr int kTexts = 300000;
  for (int i = 0; i < kTexts; ++i) EXPECT_TRUE(set.Insert("USER" + std::to_string(i) + "@EXAMPLE.COM")) << i;
  // Every text again, after the shards have grown many times: all known.
  for (int i = 0; i < kTexts; i += 7) EXPECT_FALSE(set.Insert("USER" + std::to_string(i) + "@EXAMPLE.COM")) << i;
  EXPECT_EQ(set.size(), static_cast<std::size_t>(kTexts));
  EXPECT_TRUE(set.Insert(""));
  EXPECT_FALSE(set.Insert(""));
  set.Clear();
  EXPECT_EQ(set.size(), 0u);
  EXPECT_TRUE(set.Insert("USER0@EXAMPLE.COM"));
}

}  // namespace
}  // namespace velnor
