#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace ombrix {

class AppRouter;
class LiveAddonStreamPicker;
class LiveQualityPicker;
class RouterModel;
namespace state {
class ProviderContainer;
}

// What a page's view model reaches of the running application: the root
// state container, the router and the pickers that open over every page.
// The application's content implements it; the features read it and never
// the content itself, so no feature depends on the wiring above it.
//
// Thread affinity: the UI thread.
class AppContext : public QObject {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  virtual state::ProviderContainer& container() = 0;
  virtual AppRouter& appRouter() = 0;
  virtual RouterModel* router() const = 0;
  // The live quality and add-on stream pickers over the content (children
  // of the content: they live as long as it does).
  virtual LiveQualityPicker* liveQualityPicker() const = 0;
  virtual LiveAddonStreamPicker* liveAddonStreamPicker() const = 0;

 protected:
  explicit AppContext(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace ombrix
