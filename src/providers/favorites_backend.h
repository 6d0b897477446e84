#pragma once

#include <string>

namespace ombrix {

// The backend path of a profile's favourites.
inline std::string favoritesPath(const std::string& profileId) {
  return "/profiles/" + profileId + "/favorites";
}

}  // namespace ombrix
