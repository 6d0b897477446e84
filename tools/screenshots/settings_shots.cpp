/*
 * Shoots the settings overview, three category pages and the settings search in both modes at two
 * sizes, 28 pictures in all. The category pages get only their route entry, while each search
 * picture gets its own model that is started and then given a query. The TV override is set for
 * each round and cleared at the end.
 */
#include "settings_shots.h"

#include "app/qml_modules.h"
#include "app/settings/settings_search_model.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

bool shootSettingsScreens(const ShootFile& shoot) {
  const QString screen =
      ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("SettingsScreen.qml"))
          .toString();
  const QString search = ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Settings"),
                                              QStringLiteral("SettingsSearchScreen.qml"))
                             .toString();
  bool ok = true;
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const QString mode = tv ? QStringLiteral("tv-") : QString();
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      for (const char* category : {"", "account", "services", "about"}) {
        // An empty category opens the page without a section, and the picture is named "overview"
        // so that its name has no gap.
        const QString name = *category ? QString::fromLatin1(category) : QStringLiteral("overview");
        const QVariantMap entry{{"args", QVariantMap{{"category", QString::fromLatin1(category)}}}};
        ok &= shoot(screen, {{"entry", entry}}, width, height,
                    "settings-" + mode + name + "-" + size, nullptr);
      }
      for (const auto& [query, name] :
           {std::pair{"", "list"}, std::pair{"buffer", "filtered"}, std::pair{"zzzz", "empty"}}) {
        SettingsSearchModel model(SettingsSearchServices{});
        // The model cannot see the window, so the layout is derived from the width: 500 is
        // compact, 1280 is not.
        model.setCompactLayout(width < 840);
        model.start();
        // The empty query keeps the whole list, while "zzzz" is there to match nothing.
        model.setQuery(QString::fromLatin1(query));
        ok &= shoot(search, {{"model", QVariant::fromValue(&model)}}, width, height,
                    "settings-" + mode + "search-" + name + "-" + size, nullptr);
      }
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
