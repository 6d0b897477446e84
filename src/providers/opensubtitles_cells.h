#pragma once

#include <memory>

#include "core/opensubtitles/opensubtitles_client.h"
#include "core/opensubtitles/opensubtitles_storage.h"
#include "core/state/state.h"

namespace ombrix {

// Where the OpenSubtitles API is and the build's API key.
inline const auto openSubtitlesSettingsProvider = state::Provider<OpenSubtitlesSettings>(
    [](state::Ref&) { return OpenSubtitlesSettings::fromBuild(); });

// The device's OpenSubtitles credentials over the application's preference
// store and secure storage (TokenStorage's platform services). Throws
// StateError when start-up has not configured them.
std::shared_ptr<OpenSubtitlesStorage> openSubtitlesStorageOverPreferences(state::Ref& ref);
inline const auto openSubtitlesStorageProvider =
    state::Provider<std::shared_ptr<OpenSubtitlesStorage>>(
        [](state::Ref& ref) { return openSubtitlesStorageOverPreferences(ref); });

// One OpenSubtitles client per container; its HTTP client is closed when the
// cell is disposed, after which calls fail.
std::shared_ptr<OpenSubtitlesClient> makeOpenSubtitlesClient(state::Ref& ref);
inline const auto openSubtitlesClientProvider =
    state::Provider<std::shared_ptr<OpenSubtitlesClient>>(
        [](state::Ref& ref) { return makeOpenSubtitlesClient(ref); });

}  // namespace ombrix
