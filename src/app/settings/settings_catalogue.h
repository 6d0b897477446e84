#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

namespace ombrix {

class AppLocalizations;

// One setting that the settings search finds: its stable id (also the
// target id its route names unless the entry says otherwise), texts in the
// current language, and the route that opens its page with it as the
// target ("/settings/sources?setting=source-refresh&sourceAction=…").
struct SettingsEntry {
  std::string id;
  QString title;
  QString categoryTitle;
  std::string route;
  QString description;  // empty when none
  QStringList aliases;
  friend bool operator==(const SettingsEntry&, const SettingsEntry&) = default;
};

// The conditions of the catalogue's conditional entries.
struct SettingsAvailability {
  bool hasActiveIptvSource = false;
  bool updaterEnabled = false;
  bool downloadsAvailable = false;
  bool compactLayout = false;  // the window is narrower than 840
  bool emailPreferencesVisible = false;
};

// The catalogue, in catalogue order, from `l10n`'s current language: 65
// entries when every condition holds; "floating-navbar", "email-preferences",
// "downloads" and "updates" are left out when theirs does not.
std::vector<SettingsEntry> settingsEntries(const AppLocalizations& l10n,
                                           const SettingsAvailability& availability);

// A match of the search: the entry, its index in the catalogue and how well
// its title answers the query (0: equal, 1: begins with the query, 2: holds
// every word, 3: found elsewhere).
struct SettingsSearchHit {
  const SettingsEntry* entry = nullptr;
  int order = 0;
  int rank = 0;
};

// The entries whose title, category title, description and aliases hold
// every word of `query` (case and accents ignored), best rank first, then in
// catalogue order; all of them in catalogue order (rank 0) for a query of
// blanks. The hits point into `entries`.
std::vector<SettingsSearchHit> rankSettings(const std::vector<SettingsEntry>& entries,
                                            std::string_view query);
// The entries of `rankSettings`, in its order: what the search page lists.
std::vector<SettingsEntry> searchSettings(const std::vector<SettingsEntry>& entries,
                                          std::string_view query);

}  // namespace ombrix
