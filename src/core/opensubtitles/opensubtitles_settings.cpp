#include "core/opensubtitles/opensubtitles_client.h"

// Both come from the build (CMake cache variables); see src/CMakeLists.txt.
#ifndef OMBRIX_OPENSUBTITLES_API_KEY
#define OMBRIX_OPENSUBTITLES_API_KEY ""
#endif
#ifndef OMBRIX_OPENSUBTITLES_BASE_URL
#define OMBRIX_OPENSUBTITLES_BASE_URL "https://api.opensubtitles.com/api/v1"
#endif

namespace ombrix {

OpenSubtitlesSettings OpenSubtitlesSettings::fromBuild() {
  return {OMBRIX_OPENSUBTITLES_API_KEY, OMBRIX_OPENSUBTITLES_BASE_URL};
}

}  // namespace ombrix
