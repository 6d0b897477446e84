#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/stats/stats_records.h"

namespace ombrix {

class AppLocalizations;

// The badges of the achievements grid, made from the backend's items: the
// application's own title, description and icon for the keys it knows, the
// backend's texts and a trophy for others; a tier and a unit outside the
// known lists read as common and as no unit.

enum class AchievementTier { common, rare, epic, legendary };
enum class AchievementUnit { none, days, hours };

// "Common", "Rare", … in the catalogue's language.
QString achievementTierLabel(AchievementTier tier, const AppLocalizations& l10n);
// "#8E8E93", "#5B8DEF", "#9B6BCF", "#E0A672": the same in every theme.
const char* achievementTierColor(AchievementTier tier);
// "d", "h" or "" after each number of a progress text.
QString achievementUnitSuffix(AchievementUnit unit, const AppLocalizations& l10n);

struct AchievementBadgeProgress {
  int64_t current = 0;
  int64_t target = 0;
  AchievementUnit unit = AchievementUnit::none;
  // current / target within 0 … 1; 0 for a target below 1.
  double fraction() const;
  // "3d / 7d", "2 / 5".
  QString format(const AppLocalizations& l10n) const;
};

struct AchievementBadge {
  std::string key;
  char32_t icon = 0;  // a glyph of the Lucide font
  QString title;
  QString description;
  AchievementTier tier = AchievementTier::common;
  bool unlocked = false;
  std::optional<AchievementBadgeProgress> progress;
};

// The glyph of a locked badge (a keyhole lock).
char32_t lockedBadgeIcon();
char32_t achievementIconForKey(const std::string& key);
// The badges of the items, in the same order.
std::vector<AchievementBadge> buildAchievementBadges(const AppLocalizations& l10n,
                                                     const std::vector<AchievementItem>& items);

}  // namespace ombrix
