#include <gtest/gtest.h>

#include "providers/catalogue_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

TEST(ProfileSourceIds, ActiveSourcesInTheirOrder) {
  state::ProviderContainer container({
      sourcesProvider.overrideWithData(ProfileScopedList<Source>(
          std::nullopt, {Source{.id = "s2", .isActive = true}, Source{.id = "off"},
                         Source{.id = "s1", .isActive = true}})),
  });
  EXPECT_EQ(await(profileSourceIds(container)), (std::vector<std::string>{"s2", "s1"}));

  state::ProviderContainer none(
      {sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, {}))});
  EXPECT_TRUE(await(profileSourceIds(none)).empty());
}

}  // namespace
}  // namespace ombrix::test
