#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "app/settings/settings_categories.h"
#include "runtime/state/container.h"

namespace ombrix {

// The community invite link of this build (CMake cache variable
// OMBRIX_DISCORD_INVITE_URL).
QUrl communityInviteUrl();

struct SettingsScreenServices {
  state::ProviderContainer* container = nullptr;  // reads accountEmailProvider
  std::function<void(const std::string&)> push;
  std::function<void(const QUrl&)> openUrl;
};

// The frame of the settings screen ("/settings" and every category route):
// which page it shows, its title and scroll-storage key, the overview's
// groups of categories, and the frame's links (the search, a category, the
// community). The account e-mail follows its cell.
//
// Thread affinity: the UI thread. Must not outlive its container.
class SettingsScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  // The route's "category" value; "" for the overview.
  Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
  Q_PROPERTY(ombrix::SettingsScreenModel::Page page READ page NOTIFY changed)
  Q_PROPERTY(bool overview READ overview NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString storageKey READ storageKey NOTIFY changed)
  // Three lists of {id, title, summary, route} maps, so var lists.
  Q_PROPERTY(QVariantList overviewGroups READ overviewGroups NOTIFY changed)
  // The account's e-mail address; "" while unknown.
  Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY accountChanged)

 public:
  enum class Page {
    Overview,
    Account,
    Sources,
    Playback,
    AdvancedPlayback,
    Appearance,
    Notifications,
    Data,
    Services,
    About,
    Live
  };
  Q_ENUM(Page)

  static constexpr const char* kSearchLocation = "/settings/search";

  explicit SettingsScreenModel(QObject* parent = nullptr);
  SettingsScreenModel(SettingsScreenServices services, QObject* parent = nullptr);
  ~SettingsScreenModel() override;

  QString category() const { return categoryName_; }
  void setCategory(const QString& name);
  std::optional<SettingsCategory> settingsCategory() const { return category_; }
  Page page() const;
  bool overview() const { return !category_.has_value(); }
  QString title() const;
  QString storageKey() const { return settingsPageStorageKey(category_); }
  QVariantList overviewGroups() const;
  QString accountEmail() const { return accountEmail_; }

  // The side margin of the column in a window `width` wide.
  Q_INVOKABLE double sideMargin(double width) const { return settingsSideMargin(width); }
  // The app bar's height with its title style at the theme's text scale.
  Q_INVOKABLE double toolbarHeight(double titlePixelSize, double lineHeight,
                                   double textScale) const {
    return settingsToolbarHeight(titlePixelSize, lineHeight, textScale);
  }
  // The app bar title's inset after the back button's place.
  Q_INVOKABLE double titleInset(double width, bool backButton) const;
  Q_INVOKABLE void openSearch();
  Q_INVOKABLE void open(const QString& location);
  Q_INVOKABLE void openCommunity();

  void componentComplete() override;
  void start();

 signals:
  void changed();
  void accountChanged();
  // A link of the page was followed (before the router moves).
  void opened(const QString& location);

 private:
  void readAccount();

  SettingsScreenServices services_;
  QString categoryName_;
  std::optional<SettingsCategory> category_;
  QString accountEmail_;
  state::ProviderSubscription accountSubscription_;
};

}  // namespace ombrix
