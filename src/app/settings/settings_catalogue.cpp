/*
 * Builds the list of settings that can be searched and ranks it against a typed query.
 * settingsEntries passes one builder through the add functions; the builder joins an entry to its
 * category's title and route and appends it, so the order of the add calls becomes catalogue
 * order. rankSettings takes the finished list, folds query and texts alike, drops entries that
 * miss a word and sorts the rest by how well the title fits. Its hits are pointers into the list,
 * which must stay alive and unchanged while they are used; searchSettings returns copies instead.
 */
#include "app/settings/settings_catalogue.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "app/settings/settings_categories.h"
#include "base/text/percent_encoding.h"
#include "base/text/search_fold.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/router/location.h"

namespace ombrix {

namespace {

// The optional parts of an entry. A null pointer selects the default: the category's route for
// path, no action for sourceAction, the entry's own id for targetId. Callers use designated
// initialisers, which C++ requires in declaration order, so moving a member here breaks their
// calls.
struct EntryOptions {
  QString description;
  QStringList aliases;
  const char* path = nullptr;
  const char* sourceAction = nullptr;
  const char* targetId = nullptr;
};

class CatalogueBuilder {
 public:
  // The categories are fetched once, so their titles are in the language l10n has at construction.
  explicit CatalogueBuilder(const AppLocalizations& l10n) : categories_(settingsCategories(l10n)) {
    entries_.reserve(65);
  }

  void add(const char* id, std::string_view categoryId, const QString& title,
           EntryOptions options = {}) {
    const SettingsCategoryDescriptor* category = nullptr;
    for (const auto& c : categories_) {
      if (c.id == categoryId) category = &c;
    }
    // An id that settingsCategories does not list leaves the entry out without an error, so a new
    // entry must use a catalogue id such as "storage", not the page name "data".
    if (!category) return;
    // A path replaces the category's route but not its title: "vod-buffer" is listed under the
    // playback title and opens /settings/playback/advanced.
    const Location base = Location::parse(options.path ? options.path : category->route);
    QueryParameters query = base.query;
    const std::string target = options.targetId ? options.targetId : id;
    // A base route may already carry a setting parameter; overwriting it keeps the route from
    // naming two targets.
    const auto setting = std::find_if(query.begin(), query.end(),
                                      [](const auto& p) { return p.first == "setting"; });
    if (setting != query.end()) {
      setting->second = target;
    } else {
      query.emplace_back("setting", target);
    }
    if (options.sourceAction) query.emplace_back("sourceAction", options.sourceAction);
    // For "guide-setup" the base /settings/sources has no query, setting becomes source-epg from
    // targetId, and sourceAction follows, which gives
    // /settings/sources?setting=source-epg&sourceAction=edit-epg.
    std::string route = base.path;
    char separator = '?';
    for (const auto& [key, value] : query) {
      route += separator;
      route += percentEncode(key);
      route += '=';
      route += percentEncode(value);
      separator = '&';
    }
    entries_.push_back(SettingsEntry{id, title, category->title, std::move(route),
                                     std::move(options.description), std::move(options.aliases)});
  }

  // Moves the list out of the builder, so this has to be the last call on it.
  std::vector<SettingsEntry> take() { return std::move(entries_); }

