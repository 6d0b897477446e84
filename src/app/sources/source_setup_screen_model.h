#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/devices/pairing_screen_model.h"
#include "app/kit/content_model.h"
#include "app/sources/source_setup_form_model.h"
#include "core/sources/source.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;
class Clipboard;

struct SourceSetupScreenServices {
  state::ProviderContainer* container = nullptr;  // outlives the screen and its first syncs
  http::HttpClient* backend = nullptr;
  std::function<bool()> canPop;
  std::function<void()> pop;
  std::function<void(const QString&)> showSnackBar;  // 4 s
  // The global messenger's 6-second notice of the http fallback.
  std::function<void(const QString&)> showFallbackNotice;
  std::function<QCoro::Task<void>()> reevaluateBootSync;  // may be empty
  Clipboard* clipboard = nullptr;
  std::string languageCode = "en";
  // The provider check and the import preparation (defaults: the real ones).
  decltype(SourceSetupServices::probe) probe;
  decltype(SourceSetupServices::prepareImport) prepareImport;
  // After a first sync that ended in a failure (the default shows
  // "Sync failed: " and the sentence through the messenger).
  std::function<void(const QString&)> reportSyncFailure;
};

// The first catalogue sync of a created source, followed to its end through
// the container only (it outlives the screen): every value goes into the
// device's progress map; a finished sync clears the response cache, reloads
// the source lists and the catalogue cells and records the pair as synced;
// a failed one is reported. The progress entry is removed in every case.
QCoro::Task<void> runFirstSync(state::ProviderContainer& container, Source source,
                               std::function<void(const QString&)> reportFailure);

// "/settings/add-source": three ways to give the current profile a source:
// a new one (the setup form), one of the account's sources not linked to
// the profile (linked by a tap), or remote configuration (a pairing code).
// Leaving a mode drops its content and its state.
//
// Thread affinity: the UI thread.
class SourceSetupScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::SourceSetupScreenModel::Mode mode READ mode WRITE setMode NOTIFY modeChanged)
  // The setup form while Create is chosen and the profile is known.
  Q_PROPERTY(ombrix::SourceSetupFormModel* createForm READ createForm NOTIFY modeChanged)
  // The pairing panel while Remote is chosen.
  Q_PROPERTY(ombrix::PairingScreenModel* remote READ remote NOTIFY modeChanged)
  Q_PROPERTY(
      ombrix::SourceSetupScreenModel::PickerView pickerView READ pickerView NOTIFY pickerChanged)
  Q_PROPERTY(QString pickerError READ pickerError NOTIFY pickerChanged)
  // {id, name, xtream} of each account source not linked to the profile.
  Q_PROPERTY(QVariantList pickerRows READ pickerRows NOTIFY pickerChanged)
  Q_PROPERTY(bool linking READ linking NOTIFY pickerChanged)

 public:
  // A new source, one of the account's sources, or remote configuration.
  enum class Mode { Create, Existing, Remote };
  Q_ENUM(Mode)
  // The picker of the account's sources not linked to the profile.
  enum class PickerView { Loading, Error, Empty, List };
  Q_ENUM(PickerView)

  explicit SourceSetupScreenModel(QObject* parent = nullptr);
  SourceSetupScreenModel(SourceSetupScreenServices services, QObject* parent = nullptr);
  ~SourceSetupScreenModel() override;

  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  SourceSetupFormModel* createForm() const { return createForm_; }
  PairingScreenModel* remote() const { return remote_; }

  PickerView pickerView() const { return pickerView_; }
  QString pickerError() const { return pickerError_; }
  QVariantList pickerRows() const;
  bool linking() const { return linking_; }

  Q_INVOKABLE void link(const QString& sourceId);
  QCoro::Task<void> linkSource(std::string sourceId);

  // Starts the screen without a scene (tests): reads the lists, makes the
  // content of the chosen mode.
  void start();

  void componentComplete() override;

 signals:
  void modeChanged();
  void pickerChanged();

 private:
  void rebuildMode();
  void refreshPicker();
  void onCreated(const Source& source);
  void finishAdding();

  SourceSetupScreenServices services_;
  Mode mode_ = Mode::Create;
  SourceSetupFormModel* createForm_ = nullptr;
  PairingScreenModel* remote_ = nullptr;
  bool linking_ = false;
  PickerView pickerView_ = PickerView::Loading;
  QString pickerError_;
  std::vector<Source> unlinked_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
