/*
 * Checks that an interface scale is kept between 0.5 and 1.1 with two decimals, first through the
 * plain normalize function, then through the provider when it loads a stored string and when
 * setScale writes one. The storage tests share the key "interface_scale", which configure seeds
 * and stored reads back.
 */
#include "providers/interface_scale_cells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/preferences/token_storage_fixture.h"

namespace ombrix {
namespace {

using test::await;

using InterfaceScaleTest = test::TokenStorageTest;

TEST(InterfaceScaleNotifier, NormalisesToTheRangeWithTwoDecimals) {
  struct Case {
    double in, out;
  };
  // Values in range are rounded (0.857 to 0.86) and values outside it go to the nearer limit
  // (1.234 to 1.1, 0.3 to 0.5). Non-finite input goes to 1.0 instead of a limit, so infinity does
  // not become 1.1.
  const Case cases[] = {{0.857, 0.86},
                        {0.955, 0.96},
                        {1.234, 1.1},
                        {2.0, 1.1},
                        {0.3, 0.5},
                        {0.5, 0.5},
                        {0.8, 0.8},
                        {std::numeric_limits<double>::infinity(), 1.0},
                        {-std::numeric_limits<double>::infinity(), 1.0},
                        {std::nan(""), 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(InterfaceScaleNotifier::normalize(c.in), c.out);
  }
}

TEST_F(InterfaceScaleTest, LoadsTheStoredScaleWithoutALoadingState) {
  struct Case {
    std::optional<std::string> stored;
    double scale;
  };
  const Case cases[] = {{"0.857", 0.86}, {"1.234", 1.1}, {"0.3", 0.5},       {"0.8", 0.8},
                        {"abc", 1.0},    {"inf", 1.0},   {std::nullopt, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(nothing)"));
    // A missing value is an empty map, not an empty string, so the last row tests an absent key
    // while "abc" and "inf" test a present but unusable one.
    configure(c.stored ? std::map<std::string, std::string>{{"interface_scale", *c.stored}}
                       : std::map<std::string, std::string>{});
    state::ProviderContainer container;
    const auto first = container.read(interfaceScaleProvider);
    // Rows that end at 1.0 skip this check, so the test leaves open whether they pass through a
    // loading state first.
    if (c.stored && c.scale != 1.0) {
      // A stored number is there on the first read: no frame at 1.0.
      ASSERT_FALSE(first.isLoading());
    }
    EXPECT_DOUBLE_EQ(await(container.read(interfaceScaleProvider.future())), c.scale);
  }
}

TEST_F(InterfaceScaleTest, SetScaleShowsAtOnceAndStoresTwoDecimals) {
  state::ProviderContainer container;
  auto sub = container.listen(interfaceScaleProvider, [](const state::AsyncValue<double>&) {});
  await(container.read(interfaceScaleProvider.future()));
  auto& notifier = container.read(interfaceScaleProvider.notifier());
  auto saving = notifier.setScale(0.955);
  // Read before the save is awaited: the new value has to be visible while the write may still be
  // running.
  EXPECT_DOUBLE_EQ(*container.read(interfaceScaleProvider).valueOrNull(), 0.96);
  await(std::move(saving));
  EXPECT_EQ(stored("interface_scale"), "0.96");
  await(notifier.setScale(2.0));
  EXPECT_DOUBLE_EQ(*container.read(interfaceScaleProvider).valueOrNull(), 1.1);
  // The text always has two decimals, so 1.1 is stored as "1.10".
  EXPECT_EQ(stored("interface_scale"), "1.10");
}

}  // namespace
}  // namespace ombrix
