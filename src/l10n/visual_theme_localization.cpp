/*
 * Maps a visual theme id to its localised title and its localised description. The two functions
 * are parallel switches over the same ids, so a new theme needs a case in both. Each reads its
 * text from the AppLocalizations passed in and keeps no state. The result is a plain string in the
 * language set at the time of the call: after localeChanged, a caller has to ask again to get the
 * new language.
 */
#include "l10n/visual_theme_localization.h"

#include "l10n/app_localizations.h"

namespace ombrix {

QString visualThemeTitle(const AppLocalizations& l10n, OmbrixVisualThemeId id) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // theme added to the enum but not here.
  switch (id) {
    case OmbrixVisualThemeId::origin:
      return l10n.themeOrigin();
    case OmbrixVisualThemeId::graphite:
      return l10n.themeGraphite();
    case OmbrixVisualThemeId::abyss:
      return l10n.themeAbyss();
    case OmbrixVisualThemeId::canopy:
      return l10n.themeCanopy();
    case OmbrixVisualThemeId::clay:
      return l10n.themeClay();
    case OmbrixVisualThemeId::iris:
      return l10n.themeIris();
    case OmbrixVisualThemeId::obsidian:
      return l10n.themeObsidian();
    case OmbrixVisualThemeId::lin:
      return l10n.themeLin();
    case OmbrixVisualThemeId::patina:
      return l10n.themePatina();
    case OmbrixVisualThemeId::mercury:
      return l10n.themeMercury();
    case OmbrixVisualThemeId::aurum:
      return l10n.themeAurum();
    case OmbrixVisualThemeId::halloween:
      return l10n.themeHalloween();
    case OmbrixVisualThemeId::christmas:
      return l10n.themeChristmas();
    case OmbrixVisualThemeId::newYear:
      return l10n.themeNewYear();
    case OmbrixVisualThemeId::valentine:
      return l10n.themeValentine();
    case OmbrixVisualThemeId::easter:
      return l10n.themeEaster();
    case OmbrixVisualThemeId::pride:
      return l10n.themePride();
    case OmbrixVisualThemeId::summer:
      return l10n.themeSummer();
    case OmbrixVisualThemeId::autumn:
      return l10n.themeAutumn();
    case OmbrixVisualThemeId::winter:
      return l10n.themeWinter();
    case OmbrixVisualThemeId::spring:
      return l10n.themeSpring();
  }
  // Reached only by a value that matches no case, such as a number cast to the enum; it gets the
  // title of origin instead of an empty string.
  return l10n.themeOrigin();
}

QString visualThemeDescription(const AppLocalizations& l10n, OmbrixVisualThemeId id) {
  // Each case must name the same theme as its counterpart in visualThemeTitle; a mismatch compiles
  // without complaint and shows one theme's title above another's description.
  switch (id) {
    case OmbrixVisualThemeId::origin:
      return l10n.themeOriginDescription();
    case OmbrixVisualThemeId::graphite:
      return l10n.themeGraphiteDescription();
    case OmbrixVisualThemeId::abyss:
      return l10n.themeAbyssDescription();
    case OmbrixVisualThemeId::canopy:
      return l10n.themeCanopyDescription();
    case OmbrixVisualThemeId::clay:
      return l10n.themeClayDescription();
    case OmbrixVisualThemeId::iris:
      return l10n.themeIrisDescription();
    case OmbrixVisualThemeId::obsidian:
      return l10n.themeObsidianDescription();
    case OmbrixVisualThemeId::lin:
      return l10n.themeLinDescription();
    case OmbrixVisualThemeId::patina:
      return l10n.themePatinaDescription();
    case OmbrixVisualThemeId::mercury:
      return l10n.themeMercuryDescription();
    case OmbrixVisualThemeId::aurum:
      return l10n.themeAurumDescription();
    case OmbrixVisualThemeId::halloween:
      return l10n.themeHalloweenDescription();
    case OmbrixVisualThemeId::christmas:
      return l10n.themeChristmasDescription();
    case OmbrixVisualThemeId::newYear:
      return l10n.themeNewYearDescription();
    case OmbrixVisualThemeId::valentine:
      return l10n.themeValentineDescription();
    case OmbrixVisualThemeId::easter:
      return l10n.themeEasterDescription();
    case OmbrixVisualThemeId::pride:
      return l10n.themePrideDescription();
    case OmbrixVisualThemeId::summer:
      return l10n.themeSummerDescription();
    case OmbrixVisualThemeId::autumn:
      return l10n.themeAutumnDescription();
    case OmbrixVisualThemeId::winter:
      return l10n.themeWinterDescription();
    case OmbrixVisualThemeId::spring:
      return l10n.themeSpringDescription();
  }
  // Falls back to origin just as the title does, so an unknown id still yields a matching pair.
  return l10n.themeOriginDescription();
}

}  // namespace ombrix
