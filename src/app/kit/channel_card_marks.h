#pragma once

#include <optional>
#include <string>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QVariant>

#include "base/time/date_time.h"
#include "models/channel.h"
#include "providers/stand_in_cells.h"

namespace ombrix {

class AppLocalizations;

// The layout a list gives its poster cards: a home row's style, or the plain
// poster of grids and other rows.
enum class ChannelCardStyle { plain, poster, wide, large };

// What a poster card reads of the shared cells, narrowed to its one item.
struct ChannelCardItemState {
  std::optional<WatchHistoryItem> historyById;
  std::optional<WatchHistoryItem> historyByTmdbKey;
  bool watchedIdentity = false;  // the profile's watched identities hold the item
  std::optional<DownloadItem> download;
  bool multipleSources = false;
  std::optional<std::string> sourceName;  // the name of the item's source
  bool favorite = false;                  // coming soon: the favourites hold the title
  friend bool operator==(const ChannelCardItemState&, const ChannelCardItemState&) = default;
};

// Everything one poster card shows of its item at a time: artwork and marks,
// the title area and the accessibility label. Offsets are in logical pixels
// from the artwork's edges.
struct ChannelCardMarks {
  QString title;
  int titleLines = 2;  // 1 for live channels
  bool live = false;
  QString artworkUrl;  // empty: the placeholder glyph
  QUrl artworkSource;  // the image source of `artworkUrl`
  bool backdrop = false;
  int decodeCap = 1000;       // 3840 for a backdrop
  bool coverArtwork = false;  // crop to fill (a backdrop on a wide or large card)
  bool isNew = false;
  bool watched = false;
  double progress = 0;  // 0 … 1
  bool showProgress = false;
  QString programmeTitle;
  QString sourceName;  // empty: no source chip
  bool comingSoon = false;
  bool showFavorite = false;  // the heart of a coming-soon title
  bool favorite = false;
  qreal favoriteTop = 6;
  int newEpisodes = 0;
  QString newEpisodesText;  // the badge's text
  bool showRating = false;
  QString ratingText;  // "7.5", "7,5" for French
  qreal ratingBottom = 6;
  bool downloading = false;
  double downloadFraction = 0;
  QString downloadText;  // "42%"; empty: the download glyph
  QString description;   // the large card's description
  QString subtitleLine;  // the large card's line under its title
  // What the accessible label says beside the fields above.
  double rating = 0;  // 0: none
  bool series = false;
  QString locale;  // the catalogue's: a new locale changes the label
  // Anything drawn over the artwork besides the rating: a mark, the source
  // chip, the large card's texts or a download. Without it the card makes
  // none of those items.
  bool overlay = false;
  // A live channel with a current or an upcoming programme: its 30 s clock runs.
  bool clockSchedule = false;
  friend bool operator==(const ChannelCardMarks&, const ChannelCardMarks&) = default;
};

// Within 48 hours (172,800 s) of `now` an item counts as new.
inline constexpr int64_t kChannelCardNewSeconds = 172800;

// The marks of `channel` for the current locale of `l10n`.
ChannelCardMarks channelCardMarks(const Channel& channel, const ChannelCardItemState& state,
                                  ChannelCardStyle style, DateTime now,
                                  const AppLocalizations& l10n);

// The label an assistive technology reads for the card: the title, the
// kind, the programme, the rating and the item's marks, joined. Made when
// asked for, not with the marks: it is read only while an assistive
// technology is active, and formatting its messages is a good part of a
// card's marks.
QString channelCardAccessibleLabel(const ChannelCardMarks& marks, const AppLocalizations& l10n);

// The TMDB key of an item's history ("603:movie"), or empty without a TMDB id.
std::string channelCardTmdbKey(const Channel& channel);

// The roles of every list model that shows poster cards: the role names QML
// reads and each role's value. A list model may add roles of its own from
// `kChannelCardRoleEnd` on.
enum ChannelCardRole {
  ChannelCardTitleRole = Qt::UserRole + 1,
  ChannelCardTitleLinesRole,
  ChannelCardLiveRole,
  ChannelCardArtworkUrlRole,
  ChannelCardBackdropRole,
  ChannelCardDecodeCapRole,
  ChannelCardCoverArtworkRole,
  ChannelCardIsNewRole,
  ChannelCardWatchedRole,
  ChannelCardProgressRole,
  ChannelCardShowProgressRole,
  ChannelCardProgrammeTitleRole,
  ChannelCardSourceNameRole,
  ChannelCardComingSoonRole,
  ChannelCardShowFavoriteRole,
  ChannelCardFavoriteRole,
  ChannelCardFavoriteTopRole,
  ChannelCardNewEpisodesRole,
  ChannelCardNewEpisodesTextRole,
  ChannelCardShowRatingRole,
  ChannelCardRatingTextRole,
  ChannelCardRatingBottomRole,
  ChannelCardDownloadingRole,
  ChannelCardDownloadFractionRole,
  ChannelCardDownloadTextRole,
  ChannelCardDescriptionRole,
  ChannelCardSubtitleLineRole,
  ChannelCardAccessibleLabelRole,
  ChannelCardArtworkSourceRole,
  ChannelCardOverlayRole,
  kChannelCardRoleEnd,
};
QHash<int, QByteArray> channelCardRoleNames();
QVariant channelCardRoleData(const ChannelCardMarks& marks, int role);

// The new-episodes badge: "+" and the count, "99+" from 100 on; empty below 1.
QString newEpisodeBadgeText(int64_t count);

// The large card's description lines for an artwork of `height`: none under
// 150 px, 2, and 3 from 220 px.
int channelCardDescriptionLines(qreal artworkHeight);

}  // namespace ombrix
