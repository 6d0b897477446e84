#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "base/async/clock.h"

namespace ombrix {

// The card the home tab shows while the first sync of an account fills the
// catalogue: its rotating message and its status pills, from whether the
// content and the TMDB artwork are syncing. The texts are fixed French
// texts, deliberately outside the message catalogue.
//
// The message advances every 2 s while the list holds two or more; flags
// that shorten the list below the shown index start it over at the first.
//
// Thread affinity: the UI thread.
class InitialSyncWaitingModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool contentSyncing READ contentSyncing WRITE setContentSyncing NOTIFY changed)
  Q_PROPERTY(bool tmdbSyncing READ tmdbSyncing WRITE setTmdbSyncing NOTIFY changed)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(int messageIndex READ messageIndex NOTIFY changed)
  Q_PROPERTY(QString glyph READ glyph CONSTANT)
  // One map {glyph, text, secondary (bool: the secondary colour)} per pill.
  Q_PROPERTY(QVariantList pills READ pills NOTIFY changed)

 public:
  explicit InitialSyncWaitingModel(QObject* parent = nullptr);
  explicit InitialSyncWaitingModel(Clock& clock, QObject* parent = nullptr);
  ~InitialSyncWaitingModel() override;

  bool contentSyncing() const { return contentSyncing_; }
  void setContentSyncing(bool v);
  bool tmdbSyncing() const { return tmdbSyncing_; }
  void setTmdbSyncing(bool v);

  static QStringList messagesFor(bool contentSyncing, bool tmdbSyncing);
  QStringList messages() const { return messagesFor(contentSyncing_, tmdbSyncing_); }
  QString title() const;
  QString message() const;
  int messageIndex() const { return index_; }
  QString glyph() const;
  QVariantList pills() const;

 signals:
  void changed();

 private:
  void tick();
  void refit();

  Clock& clock_;
  std::unique_ptr<ClockTimer> timer_;
  bool contentSyncing_ = false;
  bool tmdbSyncing_ = false;
  int index_ = 0;
};

}  // namespace ombrix
