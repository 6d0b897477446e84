#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "runtime/state/container.h"

namespace ombrix {

// The personal TMDB credential dialog: the text as typed (opened with the
// stored credential), the running save and its failure. Saving sends the
// text to the save action; success closes the dialog, failure keeps it open
// with the text and the error until the next edit. The text lives only as
// long as the dialog.
//
// Thread affinity: the UI thread.
class PersonalTmdbCredentialDialogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by the personal TMDB row")
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
  Q_PROPERTY(Phase phase READ phase NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  // "Remove" is offered only when a credential was stored at opening.
  Q_PROPERTY(bool canRemove READ canRemove CONSTANT)

 public:
  enum class Phase { idle, saving, failed };
  Q_ENUM(Phase)
  using SaveAction = std::function<QCoro::Task<void>(std::string text)>;

  PersonalTmdbCredentialDialogModel(std::optional<std::string> stored, SaveAction save,
                                    QObject* parent = nullptr);
  ~PersonalTmdbCredentialDialogModel() override;

  QString text() const { return text_; }
  // An edit ends the failed state.
  void setText(const QString& text);
  Phase phase() const { return phase_; }
  bool saving() const { return phase_ == Phase::saving; }
  bool failed() const { return phase_ == Phase::failed; }
  bool canRemove() const { return canRemove_; }

  // Saves the field's text; ignored while a save runs.
  Q_INVOKABLE void save();
  // Saves the empty text: the credential goes.
  Q_INVOKABLE void remove();
  QCoro::Task<void> saveText(QString text);

 signals:
  void changed();
  // The change is saved: the dialog closes.
  void accepted();

 private:
  QString text_;
  bool canRemove_ = false;
  SaveAction save_;
  Phase phase_ = Phase::idle;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The personal TMDB row of the outside services: "Personal TMDB API", its
// subtitle saying whether a credential is in use, and the credential dialog
// it opens (not while the credential still loads). It follows
// personalTmdbCredentialProvider.
//
// Thread affinity: the UI thread. Must not outlive its container.
class PersonalTmdbSettingsModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool hasCredential READ hasCredential NOTIFY changed)
  // The dialog while it is open, else null.
  Q_PROPERTY(ombrix::PersonalTmdbCredentialDialogModel* dialog READ dialog NOTIFY dialogChanged)

 public:
  explicit PersonalTmdbSettingsModel(QObject* parent = nullptr);
  explicit PersonalTmdbSettingsModel(state::ProviderContainer& container,
                                     QObject* parent = nullptr);
  ~PersonalTmdbSettingsModel() override;

  QString title() const;
  QString subtitle() const;
  bool loading() const { return loading_; }
  bool hasCredential() const { return credential_.has_value(); }
  PersonalTmdbCredentialDialogModel* dialog() const { return dialog_.get(); }

  // Opens the dialog with the stored credential; nothing while loading.
  Q_INVOKABLE void open();
  Q_INVOKABLE void closeDialog();

  void componentComplete() override;

 signals:
  void changed();
  void dialogChanged();

 private:
  void start();

  state::ProviderContainer* container_ = nullptr;
  bool loading_ = true;
  std::optional<std::string> credential_;
  std::unique_ptr<PersonalTmdbCredentialDialogModel> dialog_;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix
