/*
 * Turns watch-history items into the cards of a horizontal row and routes taps and keys on them to
 * the callbacks in the services. The texts and artwork of a card are not stored: data() derives
 * them from the item through continueWatchingCardTexts on each read of a role that needs them.
 * Source names are copied from the provider container at construction and then kept current by
 * subscriptions, which refresh just the source line of the existing cards. Replacing the items
 * resets the whole model.
 */
#include "app/kit/continue_watching_row_model.h"

#include <QStringList>

#include "app/kit/content_actions.h"
#include "app/kit/responsive.h"
#include "base/async/async.h"
#include "core/home/home_artwork.h"
#include "providers/source_status_cells.h"
#include "runtime/focus/tv_row_focus_memory.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// Blank text counts as absent, but text that is present comes back untrimmed: "  " gives none,
// while " a " stays " a ".
std::optional<std::string> presentText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = QString::fromStdString(*text).trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

ContinueWatchingCardTexts continueWatchingCardTexts(const WatchHistoryItem& item, bool wide,
                                                    const AppLocalizations& l10n) {
  ContinueWatchingCardTexts t;
  const std::string lang = l10n.languageCode();
  // An item without a channel is read through this empty one, so the steps below need no null
  // checks; its empty type makes the card count as not live.
  const Channel empty{.id = item.channelId,
                      .sourceId = "",
                      .name = "",
                      .streamUrl = "",
                      .type = "",
                      .createdAt = DateTime()};
  const Channel& c = item.channel ? *item.channel : empty;
  t.title = QString::fromStdString(c.localizedTitle(lang));
  if (const auto tag = item.continueWatchingEpisodeTag())
    t.episodeTag = QString::fromStdString(*tag);
  t.timeLeft = item.remainingTimeLabel(l10n);
  QStringList info;
  if (!t.episodeTag.isEmpty()) info << t.episodeTag;
  if (!t.timeLeft.isEmpty()) info << t.timeLeft;
  // Joining a list puts the separator only between parts that exist: a card with a tag and no time
  // left shows the tag alone.
  t.wideInfo = info.join(QStringLiteral(" · "));
  t.progress = item.continueWatchingProgress();
  const bool live = c.type == "live";
  std::optional<std::string> art;
  // A wide card tries the cover, then the logo, then the backdrop, skipping blank cover and logo
  // texts. Live channels and narrow cards go straight to the localized poster, which is also the
  // last resort of a wide card.
  if (wide && !live) {
    art = presentText(c.coverUrl);
    if (!art) art = presentText(c.logoUrl);
    if (!art) art = realHomeBackdrop(c, lang);
  }
  if (!art) art = c.localizedPosterImage(lang);
  t.artworkUrl = art ? QString::fromStdString(*art) : QString();
  t.containArtwork = live;
  QStringList details;
  if (!t.episodeTag.isEmpty()) details << t.episodeTag;
  if (!t.timeLeft.isEmpty()) details << t.timeLeft;
  if (item.newEpisodeCount > 0) details << l10n.newEpisodesAvailable(item.newEpisodeCount);
  t.accessibleLabel = l10n.continueWatching() + QStringLiteral(": ") + t.title;
  // Without details the label ends at the title, with no trailing comma.
  if (!details.isEmpty())
    t.accessibleLabel += QStringLiteral(", ") + details.join(QStringLiteral(", "));
  return t;
}

ContinueWatchingRowModel::ContinueWatchingRowModel(Services services, std::string rowId, bool wide,
                                                   std::vector<WatchHistoryItem> items,
                                                   QObject* parent)
    : QAbstractListModel(parent),
      services_(std::move(services)),
      rowId_(std::move(rowId)),
      wide_(wide),
      items_(std::move(items)) {
  // Without a container the source fields keep their initial values and no updates arrive.
  if (state::ProviderContainer* c = services_.container) {
    multipleSources_ = c->read(hasMultipleSourcesProvider);
    sourceNames_ = c->read(sourceNameMapProvider);
    // The listeners below capture this lambda by value, because the local ends with the
    // constructor. An empty row still announces sourcesChanged but skips dataChanged, whose last
    // index would be -1.
    auto refresh = [this] {
      emit sourcesChanged();
      if (!items_.empty()) emit dataChanged(index(0), index(count() - 1), {SourceLineRole});
    };
    subscriptions_.push_back(c->listen(hasMultipleSourcesProvider, [this, refresh](bool next) {
      // Stored before refresh, so that handlers of its signals already read the new value.
      multipleSources_ = next;
      refresh();
    }));
    subscriptions_.push_back(c->listen(
        sourceNameMapProvider, [this, refresh](const std::map<std::string, std::string>& next) {
          sourceNames_ = next;
          refresh();
        }));
  }
}

// openQuickActions hands this flag to the menu task, which may still be running when the model
// goes; false marks the model as gone.
ContinueWatchingRowModel::~ContinueWatchingRowModel() { *alive_ = false; }

void ContinueWatchingRowModel::setItems(std::vector<WatchHistoryItem> items) {
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
  // Emitted after the reset has ended, so handlers read the new count from a consistent model.
  emit countChanged();
}

