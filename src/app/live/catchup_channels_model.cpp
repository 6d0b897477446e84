/*
 * Offers the live categories that hold a catch-up capable channel and shows the capable channels
 * of one of them. Two listeners drive it: the first rebuilds the offer, and followFeed() then
 * points the second at the page of the category in effect. Keys, flings and direct choices meet in
 * moveTo(), which ends in followFeed() as well. The followed id also decides where paging and feed
 * retries go, while the shown channels back both the rows and the index openChannel() takes.
 */
#include "app/live/catchup_channels_model.h"

#include <algorithm>
#include <cmath>

#include <QVariantMap>

#include "app/kit/catchup_programs_sheet.h"
#include "base/async/async.h"
#include "providers/catalogue_cells.h"
#include "providers/catchup_cells.h"
#include "providers/category_page_cells.h"
#include "providers/live_category_merge_cells.h"
#include "runtime/focus/key_names.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

constexpr double kCatchupCategoryFlingSpeed = 300;
constexpr double kCatchupLoadMoreDistance = 300;

CategoryPageKey liveCategoryPageKey(const std::string& id) { return {id, std::string("live")}; }

}  // namespace

// Prefers the logo, then the cover, then the base TMDB poster, which may itself be unset; the
// caller has to handle an empty result.
std::optional<std::string> catchupChannelImageUrl(const Channel& channel) {
  if (channel.logoUrl) return channel.logoUrl;
  if (channel.coverUrl) return channel.coverUrl;
  return channel.tmdbPosterUrl.base;
}

CatchupChannelsModel::CatchupChannelsModel(CatchupChannelsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  readCategories();
}

CatchupChannelsModel::~CatchupChannelsModel() = default;

void CatchupChannelsModel::readCategories() {
  if (!services_.container) {
    status_ = Status::empty;
    return;
  }
  categories_ = services_.container->listen(
      catchupCategoriesProvider,
      [this](const state::AsyncValue<std::vector<CategoryWithChannels>>& value) {
        if (value.hasValue()) {
          offered_.clear();
          for (const CategoryWithChannels& category : *value.valueOrNull()) {
            // One capable channel is enough to offer the category; its other channels are filtered
            // out later, in followFeed(). Null channel references count as not capable.
            const bool capable =
                std::any_of(category.channels.begin(), category.channels.end(),
                            [](const ChannelRef& c) { return c && isCatchupCapable(*c); });
            if (capable) offered_.push_back(category);
          }
          status_ = offered_.empty() ? Status::empty : Status::ready;
        } else if (value.hasError()) {
          // The offer is left as it was on failure and while loading, so the category in effect
          // and its feed stay put.
          status_ = Status::failed;
        } else {
          status_ = Status::loading;
        }
        emit changed();
        followFeed();
      },
      true);
}

// The chosen category while it is offered, else the first one. If B is chosen from A, B and a
// refresh drops B, this gives A; the choice itself is kept, so B takes effect again once it
// returns.
std::optional<std::string> CatchupChannelsModel::effectiveId() const {
  if (offered_.empty()) return std::nullopt;
  if (selectedId_) {
    for (const CategoryWithChannels& c : offered_) {
      if (c.id == *selectedId_) return c.id;
    }
  }
  return offered_.front().id;
}

int CatchupChannelsModel::selectedIndex() const {
  const std::optional<std::string> id = effectiveId();
  for (size_t i = 0; id && i < offered_.size(); ++i) {
    if (offered_[i].id == *id) return static_cast<int>(i);
  }
  return -1;
}

QStringList CatchupChannelsModel::categoryNames() const {
  QStringList out;
  for (const CategoryWithChannels& c : offered_) out << QString::fromStdString(c.name);
  return out;
}

QString CatchupChannelsModel::selectedName() const {
  const int index = selectedIndex();
  return index < 0 ? QString() : QString::fromStdString(offered_[static_cast<size_t>(index)].name);
}

void CatchupChannelsModel::followFeed() {
  const std::optional<std::string> id = effectiveId();
  // A refresh of the categories that leaves the same one in effect ends here, which keeps the
  // running listener and the pages already loaded.
  if (id == feedId_) return;
  feedId_ = id;
  // The old listener goes before the rows are cleared, so the former category can no longer fill
  // them.
  feed_ = {};
  shown_.clear();
  hasMore_ = false;
  if (!id) {
    feedStatus_ = Status::empty;
    emit feedChanged();
    return;
  }
  // The channels the category record carries, while its page loads.
  std::vector<Channel> carried;
  for (const CategoryWithChannels& c : offered_) {
    if (c.id != *id) continue;
    for (const ChannelRef& channel : c.channels) {
      if (channel && isCatchupCapable(*channel)) carried.push_back(*channel);
    }
  }
  feed_ = services_.container->listen(
      categoryPageProvider(liveCategoryPageKey(*id)),
      [this, carried](const state::AsyncValue<CategoryPage>& value) {
        shown_.clear();
        if (value.hasValue()) {
          for (const ChannelRef& channel : value.valueOrNull()->channels) {
            if (channel && isCatchupCapable(*channel)) shown_.push_back(*channel);
          }
          hasMore_ = value.valueOrNull()->hasMore;
          // A page without capable channels is empty only when no more can follow: with hasMore
          // set it is ready with no rows, since a later page may still bring some.
          feedStatus_ = shown_.empty() && !hasMore_ ? Status::empty : Status::ready;
        } else if (value.hasError()) {
          hasMore_ = false;
          feedStatus_ = Status::failed;
        } else {
          // The carried channels stand in for the page, so the loading state appears only when
          // there are none.
          shown_ = carried;
          hasMore_ = false;
          feedStatus_ = shown_.empty() ? Status::loading : Status::ready;
        }
        emit feedChanged();
      },
      true);
}

