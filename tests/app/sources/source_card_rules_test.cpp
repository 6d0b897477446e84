// What a source card offers and asks, by the kind of source.
#include <gtest/gtest.h>

#include "app/sources/source_card_rules.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

// Each case fixes the menu, the removal wording and the swipe together, as all three depend on who
// owns the source and how many profiles use it.
TEST(SourceCardRules, MenuAndRemovalFollowTheSource) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  struct Case {
    const char* what;
    bool readOnly;
    int64_t profiles;
    bool shared;
    bool active;
    QStringList values;
    QString deleteLabel;  // empty: no delete item
    QString promptTitle;
    bool swipeable;
  };
  // The order counts too, because the collected values are compared as a list.
  const QStringList own{"share", "diagnostic", "sync",  "refresh_schedule",
                        "edit",  "toggle",     "delete"};
  const std::vector<Case> cases{
      {"own, one profile", false, 1, false, true, own, "Delete", "Remove from account", true},
      {"own, two profiles", false, 2, false, true, own, "Remove from profile",
       "Remove from profile", true},
      {"read-only, one profile",
       true,
       1,
       false,
       true,
       {"diagnostic", "sync", "refresh_schedule", "edit", "toggle"},
       "",
       "Remove from profile",
       false},
      {"read-only, three profiles",
       true,
       3,
       false,
       true,
       {"diagnostic", "sync", "refresh_schedule", "edit", "toggle", "delete"},
       "Remove from profile",
       "Remove from profile",
       true},
      {"received share",
       true,
       1,
       true,
       false,
       {"remove_share", "diagnostic", "sync", "refresh_schedule", "toggle"},
       "",
       "Remove from profile",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Source s;
    s.name = "Den";
    s.isReadOnly = c.readOnly;
    s.profileCount = c.profiles;
    s.isActive = c.active;
    // The lease ends far in the future, so the share is still running whenever the test is run.
    if (c.shared) s.share = SourceShareLease{"lease", DateTime::utc(2099)};
    QStringList values;
    // Stays empty when the menu has no delete item, which is what an empty label in a case stands
    // for.
    QString deleteLabel;
    for (const SourceCardAction& a : sourceCardActions(l10n, s)) {
      values.push_back(a.value);
      if (a.value == "delete") {
        deleteLabel = a.label;
        EXPECT_TRUE(a.destructive);
      }
      // An inactive source keeps its sync item but disabled, so the item is in the list in every
      // case.
      if (a.value == "sync") {
        EXPECT_EQ(a.enabled, c.active);
      }
      if (a.value == "toggle") {
        EXPECT_EQ(a.label, c.active ? "Disable" : "Enable");
      }
    }
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(deleteLabel, c.deleteLabel);
    EXPECT_EQ(sourceRemovalPrompt(l10n, s).title, c.promptTitle);
    EXPECT_EQ(canSwipeRemoveSource(s), c.swipeable);
  }
}

TEST(SourceCardRules, SyncDatesAndTheAccountSection) {
  // Day and month come without a leading zero, as does the hour, while minutes keep two digits:
  // 8:07.
  EXPECT_EQ(formatSourceSyncDate(DateTime::local(2026, 1, 3, 8, 7)), "3/1/2026 8:07");
  EXPECT_EQ(formatSourceSyncDate(DateTime::local(2025, 7, 9, 14, 5)), "9/7/2025 14:05");
  // An account date is read from its own fields, never moved to local time.
  EXPECT_EQ(formatAccountDate(DateTime::utc(2026, 3, 5, 23, 30)), "Mar 5, 2026");
  EXPECT_EQ(formatAccountDate(DateTime::local(2025, 12, 31)), "Dec 31, 2025");
  Source playlist;
  // The source kind is not set here; the get.php address with its username and password is enough
  // to show the account.
  playlist.url = "http://panel.test:8080/get.php?username=a&password=b&type=m3u_plus";
  EXPECT_TRUE(sourceShowsXtreamAccount(playlist));
  playlist.url = "http://panel.test/list.m3u";
  EXPECT_FALSE(sourceShowsXtreamAccount(playlist));
  // The address is still a plain playlist, so now the kind alone decides. The share set afterwards
  // overrides it and hides the account.
  playlist.sourceType = SourceKind::xtream;
  EXPECT_TRUE(sourceShowsXtreamAccount(playlist));
  playlist.share = SourceShareLease{"lease", DateTime::utc(2099)};
  EXPECT_FALSE(sourceShowsXtreamAccount(playlist));
  // Cards stand in creation order, ranked sources first.
  Source a, b, c;
  a.id = "a";
  a.createdAt = DateTime::utc(2026, 2);
  b.id = "b";
  b.createdAt = DateTime::utc(2026, 1);
  c.id = "c";
  c.createdAt = DateTime::utc(2026, 3);
  // By creation date the order is b (January), a (February), c (March), whatever order they are
  // passed in.
  const auto unranked = sourcesInPageOrder({a, b, c}, {});
  EXPECT_EQ(unranked[0].id, "b");
  EXPECT_EQ(unranked[1].id, "a");
  // The rank lifts c to the front although it is the newest; the unranked ones follow by date, so
  // b is second.
  const auto ranked = sourcesInPageOrder({a, b, c}, {{"c", 1}});
  EXPECT_EQ(ranked[0].id, "c");
  EXPECT_EQ(ranked[1].id, "b");
}

}  // namespace
}  // namespace ombrix
