#pragma once

// Stand-ins for the cells of features that are not built yet, with the shape
// that the local database cells read. Each goes when its feature's own cell
// lands:
//   sourcesProvider                                 source management
//   Profile, currentProfileProvider                 profiles
//   StandInEpgRefreshService, StandInEpgPreviewNotifier,
//   epgPreviewProvider, StandInLiveEpgRefreshNotifier,
//   liveEpgRefreshProvider                          programme guide ingestion
// (the guide's own classes, LocalEpgRefreshService and friends in core/epg,
// take these cells' places once they are wired as cells).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/errors.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "providers/xtream_url_builder.h"
#include "data/local/tables/local_epg_programs.h"

namespace ombrix {

class AppDatabase;
class BackendClient;
class LocalEpgRepository;

// The current profile's sources (none until source management exists).
inline const auto sourcesProvider = state::FutureProvider<std::vector<Source>>(
    [](state::Ref&) -> QCoro::Task<std::vector<Source>> { co_return std::vector<Source>{}; },
    state::ProviderOptions{}.named("sourcesProvider"));

// The profile the user works in: here only its id.
struct Profile {
  std::string id;
  friend bool operator==(const Profile&, const Profile&) = default;
};

// The current profile: the preference profile selected at start-up; fails
// while none is selected.
inline const auto currentProfileProvider = state::FutureProvider<Profile>(
    [](state::Ref&) -> QCoro::Task<Profile> {
      std::optional<std::string> id = TokenStorage::activePreferenceProfile();
      if (!id) throw StateError("No profile selected");
      co_return Profile{*id};
    },
    state::ProviderOptions{}.named("currentProfileProvider"));

// The now-playing previews published while a guide is imported, per source.
class StandInEpgPreviewNotifier
    : public state::Notifier<std::map<std::string, std::vector<LocalEpgProgramsCompanion>>> {
 public:
  std::map<std::string, std::vector<LocalEpgProgramsCompanion>> build(state::Ref&) override {
    return {};
  }
  // Replaces the previews of `sourceId`; no rows clears them.
  void publish(const std::string& sourceId, std::vector<LocalEpgProgramsCompanion> rows) {
    auto next = state();
    if (rows.empty()) {
      next.erase(sourceId);
    } else {
      next[sourceId] = std::move(rows);
    }
    setState(std::move(next));
  }
};
inline const auto epgPreviewProvider =
    state::NotifierProvider<StandInEpgPreviewNotifier>(state::ProviderOptions{}.named("epgPreviewProvider"));

// The guide revision that guide readers watch.
class StandInLiveEpgRefreshNotifier : public state::Notifier<int64_t> {
 public:
  int64_t build(state::Ref&) override { return 0; }
  void refresh() { setState(state() + 1); }
};
inline const auto liveEpgRefreshProvider = state::NotifierProvider<StandInLiveEpgRefreshNotifier>(
    state::ProviderOptions{}.named("liveEpgRefreshProvider"));

// The per-source guide refresh service: here only what it is built with and
// its disposal.
class StandInEpgRefreshService {
 public:
  struct Dependencies {
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<LocalEpgRepository> repository;
    std::shared_ptr<XtreamUrlBuilder> urlBuilder;  // null until it exists
    std::shared_ptr<BackendClient> backend;
    // Source id to the source's guide URL (none when it has none); fails when
    // the current profile has no such source.
    std::function<QCoro::Task<std::optional<std::string>>(std::string sourceId)> guideUrlFor;
    std::function<void(std::string sourceId, std::vector<LocalEpgProgramsCompanion> rows)>
        onEpgPreview;
    std::function<void()> onEpgRefresh;
  };

  explicit StandInEpgRefreshService(Dependencies deps) : deps_(std::move(deps)) {}

  const Dependencies& dependencies() const { return deps_; }
  // Later refreshes of a disposed service fail at once.
  void dispose() { disposed_ = true; }
  bool isDisposed() const { return disposed_; }
  // Throws StateError "EPG refresh service disposed" once disposed.
  void ensureActive() const {
    if (disposed_) throw StateError("EPG refresh service disposed");
  }

 private:
  Dependencies deps_;
  bool disposed_ = false;
};

}  // namespace ombrix
