#pragma once

#include <vector>

#include <QCoro/QCoroTask>

#include "core/player/playback_subtitles.h"
#include "runtime/state/state.h"

namespace ombrix {

// The installed add-ons of the current profile, as far as subtitles go. A
// stand-in: nothing is installed unless a container overrides the cell with
// the add-ons it knows.
extern const state::FutureProvider<std::vector<SubtitleAddon>> subtitleAddonsProvider;

// The two lookups that turn a played item into an add-on title: the watch
// history identity of an item and the IMDb id of a TMDB title. Provided by the
// history and metadata subsystems; by default no item has an identity.
struct PlaybackSubtitleLookups {
  IdentityLookup identity;
  ImdbLookup imdb;
};
PlaybackSubtitleLookups defaultPlaybackSubtitleLookups();
extern const state::Provider<PlaybackSubtitleLookups> playbackSubtitleLookupsProvider;

// One add-on's subtitles for a title, over the add-on client's own HTTP
// client (connect 10 s, receive 15 s, send 10 s), closed with the cell.
AddonSubtitleFetch addonSubtitleFetchOverHttp(state::Ref& ref);
extern const state::Provider<AddonSubtitleFetch> addonSubtitleFetchProvider;

QCoro::Task<std::vector<StremioSubtitle>> buildStremioSubtitles(state::Ref& ref,
                                                                StremioSubtitleRequest request);
QCoro::Task<std::vector<StremioSubtitle>> buildPlaybackSubtitles(state::Ref& ref,
                                                                 PlaybackSubtitleRequest request);

// The subtitles every add-on that provides them offers for one title, asked
// all at once, joined in add-on order, web addresses only, each URL and
// language once. An empty id gives the empty list. Released with its last
// listener.
extern const state::Family<state::FutureProvider<std::vector<StremioSubtitle>>,
                           StremioSubtitleRequest>
    stremioSubtitlesProvider;

// The add-on subtitles of the played item: empty for live, without a
// subtitle add-on or an add-on identity, and on any failure; otherwise it
// follows stremioSubtitlesProvider of the resolved title. Released with its
// last listener; equal requests share one cell.
extern const state::Family<state::FutureProvider<std::vector<StremioSubtitle>>,
                           PlaybackSubtitleRequest>
    playbackSubtitlesProvider;

}  // namespace ombrix
