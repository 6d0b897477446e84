#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include "app/kit/content_model.h"

#include "core/browse/platform_provider.h"
#include "runtime/state/container.h"

namespace ombrix {

// The film platforms, then the series platforms, each id once (its first
// occurrence).
std::vector<PlatformProvider> mergePlatformLists(const std::vector<PlatformProvider>& films,
                                                 const std::vector<PlatformProvider>& series);

// Where the preferences' reorder puts a platform (it counts the new place
// before the platform is taken out): a drag from `from` that ends at `to`,
// and one step up or down from `index`.
int platformDragTarget(int from, int to);
inline int platformMoveUpTarget(int index) { return index - 1; }
inline int platformMoveDownTarget(int index) { return index + 2; }

// The platform management sheet (PlatformManageSheet.qml): its platforms in
// the profile's order with the hidden ones kept, each movable and hidden or
// shown through the platform preferences, which publish every change at
// once so that the strips behind the sheet follow it.
//
// Roles of `rows`: {id, name, logoUrl, count, hidden, canMoveUp,
// canMoveDown}.
//
// Thread affinity: the UI thread. The container must outlive it.
class PlatformManageSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the strip or the customization page")
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(ombrix::PlatformManageSheetModel::Status status READ status NOTIFY changed)

 public:
  enum class Status { Loading, Failed, Empty, Ready };
  Q_ENUM(Status)

  PlatformManageSheetModel(state::ProviderContainer& container,
                           std::vector<PlatformProvider> platforms, QObject* parent = nullptr);
  ~PlatformManageSheetModel() override;

  QVariantList rows() const;
  int count() const { return static_cast<int>(ordered_.size()); }
  Status status() const;
  // The shown order's ids.
  std::vector<int64_t> ids() const;

  // The row of platform `id`, or -1.
  Q_INVOKABLE int indexOf(qint64 id) const;
  Q_INVOKABLE void move(int from, int to);
  Q_INVOKABLE void moveUp(int index);
  Q_INVOKABLE void moveDown(int index);
  Q_INVOKABLE void toggle(int index);
  Q_INVOKABLE void reset();

 signals:
  void changed();

 private:
  void recompute();
  void reorder(int oldIndex, int newIndex);

  state::ProviderContainer& container_;
  std::vector<PlatformProvider> platforms_;
  std::vector<PlatformProvider> ordered_;
  std::vector<int64_t> hidden_;
  state::ProviderSubscription subscription_;
};

// Opens the platform management sheet (QML: `PlatformSheetLauncher
// { content: …; contentTypes: […] }`) over the platforms of the given types
// in the interface's region, joined in that order (each platform once):
// the strip's own type, or films and series for the customization page.
// While it lives it keeps those lists loaded, so that the sheet opens at
// once. `open()` reads the lists one after the other and hands the sheet's
// model over with `sheetReady` unless the launcher went away meanwhile.
//
// Thread affinity: the UI thread.
class PlatformSheetLauncher : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(
      QStringList contentTypes READ contentTypes WRITE setContentTypes NOTIFY contentTypesChanged)

 public:
  explicit PlatformSheetLauncher(QObject* parent = nullptr);
  // Started at once over `container` (tests).
  PlatformSheetLauncher(state::ProviderContainer& container, std::string region,
                        QStringList contentTypes, QObject* parent = nullptr);
  ~PlatformSheetLauncher() override;

  QStringList contentTypes() const { return types_; }
  void setContentTypes(const QStringList& types);

  Q_INVOKABLE void open();

 signals:
  void contentTypesChanged();
  // Owned by this launcher (the next one replaces it).
  void sheetReady(ombrix::PlatformManageSheetModel* sheet);

 protected:
  void componentComplete() override;

 private:
  void start(state::ProviderContainer& container, std::string region);

  state::ProviderContainer* container_ = nullptr;
  std::string region_;
  QStringList types_;
  std::vector<state::ProviderSubscription> keepAlive_;
  PlatformManageSheetModel* sheet_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
