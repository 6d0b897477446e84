#pragma once

#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "models/content_identity.h"

namespace ombrix {

// The completed-card keys of the card-state rows (each a JSON object) of one
// profile scope: every row's figures under its source pair (the first row of
// a pair wins), and the keys of the finished rows by channel id, TMDB title
// and source reference. Throws TypeError for a row holding a value of the
// wrong kind.
WatchedCardIdentityKeys completedCardIdentityKeys(const std::vector<nlohmann::json>& rows,
                                                  const ProfileStateScope& scope);

// The value of a failed load: the scope, no keys, no progress map, the error.
WatchedCardIdentityKeys failedCardIdentityKeys(const ProfileStateScope& scope,
                                               std::exception_ptr error);

}  // namespace ombrix
