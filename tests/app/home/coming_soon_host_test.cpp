// The application's coming-soon sheet: a row's "coming_soon_" card reaches
// it through `showComingSoonSheet`, it shows the title, and Escape closes it.
#include <gtest/gtest.h>

#include "app/home/coming_soon_sheet_model.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_walk.h"

namespace ombrix {
namespace {

class ComingSoonHost : public test::AppWalk {};

Channel upcomingFilm() {
  Channel upcoming{.id = "coming_soon_77",
                   .sourceId = "",
                   .name = "The Upcoming Film",
                   .streamUrl = "",
                   .type = "movie",
                   .createdAt = DateTime::local(2026, 1, 1)};
  upcoming.tmdbId = 77;
  return upcoming;
}

TEST_F(ComingSoonHost, TheApplicationShowsTheSheetAndEscapeClosesIt) {
  launch();
  const Channel upcoming = upcomingFilm();
  showComingSoonSheet(upcoming);
  ASSERT_TRUE(test::processEventsUntil([&] { return visible("comingSoonTitle") != nullptr; }))
      << "the sheet with the title";
  tap(Qt::Key_Escape);
  EXPECT_TRUE(test::processEventsUntil([&] { return visible("comingSoonSheet") == nullptr; }));
}

// A favourite change the backend refuses says so for 2 s, not the
// messenger's default 4 s.
TEST(ComingSoonSheet, ARefusedFavouriteSaysSoForTwoSeconds) {
  std::vector<std::pair<QString, Millis>> shown;
  ComingSoonSheetModel::Services services;
  services.toggleTmdb = [](int64_t, std::string) -> QCoro::Task<bool> {
    throw std::runtime_error("refused");
    co_return false;
  };
  services.snackBar = [&](const QString& message, Millis duration) {
    shown.emplace_back(message, duration);
  };
  const Channel upcoming = upcomingFilm();
  ComingSoonSheetModel model(std::move(services), upcoming);
  model.toggleFavorite();
  ASSERT_TRUE(test::processEventsUntil([&] { return !shown.empty(); }));
  EXPECT_EQ(shown[0].first, AppLocalizations::instance().failedToLoadContent());
  EXPECT_EQ(shown[0].second, Millis{2000});
}

}  // namespace
}  // namespace ombrix