 private:
  std::vector<SettingsCategoryDescriptor> categories_;
  std::vector<SettingsEntry> entries_;
};

QStringList words(std::initializer_list<QString> list) { return QStringList(list); }

// The account and its profiles.
void addAccountEntries(CatalogueBuilder& b, const AppLocalizations& l) {
  b.add("account-email", "account", l.email(), {.aliases = words({l.emailVerifyAddress()})});
  b.add("profiles", "account", l.manageProfiles());
  b.add("create-profile", "account", l.createProfile());
  b.add("default-profile", "account", l.defaultProfile());
  b.add("profile-sync", "account", l.profilePreferencesSyncTitle(),
        {.description = l.profilePreferencesSyncSubtitle()});
  b.add("link-device", "account", l.linkDevice());
  b.add("logout", "account", l.logOut());
  b.add("logout-all", "account", l.logOutAllDevices());
  b.add("delete-account", "account", l.deleteAccount());
}

// The sources, their schedule and the add-ons.
void addSourceEntries(CatalogueBuilder& b, const AppLocalizations& l) {
  b.add("sources", "sources", l.sources(), {.aliases = words({l.sync(), l.syncAllSources()})});
  // The title joins two translated texts, so a search for either one finds the entry.
  b.add("add-source", "sources", l.add() + QStringLiteral(" · ") + l.sources());
  b.add("source-priority", "sources", l.sourcePriority(),
        {.description = l.sourcePrioritySubtitle()});
  b.add("source-refresh", "sources", l.refreshScheduleTitle(),
        {.aliases = words({l.autoSyncToggleTitle()}), .sourceAction = "refresh-schedule"});
  b.add("source-diagnostic", "sources", l.settingsDiagnostics(),
        {.aliases = words({l.doctorAction()}), .sourceAction = "diagnostic"});
  b.add("source-epg", "sources", l.settingsGuideSetup(),
        {.aliases = words({QStringLiteral("EPG")}), .sourceAction = "edit-epg"});
  b.add("stremio", "sources", l.stremioAddons(), {.aliases = words({QStringLiteral("Stremio")})});
}

// Playback.
void addPlaybackEntries(CatalogueBuilder& b, const AppLocalizations& l) {
  b.add("quality", "playback", l.defaultQuality(), {.description = l.defaultQualitySubtitle()});
  b.add("default-audio-language", "playback", l.defaultAudioLanguage(),
        {.description = l.defaultAudioLanguageDescription()});
  b.add("default-subtitle-language", "playback", l.defaultSubtitleLanguage(),
        {.description = l.defaultSubtitleLanguageDescription()});
  b.add("next-episode", "playback", l.nextEpisodePopupTiming(),
        {.description = l.nextEpisodePopupTimingSubtitle()});
  // The literal aliases stay the same in every language, so these words find the entry whatever
  // the translated title is.
  b.add("episode-spoilers", "playback", l.episodeSpoilerProtection(),
        {.description = l.episodeSpoilerProtectionSubtitle(),
         .aliases = words({QStringLiteral("spoiler"), QStringLiteral("anti-spoil")})});
  b.add("mini-player", "playback", l.miniPlayer(),
        {.description = l.miniPlayerSubtitle(),
         .aliases = words({QStringLiteral("PiP"), QStringLiteral("mini player")})});
  b.add("multi-screen", "playback", l.settingsSimultaneousPlayback(),
        {.aliases = words({l.allowMultiScreen(), l.allowMultiScreenSubtitle()})});
  b.add("auto-source-switch", "playback", l.autoSourceSwitch(),
        {.description = l.autoSourceSwitchSubtitle()});
  b.add("external-use", "playback", l.externalUseDetection(),
        {.description = l.externalUseDetectionSubtitle()});
  b.add("advanced-playback", "playback", l.settingsAdvancedPlayback(),
        {.description = l.settingsAdvancedPlaybackSummary()});
  // The title of "advanced-playback" is an alias here, so a search for it finds both entries, the
  // other one first because its title is equal to the query.
  b.add(
      "vod-buffer", "playback", l.settingsVodBuffer(),
      {.aliases = words({QStringLiteral("buffer"), l.bufferMemory(), l.settingsAdvancedPlayback()}),
       .path = "/settings/playback/advanced"});
}

// Live TV.
void addLiveEntries(CatalogueBuilder& b, const AppLocalizations& l) {
  b.add("live-display", "live", l.liveDisplayMode(), {.description = l.liveDisplayModeSubtitle()});
  b.add("live-merge", "live", l.liveAutoMerge(), {.description = l.liveAutoMergeSubtitle()});
  b.add("live-separate-channels", "live", l.separateLiveChannels(),
        {.description = l.separateLiveChannelsSubtitle()});
  b.add("live-auto-quality", "live", l.autoQualitySwitch(),
        {.description = l.autoQualitySwitchSubtitle()});
  b.add("live-buffer", "live", l.settingsLiveBuffer(),
        {.aliases = words({QStringLiteral("buffer"), l.bufferMemory()})});
  b.add("live-categories", "live", l.manageLiveCategories());
  b.add("live-channels", "live", l.manageChannels());
  // The same title as "source-epg", listed a second time under live TV. Its route targets
  // "source-epg", since that is the id used on the sources page. A search for the title gives both
  // entries rank 0, and the sources one comes first by catalogue order.
  b.add("guide-setup", "live", l.settingsGuideSetup(),
        {.aliases = words({QStringLiteral("EPG")}),
         .path = "/settings/sources",
         .sourceAction = "edit-epg",
         .targetId = "source-epg"});
}

// Appearance and customisation.
void addAppearanceEntries(CatalogueBuilder& b, const AppLocalizations& l,
                          const SettingsAvailability& availability) {
  // Without a path an entry here opens the category's route, /settings/display; entries below that
  // belong on /settings/appearance or /settings/customization have to name it.
  b.add("appearance-theme", "appearance", l.settingsColorMode(),
        {.aliases = words({l.brightness(), l.theme()})});
  b.add("appearance-style", "appearance", l.interfaceStyle(),
        {.description = l.interfaceStyleHint()});
  b.add("app-language", "appearance", l.appLanguage(),
        {.aliases = words({l.language(), l.deviceLanguage()})});
  b.add("visual-theme", "appearance", l.theme(), {.path = "/settings/appearance"});
  b.add("card-scale", "appearance", l.cardSize(), {.path = "/settings/appearance"});
  // Leaving an entry out shifts the index of those after it, so an index identifies an entry only
  // within one built list; the id is the stable key.
  if (availability.compactLayout) {
    b.add("floating-navbar", "appearance", l.floatingNavbar(), {.path = "/settings/appearance"});
  }
  b.add("interface-scale", "appearance", l.interfaceSize(),
        {.description = l.interfaceSizeHint(), .path = "/settings/appearance"});
  b.add("customization-menu", "appearance", l.customizeMenu(), {.path = "/settings/customization"});
  b.add("customization-home", "appearance", l.reorderHomeSections(),
        {.path = "/settings/customization"});
  b.add("categories-movie", "appearance", l.manageCategories(l.movies()),
        {.path = "/settings/customization"});
  b.add("categories-series", "appearance", l.manageCategories(l.series()),
        {.path = "/settings/customization"});
  b.add("categories-live", "appearance", l.manageCategories(l.liveTV()),
        {.path = "/settings/customization"});
  // Filed under sources although it is added among the appearance entries: the category argument
  // decides the title shown, the place of the call decides the order. Entries of one category are
  // therefore not always adjacent.
  b.add("hidden-categories", "sources", l.hiddenCategories(), {.path = "/settings/sources"});
  b.add("platforms", "appearance", l.managePlatforms(), {.path = "/settings/customization"});
}

// Notifications, statistics and the tracking services.
void addServiceEntries(CatalogueBuilder& b, const AppLocalizations& l,
                       const SettingsAvailability& availability) {
  b.add("episode-checks", "notifications", l.seriesEpisodeChecks(),
        {.description = l.seriesEpisodeChecksSubtitle()});
  b.add("simkl", "services", QStringLiteral("SIMKL"),
        {.aliases = words({QStringLiteral("SIMKL"), l.trackingServices()})});
  b.add("seenr", "services", QStringLiteral("Seenr"),
        {.aliases = words({QStringLiteral("Seenr"), l.trackingServices()})});
  b.add("trakt", "services", QStringLiteral("Trakt"), {.aliases = words({l.traktAutoSync()})});
  b.add("tmdb", "services", l.personalTmdbTitle(),
        {.description = l.personalTmdbDescription(), .aliases = words({QStringLiteral("TMDB")})});
  b.add("subtitles", "services", QStringLiteral("OpenSubtitles"),
        {.aliases = words({l.subtitles()})});
  b.add("stats", "notifications", l.viewingStats(), {.description = l.watchTimeGenresHistory()});
  b.add("lists", "notifications", l.customLists(), {.description = l.customPlaylistsCollections()});
  if (availability.emailPreferencesVisible) {
    b.add("email-preferences", "notifications", l.settingsEmailSection(),
          {.aliases = words({l.emailMarketingTitle()})});
  }
}

// Storage and backups.
void addStorageEntries(CatalogueBuilder& b, const AppLocalizations& l,
                       const SettingsAvailability& availability) {
  // Either condition is enough: with an active IPTV source the entry stays even when downloads are
  // unavailable.
  if (availability.hasActiveIptvSource || availability.downloadsAvailable) {
    b.add("downloads", "storage", l.downloads());
  }
  b.add("backup", "storage", l.backup(),
        {.aliases = words(
             {l.exportProfile(), l.importProfile(), l.exportSettings(), l.importSettings()})});
  b.add("reset-local", "storage", l.settingsResetLocalDataTitle(),
        {.description = l.settingsResetLocalDataSubtitle()});
}

// Help.
void addHelpEntries(CatalogueBuilder& b, const AppLocalizations& l,
                    const SettingsAvailability& availability) {
  b.add("discord", "help", l.joinDiscord(), {.aliases = words({QStringLiteral("Discord")})});
  if (availability.updaterEnabled) b.add("updates", "help", l.updateSectionTitle());
  // The service names make this entry a match for them too. A search for "trakt" ranks the "trakt"
  // entry 0 by its equal title, and this one follows through its alias.
  b.add("attributions", "help", l.attributionsTitle(),
        {.description = l.attributionsSummary(),
         .aliases = words({QStringLiteral("TMDB"), QStringLiteral("IntroDB"),
                           QStringLiteral("SkipDB"), QStringLiteral("Trakt"),
                           QStringLiteral("SIMKL"), QStringLiteral("OpenSubtitles")})});
  b.add("version", "help", l.version());
}

}  // namespace

// The position in the result breaks ties in the search, so reordering these calls changes the
// order of equally good matches.
std::vector<SettingsEntry> settingsEntries(const AppLocalizations& l,
                                           const SettingsAvailability& availability) {
  CatalogueBuilder b(l);
  addAccountEntries(b, l);
  addSourceEntries(b, l);
  addPlaybackEntries(b, l);
  addLiveEntries(b, l);
  addAppearanceEntries(b, l, availability);
  addServiceEntries(b, l, availability);
  addStorageEntries(b, l, availability);
  addHelpEntries(b, l, availability);
  return b.take();
}

namespace {

// Used for the query: trimming first lets " audio " equal the title "Audio", and turns a query of
// blanks into an empty string.
std::string fold(const QString& text) { return searchFold(text.trimmed().toStdString()); }

// Splits at whitespace. The tokens are views into `folded`, so the string behind it must outlive
// them.
std::vector<std::string_view> tokensOf(std::string_view folded) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  // The cast to unsigned char is needed because UTF-8 bytes above 127 can be negative as char, and
  // std::isspace is undefined for such values.
  while (i < folded.size()) {
    while (i < folded.size() && std::isspace(static_cast<unsigned char>(folded[i]))) ++i;
    const size_t start = i;
    while (i < folded.size() && !std::isspace(static_cast<unsigned char>(folded[i]))) ++i;
    // Trailing blanks end the text with an empty run, which must not become a token.
    if (i > start) tokens.push_back(folded.substr(start, i - start));
  }
  return tokens;
}

// Tokens match anywhere in the text, not just whole words: "buff" is found in "buffer". Their
// order does not matter, and an empty token list is held by any text.
bool holdsAll(std::string_view text, const std::vector<std::string_view>& tokens) {
  return std::all_of(tokens.begin(), tokens.end(),
                     [text](std::string_view t) { return text.find(t) != std::string_view::npos; });
}

}  // namespace

