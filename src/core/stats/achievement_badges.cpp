/*
 * Turns the backend's achievement items into badges ready for display. buildAchievementBadges
 * looks up the item's key in a fixed table for title, description and icon, falls back to the
 * item's own texts, and maps the tier and unit strings to enums through tierOf and unitOf. Text
 * comes from the AppLocalizations object passed in, so badges hold strings in the language of that
 * moment and must be built again to show another. No state is kept between calls.
 */
#include "core/stats/achievement_badges.h"

#include <algorithm>

#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

using Text = QString (AppLocalizations::*)() const;

// The texts are pointers to AppLocalizations methods rather than strings, so the table can be
// constexpr and one row serves whichever localisation object is passed in.
struct KnownAchievement {
  const char* key;
  char32_t icon;
  Text title;
  Text description;
};

// "first_steps" takes the play glyph of the icon font the application
// bundles.
constexpr KnownAchievement kKnownAchievements[] = {
    {"first_link", lucide::link, &AppLocalizations::achFirstLink,
     &AppLocalizations::achFirstLinkDesc},
    {"first_steps", lucide::play, &AppLocalizations::achFirstSteps,
     &AppLocalizations::achFirstStepsDesc},
    {"movie_buff", lucide::clapperboard, &AppLocalizations::achMovieBuff,
     &AppLocalizations::achMovieBuffDesc},
    {"cinephile", lucide::film, &AppLocalizations::achCinephile,
     &AppLocalizations::achCinephileDesc},
    {"binge_watcher", lucide::tvMinimal, &AppLocalizations::achBingeWatcher,
     &AppLocalizations::achBingeWatcherDesc},
    {"time_lord", lucide::hourglass, &AppLocalizations::achTimeLord,
     &AppLocalizations::achTimeLordDesc},
    {"marathon_runner", lucide::footprints, &AppLocalizations::achMarathonRunner,
     &AppLocalizations::achMarathonRunnerDesc},
    {"on_fire", lucide::flame, &AppLocalizations::achOnFire, &AppLocalizations::achOnFireDesc},
    {"streak_master", lucide::zap, &AppLocalizations::achStreakMaster,
     &AppLocalizations::achStreakMasterDesc},
    {"genre_explorer", lucide::compass, &AppLocalizations::achGenreExplorer,
     &AppLocalizations::achGenreExplorerDesc},
    {"tv_devotee", lucide::tvMinimal, &AppLocalizations::achTvDevotee,
     &AppLocalizations::achTvDevoteeDesc},
    {"century_club", lucide::partyPopper, &AppLocalizations::achCenturyClub,
     &AppLocalizations::achCenturyClubDesc},
    {"beta_pioneer", lucide::flaskConical, &AppLocalizations::achBetaPioneer,
     &AppLocalizations::achBetaPioneerDesc},
    {"night_owl", lucide::moonStar, &AppLocalizations::achNightOwl,
     &AppLocalizations::achNightOwlDesc},
    {"top_of_the_world", lucide::trophy, &AppLocalizations::achTopOfTheWorld,
     &AppLocalizations::achTopOfTheWorldDesc},
    {"veteran", lucide::medal, &AppLocalizations::achVeteran, &AppLocalizations::achVeteranDesc},
    {"perfectionist", lucide::checkCheck, &AppLocalizations::achPerfectionist,
     &AppLocalizations::achPerfectionistDesc},
    {"mad_clicker", lucide::mouse, &AppLocalizations::achMadClicker,
     &AppLocalizations::achMadClickerDesc},
};

const KnownAchievement* knownAchievement(const std::string& key) {
  for (const KnownAchievement& known : kKnownAchievements) {
    // Comparing a std::string with a C string compares the characters, so the match is exact and
    // case-sensitive. The returned pointer refers to the static table and stays valid.
    if (key == known.key) return &known;
  }
  return nullptr;
}

