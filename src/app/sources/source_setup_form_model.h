#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>

#include "app/sources/source_form_model.h"
#include "core/sources/source.h"

namespace ombrix {

namespace http {
class HttpClient;
}

struct SourceSetupServices {
  http::HttpClient* backend = nullptr;  // the backend client; outlives the form
  std::string profileId;
  // The language of the failure sentences.
  std::string languageCode = "en";
  // Turns an M3U playlist link of an active panel account into an Xtream
  // body (prepareNewSourceImport).
  std::function<QCoro::Task<nlohmann::json>(nlohmann::json)> prepareImport;
  // Checks the provider: the Xtream account (active only) or the playlist.
  std::function<QCoro::Task<void>(bool xtream, std::string url, std::string host,
                                  std::string username, std::string password)>
      probe;
  // After a creation: the response cache, the source list cells and the
  // start-up hint that the account has sources.
  std::function<QCoro::Task<void>()> refreshSourceLists;
  // The notice that the provider is reached over plain HTTP.
  std::function<void(const QString&)> showFallbackNotice;
  // The created source and the Xtream values of the body.
  std::function<void(const Source&, std::optional<std::string> xtreamHost,
                     std::optional<std::string> xtreamUsername,
                     std::optional<std::string> xtreamPassword)>
      onCreated;
};

// The provider check of the setup form: an Xtream account check that
// refuses inactive accounts, or a playlist probe followed by a look at its
// first bytes (a page that is not a playlist, or one announced past the
// download limit, is refused before anything is created).
QCoro::Task<void> probeSourceProvider(bool xtream, std::string url, std::string host,
                                      std::string username, std::string password);

// The form that creates a new source for a profile: checks the fields,
// verifies the provider (falling back from https to http when the port
// speaks plain HTTP), creates the source on the backend and hands it to the
// owner. Any failure shows one message and keeps every typed value.
//
// Thread affinity: the UI thread. The creation goes on when the model is
// destroyed meanwhile; nothing else runs after that.
class SourceSetupFormModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the setup screen")
  Q_PROPERTY(ombrix::SourceFormModel* form READ form CONSTANT)
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  Q_PROPERTY(QString progressMessage READ progressMessage NOTIFY changed)

 public:
  explicit SourceSetupFormModel(SourceSetupServices services, QObject* parent = nullptr);
  ~SourceSetupFormModel() override;

  SourceFormModel* form() const { return form_; }
  bool submitting() const { return submitting_; }
  QString errorMessage() const { return errorMessage_; }
  // The progress view's title: the step under way, or the general one.
  QString progressMessage() const;

  Q_INVOKABLE void submit();
  // The submission itself, awaitable (tests).
  QCoro::Task<void> handleSubmit();

 signals:
  void changed();

 private:
  void fail(const QString& message);

  SourceSetupServices services_;
  SourceFormModel* form_;
  bool submitting_ = false;
  QString errorMessage_;
  QString progressMessage_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Whether a creation failed because the account holds that source already.
bool isSourceAlreadyExists(const std::exception_ptr& failure);

}  // namespace ombrix