std::vector<SettingsSearchHit> rankSettings(const std::vector<SettingsEntry>& entries,
                                            std::string_view query) {
  std::vector<SettingsSearchHit> hits;
  // The size is passed because a string_view need not end in a null character.
  const std::string folded = fold(QString::fromUtf8(query.data(), qsizetype(query.size())));
  // Blank queries are answered here because further down they would have no tokens, match
  // everything and get rank 1 instead of 0, as any title begins with an empty string.
  if (folded.empty()) {
    hits.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) hits.push_back({&entries[i], int(i), 0});
    return hits;
  }
  // These views point into `folded`, which stays unchanged until the function returns.
  const std::vector<std::string_view> tokens = tokensOf(folded);
  QString haystack;
  for (size_t i = 0; i < entries.size(); ++i) {
    const SettingsEntry& e = entries[i];
    // The words of a query may be spread over the fields, one in the title and another in an
    // alias. The blanks between fields keep a token from matching across the end of one and the
    // start of the next.
    haystack = e.title;
    haystack += QLatin1Char(' ');
    haystack += e.categoryTitle;
    haystack += QLatin1Char(' ');
    haystack += e.description;
    haystack += QLatin1Char(' ');
    haystack += e.aliases.join(QLatin1Char(' '));
    if (!holdsAll(searchFold(haystack.toStdString()), tokens)) continue;
    const std::string title = searchFold(e.title.toStdString());
    // Rank 3 stands when the title alone lacks a word that the joined text holds.
    int rank = 3;
    // The strictest test comes first, since an equal title also begins with the query and holds
    // its words. For the title "Card size", "card size" gives 0, "car" gives 1 and "size" gives 2;
    // "size card" also gives 2, because the first two tests compare the query as one string.
    if (title == folded) {
      rank = 0;
    } else if (title.starts_with(folded)) {
      rank = 1;
    } else if (holdsAll(title, tokens)) {
      rank = 2;
    }
    hits.push_back({&e, int(i), rank});
  }
  // `order` is the entry's index and differs between hits, so no two compare equal and the result
  // is fully determined.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const SettingsSearchHit& a, const SettingsSearchHit& b) {
                     return a.rank != b.rank ? a.rank < b.rank : a.order < b.order;
                   });
  return hits;
}

std::vector<SettingsEntry> searchSettings(const std::vector<SettingsEntry>& entries,
                                          std::string_view query) {
  std::vector<SettingsEntry> out;
  // The copies stay valid after `entries` is gone, unlike the hits.
  for (const SettingsSearchHit& hit : rankSettings(entries, query)) out.push_back(*hit.entry);
  return out;
}

}  // namespace ombrix
