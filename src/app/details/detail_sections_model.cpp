/*
 * Fills the related rows under a title page and carries clicks on them back out as routes or video
 * launches. A title arrives through setTitle, either directly or from onPage when the attached
 * page reports a change. setTitle renews the subscriptions for that title, and each notification
 * from them runs read, which rebuilds the lists from the providers' current values and emits
 * changed. The container must be in services_ before setTitle runs, because without it neither
 * cards nor subscriptions are created.
 */
#include "app/details/detail_sections_model.h"

#include <QVariantMap>

#include "app/details/channel_detail_screen_model.h"
#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/details/video_launcher.h"
#include "providers/credits_cells.h"
#include "providers/title_related_cells.h"
#include "providers/title_versions_cells.h"
#include "providers/videos_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/router/router_model.h"

namespace ombrix {

// The order of the tests matters. Id "tmdb:42" with type "movie" and TMDB id 42 gives
// "/detail/movie/42", but an item with a catalogue id goes to its channel page even when it has a
// TMDB id.
std::optional<std::string> similarTitleRoute(const Channel& item) {
  if (item.id.starts_with("coming_soon_")) return std::nullopt;
  if (item.id.starts_with("tmdb:") && item.tmdbId) {
    return "/detail/" + item.type + "/" + std::to_string(*item.tmdbId);
  }
  return "/channel/" + item.id;
}

// Here the TMDB id wins whatever the item's own id looks like: id "abc", type "movie" and TMDB id
// 7 give "/detail/movie/7", where similarTitleRoute would give "/channel/abc".
std::string collectionPartRoute(const Channel& part) {
  if (part.tmdbId) return "/detail/" + part.type + "/" + std::to_string(*part.tmdbId);
  return "/channel/" + part.id;
}

DetailSectionsModel::DetailSectionsModel(QObject* parent) : QObject(parent) {}

// When these services already hold a container, onPage leaves them as they are.
DetailSectionsModel::DetailSectionsModel(DetailSectionsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

DetailSectionsModel::~DetailSectionsModel() = default;

// Builds both card rows for the current title. It needs channelId_ to be set already, since the
// focus row id contains it: "similar:" and "abc" give "similar:abc".
void DetailSectionsModel::wireServices() {
  if (!services_.container) return;
  auto cardServices = [this](const char* row, bool similar) {
    ChannelCardsModel::Services s;
    s.container = services_.container;
    // The flag selects the route rule. A similar title without a route ignores the activation.
    s.activate = [this, similar](int, const Channel& item) {
      if (similar) {
        if (const auto route = similarTitleRoute(item)) navigate(*route);
      } else {
        navigate(collectionPartRoute(item));
      }
    };
    s.navigateUp = [this] { focusUp(); };
    s.focusRowId = std::string(row) + channelId_;
    return s;
  };
  collectionCards_ = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Poster,
                                                         cardServices("collection:", false));
  similarCards_ = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Poster,
                                                      cardServices("similar:", true));
}

void DetailSectionsModel::setPage(ChannelDetailScreenModel* page) {
  if (page_ == page) return;
  // Removes just the connections from the old page to this model, so its later changes no longer
  // reach onPage.
  if (page_) disconnect(page_, nullptr, this, nullptr);
  page_ = page;
  if (page_) {
    connect(page_, &ChannelDetailScreenModel::changed, this, [this] { onPage(); });
  }
  // Called at once, because the page may already have its title and might not signal again.
  onPage();
  emit pageChanged();
}

