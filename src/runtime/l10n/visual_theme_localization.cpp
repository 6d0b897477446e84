/*
 * Maps a theme id to its localized title or description. Both functions are switches without a
 * default label, which lets a compiler with switch warnings point out an enumerator that has no
 * case. A value that matches no case gets the origin theme's text. Nothing is cached here: the
 * text is asked of l10n on each call, so a caller that shows it must ask again after a locale
 * change.
 */
#include "runtime/l10n/visual_theme_localization.h"

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

// A new theme needs a case here and one in visualThemeDescription; with only one of them added,
// the other function would answer with the origin text for it.
QString visualThemeTitle(const AppLocalizations& l10n, VisualThemeId id) {
  switch (id) {
    case VisualThemeId::origin:
      return l10n.themeOrigin();
    case VisualThemeId::graphite:
      return l10n.themeGraphite();
    case VisualThemeId::abyss:
      return l10n.themeAbyss();
    case VisualThemeId::canopy:
      return l10n.themeCanopy();
    case VisualThemeId::clay:
      return l10n.themeClay();
    case VisualThemeId::iris:
      return l10n.themeIris();
    case VisualThemeId::obsidian:
      return l10n.themeObsidian();
    case VisualThemeId::lin:
      return l10n.themeLin();
    case VisualThemeId::patina:
      return l10n.themePatina();
    case VisualThemeId::mercury:
      return l10n.themeMercury();
    case VisualThemeId::aurum:
      return l10n.themeAurum();
    case VisualThemeId::halloween:
      return l10n.themeHalloween();
    case VisualThemeId::christmas:
      return l10n.themeChristmas();
    case VisualThemeId::newYear:
      return l10n.themeNewYear();
    case VisualThemeId::valentine:
      return l10n.themeValentine();
    case VisualThemeId::easter:
      return l10n.themeEaster();
    case VisualThemeId::pride:
      return l10n.themePride();
    case VisualThemeId::summer:
      return l10n.themeSummer();
    case VisualThemeId::autumn:
      return l10n.themeAutumn();
    case VisualThemeId::winter:
      return l10n.themeWinter();
    case VisualThemeId::spring:
      return l10n.themeSpring();
  }
  // Reached by an id without a case, for example an integer cast to VisualThemeId that matches no
  // enumerator. It also gives the function a return value on every path.
  return l10n.themeOrigin();
}

// Kept in the same order as the title switch, so the two can be compared case by case.
QString visualThemeDescription(const AppLocalizations& l10n, VisualThemeId id) {
  switch (id) {
    case VisualThemeId::origin:
      return l10n.themeOriginDescription();
    case VisualThemeId::graphite:
      return l10n.themeGraphiteDescription();
    case VisualThemeId::abyss:
      return l10n.themeAbyssDescription();
    case VisualThemeId::canopy:
      return l10n.themeCanopyDescription();
    case VisualThemeId::clay:
      return l10n.themeClayDescription();
    case VisualThemeId::iris:
      return l10n.themeIrisDescription();
    case VisualThemeId::obsidian:
      return l10n.themeObsidianDescription();
    case VisualThemeId::lin:
      return l10n.themeLinDescription();
    case VisualThemeId::patina:
      return l10n.themePatinaDescription();
    case VisualThemeId::mercury:
      return l10n.themeMercuryDescription();
    case VisualThemeId::aurum:
      return l10n.themeAurumDescription();
    case VisualThemeId::halloween:
      return l10n.themeHalloweenDescription();
    case VisualThemeId::christmas:
      return l10n.themeChristmasDescription();
    case VisualThemeId::newYear:
      return l10n.themeNewYearDescription();
    case VisualThemeId::valentine:
      return l10n.themeValentineDescription();
    case VisualThemeId::easter:
      return l10n.themeEasterDescription();
    case VisualThemeId::pride:
      return l10n.themePrideDescription();
    case VisualThemeId::summer:
      return l10n.themeSummerDescription();
    case VisualThemeId::autumn:
      return l10n.themeAutumnDescription();
    case VisualThemeId::winter:
      return l10n.themeWinterDescription();
    case VisualThemeId::spring:
      return l10n.themeSpringDescription();
  }
  // The same fallback as for the title, so an unlisted id gets the origin title and the origin
  // description together, not a mixed pair.
  return l10n.themeOriginDescription();
}

}  // namespace ombrix
