#pragma once

// The videos of a title (trailers, teasers, clips): from the personal TMDB
// detail when there is one, else from the backend.

#include <functional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/detail_key.h"
#include "models/tmdb_video.h"
#include "runtime/state/state.h"

namespace ombrix {

// A catalogue row's videos in a language (the locale's language code).
struct VideosParams {
  std::string channelId;
  std::string language;
  friend bool operator==(const VideosParams&, const VideosParams&) = default;
};

// A TMDB title's videos in a language.
struct DetailVideosParams {
  DetailKey key;
  std::string language;
  friend bool operator==(const DetailVideosParams&, const DetailVideosParams&) = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::VideosParams> {
  size_t operator()(const ombrix::VideosParams& p) const noexcept {
    return std::hash<std::string>()(p.channelId) * 31 + std::hash<std::string>()(p.language);
  }
};

template <>
struct std::hash<ombrix::DetailVideosParams> {
  size_t operator()(const ombrix::DetailVideosParams& p) const noexcept {
    return std::hash<ombrix::DetailKey>()(p.key) * 31 + std::hash<std::string>()(p.language);
  }
};

namespace ombrix {

// The personal detail's "videos" when there is a personal detail and all of
// them convert; otherwise GET "/profiles/<id>/tmdb/<type>/<tmdb id>/videos"
// with "lang", every entry converted. Never fails: a failing backend path
// gives an empty list.
QCoro::Task<std::vector<TmdbVideo>> loadDetailVideos(state::Ref& ref, DetailVideosParams params);
extern const state::Family<state::FutureProvider<std::vector<TmdbVideo>>, DetailVideosParams>
    detailVideosProvider;

// The videos of a catalogue row with a TMDB id; none otherwise (nothing is
// asked).
QCoro::Task<std::vector<TmdbVideo>> loadVideos(state::Ref& ref, VideosParams params);
extern const state::Family<state::FutureProvider<std::vector<TmdbVideo>>, VideosParams>
    videosProvider;

}  // namespace ombrix
