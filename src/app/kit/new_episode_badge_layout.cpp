/*
 * Derives the badge's text and sizes on demand from the count alone, so one changed signal covers
 * all properties.
 */
#include "app/kit/new_episode_badge_layout.h"

#include "app/kit/channel_card_marks.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

void NewEpisodeBadgeLayout::setCount(int count) {
  if (count == count_) return;
  count_ = count;
  emit changed();
}

QString NewEpisodeBadgeLayout::label() const { return newEpisodeBadgeText(count_); }

int NewEpisodeBadgeLayout::cardWidth() const {
  if (!shown()) return 0;
  // A count of 12 gives "+12", three characters: 40 wide, and with two back cards 46 by 29 in all.
  return label().size() <= 2 ? 32 : 40;
}

int NewEpisodeBadgeLayout::backCards() const {
  if (count_ <= 1) return 0;
  return count_ == 2 ? 1 : 2;
}

QString NewEpisodeBadgeLayout::accessibleName() const {
  if (!shown()) return {};
  return AppLocalizations::instance().newEpisodesAvailable(count_);
}

}  // namespace ombrix
