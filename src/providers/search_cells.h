#pragma once

// The search of the search screen: one query answered by the local films
// and series, the local live channels, the enabled add-ons, the backend's
// search and its person search, merged as the answers arrive; and the recent
// search terms of each profile.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/async_mutex.h"
#include "base/async/cancel_token.h"
#include "core/search/search_state.h"
#include "data/local/repositories/local_catalogue_search_repository.h"
#include "models/channel.h"
#include "runtime/state/notifier.h"
#include "runtime/state/provider.h"

namespace ombrix {

// The name search of the local catalogue.
extern const state::Provider<std::shared_ptr<LocalCatalogueSearchRepository>>
    localCatalogueSearchRepositoryProvider;

// Answers one query from up to five legs at once; each finished leg merges
// what every leg holds so far and publishes a new state, so results appear
// as they come. Which legs run follows the type filter: none, "movie" and
// "series" run the local films and series, the add-ons and the backend
// ("live" also the local live channels, without the films and the
// backend); "actors" runs the person search alone.
//
// Every step compares its request version after each wait and writes
// nothing once a newer search, a clearing or a rebuild came in between. The
// cell is rebuilt to idle when the profile or its kids age changes.
// Thread affinity: the UI thread.
class SearchNotifier : public state::Notifier<SearchState>,
                       public std::enable_shared_from_this<SearchNotifier> {
 public:
  // Backend results asked per page.
  static constexpr int64_t kServerPageSize = 30;

  SearchState build(state::Ref& ref) override;

  // Starts a search for the text as typed; completes when the backend leg
  // (or the person search) has finished, the other legs go on.
  QCoro::Task<void> search(std::string query);
  // The next page of every leg that has one; nothing while one is loading.
  // Entries already shown keep their place; new ones are appended.
  QCoro::Task<void> loadMore();
  // Drops the search: back to the idle state, without filter.
  void clear();
  // Sets the type filter (none, "movie", "series", "live" or "actors") and
  // repeats the current search when its query is not blank.
  QCoro::Task<void> setTypeFilter(std::optional<std::string> filter);

  // Every leg of the current search has finished and no page is loading.
  bool allLegsDone() const {
    return vod_.done && live_.done && stremioDone_ && (!serverEnabled_ || serverDone_) &&
           !loadingMore_;
  }

 private:
  void resetLegs();
  bool current(int64_t version) const { return mounted() && version_.isCurrent(version); }
  QCoro::Task<void> runLocalVod(std::string query, std::string trimmed, int64_t version,
                                std::optional<std::string> filter, int64_t offset);
  QCoro::Task<void> runLocalLive(std::string query, std::string trimmed, int64_t version,
                                 int64_t offset);
  struct LocalLeg;
  // A page of a local leg as read: its entries, and how many rows came back
  // before the hidden ones were dropped.
  struct LocalPage {
    std::vector<Channel> entries;
    int64_t returned = 0;
  };
  // Takes the page `reading` gives (none: a newer search came in between)
  // into `leg`, or its failure; then the leg is done.
  QCoro::Task<void> runLocalLeg(LocalLeg SearchNotifier::*leg, const char* what, std::string query,
                                int64_t version, int64_t offset,
                                QCoro::Task<std::optional<LocalPage>> reading);
  QCoro::Task<std::optional<LocalPage>> readVodPage(std::string trimmed, int64_t version,
                                                    std::optional<std::string> filter,
                                                    int64_t offset);
  QCoro::Task<std::optional<LocalPage>> readLivePage(std::string trimmed, int64_t version,
                                                     int64_t offset);
  QCoro::Task<void> runStremioSearch(std::string query, std::string trimmed, int64_t version,
                                     std::optional<std::string> filter);
  QCoro::Task<void> runServer(std::string query, std::string trimmed, int64_t version,
                              std::optional<std::string> filter, int64_t offset);
  QCoro::Task<void> runServerActors(std::string query, std::string trimmed, int64_t version);
  void recompute(const std::string& query, int64_t version);
  std::set<std::string> streamedTypes();

  std::optional<CancelToken> cancelToken_;
  SearchRequestVersion version_;
  std::vector<Channel> serverResults_;
  std::set<std::string> availableKeys_;
  // A leg over the local catalogue, read a page at a time.
  struct LocalLeg {
    std::vector<Channel> results;
    int64_t offset = 0;  // rows read so far, hidden ones included
    bool enabled = false, hasMore = false, done = false, failed = false;

    // The page read at `from` (`returned` rows before hiding).
    void take(std::vector<Channel> page, int64_t from, int64_t returned);
    // The page at `from` failed: a first page leaves nothing shown.
    void fail(int64_t from);
  };
  LocalLeg vod_, live_;
  std::vector<Channel> stremioResults_;
  bool serverHasMore_ = false;
  bool stremioDone_ = false, serverDone_ = false;
  bool serverEnabled_ = false;
  bool serverFailed_ = false, stremioFailed_ = false;
  bool separateLive_ = false;
  bool loadingMore_ = false;
  std::optional<std::vector<Channel>> pagedResults_;
};

// Lives as long as the root container, so a search survives leaving and
// reopening the screen.
extern const state::NotifierProvider<SearchNotifier> searchProvider;

// The recent search terms of one profile, newest first, stored under
// "recent_searches_<profile id>" (the first 10; the list in memory is not
// shortened while the application runs).
//
// `loadFor` makes a profile's list current at once (empty until its stored
// list is read). A change made while a list is being read waits for that
// read and applies to it; a change made for a profile that is no longer
// current applies to that profile's stored list only. So a stored list only
// ever holds terms of its own profile, and no change is lost. Changes are
// stored one after another in the order they were made.
// Thread affinity: the UI thread.
class RecentSearchesNotifier : public state::Notifier<std::vector<std::string>>,
                               public std::enable_shared_from_this<RecentSearchesNotifier> {
 public:
  std::vector<std::string> build(state::Ref&) override { return {}; }

  QCoro::Task<void> loadFor(std::string profileId);
  // Records a trimmed, non-empty term as the most recent one (once).
  QCoro::Task<void> add(std::string term);
  // Keeps the entries not equal to the term (case counts) and stores them.
  QCoro::Task<void> remove(std::string term);
  // Empties the list and removes the stored key.
  QCoro::Task<void> clear();

  const std::optional<std::string>& scope() const { return scope_; }

 private:
  using Edit = std::function<std::optional<std::vector<std::string>>(std::vector<std::string>)>;
  // Applies `edit` (none: remove the key) to the list of `profileId`.
  QCoro::Task<void> change(std::string profileId, Edit edit);
  bool showing(const std::string& profileId) const { return scope_ == profileId && !loading_; }

  std::optional<std::string> scope_;
  bool loading_ = false;
  int64_t loadGeneration_ = 0;
  AsyncMutex queue_;
};

extern const state::NotifierProvider<RecentSearchesNotifier> recentSearchesProvider;

}  // namespace ombrix
