/*
 * Completes a list screen's services from the running application, keeping whatever the caller has
 * already set. completeListScreenServices() tests the fields one by one, so a partly filled struct
 * gets the application's router, clipboard or snack bar only where it has none.
 */
#include "app/lists/list_screen_services.h"

#include <QPointer>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/routes/app_router.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/clipboard.h"
#include "runtime/router/router.h"

namespace ombrix {

const AppLocalizations& listsText() { return AppLocalizations::instance(); }

void completeListScreenServices(ListScreenServices& services, AppContext& content, QObject* view) {
  if (!services.catalogue.container) services.catalogue = appCatalogueServices(content, view);
  // The closures below keep this bare pointer, so the router has to outlive the services.
  Router* router = &content.appRouter().router();
  if (!services.push) {
    services.push = [router](const std::string& route, const std::any& payload) {
      router->push(route, payload);
    };
  }
  if (!services.go) {
    services.go = [router](const std::string& route, const std::any& payload) {
      router->go(route, payload);
    };
  }
  if (!services.pop) services.pop = [router] { return router->pop(); };
  if (!services.clipboard) services.clipboard = &Clipboard::system();
  if (!services.showMessage) services.showMessage = [](const QString& text) { showSnackBar(text); };
}

}  // namespace ombrix
