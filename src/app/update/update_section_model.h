#pragma once

#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "providers/update_cells.h"
#include "runtime/state/async_value.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;

// What the update tile's action area shows for a download state, and what
// activating it does.
enum class UpdateTileAction { none, progress, download, openFolder, retry };
struct UpdateTileView {
  UpdateTileAction action = UpdateTileAction::none;
  bool indeterminate = false;  // the progress bar, while nothing arrived yet
  int percent = 0;             // nearest whole percentage of the progress
  bool failed = false;         // "Download failed" below the area
  bool pointerActive = false;  // a click runs the action
  bool keyActive = false;      // Enter on the focused area runs the action
  bool operator==(const UpdateTileView&) const = default;
};
// `hasDownload`: the release names an artifact (else no download is offered
// in the idle phase).
UpdateTileView updateTileView(const DownloadState& state, bool hasDownload);

// The update status as the about page shows it: a status card while the
// check runs, when the application is up to date (a tap checks again) and
// when the check failed (with a retry), or the tile of an available release
// with its download actions. Nothing is shown without an update service or
// when the status cell itself failed. A forced check raises the force
// counter, which fetches the release manifest past its cache.
//
// Thread affinity: the UI thread. Must not outlive its container.
class UpdateSectionModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::UpdateSectionModel::Status status READ status NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
  Q_PROPERTY(QString notes READ notes NOTIFY changed)
  Q_PROPERTY(ombrix::UpdateSectionModel::Action action READ action NOTIFY changed)
  Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  Q_PROPERTY(bool pointerActive READ pointerActive NOTIFY changed)
  Q_PROPERTY(bool keyActive READ keyActive NOTIFY changed)
  Q_PROPERTY(bool cardShown READ cardShown NOTIFY changed)
  Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY changed)
  Q_PROPERTY(QString cardSubtitle READ cardSubtitle NOTIFY changed)

 public:
  // The state of the check: running, not made (checks are off), or its
  // answer.
  enum class Status { Loading, NotChecked, UpToDate, Available, Error };
  Q_ENUM(Status)
  // The QML face of UpdateTileAction (same order).
  enum class Action { NoAction, Progress, Download, OpenFolder, Retry };
  Q_ENUM(Action)

  explicit UpdateSectionModel(QObject* parent = nullptr);
  // Watches `container` at once (tests, the screenshots).
  explicit UpdateSectionModel(state::ProviderContainer& container, QObject* parent = nullptr);
  ~UpdateSectionModel() override;

  Status status() const;
  QString statusText() const;
  QString versionText() const;
  QString notes() const;
  Action action() const { return static_cast<Action>(tile_.action); }
  bool indeterminate() const { return tile_.indeterminate; }
  double progress() const { return download_.progress; }
  QString percentText() const;
  bool failed() const { return tile_.failed; }
  bool pointerActive() const { return tile_.pointerActive; }
  bool keyActive() const { return tile_.keyActive; }
  const UpdateTileView& tile() const { return tile_; }
  // The status card (checking, up to date, failed) and its texts.
  bool cardShown() const;
  QString cardTitle() const;
  QString cardSubtitle() const;

  // The tile's action by pointer or (`fromKeyboard`) by key.
  Q_INVOKABLE void activate(bool fromKeyboard = false);
  // A new check that skips the cache (the failed check's retry, a tap on
  // the up-to-date card).
  Q_INVOKABLE void retryCheck();

  void componentComplete() override;

 signals:
  void changed();

 private:
  void watch(state::ProviderContainer& container);
  void refresh();

  state::ProviderContainer* container_ = nullptr;
  bool complete_ = false;
  state::AsyncValue<UpdateStatus> status_ = state::AsyncValue<UpdateStatus>::loading();
  DownloadState download_;
  UpdateTileView tile_;
  state::ProviderSubscription statusSubscription_;
  state::ProviderSubscription downloadSubscription_;
};

}  // namespace ombrix
