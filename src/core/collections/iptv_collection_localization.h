#pragma once

// The texts shown for IPTV collections and their groups.

#include <QString>

#include "models/iptv_collection.h"

namespace ombrix {

class AppLocalizations;

// A non-empty title as it is; else the message of a built-in id
// ("genre-comedy", "mood-laugh" …); any other id reads as the genres label.
QString iptvCollectionLabel(const IptvCollectionDefinition& definition,
                            const AppLocalizations& l10n);

// "Moods" for `moods`, the genres label for `genres`.
QString iptvCollectionGroupLabel(IptvCollectionGroup group, const AppLocalizations& l10n);

}  // namespace ombrix