QVariantList CatchupChannelsModel::channels() const {
  QVariantList out;
  const std::string language = AppLocalizations::instance().languageCode();
  const QString replay = AppLocalizations::instance().replay();
  for (const Channel& channel : shown_) {
    const QString title = QString::fromStdString(channel.localizedTitle(language));
    out.push_back(QVariantMap{
        {"title", title},
        {"imageUrl", QString::fromStdString(catchupChannelImageUrl(channel).value_or(""))},
        {"accessibleLabel", title + QStringLiteral(", ") + replay}});
  }
  return out;
}

// Ignores an index outside the offer, which lets callers step past either end without a check of
// their own.
void CatchupChannelsModel::moveTo(int index) {
  if (index < 0 || index >= static_cast<int>(offered_.size())) return;
  // Stores the id and not the index, so the choice survives a refresh that reorders the
  // categories.
  selectedId_ = offered_[static_cast<size_t>(index)].id;
  emit changed();
  followFeed();
}

void CatchupChannelsModel::selectCategory(int index) { moveTo(index); }

// On TV the key counts as handled even at the ends: forward from index 2 of 3 asks for 3, which
// moveTo() ignores, and still returns true.
bool CatchupChannelsModel::navigateKey(bool forward) {
  if (!services_.tv) return false;
  moveTo(selectedIndex() + (forward ? 1 : -1));
  return true;
}

bool CatchupChannelsModel::categoryKey(int qtKey, bool rightToLeft) {
  if (!services_.tv) return false;
  const LogicalKey key = logicalKey(qtKey, true);
  if (key != LogicalKey::arrowLeft && key != LogicalKey::arrowRight) return false;
  // Right means forward, and a right-to-left layout flips it: there right gives true != true, so
  // back, and left gives false != true, so forward.
  return navigateKey((key == LogicalKey::arrowRight) != rightToLeft);
}

// A negative velocity moves to the next category and a positive one to the previous: -450 steps
// forward, 299 does nothing and 300 is just enough. The layout direction plays no part here.
void CatchupChannelsModel::fling(double velocity) {
  if (std::abs(velocity) < kCatchupCategoryFlingSpeed || offered_.empty()) return;
  moveTo(selectedIndex() + (velocity < 0 ? 1 : -1));
}

void CatchupChannelsModel::retry() {
  if (!services_.container) return;
  services_.container->invalidate(liveCatalogueProvider);
  services_.container->invalidate(liveDirectCategoriesProvider);
}

void CatchupChannelsModel::retryFeed() {
  if (services_.container && feedId_) {
    services_.container->invalidate(categoryPageProvider(liveCategoryPageKey(*feedId_)));
  }
}

// Reloads the catalogue and the followed page, whereas retry() renews the sources of the category
// list and leaves the page alone.
void CatchupChannelsModel::refresh() {
  if (!services_.container) return;
  services_.container->invalidate(liveCatalogueProvider);
  retryFeed();
}

void CatchupChannelsModel::scrollEnded(double maxExtent, double position) {
  if (!hasMore_ || !feedId_ || !services_.container) return;
  // Loads more when less than 300 remains: at an extent of 2000, position 1750 leaves 250 and
  // loads, while 1700 leaves exactly 300 and does not. Scrolling past the end counts as 0.
  if (std::max(0.0, maxExtent - position) >= kCatchupLoadMoreDistance) return;
  detach(services_.container->read(categoryPageProvider(liveCategoryPageKey(*feedId_)).notifier())
             .loadMore(),
         "catchup");
}

// The index refers to the filtered rows in the order channels() returns them, not to the
// category's full page.
void CatchupChannelsModel::openChannel(int index) {
  if (index < 0 || index >= static_cast<int>(shown_.size())) return;
  const Channel& channel = shown_[static_cast<size_t>(index)];
  // A supplied handler replaces the programme sheet entirely.
  if (services_.openChannel) {
    services_.openChannel(this, channel);
    return;
  }
  detach(showCatchupProgramsSheet(channel, this), "catchup");
}

}  // namespace ombrix
