/*
 * Works out what a poster card shows, as plain values, from a channel, its history and download
 * state, the card style and the current time. channelCardMarks does the deciding and its steps
 * build on each other: new episodes decide watched, watched decides progress and the new mark, and
 * the overlay flag sums up the results. The role functions then hand those values to a model's
 * views by name, and the accessible label is put together from the same values on request. No
 * state is kept between calls, so a change of time, language or history needs the marks computed
 * again.
 */
#include "app/kit/channel_card_marks.h"

#include <algorithm>
#include <cmath>

#include <QLocale>
#include <QStringList>

#include "core/home/home_artwork.h"
#include "runtime/images/network_images.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// One decimal; the decimal point a comma for French.
QString posterRatingText(double rating, const std::string& languageCode) {
  // A rating of 7.46 becomes "7.5", or "7,5" when the language code is exactly "fr".
  QString text = QString::number(rating, 'f', 1);
  if (languageCode == "fr") text.replace('.', ',');
  return text;
}

// Missing and blank text both come out empty, so callers need only test isEmpty.
QString trimmedText(const std::optional<std::string>& text) {
  return text ? QString::fromStdString(*text).trimmed() : QString();
}

}  // namespace

// Parts are joined in a fixed order and absent ones are skipped, so no stray commas appear. The
// kind is always spoken, with live taking precedence over series and everything else counted as a
// film.
QString channelCardAccessibleLabel(const ChannelCardMarks& m, const AppLocalizations& l10n) {
  QStringList label;
  if (!m.title.isEmpty()) label << m.title;
  label << (m.live ? l10n.liveTV() : m.series ? l10n.series() : l10n.movies());
  if (!m.programmeTitle.isEmpty()) label << m.programmeTitle;
  // Tests the rating itself, not showRating, so a large card, which has no pill, still has its
  // rating read out.
  if (m.rating > 0)
    label << l10n.ratingValue(QLocale(l10n.localeName()).toString(m.rating, 'f', 1));
  if (m.watched) label << l10n.watched();
  // Gives the real count, while the visible badge stops at "99+".
  if (m.newEpisodes >= 1) label << l10n.newEpisodesAvailable(m.newEpisodes);
  if (m.showProgress) label << l10n.percentWatched(std::lround(m.progress * 100));
  return label.join(QStringLiteral(", "));
}

// The type is part of the key because TMDB numbers films and series separately: id 42 of type
// "series" gives "42:series". Without an id the key is empty.
std::string channelCardTmdbKey(const Channel& channel) {
  if (!channel.tmdbId) return {};
  return std::to_string(*channel.tmdbId) + ":" + channel.type;
}

