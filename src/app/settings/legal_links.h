#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>
#include <QVariantList>

namespace ombrix {

class AppLocalizations;

// The language segment of the product site's pages for the catalogue's
// locale name: "fr" for French, "en" for every other.
std::string websiteLocale(const std::string& localeName);
// The privacy policy ("privacy") or terms of use ("terms") page of the
// product site in the site language of `localeName`.
QUrl legalPageUrl(const std::string& page, const std::string& localeName);

// One credited outside service: its name, its home page and the messages
// of its description and notice (none for no notice).
struct Attribution {
  using Message = QString (AppLocalizations::*)() const;
  std::string name;
  QUrl homePage;
  Message description;
  Message notice;
};
// The credited services, in the order of the attributions page.
const std::vector<Attribution>& attributions();

// The legal links and the attributions page (QML: `LegalLinksModel`): the
// two legal pages in the interface's site language and the credited
// services with their texts; each opens in the desktop's URL handler, a
// failure to open is not reported.
//
// Thread affinity: the UI thread.
class LegalLinksModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QUrl privacyUrl READ privacyUrl NOTIFY changed)
  Q_PROPERTY(QUrl termsUrl READ termsUrl NOTIFY changed)
  // Each: {name, url (text), description, notice ("" for none), tmdb (bool)}.
  Q_PROPERTY(QVariantList attributions READ attributionRows NOTIFY changed)

 public:
  using Opener = std::function<void(const QUrl&)>;

  explicit LegalLinksModel(QObject* parent = nullptr);
  // `opener` in place of the desktop's handler (tests).
  explicit LegalLinksModel(Opener opener, QObject* parent = nullptr);

  QUrl privacyUrl() const;
  QUrl termsUrl() const;
  QVariantList attributionRows() const;

  Q_INVOKABLE void openPrivacy() const { open(privacyUrl()); }
  Q_INVOKABLE void openTerms() const { open(termsUrl()); }
  Q_INVOKABLE void openAttribution(int index) const;

 signals:
  void changed();

 private:
  void open(const QUrl& url) const;

  Opener opener_;
};

}  // namespace ombrix
