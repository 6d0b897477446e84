/*
 * Gives each app menu item its localized label, looked up anew at each call rather than stored.
 */
#include "app/kit/menu_item_label.h"

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

QString menuItemLabel(AppMenuItem item) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  switch (item) {
    case AppMenuItem::home:
      return l10n.home();
    case AppMenuItem::movies:
      return l10n.movies();
    case AppMenuItem::series:
      return l10n.series();
    case AppMenuItem::live:
      return l10n.live();
    case AppMenuItem::lists:
      return l10n.customLists();
    case AppMenuItem::search:
      return l10n.search();
    case AppMenuItem::calendar:
      return l10n.seriesCalendar();
  }
  // Reached by a value without a case above, which gets an empty label.
  return {};
}

}  // namespace ombrix
