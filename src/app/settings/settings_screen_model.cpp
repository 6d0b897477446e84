/*
 * Turns the route's category name into the page, title and overview rows that QML binds to, and
 * follows links through injected callbacks. Most values are computed on each read, so a single
 * changed signal refreshes them after a new category or language. In the application
 * componentComplete() fills the services from the content and then calls start(), which begins
 * listening for the account e-mail; with services passed to the constructor, the caller has to
 * call start() itself.
 */
#include "app/settings/settings_screen_model.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include <QVariantMap>

#include "app/kit/app_context.h"
#include "app/routes/app_router.h"
#include "providers/account_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/url_launcher.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

// One distinct symbol per category of the overview.
QString categoryGlyph(std::string_view id) {
  static const std::vector<std::pair<std::string_view, char32_t>> glyphs{
      {"account", lucide::userRound},
      {"sources", lucide::link},
      {"playback", lucide::play},
      {"live", lucide::tv},
      {"appearance", lucide::slidersHorizontal},
      {"notifications", lucide::bookmark},
      {"storage", lucide::save},
      {"services", lucide::cloud},
      {"help", lucide::info},
  };
  for (const auto& [own, glyph] : glyphs) {
    if (own == id) return lucide::glyph(glyph);
  }
  // An id outside the table still gets a symbol, the general settings one.
  return lucide::glyph(lucide::settings);
}

}  // namespace

SettingsScreenModel::SettingsScreenModel(QObject* parent) : ContentModel(parent) {
  // Titles and summaries are not cached, so the signal alone makes bindings fetch them in the new
  // language.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &SettingsScreenModel::changed);
}

SettingsScreenModel::SettingsScreenModel(SettingsScreenServices services, QObject* parent)
    : SettingsScreenModel(parent) {
  services_ = std::move(services);
}

SettingsScreenModel::~SettingsScreenModel() = default;

void SettingsScreenModel::setCategory(const QString& name) {
  if (name == categoryName_) return;
  categoryName_ = name;
  // When the name matches no category, category_ is empty and the overview shows, while category()
  // still returns the name as given.
  category_ = settingsCategoryNamed(name.toStdString());
  emit changed();
}

SettingsScreenModel::Page SettingsScreenModel::page() const {
  if (!category_) return Page::Overview;
  // Page has Overview in front, so each category sits one higher: value 0 becomes 1 (Account),
  // value 3 becomes 4 (AdvancedPlayback). The two enums must keep the same order; inserting a
  // value in one alone shifts the pages after it.
  return static_cast<Page>(static_cast<int>(*category_) + 1);
}

QString SettingsScreenModel::title() const {
  return settingsPageTitle(AppLocalizations::instance(), category_);
}

QVariantList SettingsScreenModel::overviewGroups() const {
  const std::vector<SettingsCategoryDescriptor> categories =
      settingsCategories(AppLocalizations::instance());
  QVariantList groups;
  for (const auto& ids : settingsOverviewGroups()) {
    QVariantList rows;
    for (std::string_view id : ids) {
      const auto it = std::find_if(categories.begin(), categories.end(),
                                   [id](const auto& c) { return c.id == id; });
      // An id without a descriptor loses its row, but its group is still appended, even when
      // empty, so group positions stay fixed.
      if (it == categories.end()) continue;
      rows.push_back(QVariantMap{{"id", QString::fromStdString(it->id)},
                                 {"title", it->title},
                                 {"summary", it->summary},
                                 {"route", QString::fromStdString(it->route)},
                                 {"glyph", categoryGlyph(id)}});
    }
    groups.push_back(rows);
  }
  return groups;
}

double SettingsScreenModel::titleInset(double width, bool backButton) const {
  // With a side margin of 100 the inset is 116, or 60 once the button's 56 is taken off. With a
  // margin of 24 the button would give -16, which is cut to 0.
  return std::max(0.0, 16 + settingsSideMargin(width) - (backButton ? 56 : 0));
}

void SettingsScreenModel::openSearch() { open(QString::fromLatin1(kSearchLocation)); }

void SettingsScreenModel::open(const QString& location) {
  emit opened(location);
  if (services_.push) services_.push(location.toStdString());
}

void SettingsScreenModel::openCommunity() {
  const QUrl url = communityInviteUrl();
  if (url.isEmpty() || !services_.openUrl) return;
  services_.openUrl(url);
}

void SettingsScreenModel::componentComplete() {
  // Without content the services from the constructor stay in place and nothing starts here.
  if (!content()) return;
  services_.container = &content()->container();
  Router* router = &content()->appRouter().router();
  services_.push = [router](const std::string& location) { router->push(location); };
  services_.openUrl = [](const QUrl& url) {
    // A link that cannot be launched ends as a log warning, so this exception does not reach the
    // caller in QML.
    try {
      UrlLauncher().openUrl(url);
    } catch (const UrlLaunchError& e) {
      AppLogger::instance().warning("settings", std::string("community link failed: ") + e.what());
    }
  };
  start();
}

void SettingsScreenModel::start() {
  if (!services_.container) return;
  accountSubscription_ = services_.container->listen(
      accountEmailProvider, [this](const auto&) { readAccount(); }, true);
}

void SettingsScreenModel::readAccount() {
  const auto value = services_.container->read(accountEmailProvider);
  const auto& email = value.valueOrNull();
  // Two levels of optional meet here: the outer one is empty while the cell has no value, the
  // inner one when there is no address. Both become "".
  const QString next = email && email->has_value() ? QString::fromStdString(**email) : QString();
  if (next == accountEmail_) return;
  accountEmail_ = next;
  emit accountChanged();
}

}  // namespace ombrix