void DetailSectionsModel::onPage() {
  // A page can be attached before its container or title exists; its next changed signal leads
  // back here.
  if (!page_ || !page_->container() || !page_->shownTitle()) return;
  if (!services_.container) {
    services_.container = page_->container();
    services_.tv = page_->tv();
    services_.language = AppLocalizations::instance().languageCode();
    // The stored callback can outlive the page, so it holds a guarded pointer and drops the route
    // once the page or its router is gone.
    QPointer<ChannelDetailScreenModel> page = page_;
    services_.navigate = [page](const std::string& route) {
      if (page && page->content() && page->content()->router()) {
        page->content()->router()->push(QString::fromStdString(route));
      }
    };
    services_.launchVideo = [](const std::string& url) {
      detach(VideoLauncher().launch(url), "detail video");
    };
    services_.resetAndLaunchVideo = [](const std::string& url) {
      // The lambda captures nothing and takes the link by value. Its closure is a temporary that
      // is gone while the coroutine may still be suspended, whereas parameters are kept in the
      // coroutine's frame.
      detach(
          [](std::string link) -> QCoro::Task<void> {
            // Awaited first, so that the launch that follows no longer finds a remembered
            // application.
            co_await VideoLauncher::resetPreference();
            co_await VideoLauncher().launch(std::move(link));
          }(url),
          "detail video");
    };
  }
  const Channel& title = *page_->shownTitle();
  setTitle(title.id, page_->contentKey(), title.isLive());
}

void DetailSectionsModel::setTitle(std::string channelId, std::optional<DetailKey> key, bool live) {
  // The page's changed signal also fires when the title is the same, and this test keeps that from
  // rebuilding the rows. titleSet_ lets the first call through even if its arguments equal the
  // members' defaults.
  if (titleSet_ && channelId == channelId_ && key == key_ && live == live_) return;
  titleSet_ = true;
  channelId_ = std::move(channelId);
  key_ = std::move(key);
  live_ = live;
  // Ends the old title's listeners. The similar row's listener was among them, so its flag is
  // reset too and read can subscribe again.
  subscriptions_.clear();
  similarWatched_ = false;
  wireServices();
  if (services_.container && !live_) {
    state::ProviderContainer& c = *services_.container;
    auto again = [this](const auto&...) { read(); };
    const std::string language = services_.language;
    // The collection has a provider by TMDB key alone, so a title without a key gets no collection
    // listener.
    if (key_) {
      subscriptions_.push_back(
          c.listen(detailVideosProvider(DetailVideosParams{*key_, language}), again));
      subscriptions_.push_back(c.listen(detailCreditsProvider(*key_), again));
      subscriptions_.push_back(c.listen(detailCollectionProvider(*key_), again));
    } else {
      subscriptions_.push_back(c.listen(videosProvider(VideosParams{channelId_, language}), again));
      subscriptions_.push_back(c.listen(creditsProvider(channelId_), again));
    }
    // Needed with and without a key: when the versions arrive, this listener runs read again,
    // which can then start on the similar row.
    subscriptions_.push_back(c.listen(channelQualityVariantsProvider(channelId_), again));
  }
  // Also runs for live titles and without a container; it then just clears the lists and announces
  // the change.
  read();
}

