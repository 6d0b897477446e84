#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "core/sources/xtream/xtream_playlist_connection.h"

namespace ombrix {

// A panel answered but the account cannot be used.
class OnboardingSourceRejected : public std::runtime_error {
 public:
  OnboardingSourceRejected() : std::runtime_error("OnboardingSourceRejected") {}
};

// Completes when the URL answers (HEAD, else a ranged GET, 200..399); fails
// with the provider HTTP failure of the status otherwise.
QCoro::Task<void> probeM3uSource(std::string url);

// An answer that holds no playlist ("Empty playlist", "Invalid or empty M3U
// playlist"): an error page, say.
class NotAPlaylist : public FormatException {
 public:
  using FormatException::FormatException;
};

// Completes when the URL serves a playlist with at least one absolute stream
// URL in its first 64 KiB; 12 s in all ("Playlist validation timed out");
// NotAPlaylist when the answer holds none.
QCoro::Task<void> validateM3uSource(std::string url, Clock& clock = Clock::system());

// An M3U form whose URL is the export of an active panel account becomes an
// Xtream source (the three "xtream_*" fields filled). Never fails.
QCoro::Task<nlohmann::json> prepareNewSourceImport(nlohmann::json fields,
                                                   Clock& clock = Clock::system());

using OnboardingAuthenticate =
    std::function<QCoro::Task<nlohmann::json>(const XtreamPlaylistConnection&)>;

// The onboarding check: an Xtream login test, or the import preparation and
// the playlist validation. Throws OnboardingSourceRejected for an unusable
// account.
QCoro::Task<nlohmann::json> preflightOnboardingSource(nlohmann::json fields,
                                                      OnboardingAuthenticate authenticate = {},
                                                      Clock& clock = Clock::system());

}  // namespace ombrix
