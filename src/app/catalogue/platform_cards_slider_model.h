#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

#include "app/catalogue/catalogue_services.h"
#include "core/browse/platform_provider.h"
#include "runtime/state/container.h"

namespace ombrix {

// The streaming-platform cards of a films or series tab
// (PlatformCardsSlider.qml): the platforms of the profile's catalogue for
// the type, in the interface's region ("FR" under French, else "US"),
// ordered and filtered by the profile's slider preferences; nothing for
// "live" or while the list is empty. Activating a card reports its
// platform (`platformSelected(id, true)`), activating the selected one
// reports the removal (`platformSelected(0, false)`).
//
// Thread affinity: the UI thread.
class PlatformCardsSliderModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by its catalogue tab")
  // Each: {id, name, logoUrl, selected}.
  Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)

 public:
  PlatformCardsSliderModel(CatalogueServices services, std::string contentType,
                           QObject* parent = nullptr);
  ~PlatformCardsSliderModel() override;

  QVariantList cards() const;
  int count() const { return static_cast<int>(shown_.size()); }
  int selectedIndex() const;
  const std::vector<PlatformProvider>& shown() const { return shown_; }
  void setSelected(std::optional<int64_t> id);

  Q_INVOKABLE void activate(int index);

 signals:
  void changed();
  void platformSelected(qint64 id, bool selected);

 private:
  void recompute();

  CatalogueServices services_;
  std::string type_;
  std::optional<int64_t> selected_;
  std::vector<PlatformProvider> shown_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix
