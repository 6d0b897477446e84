/*
 * Turns a matched router state into what the page layer needs: a title, an argument map and
 * transition timings, gathered into one map entry by decorateRouteEntry. Titles and arguments are
 * chosen by route name, so a renamed route has to be renamed here too. Parameters, queries and
 * payloads are read through the helpers of route_args.h, and the same helper decides the title,
 * the arguments and a change of page, which keeps the three in step. Apart from the static title
 * table nothing is kept between calls.
 */
#include "app/routes/route_presentation.h"

#include <map>

#include "app/routes/route_args.h"
#include "app/routes/routes.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
QString q(CatalogueContentType type) { return q(std::string(toName(type))); }

// An absent text becomes an invalid QVariant, so it stays distinct from a text that is present but
// empty.
QVariant optionalTextVariant(const std::optional<std::string>& text) {
  return text ? QVariant(q(*text)) : QVariant();
}

// The cast picks one QVariant constructor: int64_t is long on some platforms, and a long would be
// ambiguous there.
QVariant optionalInteger(const std::optional<int64_t>& value) {
  return value ? QVariant(static_cast<qlonglong>(*value)) : QVariant();
}

using Title = QString (AppLocalizations::*)() const;

// Titles that depend on the route name alone. The table holds member pointers, not texts, so each
// lookup asks the localizations again instead of keeping the wording of the first call. Routes
// titled by their arguments, such as "category" or "favorites", are answered in routeTitle before
// this table is searched.
const std::map<std::string, Title>& fixedTitles() {
  using L = AppLocalizations;
  static const std::map<std::string, Title> titles = {
      {"disclaimer", &L::disclaimerTitle},
      {"login", &L::login},
      {"forgotPassword", &L::routeTitleForgotPassword},
      {"tvLogin", &L::routeTitleTvLogin},
      {"pairing", &L::pairingTitle},
      {"linkDevice", &L::linkDevice},
      {"profiles", &L::whosWatching},
      {"onboarding", &L::routeTitleOnboarding},
      {"onboardingProfile", &L::routeTitleOnboardingProfile},
      {"home", &L::home},
      {"settingsLive", &L::settingsLiveTitle},
      {"settingsCustomization", &L::routeTitleCustomization},
      {"channelManagement", &L::manageChannels},
      {"channel", &L::routeTitleDetails},
      {"detail", &L::routeTitleDetails},
      {"imdbDetail", &L::routeTitleDetails},
      {"actor", &L::routeTitleActor},
      {"player", &L::routeTitlePlayer},
      {"iptvCollection", &L::collectionTitle},
      {"search", &L::search},
      {"seriesCalendar", &L::seriesCalendar},
      {"settings", &L::settings},
      {"recordings", &L::routeTitleRecordings},
      {"settingsSearch", &L::settingsSearch},
      {"settingsNotifications", &L::settingsNotificationsTitle},
      {"settingsAdvancedPlayback", &L::routeTitleAdvancedPlayback},
      {"settingsAccount", &L::settingsAccountTitle},
      {"settingsSources", &L::settingsSourcesTitle},
      {"settingsPlayback", &L::settingsPlaybackTitle},
      {"settingsDisplay", &L::settingsAppearanceTitle},
      {"settingsData", &L::settingsStorageTitle},
      {"settingsServices", &L::externalServices},
      {"attributions", &L::attributionsTitle},
      {"settingsAbout", &L::settingsHelpTitle},
      {"appearance", &L::appearance},
      {"addSource", &L::addSourceTitle},
      {"sourceShare", &L::routeTitleSourceShare},
      {"sourceDiagnostic", &L::routeTitleSourceDiagnostic},
      {"sourceRefreshSchedule", &L::refreshScheduleTitle},
      {"stremioAddons", &L::stremioAddons},
      {"stremioDetail", &L::routeTitleDetails},
      {"stats", &L::stats},
      {"recap", &L::recap},
      {"debug", &L::debugLogs},
      {"downloads", &L::routeTitleDownloads},
      {"lists", &L::customLists},
      {"sharedList", &L::sharedList},
      {"invalidLink", &L::invalidLink},
  };
  return titles;
}

// One branch of the chain runs for the route's name, then the settings steps below it add their
// keys independently. An absent optional value is still inserted, as an invalid QVariant, so its
// key exists.
QVariantMap routeArgs(const RouterState& s) {
  const std::string& name = s.name;
  QVariantMap args;
  if (name == "login") {
    args["signup"] = loginSignupMode(s);
  } else if (name == "forgotPassword") {
    args["email"] = optionalTextVariant(s.queryValue("email"));
  } else if (name == "linkDevice") {
    args["code"] = optionalTextVariant(s.queryValue("code"));
  } else if (name == "profiles") {
    const ProfilesRouteArgs p = profilesRouteArgs(s);
    args["notificationProfileId"] = optionalTextVariant(p.notificationProfileId);
    args["notificationTmdbId"] = optionalInteger(p.notificationTmdbId);
  } else if (name == "onboardingProfile") {
    args["source"] = optionalTextVariant(s.queryValue("source"));
  } else if (name == "channel") {
    args["id"] = q(s.param("id").value_or(""));
    args["fromQuality"] = fromQualityFlag(s);
  } else if (name == "detail") {
    // A refused link such as "/detail/movie/abc" adds no keys at all; decorateRouteEntry makes the
    // same check and changes the page.
    if (const auto d = detailRouteArgs(s)) {
      args["tmdbId"] = static_cast<qlonglong>(d->tmdbId);
      args["type"] = q(d->type);
      args["fromQuality"] = d->fromQuality;
    }
  } else if (name == "imdbDetail") {
    args["type"] = q(s.param("type").value_or(""));
    args["imdbId"] = q(s.param("imdbId").value_or(""));
  } else if (name == "actor") {
    args["personId"] = optionalInteger(actorRouteArgs(s));
  } else if (name == "category") {
    const CategoryRouteArgs c = categoryRouteArgs(s);
    args["catId"] = q(c.catId);
    args["name"] = q(c.name);
    args["type"] = optionalTextVariant(c.type);
  } else if (name == "iptvCollection") {
    args["collectionId"] = q(s.param("collectionId").value_or(""));
  } else if (name == "stremioCatalog") {
    const StremioCatalogRouteArgs c = stremioCatalogRouteArgs(s);
    args["addonId"] = q(c.addonId);
    args["installation"] = optionalTextVariant(c.installation);
    args["type"] = q(c.type);
    args["catalogId"] = q(c.catalogId);
    args["title"] = q(c.title);
  } else if (name == "recentlyAdded") {
    // A missing segment is read as an empty type, which gives "movie" like any type other than
    // "series".
    args["type"] = q(recentlyAddedRouteArgs(s.param("type").value_or("")).type);
  } else if (name == "favorites") {
    if (const auto data = favoritesRouteData(s.extra)) {
      args["title"] = q(data->title);
      args["kind"] = data->kind ? QVariant(q(*data->kind)) : QVariant();
      // Only the number of channels goes to the page, not the list. It is invalid when the payload
      // was accepted for its "kind" without a channel list.
      args["channelCount"] =
          data->channels ? QVariant(static_cast<int>(data->channels->size())) : QVariant();
    }
  } else if (name == "search") {
    args["discover"] = searchDiscoverFlag(s);
  } else if (name == "listDetail" || name == "subscription") {
    // Two routes share this branch but name their parameter differently: "/lists/7" fills "listId"
    // and "/subscriptions/7" fills "sourceListId". Both reach the page as "id".
    args["id"] = q(s.param(name == "listDetail" ? "listId" : "sourceListId").value_or(""));
    args["title"] = q(listRouteTitle(s));
  } else if (name == "sharedList") {
    args["token"] = q(s.param("token").value_or(""));
  } else if (name == "stremioDetail") {
    args["type"] = q(s.param("type").value_or(""));
    args["id"] = q(s.param("id").value_or(""));
    args["addon"] = optionalTextVariant(s.queryValue("addon"));
  } else if (name == "sourceShare" || name == "sourceDiagnostic" ||
             name == "sourceRefreshSchedule") {
    args["sourceId"] = q(s.param("sourceId").value_or(""));
  }
  // The plain "settings" route has no category, so the key is left out there.
  if (const std::string category = settingsCategoryOf(s); !category.empty()) {
    args["category"] = q(category);
  }
  // The prefix covers the settings routes named that way; "appearance" is listed apart because the
  // customization redirect carries its "setting" query to that route.
  if (name.starts_with("settings") || name == "appearance") {
    args["setting"] = optionalTextVariant(settingArg(s));
  }
  if (name == "settingsSources")
    args["sourceAction"] = optionalTextVariant(s.queryValue("sourceAction"));
  return args;
}

}  // namespace

PageTransitionSpec pageTransitionSpec(RouteTransition transition, bool reducedMotion) {
  // The empty braces give zero durations, no offset and full scale, so the page changes at once.
  if (reducedMotion || transition == RouteTransition::none) return {};
  switch (transition) {
    case RouteTransition::slide:
      // The order is enter, exit, offset, scale, fade: a page 1000 pixels wide starts 60 pixels to
      // the side and takes 260 ms to enter.
      return {260, 200, 0.06, 1.0, true};
    case RouteTransition::fade:
      return {240, 180, 0.0, 0.985, true};
    case RouteTransition::standard:
    case RouteTransition::player:
    case RouteTransition::none:
      break;
  }
  // The theme's page transition.
  return {300, 300, 0.0, 1.0, true};
}

// Goes from the most specific source to the least: the error title, then titles taken from
// arguments, then the fixed table. A name found nowhere gives an empty title.
QString routeTitle(const RouterState& s) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (s.error) return l10n.pageNotFound();
  if (s.name == "category") return q(categoryRouteArgs(s).name);
  if (s.name == "stremioCatalog") return q(stremioCatalogRouteArgs(s).title);
  if (s.name == "recentlyAdded") {
    return recentlyAddedRouteArgs(s.param("type").value_or("")).type == CatalogueContentType::series
               ? l10n.recentlyAddedSeries()
               : l10n.recentlyAddedMovies();
  }
  if (s.name == "favorites") {
    if (const auto data = favoritesRouteData(s.extra)) return q(data->title);
    return l10n.favorites();
  }
  if (s.name == "listDetail" || s.name == "subscription") return q(listRouteTitle(s));
  const auto& titles = fixedTitles();
  if (auto it = titles.find(s.name); it != titles.end()) return (l10n.*(it->second))();
  return {};
}

void decorateRouteEntry(const RouterState& state, QVariantMap& entry) {
  entry["title"] = routeTitle(state);
  entry["args"] = routeArgs(state);
  // Reduced motion is passed as false, so the entry carries the full timings: a slide route gets
  // 260, 200, 0.06 and 1.0.
  const PageTransitionSpec spec = pageTransitionSpec(state.transition, false);
  entry["enterMs"] = spec.enterMs;
  entry["exitMs"] = spec.exitMs;
  entry["slideOffset"] = spec.slideOffset;
  entry["startScale"] = spec.startScale;
  // Runs last so that "page" replaces a value already in the entry. A refused detail link and
  // refused favourites change the page, while "invalidLink" keeps its own and gains only a
  // message.
  if (state.name == "detail" && !detailRouteArgs(state)) {
    entry["page"] = QString(kInvalidLinkPage);
    entry["message"] = AppLocalizations::instance().invalidDetailLink();
  } else if (state.name == "invalidLink") {
    entry["message"] = AppLocalizations::instance().invalidLink();
  } else if (state.name == "favorites" && !favoritesRouteData(state.extra)) {
    entry["page"] = QString(kHomePage);
  }
}

}  // namespace ombrix