ChannelCardMarks channelCardMarks(const Channel& channel, const ChannelCardItemState& state,
                                  ChannelCardStyle style, DateTime now,
                                  const AppLocalizations& l10n) {
  const std::string lang = l10n.languageCode();
  ChannelCardMarks m;
  m.live = channel.isLive();
  m.title = QString::fromStdString(channel.localizedTitle(lang));
  m.titleLines = m.live ? 1 : 2;
  const bool wideStyle = style == ChannelCardStyle::wide || style == ChannelCardStyle::large;
  const bool large = style == ChannelCardStyle::large;

  std::optional<std::string> artwork;
  // Only wide and large cards that are not live look for a backdrop. If there is none, the poster
  // is used and backdrop stays false, which also keeps the lower decode cap and leaves
  // coverArtwork off.
  if (wideStyle && !m.live) {
    artwork = realHomeBackdrop(channel, lang);
    m.backdrop = artwork.has_value();
  }
  if (!artwork) artwork = channel.localizedPosterImage(lang);
  m.artworkUrl = artwork ? QString::fromStdString(*artwork) : QString();
  m.artworkSource = networkImageSourceOf(m.artworkUrl);
  m.decodeCap = m.backdrop ? 3840 : 1000;
  m.coverArtwork = wideStyle && m.backdrop;

  double historyProgress = 0;
  bool historyWatched = false;
  if (!m.live) {
    // An entry found by id wins outright; the one found by TMDB key is read only when there is
    // none, and the two are not merged.
    const std::optional<WatchHistoryItem>& entry =
        state.historyById ? state.historyById : state.historyByTmdbKey;
    if (entry) {
      // A duration below one second leaves progress at 0 and avoids dividing by zero.
      if (entry->durationSeconds >= 1) {
        historyProgress = static_cast<double>(entry->progressSeconds) /
                          static_cast<double>(entry->durationSeconds);
      }
      historyWatched = entry->isWatchedOnCard();
      // A negative count is treated as none.
      m.newEpisodes = static_cast<int>(std::max<int64_t>(0, entry->newEpisodeCount));
    }
  }
  // New episodes cancel the watched mark: a finished series with 3 new ones is not watched, so its
  // progress can show again. newEpisodes must therefore be set before this line.
  m.watched = !m.live && m.newEpisodes < 1 && (state.watchedIdentity || historyWatched);
  // Live cards take the progress of the running programme at `now`, others that of the history.
  // The clamp keeps odd positions in range: 130 seconds of 120 gives 1.
  m.progress = std::clamp(
      m.live ? channel.currentProgramProgress(now).value_or(0) : historyProgress, 0.0, 1.0);
  m.showProgress = m.progress > 0 && !m.watched;
  m.programmeTitle = trimmedText(channel.currentProgramTitle());
  // The source is named only where several exist, so with a single source the field stays empty
  // and takes no room at the lower edge.
  if (state.multipleSources && state.sourceName) {
    m.sourceName = QString::fromStdString(*state.sourceName);
  }
  m.comingSoon = channel.isComingSoon();
  // Times are in microseconds, hence the factor of 1000000. An item exactly at the age limit is no
  // longer new, one dated in the future is, and a watched one never is.
  m.isNew = !m.watched && channel.createdAt.microsecondsSinceEpoch() >
                              now.microsecondsSinceEpoch() - kChannelCardNewSeconds * 1000000;

  const double rating = channel.tmdbRating.value_or(0);
  // Large cards put the rating in their subtitle line instead, and ratingText is filled even when
  // the pill is off.
  m.showRating = !large && !m.live && rating > 0;
  m.ratingText = rating > 0 ? posterRatingText(rating, lang) : QString();
  // The first match wins, so the pill clears the tallest mark below it: a coming-soon item that
  // also has a source name gets 28, not 26.
  m.ratingBottom = m.comingSoon ? 28 : !m.sourceName.isEmpty() ? 26 : m.showProgress ? 8 : 6;
  m.showFavorite = m.comingSoon && channel.tmdbId.has_value();
  // The state's favourite flag passes through only when the favourite mark is shown; elsewhere it
  // reads false.
  m.favorite = m.showFavorite && state.favorite;
  // Moves down from 6 to 38 when the new-episodes badge is present.
  m.favoriteTop = m.newEpisodes >= 1 ? 38 : 6;
  m.newEpisodesText = newEpisodeBadgeText(m.newEpisodes);

  if (state.download && state.download->status == DownloadStatus::downloading) {
    m.downloading = true;
    const DownloadItem& d = *state.download;
    m.downloadFraction =
        d.totalBytes < 1
            ? 0
            : std::clamp(static_cast<double>(d.downloadedBytes) / static_cast<double>(d.totalBytes),
                         0.0, 1.0);
    if (m.downloadFraction > 0) {
      m.downloadText = QString::number(std::lround(m.downloadFraction * 100)) + QLatin1Char('%');
    }
  }

  if (large) {
    m.description = trimmedText(channel.localizedDescription(lang));
    if (m.live) {
      m.subtitleLine = m.programmeTitle;
    } else {
      // Only the parts that exist are joined, for example "Drama · 2021 · ★ 7.5", or just "2021"
      // when there is no genre or rating.
      QStringList parts;
      const std::vector<std::string> genres = channel.localizedGenreNames(lang);
      if (!genres.empty()) parts << QString::fromStdString(genres.front());
      if (channel.tmdbYear) parts << QString::number(*channel.tmdbYear);
      if (rating > 0) parts << QStringLiteral("★ ") + posterRatingText(rating, lang);
      m.subtitleLine = parts.join(QStringLiteral(" · "));
    }
  }

  m.rating = rating;
  m.series = channel.type == "series";
  m.locale = l10n.localeName();

  // Decides whether a card makes its marks layer at all, so a new mark drawn there has to be added
  // here or it will not appear on cards without another mark. The rating is left out, as the
  // chrome draws it. It reads fields set above and must stay after them.
  m.overlay = m.isNew || m.comingSoon || m.showFavorite || !m.newEpisodesText.isEmpty() ||
              m.watched || m.showProgress || !m.sourceName.isEmpty() || large || m.downloading;
  // A guide holding only future programmes counts too, although nothing is on at the moment.
  m.clockSchedule = m.live && channel.epg &&
                    (channel.epg->currentProgram || !channel.epg->futurePrograms.empty());
  return m;
}

