#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "base/async/shared_completion.h"

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The community rating dialog of a title ("How would you rate it?" with the
// five ratings), opened once per profile and title after playback. What a
// chosen rating sends belongs to the community rating feature; this dialog
// only records the choice and closes.
//
// Thread affinity: the UI thread.
class OmbrixPointPromptModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QStringList ratingLabels READ ratingLabels NOTIFY changed)

 public:
  explicit OmbrixPointPromptModel(QObject* parent = nullptr);
  ~OmbrixPointPromptModel() override;

  static OmbrixPointPromptModel& instance();
  static OmbrixPointPromptModel* create(QQmlEngine*, QJSEngine*);

  // Shows the dialog; completes when it closes (a newer one replaces it).
  QCoro::Task<void> show(QString title, int64_t tmdbId, std::string type);
  Q_INVOKABLE void choose(int rating);
  Q_INVOKABLE void close();

  bool shown() const { return closed_ != nullptr; }
  QString title() const { return title_; }
  QStringList ratingLabels() const;
  int64_t tmdbId() const { return tmdbId_; }
  const std::string& type() const { return type_; }
  const std::optional<int>& chosenRating() const { return chosen_; }

 signals:
  void changed();

 private:
  QString title_;
  int64_t tmdbId_ = 0;
  std::string type_;
  std::optional<int> chosen_;
  std::shared_ptr<SharedCompletion> closed_;
};

}  // namespace ombrix
