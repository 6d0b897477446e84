/*
 * Runs one detection pass in a container whose profile, source list and detection operation are
 * replaced. The fake operation records the pairs it receives and reports success, and a counter
 * shows how often the source list was built. The test compares both after the pass, then reads the
 * sources again to see that the pass made them stale.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "providers/catchup_mode_detection_cells.h"
#include "providers/stand_in_cells.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

// The detection cells over overridden sources and operation: which sources
// are probed, and the source list is read again only after a mode was stored.
TEST(CatchupModeDetectionCells, ProbesActivePanelsWithoutAModeAndRereadsSourcesAfterAStore) {
  // Shared pointers, because the lambdas that write here are moved into the container while the
  // test still reads the same objects.
  auto sourceReads = std::make_shared<int>(0);
  auto probed = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(currentProfileProvider.overrideWith(
      [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{"p1"}; }));
  overrides.push_back(sourcesProvider.overrideWith(
      [sourceReads](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
        ++*sourceReads;
        // Of these four just "panel" is active, of kind xtream and without a mode; the others each
        // miss one of the three conditions.
        co_return ProfileScopedList<Source>(
            std::nullopt,
            std::vector<Source>{
                Source{.id = "panel", .isActive = true, .sourceType = SourceKind::xtream},
                Source{.id = "known",
                       .isActive = true,
                       .sourceType = SourceKind::xtream,
                       .catchupUrlMode = "php"},
                Source{.id = "off", .isActive = false, .sourceType = SourceKind::xtream},
                Source{.id = "list", .isActive = true, .sourceType = SourceKind::m3u},
            });
      }));
  overrides.push_back(
      catchupModeDetectionOperationProvider.overrideWithValue(CatchupModeDetectionOperation(
          [probed](std::string profileId, std::string sourceId) -> QCoro::Task<bool> {
            probed->emplace_back(std::move(profileId), std::move(sourceId));
            // True stands for a stored mode, which is what makes the source list stale afterwards.
            co_return true;
          })));
  state::ProviderContainer container(std::move(overrides));

  auto detection = container.read(catchupModeDetectionProvider);
  await(detection->detectActiveSources());

  ASSERT_EQ(probed->size(), 1u);
  EXPECT_EQ(probed->front(), std::make_pair(std::string("p1"), std::string("panel")));
  EXPECT_EQ(*sourceReads, 1);
  // The stored mode makes the source list stale.
  await(container.read(sourcesProvider.future()));
  EXPECT_EQ(*sourceReads, 2);
  await(container.dispose());
}

}  // namespace
}  // namespace ombrix
