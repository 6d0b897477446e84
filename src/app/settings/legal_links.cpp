/*
 * Builds the links to the legal pages and the rows of credited services, and opens them through a
 * replaceable opener. Page addresses and texts are worked out from the current language at each
 * read, so changed(), emitted when the language changes, is all QML needs to read them again.
 * attributionRows() and openAttribution() walk the same list, which makes a row's position its
 * index for opening.
 */
#include "app/settings/legal_links.h"

#include <QVariantMap>

#include "runtime/l10n/app_localizations.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/url_launcher.h"

#ifndef OMBRIX_LEGAL_SITE_URL
// This address and the ones below are defaults that a build definition can replace. A replacement
// must be a quoted string literal, because QStringLiteral is applied to it.
#define OMBRIX_LEGAL_SITE_URL "https://ombrix.app"
#endif
#ifndef OMBRIX_TMDB_HOME_URL
#define OMBRIX_TMDB_HOME_URL "https://www.themoviedb.org"
#endif
#ifndef OMBRIX_INTRODB_HOME_URL
#define OMBRIX_INTRODB_HOME_URL "https://introdb.app"
#endif
#ifndef OMBRIX_SKIPDB_HOME_URL
#define OMBRIX_SKIPDB_HOME_URL "https://skipdb.net"
#endif
#ifndef OMBRIX_TRAKT_HOME_URL
#define OMBRIX_TRAKT_HOME_URL "https://trakt.tv"
#endif
#ifndef OMBRIX_SIMKL_HOME_URL
#define OMBRIX_SIMKL_HOME_URL "https://simkl.com"
#endif
#ifndef OMBRIX_SEENR_HOME_URL
#define OMBRIX_SEENR_HOME_URL "https://seenr.app"
#endif
#ifndef OMBRIX_OPENSUBTITLES_HOME_URL
#define OMBRIX_OPENSUBTITLES_HOME_URL "https://www.opensubtitles.com"
#endif

namespace ombrix {

// The match is exact: "fr" gives "fr", while "fr_CA" or an empty name gives "en".
std::string websiteLocale(const std::string& localeName) {
  return localeName == "fr" ? "fr" : "en";
}

QUrl legalPageUrl(const std::string& page, const std::string& localeName) {
  // Trailing slashes are cut so that a configured site ending in "/" does not produce a double
  // slash: for "privacy" in French the path after the site is "/fr/privacy".
  QString site = QStringLiteral(OMBRIX_LEGAL_SITE_URL);
  while (site.endsWith(QLatin1Char('/'))) site.chop(1);
  return QUrl(site + QLatin1Char('/') + QString::fromStdString(websiteLocale(localeName)) +
              QLatin1Char('/') + QString::fromStdString(page));
}

// Built once on the first call and kept until the program ends, so the returned reference stays
// valid. Texts are held as pointers to catalogue methods, not as strings, which lets one list
// serve whatever language is current.
const std::vector<Attribution>& attributions() {
  static const std::vector<Attribution> list{
      {"TMDB", QUrl(QStringLiteral(OMBRIX_TMDB_HOME_URL)), &AppLocalizations::attributionMetadata,
       &AppLocalizations::attributionTmdbNotice},
      {"IntroDB", QUrl(QStringLiteral(OMBRIX_INTRODB_HOME_URL)),
       &AppLocalizations::attributionSegments, &AppLocalizations::attributionIntroDbNotice},
      {"SkipDB", QUrl(QStringLiteral(OMBRIX_SKIPDB_HOME_URL)),
       &AppLocalizations::attributionSegments, nullptr},
      {"Trakt", QUrl(QStringLiteral(OMBRIX_TRAKT_HOME_URL)), &AppLocalizations::attributionTrakt,
       nullptr},
      {"SIMKL", QUrl(QStringLiteral(OMBRIX_SIMKL_HOME_URL)), &AppLocalizations::attributionTracking,
       nullptr},
      {"Seenr", QUrl(QStringLiteral(OMBRIX_SEENR_HOME_URL)), &AppLocalizations::attributionTracking,
       nullptr},
      {"OpenSubtitles", QUrl(QStringLiteral(OMBRIX_OPENSUBTITLES_HOME_URL)),
       &AppLocalizations::attributionSubtitles, nullptr},
  };
  return list;
}

LegalLinksModel::LegalLinksModel(QObject* parent)
    : LegalLinksModel(
          [](const QUrl& url) {
            // A launch failure ends here as a log warning, so a UrlLaunchError does not travel on
            // into the QML call that opened the link.
            try {
              UrlLauncher().openUrl(url);
            } catch (const UrlLaunchError& e) {
              AppLogger::instance().warning("settings",
                                            std::string("[settings] link skipped: ") + e.what());
            }
          },
          parent) {}

LegalLinksModel::LegalLinksModel(Opener opener, QObject* parent)
    : QObject(parent), opener_(std::move(opener)) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &LegalLinksModel::changed);
}

QUrl LegalLinksModel::privacyUrl() const {
  return legalPageUrl("privacy", AppLocalizations::instance().localeName().toStdString());
}

QUrl LegalLinksModel::termsUrl() const {
  return legalPageUrl("terms", AppLocalizations::instance().localeName().toStdString());
}

QVariantList LegalLinksModel::attributionRows() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  // A null message, as for a service without a notice, becomes an empty string; calling through
  // the null pointer would be undefined.
  const auto text = [&l10n](Attribution::Message message) {
    return message ? (l10n.*message)() : QString();
  };
  QVariantList rows;
  for (const Attribution& a : attributions()) {
    // The tmdb flag compares the name in the list, so renaming that entry there also clears the
    // flag.
    rows.push_back(QVariantMap{{"name", QString::fromStdString(a.name)},
                               {"url", a.homePage.toString()},
                               {"description", text(a.description)},
                               {"notice", text(a.notice)},
                               {"tmdb", a.name == "TMDB"}});
  }
  return rows;
}

void LegalLinksModel::openAttribution(int index) const {
  // The index comes from QML; a negative or too large one is ignored before the cast to size_t.
  if (index < 0 || index >= static_cast<int>(attributions().size())) return;
  open(attributions()[static_cast<size_t>(index)].homePage);
}

void LegalLinksModel::open(const QUrl& url) const {
  if (opener_) opener_(url);
}

}  // namespace ombrix
