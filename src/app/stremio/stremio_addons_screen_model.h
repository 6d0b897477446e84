#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QUrl>

#include "app/kit/content_model.h"
#include "app/kit/snack_bar_host.h"
#include "core/stremio/stremio_addon_actions.h"
#include "models/stremio_addon_entry.h"
#include "runtime/state/container.h"

namespace ombrix {

class Clipboard;

// The enums of the add-ons screen (QML: `StremioAddonsView.ListState`).
namespace stremio_addons_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(StremioAddonsView)
enum class ListState { loading, failed, ready };
Q_ENUM_NS(ListState)
}  // namespace stremio_addons_view

// What the add-ons screen does outside itself.
struct StremioAddonsScreenServices {
  state::ProviderContainer* container = nullptr;
  // The add-on management actions; by default the container's.
  std::function<StremioAddonActions&()> actions;
  // Shows a message for 4 s, with its action when given.
  std::function<void(const QString& message, std::optional<SnackBarAction> action)> notify;
  Clipboard* clipboard = nullptr;
  // Opens a web address with the desktop's handler; throws UrlLaunchError.
  std::function<void(const QUrl& url)> openUrl;
  std::function<void()> leave;
};

class AppContext;
void completeStremioAddonsScreenServices(StremioAddonsScreenServices& services,
                                         AppContext& content);

// The rows of the add-ons list in the order shown. Roles: installationId,
// addonName, addonTypes (joined with ", "), addonEnabled, rowPosition (from
// 1), rowCanMoveUp, rowCanMoveDown.
class StremioAddonRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    installationId = Qt::UserRole + 1,
    name,
    types,
    enabled,
    position,
    canMoveUp,
    canMoveDown
  };
  explicit StremioAddonRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return static_cast<int>(entries_.size()); }
  void setEntries(std::vector<StremioAddonEntry> entries);
  const std::vector<StremioAddonEntry>& entries() const { return entries_; }

 signals:
  void countChanged();

 private:
  std::vector<StremioAddonEntry> entries_;
};

// "/settings/stremio-addons": installs add-ons by manifest URL and manages
// the installed ones of the current profile (`stremioAllAddonsProvider`):
// switch, order, configure address, removal. The order the user arranges
// is shown at once and saved by one loop at a time: moves made while a
// save runs replace the order waiting, so the last arrangement is the last
// one sent. Requests that end after the model is gone change nothing.
//
// Thread affinity: the UI thread.
class StremioAddonsScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::stremio_addons_view::ListState state READ state NOTIFY changed)
  Q_PROPERTY(ombrix::StremioAddonRowsModel* rows READ rows CONSTANT)
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(bool installing READ installing NOTIFY changed)
  Q_PROPERTY(bool canInstall READ canInstall NOTIFY changed)

 public:
  using ListState = stremio_addons_view::ListState;

  explicit StremioAddonsScreenModel(QObject* parent = nullptr);
  explicit StremioAddonsScreenModel(StremioAddonsScreenServices services,
                                    QObject* parent = nullptr);
  ~StremioAddonsScreenModel() override;
  void componentComplete() override;
  void start();

  ListState state() const { return state_; }
  StremioAddonRowsModel* rows() { return &rows_; }
  QString url() const { return url_; }
  void setUrl(const QString& url);
  bool installing() const { return installing_; }
  bool canInstall() const;
  bool saving() const { return saving_; }

  // The remove dialog's text: "Remove <name> from your account?".
  Q_INVOKABLE QString removeConfirmText(int row) const;
  Q_INVOKABLE void install();
  Q_INVOKABLE void toggle(int row, bool enabled);
  // After the remove dialog said yes.
  Q_INVOKABLE void uninstall(int row);
  Q_INVOKABLE void configure(int row);
  // A dropped row: from its old index to its final one.
  Q_INVOKABLE void move(int from, int to);
  Q_INVOKABLE void moveUp(int row) { move(row, row - 1); }
  Q_INVOKABLE void moveDown(int row) { move(row, row + 1); }
  Q_INVOKABLE void leave();

 signals:
  void changed();
  void urlChanged();

 private:
  void show();
  void ensureOrdered(const std::vector<StremioAddonEntry>& list);
  void dropLocalOrder();
  void saveOrder();
  QCoro::Task<void> runSaveLoop();
  QCoro::Task<void> runInstall(std::string url);
  QCoro::Task<void> runToggle(std::string id, bool enabled);
  QCoro::Task<void> runUninstall(std::string id);
  void openConfigure(const std::string& address);
  StremioAddonActions& actions();

  StremioAddonsScreenServices services_;
  StremioAddonRowsModel rows_;
  ListState state_ = ListState::loading;
  QString url_;
  bool installing_ = false;
  std::optional<std::vector<StremioAddonEntry>> localOrder_;
  std::optional<std::vector<StremioAddonEntry>> lastSeen_;
  std::optional<std::vector<std::string>> pendingOrder_;
  bool saving_ = false;
  state::ProviderSubscription subscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
