#include "app/icon_placement.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace corvel {
namespace {

TEST(PlaceIcon, CentresWithTruncatingDivision) {
  // client width, icon width, expected x (the same rule serves y)
  const std::vector<std::tuple<int, int, int>> cases = {{37, 32, 3}, {36, 32, 2},    {0, 32, -15},
                                                        {32, 32, 0}, {713, 32, 341}, {31, 32, 0}};
  for (const auto& [client, icon, expected] : cases) {
    EXPECT_EQ(PlaceIcon(client, client, icon, icon).x, expected) << client;
    EXPECT_EQ(PlaceIcon(client, client, icon, icon).y, expected) << client;
  }
}

}  // namespace
}  // namespace corvel