QVariantMap ContinueWatchingRowModel::layout(qreal cardScale, qreal windowWidth, qreal windowHeight,
                                             qreal textScale, bool tv) const {
  ResponsiveContext c;
  c.width = windowWidth;
  c.height = windowHeight;
  c.cardScale = cardScale;
  c.textScale = textScale;
  c.isTv = tv;
  const qreal width = responsive::continueWatchingCardWidth(c);
  qreal imageHeight = 0;
  qreal rowHeight = 0;
  if (wide_) {
    const HomeCardDimensions d = HomeCardDimensions::of(c, HomeCardStyle::wide, true);
    // The image follows the 16:9 ratio of this row's own card width, and the space outside the
    // image is taken over from the standard wide card. A width of 320 gives an image of 180; if
    // the standard card has a row of 210 around an image of 150, the row becomes 180 + 60 = 240.
    imageHeight = width * 9 / 16;
    rowHeight = imageHeight + (d.rowHeight - d.imageHeight);
  } else {
    // Narrow cards take both heights unchanged, though their width still comes from
    // continueWatchingCardWidth.
    const HomeCardDimensions d = HomeCardDimensions::of(c, std::nullopt, true);
    imageHeight = d.imageHeight;
    rowHeight = d.rowHeight;
  }
  return {{"width", width},
          {"imageHeight", imageHeight},
          {"rowHeight", rowHeight},
          {"padding", responsive::horizontalPadding(c)}};
}

void ContinueWatchingRowModel::tapped(int row) {
  if (row < 0 || row >= count()) return;
  const WatchHistoryItem& item = items_[static_cast<size_t>(row)];
  if (!item.channel) return;
  // Live items go to openLive and never to the detail page, even when that callback is unset.
  if (item.isLive()) {
    if (services_.openLive) {
      services_.openLive(*item.channel,
                         item.channel->localizedTitle(AppLocalizations::instance().languageCode()));
    }
    return;
  }
  if (services_.push) services_.push(item.channel->detailRoute());
}

void ContinueWatchingRowModel::secondaryClicked(int row) { openQuickActions(row); }

void ContinueWatchingRowModel::openQuickActions(int row) {
  if (row < 0 || row >= count() || !items_[static_cast<size_t>(row)].channel) return;
  // A copy, so a callback that leads to setItems can't invalidate the channel it was given.
  const Channel channel = *items_[static_cast<size_t>(row)].channel;
  // A supplied callback replaces the built-in menu entirely.
  if (services_.quickActions) {
    services_.quickActions(channel);
    return;
  }
  detach(showQuickActionsThenReplay(channel, alive_), "continue watching quick actions");
}

// True means the key was handled here, false leaves it to the view. Previous and next swap in
// right-to-left layouts, where Key_Right leads back towards row 0.
bool ContinueWatchingRowModel::keyPressed(int row, int qtKey, bool isRepeat, bool rightToLeft) {
  const int previous = rightToLeft ? Qt::Key_Right : Qt::Key_Left;
  const int next = rightToLeft ? Qt::Key_Left : Qt::Key_Right;
  // Only a fresh press on the first card moves to the menu, so holding the key to scroll back
  // stops at that card instead of running on.
  if (qtKey == previous && !isRepeat && row == 0 && services_.moveLeftToMenu) {
    services_.moveLeftToMenu();
    return true;
  }
  // Tested before the repeat check, so a held key is swallowed at the end as well. With five
  // cards, row 4 returns true and row 3 returns false.
  if (qtKey == next) return row == count() - 1;
  // From here on a held key does nothing, so one long press can't open an item or its menu
  // repeatedly.
  if (isRepeat) return false;
  if (qtKey == Qt::Key_Select || qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) {
    tapped(row);
    return true;
  }
  if (qtKey == Qt::Key_Menu) {
    openQuickActions(row);
    return true;
  }
  return false;
}

void ContinueWatchingRowModel::focusGained(int row) { TvRowFocusMemory::remember(rowId_, row); }

int ContinueWatchingRowModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a card, and cards have no children.
  return parent.isValid() ? 0 : count();
}

QVariant ContinueWatchingRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const WatchHistoryItem& item = items_[static_cast<size_t>(index.row())];
  // This role and the source line are answered first because they need none of the card texts
  // derived below.
  if (role == NewEpisodesRole) return static_cast<qint64>(item.newEpisodeCount);
  if (role == SourceLineRole) {
    const auto it = item.channel ? sourceNames_.find(item.channel->sourceId) : sourceNames_.end();
    // An unknown source, or an item without a channel, gives a single space, so the line is never
    // an empty string for that reason.
    return it == sourceNames_.end() ? QStringLiteral(" ") : QString::fromStdString(it->second);
  }
  const ContinueWatchingCardTexts t =
      continueWatchingCardTexts(item, wide_, AppLocalizations::instance());
  switch (role) {
    case TitleRole:
      return t.title;
    case EpisodeTagRole:
      return t.episodeTag;
    case TimeLeftRole:
      return t.timeLeft;
    case WideInfoRole:
      return t.wideInfo;
    case ProgressRole:
      // Missing progress reads as 0.0 here; ShowProgressRole is what tells it apart from a real
      // zero.
      return t.progress.value_or(0.0);
    case ShowProgressRole:
      return t.progress.has_value();
    case ArtworkUrlRole:
      return t.artworkUrl;
    case ContainArtworkRole:
      return t.containArtwork;
    case AccessibleLabelRole:
      return t.accessibleLabel;
    default:
      return {};
  }
}

QHash<int, QByteArray> ContinueWatchingRowModel::roleNames() const {
  return {{TitleRole, "title"},
          {EpisodeTagRole, "episodeTag"},
          {TimeLeftRole, "timeLeft"},
          {WideInfoRole, "wideInfo"},
          {ProgressRole, "progress"},
          {ShowProgressRole, "showProgress"},
          {ArtworkUrlRole, "artworkUrl"},
          {ContainArtworkRole, "containArtwork"},
          {NewEpisodesRole, "newEpisodes"},
          {SourceLineRole, "sourceLine"},
          {AccessibleLabelRole, "accessibleLabel"}};
}

}  // namespace ombrix
