#pragma once

#include <optional>
#include <vector>

#include "core/preferences/token_storage.h"
#include "models/quality_variant.h"

namespace ombrix {

// The variant a saved live quality choice points to: the first with the same
// quality label (ignoring letter case) and the same source id, else the first
// with the same quality label from any source, else none.
std::optional<QualityVariant> matchSavedQuality(const std::vector<QualityVariant>& variants,
                                                const LiveQualityPreference& saved);

}  // namespace ombrix