// Exact lower-case names are matched; "common", an empty text and an unknown tier all end at the
// last return.
AchievementTier tierOf(const std::string& tier) {
  if (tier == "rare") return AchievementTier::rare;
  if (tier == "epic") return AchievementTier::epic;
  if (tier == "legendary") return AchievementTier::legendary;
  return AchievementTier::common;
}

AchievementUnit unitOf(const std::string& unit) {
  if (unit == "days") return AchievementUnit::days;
  if (unit == "hours") return AchievementUnit::hours;
  return AchievementUnit::none;
}

}  // namespace

QString achievementTierLabel(AchievementTier tier, const AppLocalizations& l10n) {
  switch (tier) {
    case AchievementTier::common:
      return l10n.tierCommon();
    case AchievementTier::rare:
      return l10n.tierRare();
    case AchievementTier::epic:
      return l10n.tierEpic();
    case AchievementTier::legendary:
      return l10n.tierLegendary();
  }
  // Reached only by an enum value outside the four cases; leaving out a default label lets
  // compilers warn when a new tier is not handled.
  return l10n.tierCommon();
}

const char* achievementTierColor(AchievementTier tier) {
  switch (tier) {
    case AchievementTier::common:
      return "#8E8E93";
    case AchievementTier::rare:
      return "#5B8DEF";
    case AchievementTier::epic:
      return "#9B6BCF";
    case AchievementTier::legendary:
      return "#E0A672";
  }
  return "#8E8E93";
}

QString achievementUnitSuffix(AchievementUnit unit, const AppLocalizations& l10n) {
  switch (unit) {
    case AchievementUnit::none:
      return {};
    case AchievementUnit::days:
      return l10n.unitDays();
    case AchievementUnit::hours:
      return l10n.unitHours();
  }
  return {};
}

double AchievementBadgeProgress::fraction() const {
  // Guards the division against zero and keeps a negative target from flipping the sign. Otherwise
  // 3 of 7 gives about 0.43, 9 of 7 is clamped to 1 and -2 of 5 to 0.
  if (target < 1) return 0;
  return std::clamp(static_cast<double>(current) / static_cast<double>(target), 0.0, 1.0);
}

QString AchievementBadgeProgress::format(const AppLocalizations& l10n) const {
  // The same suffix follows both numbers: 3 and 7 in days become "3d" and "7d" when the
  // catalogue's day unit is "d", and achProgress joins them.
  const QString suffix = achievementUnitSuffix(unit, l10n);
  return l10n.achProgress(QString::number(current) + suffix, QString::number(target) + suffix);
}

char32_t lockedBadgeIcon() { return lucide::lockKeyhole; }

char32_t achievementIconForKey(const std::string& key) {
  const KnownAchievement* known = knownAchievement(key);
  // The trophy is also the table icon of "top_of_the_world", so the glyph alone does not reveal an
  // unknown key.
  return known ? known->icon : lucide::trophy;
}

std::vector<AchievementBadge> buildAchievementBadges(const AppLocalizations& l10n,
                                                     const std::vector<AchievementItem>& items) {
  std::vector<AchievementBadge> out;
  out.reserve(items.size());
  for (const AchievementItem& item : items) {
    AchievementBadge badge;
    badge.key = item.key;
    badge.icon = achievementIconForKey(item.key);
    if (const KnownAchievement* known = knownAchievement(item.key)) {
      // The inner parentheses are required, since a call binds tighter than the .* operator.
      badge.title = (l10n.*known->title)();
      badge.description = (l10n.*known->description)();
    } else {
      badge.title = QString::fromStdString(item.name);
      badge.description = QString::fromStdString(item.description);
    }
    badge.tier = tierOf(item.tier);
    badge.unlocked = item.unlocked;
    // Without progress the badge's optional stays empty, which is distinct from a progress of 0 of
    // 0.
    if (item.progress) {
      badge.progress = AchievementBadgeProgress{item.progress->current, item.progress->target,
                                                unitOf(item.progress->unit)};
    }
    out.push_back(std::move(badge));
  }
  return out;
}

}  // namespace ombrix
