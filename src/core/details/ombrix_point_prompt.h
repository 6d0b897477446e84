#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "base/async/shared_completion.h"
#include "runtime/state/container_handle.h"

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The standalone rating form of a title, opened once per profile and title
// after playback: which title it rates and whether it shows. The form
// itself (stars, review, Save) is the community rating form, which closes
// it when it finishes.
//
// Thread affinity: the UI thread.
class OmbrixPointPromptModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(qint64 tmdbId READ tmdbId NOTIFY changed)
  Q_PROPERTY(QString type READ typeName NOTIFY changed)

 public:
  ~OmbrixPointPromptModel() override;

  // The one model; QML reaches it through `create`, which it uses only
  // while the type cannot be made by its default constructor.
  static OmbrixPointPromptModel& instance();
  static OmbrixPointPromptModel* create(QQmlEngine*, QJSEngine*);

  // Shows the form of a title in `container`'s state; completes when it
  // closes (a newer one replaces it).
  QCoro::Task<void> show(state::ContainerHandle container, QString title, int64_t tmdbId,
                         std::string type);
  Q_INVOKABLE void close();

  bool shown() const { return closed_ != nullptr; }
  QString title() const { return title_; }
  int64_t tmdbId() const { return tmdbId_; }
  const std::string& type() const { return type_; }
  QString typeName() const { return QString::fromStdString(type_); }
  // The state the form reads and writes; null once that container is gone.
  state::ProviderContainer* container() const {
    return container_.isAlive() ? &container_.get() : nullptr;
  }

 signals:
  void changed();

 private:
  OmbrixPointPromptModel();

  QString title_;
  int64_t tmdbId_ = 0;
  std::string type_;
  state::ContainerHandle container_;
  std::shared_ptr<SharedCompletion> closed_;
};

// Shows the standalone form for a title (an empty title shows no title
// line); completes when it has closed.
QCoro::Task<void> showOmbrixPointPrompt(state::ContainerHandle container, QString title,
                                        int64_t tmdbId, std::string type);

}  // namespace ombrix
