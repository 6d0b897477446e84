// The application's coming-soon sheet: a row's "coming_soon_" card reaches
// it through `showComingSoonSheet`, it shows the title, and Escape closes it.
#include <gtest/gtest.h>

#include "app/home/coming_soon_sheet_model.h"
#include "support/app_walk.h"

namespace ombrix {
namespace {

class ComingSoonHost : public test::AppWalk {};

TEST_F(ComingSoonHost, TheApplicationShowsTheSheetAndEscapeClosesIt) {
  launch();
  Channel upcoming{.id = "coming_soon_77",
                   .sourceId = "",
                   .name = "The Upcoming Film",
                   .streamUrl = "",
                   .type = "movie",
                   .createdAt = DateTime::local(2026, 1, 1)};
  upcoming.tmdbId = 77;
  showComingSoonSheet(upcoming);
  ASSERT_TRUE(test::processEventsUntil([&] { return visible("comingSoonTitle") != nullptr; }))
      << "the sheet with the title";
  tap(Qt::Key_Escape);
  EXPECT_TRUE(test::processEventsUntil([&] { return visible("comingSoonSheet") == nullptr; }));
}

}  // namespace
}  // namespace ombrix
