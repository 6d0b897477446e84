#pragma once

#include <QString>

#include "runtime/theme/visual_theme.h"

namespace ombrix {

class AppLocalizations;

// The displayed name of a visual theme ("Midnight Slate" for graphite).
QString visualThemeTitle(const AppLocalizations& l10n, VisualThemeId id);
// Its one-line description ("Cinematic slate.").
QString visualThemeDescription(const AppLocalizations& l10n, VisualThemeId id);

}  // namespace ombrix
