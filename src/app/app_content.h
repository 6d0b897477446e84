#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "app/ombrix_app_state.h"
#include "core/router/router.h"
#include "core/router/router_model.h"
#include "core/state/container.h"
#include "core/time/date_time.h"
#include "l10n/app_locale.h"

namespace ombrix {

class Connectivity;

// Everything the start-up gate builds once preparation succeeded: the root
// state container (with the session date and the saved language), the
// router and the root application state.
class AppContent : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Built by the start-up gate")
  Q_PROPERTY(ombrix::RouterModel* router READ router CONSTANT)
  Q_PROPERTY(ombrix::OmbrixAppState* appState READ appState CONSTANT)

 public:
  AppContent(DateTime startTime, std::optional<AppLocale> locale, QObject* parent = nullptr);
  ~AppContent() override;

  RouterModel* router() const { return routerModel_.get(); }
  OmbrixAppState* appState() const { return appState_.get(); }
  state::ProviderContainer& container() { return *container_; }

  // The pages of this build's route table until the full table lands.
  static RouterConfig placeholderRoutes();

 private:
  std::unique_ptr<state::ProviderContainer> container_;
  std::unique_ptr<Router> router_;
  std::unique_ptr<RouterModel> routerModel_;
  std::unique_ptr<Connectivity> connectivity_;
  std::unique_ptr<OmbrixAppState> appState_;
  state::ProviderSubscription localeSubscription_;
};

}  // namespace ombrix