// Has to stay in step with channelCardRoleData: a role named here without a case there yields an
// invalid QVariant. rating, series, locale and clockSchedule have no role of their own.
QHash<int, QByteArray> channelCardRoleNames() {
  return {{ChannelCardTitleRole, "title"},
          {ChannelCardTitleLinesRole, "titleLines"},
          {ChannelCardLiveRole, "live"},
          {ChannelCardArtworkUrlRole, "artworkUrl"},
          {ChannelCardBackdropRole, "backdrop"},
          {ChannelCardDecodeCapRole, "decodeCap"},
          {ChannelCardCoverArtworkRole, "coverArtwork"},
          {ChannelCardIsNewRole, "isNew"},
          {ChannelCardWatchedRole, "watched"},
          {ChannelCardProgressRole, "progress"},
          {ChannelCardShowProgressRole, "showProgress"},
          {ChannelCardProgrammeTitleRole, "programmeTitle"},
          {ChannelCardSourceNameRole, "sourceName"},
          {ChannelCardComingSoonRole, "comingSoon"},
          {ChannelCardShowFavoriteRole, "showFavorite"},
          {ChannelCardFavoriteRole, "favorite"},
          {ChannelCardFavoriteTopRole, "favoriteTop"},
          {ChannelCardNewEpisodesRole, "newEpisodes"},
          {ChannelCardNewEpisodesTextRole, "newEpisodesText"},
          {ChannelCardShowRatingRole, "showRating"},
          {ChannelCardRatingTextRole, "ratingText"},
          {ChannelCardRatingBottomRole, "ratingBottom"},
          {ChannelCardDownloadingRole, "downloading"},
          {ChannelCardDownloadFractionRole, "downloadFraction"},
          {ChannelCardDownloadTextRole, "downloadText"},
          {ChannelCardDescriptionRole, "description"},
          {ChannelCardSubtitleLineRole, "subtitleLine"},
          {ChannelCardAccessibleLabelRole, "accessibleLabel"},
          {ChannelCardArtworkSourceRole, "artworkSource"},
          {ChannelCardOverlayRole, "overlay"}};
}

QVariant channelCardRoleData(const ChannelCardMarks& m, int role) {
  switch (role) {
    case ChannelCardTitleRole:
      return m.title;
    case ChannelCardTitleLinesRole:
      return m.titleLines;
    case ChannelCardLiveRole:
      return m.live;
    case ChannelCardArtworkUrlRole:
      return m.artworkUrl;
    case ChannelCardBackdropRole:
      return m.backdrop;
    case ChannelCardDecodeCapRole:
      return m.decodeCap;
    case ChannelCardCoverArtworkRole:
      return m.coverArtwork;
    case ChannelCardIsNewRole:
      return m.isNew;
    case ChannelCardWatchedRole:
      return m.watched;
    case ChannelCardProgressRole:
      return m.progress;
    case ChannelCardShowProgressRole:
      return m.showProgress;
    case ChannelCardProgrammeTitleRole:
      return m.programmeTitle;
    case ChannelCardSourceNameRole:
      return m.sourceName;
    case ChannelCardComingSoonRole:
      return m.comingSoon;
    case ChannelCardShowFavoriteRole:
      return m.showFavorite;
    case ChannelCardFavoriteRole:
      return m.favorite;
    case ChannelCardFavoriteTopRole:
      return m.favoriteTop;
    case ChannelCardNewEpisodesRole:
      return m.newEpisodes;
    case ChannelCardNewEpisodesTextRole:
      return m.newEpisodesText;
    case ChannelCardShowRatingRole:
      return m.showRating;
    case ChannelCardRatingTextRole:
      return m.ratingText;
    case ChannelCardRatingBottomRole:
      return m.ratingBottom;
    case ChannelCardDownloadingRole:
      return m.downloading;
    case ChannelCardDownloadFractionRole:
      return m.downloadFraction;
    case ChannelCardDownloadTextRole:
      return m.downloadText;
    case ChannelCardDescriptionRole:
      return m.description;
    case ChannelCardSubtitleLineRole:
      return m.subtitleLine;
    case ChannelCardAccessibleLabelRole:
      // Built on each request with the shared localizations instance, not with the one the marks
      // were computed from.
      return channelCardAccessibleLabel(m, AppLocalizations::instance());
    case ChannelCardArtworkSourceRole:
      return m.artworkSource;
    case ChannelCardOverlayRole:
      return m.overlay;
    default:
      return {};
  }
}

// 0 gives no text, 7 gives "+7", 99 gives "+99", and from 100 on it is "99+". The empty result is
// what keeps the badge out of the overlay test.
QString newEpisodeBadgeText(int64_t count) {
  if (count < 1) return {};
  return count >= 100 ? QStringLiteral("99+") : QStringLiteral("+") + QString::number(count);
}

// Below 150 there is no description, from 150 up to 220 two lines, and from 220 three.
int channelCardDescriptionLines(qreal artworkHeight) {
  if (artworkHeight < 150) return 0;
  return artworkHeight >= 220 ? 3 : 2;
}

}  // namespace ombrix
