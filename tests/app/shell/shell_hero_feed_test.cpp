// The phone app bar over the Home hero follows the real featured cell: with
// featured titles it takes the hero's form until the feed passes the hero,
// without them never.
#include <gtest/gtest.h>

#include "app/shell/main_shell_model.h"
#include "providers/first_setup_cells.h"
#include "providers/home_feed_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

Channel heroTitle(const std::string& id) {
  Channel c{.id = id,
            .sourceId = "s1",
            .name = id,
            .streamUrl = "",
            .type = "movie",
            .createdAt = DateTime::local(2025, 1, 1)};
  c.tmdbBackdropUrl.base = "https://img/" + id + ".jpg";
  return c;
}

struct HeroShell {
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<MainShellModel> model;

  explicit HeroShell(std::vector<Channel> films) {
    std::vector<state::ProviderOverride> o;
    o.push_back(
        popularMoviesProvider.overrideWithData(ScopedTitles{std::nullopt, std::move(films)}));
    o.push_back(popularSeriesProvider.overrideWithData(ScopedTitles{}));
    o.push_back(homeHiddenSectionsProvider.overrideWithValue(
        std::optional<HomeSectionIdSet>(HomeSectionIdSet(std::nullopt, {"recommendations"}))));
    o.push_back(currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "Main"}));
    o.push_back(currentFirstSetupProvider.overrideWithValue(std::optional<FirstSetup>{}));
    o.push_back(sourceSignatureProvider.overrideWithValue(std::string("s1:1")));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
    MainShellServices services;
    services.push = [](const std::string&) {};
    services.closeApplication = [] {};
    services.clearResponseCache = []() -> QCoro::Task<void> { co_return; };
    services.invalidateContent = [] {};
    services.setLiveCategory = [](const std::string&) {};
    services.guardKidsProfileExit = []() -> QCoro::Task<bool> { co_return true; };
    services.afterFrame = [](const std::function<void()>& fn) { fn(); };
    services.now = [] { return DateTime::utc(2026, 5, 1, 12); };
    model = std::make_unique<MainShellModel>(std::move(services), [this] {
      MainShellInputs in;
      in.sources = std::vector<SourceSyncFlags>{SourceSyncFlags{}};
      in.addons = std::vector<StremioAddonEntry>{};
      in.heroItems = !container->read(homeFeaturedChannelsProvider("en")).empty();
      return in;
    });
    model->setWidth(390);
    model->setHeight(844);
    model->inputsChanged();
  }
};

TEST(ShellHeroFeed, TheAppBarHoldsTheHeroFormOnlyWithFeaturedTitles) {
  HeroShell with({heroTitle("m1"), heroTitle("m2")});
  with.model->feedScrolled(0, 0, true);
  EXPECT_TRUE(with.model->overHero());
  with.model->feedScrolled(0, 2000, true);
  EXPECT_FALSE(with.model->overHero()) << "the feed passed the hero";
  with.model->feedScrolled(0, 0, true);
  EXPECT_TRUE(with.model->overHero());

  HeroShell without({});
  without.model->feedScrolled(0, 0, true);
  EXPECT_FALSE(without.model->overHero());
}

}  // namespace
}  // namespace ombrix
