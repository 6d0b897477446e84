/*
 * Turns the shown channel, the loaded detail record and the ratings cell into the strings, lists
 * and numbers the title page displays. Each getter computes its answer afresh from the current
 * state and changes nothing. With no channel shown, the texts and lists come back empty and the
 * numeric id is 0, so a view can read them before loading ends. The two synopsis methods also
 * depend on the font and space the caller passes in, and must measure alike to agree.
 */
#include "app/details/channel_detail_screen_model.h"

#include "app/details/channel_detail_values.h"
#include "app/details/detail_page_services.h"
#include "app/details/synopsis_fit.h"
#include "app/kit/app_context.h"
#include "app/kit/playback_launch.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "base/logging/log_categories.h"
#include "core/details/detail_page_rules.h"
#include "core/details/episode_variants.h"
#include "core/details/series_episode_selection.h"
#include "core/preferences/token_storage.h"
#include "core/series_freshness/series_freshness_repository.h"
#include "core/sources/source_priority.h"
#include "providers/series_history_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/source_status_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_imdb_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/title_related_cells.h"
#include "providers/title_versions_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/router/router_model.h"

// The title page's texts, derived from the shown channel and its record.
namespace ombrix {

namespace {

using channel_detail_values::q;

constexpr double kSynopsisLineHeight = 1.4;

}  // namespace

// A missing channel and an unrecognised type both count as a movie, so callers that need a real
// film must check more than this.
ChannelDetailScreenModel::TitleKind ChannelDetailScreenModel::titleKind() const {
  const Channel* ch = shown();
  if (!ch) return TitleKind::movie;
  if (ch->type == "series") return TitleKind::series;
  if (ch->type == "live") return TitleKind::live;
  return TitleKind::movie;
}

QString ChannelDetailScreenModel::title() const {
  return shown() ? q(shown()->localizedTitle(language())) : QString();
}

QString ChannelDetailScreenModel::logoUrl() const {
  if (!shown() || !detailUsesLogo(textScale_)) return {};
  return q(shown()->localizedLogoImage(language()));
}

// The text scale is tested again because logoUrl() is also empty when the scale rules logos out.
// Without that test the title would be held back until the record settles, waiting for a logo that
// cannot be shown.
bool ChannelDetailScreenModel::titlePending() const {
  return shown() && logoUrl().isEmpty() && contentKey() && !recordSettled_ &&
         detailUsesLogo(textScale_);
}

QString ChannelDetailScreenModel::backdropUrl() const {
  return shown() ? q(shown()->localizedBackdropImage(language())) : QString();
}

QString ChannelDetailScreenModel::year() const {
  return shown() ? q(detailFacts(*shown()).year) : QString();
}

QString ChannelDetailScreenModel::runtime() const {
  return shown() ? q(detailFacts(*shown()).runtime) : QString();
}

QString ChannelDetailScreenModel::certification() const {
  return shown() ? q(detailFacts(*shown()).certification) : QString();
}

namespace {

// The keys are what the view looks up by name, so renaming one here breaks its reader without a
// compile error.
QVariantList ratingMaps(const std::vector<ContentRating>& list) {
  QVariantList out;
  for (const ContentRating& r : list) {
    out.push_back(QVariantMap{{QStringLiteral("provider"), q(r.provider)},
                              {QStringLiteral("label"), q(r.label)},
                              {QStringLiteral("kind"), q(r.kind)},
                              {QStringLiteral("score"), r.score},
                              {QStringLiteral("scale"), static_cast<qlonglong>(r.scale)},
                              {QStringLiteral("displayScore"), q(r.displayScore())}});
  }
  return out;
}

}  // namespace

QVariantList ChannelDetailScreenModel::ratings() const {
  if (!shown()) return {};
  return ratingMaps(detailRatings(ratingsCell_ ? &*ratingsCell_ : nullptr,
                                  record_ ? &*record_ : nullptr, *shown()));
}

QVariantList ChannelDetailScreenModel::tvRatings() const {
  if (!shown()) return {};
  return ratingMaps(tvRatingsForDisplay(detailRatings(ratingsCell_ ? &*ratingsCell_ : nullptr,
                                                      record_ ? &*record_ : nullptr, *shown())));
}

QString ChannelDetailScreenModel::ratingValue() const {
  if (!shown() || !shown()->ratingValue || shown()->ratingValue->empty()) return {};
  return q(shown()->ratingValue);
}

// Compares the type text itself rather than titleKind(), so an unrecognised type, which
// titleKind() calls a movie, gets no entry. An id of 0 or below is refused too.
bool ChannelDetailScreenModel::communityEntry() const {
  const Channel* ch = shown();
  return ch && ch->tmdbId && *ch->tmdbId > 0 && (ch->type == "movie" || ch->type == "series");
}

qlonglong ChannelDetailScreenModel::tmdbId() const {
  return shown() && shown()->tmdbId ? *shown()->tmdbId : 0;
}

QStringList ChannelDetailScreenModel::genres() const {
  QStringList out;
  if (!shown()) return out;
  // Once a record is present its genres are used alone. An empty list from it is not filled from
  // the channel.
  const std::vector<std::string> names =
      record_ ? genresFromDetail(*record_, language()) : shown()->localizedGenreNames(language());
  for (const auto& name : names) out << q(name);
  return out;
}

QString ChannelDetailScreenModel::synopsis() const {
  return shown() ? q(shown()->localizedDescription(language())) : QString();
}

QString ChannelDetailScreenModel::stickyResume() const {
  // The movie kind also covers the case of no channel, so it is the progress checks that keep the
  // text empty then.
  if (titleKind() != TitleKind::movie || !filmProgress_ || !filmProgress_->hasResumePosition()) {
    return {};
  }
  return AppLocalizations::instance().resume() + QStringLiteral(" · ") +
         q(formatStickyPosition(filmProgress_->progressSeconds));
}

double ChannelDetailScreenModel::backdropScaleAt(double scrollOffset) const {
  if (!layout_.backdropScales || PlatformSettings::instance().reducedMotion()) return 1.0;
  return detailBackdropScale(scrollOffset, layout_.collapseOffset);
}

// The line count comes from the full height, while the fitting step gets 16 less: for a maxHeight
// of 200, lines are counted in 200 and sentences fitted in 184. A height with no room for one line
// gives empty text.
QString ChannelDetailScreenModel::tvSynopsisText(double maxHeight, double maxWidth,
                                                 const QFont& font) const {
  const TextLayoutSynopsisMeasure measure(font, kSynopsisLineHeight);
  const int lines = synopsisLines(maxHeight, measure.lineHeight());
  if (lines < 1) return {};
  return fitCompleteSentences(synopsis(), measure, lines, maxHeight - 16, maxWidth);
}

// Must use the same font measure and line height as tvSynopsisText(), or the view's line limit
// would differ from the one the text was cut for. A count below 1 is returned as it is.
int ChannelDetailScreenModel::tvSynopsisLines(double maxHeight, const QFont& font) const {
  const TextLayoutSynopsisMeasure measure(font, kSynopsisLineHeight);
  return synopsisLines(maxHeight, measure.lineHeight());
}
}  // namespace ombrix
