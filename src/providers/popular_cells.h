#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel.h"
#include "models/profile_state_scope.h"
#include "runtime/state/state.h"

namespace ombrix {

// Titles loaded for one profile selection. Items have no equality: every
// new list notifies its readers.
struct ScopedTitles {
  std::optional<ProfileStateScope> loadedFor;
  std::vector<Channel> items;
  // The local titles that stand in while nothing is kept of the backend's
  // list (the popular cells' fallback).
  bool standIn = false;
  const std::optional<ProfileStateScope>& scope() const { return loadedFor; }
};
using PopularTitles = ScopedTitles;

// The popular films and series of the current profile: the backend's
// "/profiles/<id>/popular_v3" answer (20 titles), answered at once from the
// copy kept in the app-meta row "cache:popular:<profile>:<type>" and
// refreshed behind it; an empty or failed answer leaves the copy as it is.
//
// With active sources, only titles with a local copy in them (by TMDB id,
// else by title, alone or with its year) and none in a hidden category are
// shown; when none is left, or when nothing is kept yet, the 20 best-rated
// local titles stand in (not during the profile's first setup). Until it
// shows backend titles, a list of a profile with sources is rebuilt
// whenever the sync engine reports one of them indexed for the type (the
// first import, or the TMDB matching that follows an import of a source
// the backend did not know yet). Without sources, an enabled add-on that
// streams the type shows every title ("include_unowned"); otherwise the list
// is empty. Kept alive; rebuilt on the profile's id or kids age, its
// sources, its hidden categories and the catalogue refresh group. Failures
// are logged ("[popular:<type>]") and give an empty list.
extern const state::FutureProvider<PopularTitles> popularMoviesProvider;
extern const state::FutureProvider<PopularTitles> popularSeriesProvider;

// The types ("movie", "series") whose popular cell is asking the backend
// behind the list it shows: a stand-in list may then still give way to the
// backend's titles.
class PopularRefreshNotifier : public state::Notifier<std::set<std::string>> {
 public:
  std::set<std::string> build(state::Ref&) override { return {}; }
  void setRefreshing(const std::string& type, bool running);
};
extern const state::NotifierProvider<PopularRefreshNotifier> popularRefreshingProvider;

// The popular titles a new profile's setup shows before its catalogue is
// in: four films and four series of the backend's popular list, unowned
// titles included, only those with a TMDB id, interleaved (film, series,
// film …). Both requests run together; a failed one gives no titles of its
// type. Kept alive per profile id; its requests are cancelled with it.
// Items have no equality: every new preview notifies its readers.
struct PopularPreview {
  std::vector<Channel> items;
};
QCoro::Task<PopularPreview> loadOnboardingPopularPreview(state::Ref& ref, std::string profileId);

extern const state::Family<state::FutureProvider<PopularPreview>, std::string>
    onboardingPopularPreviewProvider;

// Whether an enabled add-on of `addons` streams titles of `type`.
struct StremioAddonEntry;
bool addonStreamsType(const std::vector<StremioAddonEntry>& addons, const std::string& type);

}  // namespace ombrix