// Starts from empty lists each time, so a provider without a value leaves its row empty.
// videoItems_ and members_ keep the same order as the maps given to the view, which lets a row
// index address them later.
void DetailSectionsModel::read() {
  videoItems_.clear();
  members_.clear();
  videos_.clear();
  cast_.clear();
  collectionLoading_ = false;
  similarLoading_ = false;
  collectionTitle_.clear();
  std::vector<Channel> parts;
  std::vector<Channel> similar;
  if (services_.container && !live_) {
    state::ProviderContainer& c = *services_.container;
    const AppLocalizations& l10n = AppLocalizations::instance();
    const std::string language = services_.language;
    const auto& videos = key_ ? c.read(detailVideosProvider(DetailVideosParams{*key_, language}))
                              : c.read(videosProvider(VideosParams{channelId_, language}));
    if (const auto& v = videos.valueOrNull()) videoItems_ = *v;
    const auto& credits =
        key_ ? c.read(detailCreditsProvider(*key_)) : c.read(creditsProvider(channelId_));
    if (const auto& v = credits.valueOrNull()) members_ = *v;
    if (key_) {
      const auto& collection = c.read(detailCollectionProvider(*key_));
      // Loading counts only while there is no value, so a reload that keeps its old value does not
      // bring the placeholder back.
      collectionLoading_ = collection.isLoading() && !collection.hasValue();
      // The first test asks whether the provider has a value, the second whether that value holds
      // a collection.
      if (const auto& v = collection.valueOrNull(); v && *v) {
        parts = (*v)->parts;
        collectionTitle_ =
            (*v)->name.empty() ? l10n.collectionTitle() : QString::fromStdString((*v)->name);
      }
    }
    // The similar row waits for the title's versions, then for its own cell.
    const auto& versions = c.read(channelQualityVariantsProvider(channelId_));
    // Passes once the versions have a value or have stopped loading, so a failed load does not
    // hold the similar row back.
    if (!(versions.isLoading() && !versions.hasValue())) {
      auto readSimilar = [&](const auto& cell) {
        // read runs many times for one title; without the flag each run would add another listener
        // to the same cell.
        if (!similarWatched_) {
          similarWatched_ = true;
          subscriptions_.push_back(c.listen(cell, [this](const auto&...) { read(); }));
        }
        const auto& found = c.read(cell);
        similarLoading_ = found.isLoading() && !found.hasValue();
        if (const auto& v = found.valueOrNull()) similar = v->items;
      };
      if (key_) {
        readSimilar(detailSimilarProvider(*key_));
      } else {
        readSimilar(similarChannelsProvider(channelId_));
      }
    }
    for (const TmdbVideo& v : videoItems_) {
      videos_ << QVariantMap{{"name", QString::fromStdString(v.name)},
                             {"type", QString::fromStdString(v.type)},
                             {"thumbnail", QString::fromStdString(v.thumbnailUrl.value_or(""))}};
    }
    // A director's subtitle is the localized role, since the character field applies to actors.
    for (const CastMember& m : members_) {
      cast_ << QVariantMap{
          {"name", QString::fromStdString(m.name)},
          {"subtitle", m.isDirector ? l10n.director() : QString::fromStdString(m.character)},
          {"director", m.isDirector},
          {"image", QString::fromStdString(m.profileUrl.value_or(""))}};
    }
  }
  // A reset rebuilds every card (and drops the focus in the row), so a row
  // is only given its items again when they changed.
  const auto setIfChanged = [](ChannelCardsModel* cards, std::vector<std::string>& shown,
                               std::vector<Channel> items) {
    std::vector<std::string> keys;
    keys.reserve(items.size());
    for (const Channel& c : items) {
      // A missing logo counts as empty text, so id "7" and name "A" give "7", "A" and nothing,
      // separated by line breaks.
      keys.push_back(c.id + '\n' + c.name + '\n' + c.logoUrl.value_or(""));
    }
    // Without a cards model the stored keys stay untouched, so they keep describing items that
    // were really handed over.
    if (!cards || keys == shown) return;
    shown = std::move(keys);
    cards->setChannels(std::move(items));
  };
  setIfChanged(collectionCards_.get(), collectionKeys_, std::move(parts));
  setIfChanged(similarCards_.get(), similarKeys_, std::move(similar));
  emit changed();
}

void DetailSectionsModel::navigate(const std::string& route) {
  if (services_.navigate) services_.navigate(route);
}

void DetailSectionsModel::openVideo(int index, bool secondary) {
  if (index < 0 || index >= static_cast<int>(videoItems_.size())) return;
  // Copied out, so the link stays valid even if the launch leads to a read that clears
  // videoItems_.
  const std::string url = videoItems_[static_cast<size_t>(index)].url;
  const auto& launch = secondary ? services_.resetAndLaunchVideo : services_.launchVideo;
  if (launch) launch(url);
}

void DetailSectionsModel::openCastMember(int index) {
  // The view's index may come from a list that has since been rebuilt, so one out of range is
  // ignored.
  if (index < 0 || index >= static_cast<int>(members_.size())) return;
  navigate("/actor/" + std::to_string(members_[static_cast<size_t>(index)].id));
}

void DetailSectionsModel::focusUp() {
  if (!services_.tv) return;
  if (services_.focusUp) {
    services_.focusUp();
  } else {
    emit focusUpRequested();
  }
}

// Null before a page is set and after the page has been destroyed.
ChannelDetailScreenModel* DetailSectionsModel::page() const { return page_.data(); }

}  // namespace ombrix
