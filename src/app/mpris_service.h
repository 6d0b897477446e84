#pragma once

#include <functional>
#include <optional>

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "app/shown_player_watch.h"

namespace ombrix {

class MprisPlayerAdaptor;
class UnifiedPlayer;

// The desktop's media controls (the media keys of GNOME and KDE, their
// panels and lock screens) over the session bus: org.mpris.MediaPlayer2 and
// its Player interface at "/org/mpris/MediaPlayer2", under the name
// "org.mpris.MediaPlayer2.<application id>". Fed from the player shown
// (its status, title, artwork, length and position); PropertiesChanged
// tells the desktop of every change of the state it shows, Seeked of every
// jump of the position. Commands reach the player as its own input does:
// play/pause as the play/pause key, Next and Previous as the next and
// previous episode, or as Channel Down and Channel Up on a channel list
// (the next and the previous channel).
//
// Thread affinity: the UI thread. The presentation outlives this object.
class MprisService : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kPath = "/org/mpris/MediaPlayer2";
  static constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
  static constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
  // The track id when nothing plays.
  static constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

  // What the root interface's Raise and Quit do.
  struct WindowHooks {
    std::function<void()> raise;
    std::function<void()> quit;
  };

  MprisService(QDBusConnection bus, PersistentPlayerPresentation& presentation, WindowHooks hooks,
               QObject* parent = nullptr);
  ~MprisService() override;

  // "org.mpris.MediaPlayer2.<application id>".
  static QString serviceName();
  // Owns the name and serves the interfaces; false without a bus or when the
  // name is taken.
  bool publish();

  // ---- The state the desktop reads ----
  QString playbackStatus() const;
  QVariantMap metadata() const;
  // Microseconds.
  qlonglong position() const;
  double volume() const;
  void setVolume(double volume);
  bool canGoNext() const;
  bool canGoPrevious() const;
  bool canPlay() const;
  bool canPause() const;
  bool canSeek() const;

  // ---- Commands ----
  void raise();
  void quit();
  void play();
  void pause();
  void playPause();
  void stop();
  void next();
  void previous();
  void seek(qlonglong offsetUs);
  void setPosition(const QDBusObjectPath& trackId, qlonglong positionUs);

 private:
  // The properties of the Player interface that PropertiesChanged carries.
  QVariantMap announcedState() const;
  void update();
  void followPosition();
  QDBusObjectPath trackId() const;
  // A key of the player's own key table, as pressed.
  void press(int qtKey);
  PlayerScreenState* player() const { return watch_.player(); }

  QDBusConnection bus_;
  WindowHooks hooks_;
  ShownPlayerWatch watch_;
  MprisPlayerAdaptor* playerAdaptor_ = nullptr;
  bool published_ = false;
  QVariantMap announced_;
  // The engine whose position is followed, and its last report.
  QPointer<UnifiedPlayer> positionSource_;
  QMetaObject::Connection positionFollow_;
  std::optional<qlonglong> lastEnginePositionUs_;
};

// org.mpris.MediaPlayer2: the application.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ canQuit)
  Q_PROPERTY(bool CanRaise READ canRaise)
  Q_PROPERTY(bool HasTrackList READ hasTrackList)
  Q_PROPERTY(QString Identity READ identity)
  Q_PROPERTY(QString DesktopEntry READ desktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

 public:
  explicit MprisRootAdaptor(MprisService* service);
  bool canQuit() const { return true; }
  bool canRaise() const { return true; }
  bool hasTrackList() const { return false; }
  QString identity() const;
  QString desktopEntry() const;
  // Nothing is opened from outside the application.
  QStringList supportedUriSchemes() const { return {}; }
  QStringList supportedMimeTypes() const { return {}; }

 public slots:  // NOLINT(readability-redundant-access-specifiers)
  void Raise();
  void Quit();

 private:
  MprisService* service_;
};

// org.mpris.MediaPlayer2.Player: the playback.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
  Q_PROPERTY(double Rate READ rate WRITE setRate)
  Q_PROPERTY(double MinimumRate READ rate)
  Q_PROPERTY(double MaximumRate READ rate)
  Q_PROPERTY(QVariantMap Metadata READ metadata)
  Q_PROPERTY(double Volume READ volume WRITE setVolume)
  Q_PROPERTY(qlonglong Position READ position)
  Q_PROPERTY(bool CanGoNext READ canGoNext)
  Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
  Q_PROPERTY(bool CanPlay READ canPlay)
  Q_PROPERTY(bool CanPause READ canPause)
  Q_PROPERTY(bool CanSeek READ canSeek)
  Q_PROPERTY(bool CanControl READ canControl)

 public:
  explicit MprisPlayerAdaptor(MprisService* service);
  QString playbackStatus() const;
  // Playback runs at its own speed only.
  double rate() const { return 1.0; }
  void setRate(double /*rate*/) {}
  QVariantMap metadata() const;
  double volume() const;
  void setVolume(double volume);
  qlonglong position() const;
  bool canGoNext() const;
  bool canGoPrevious() const;
  bool canPlay() const;
  bool canPause() const;
  bool canSeek() const;
  bool canControl() const { return true; }

 public slots:  // NOLINT(readability-redundant-access-specifiers)
  void Next();
  void Previous();
  void Pause();
  void PlayPause();
  void Stop();
  void Play();
  void Seek(qlonglong Offset);
  void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
  // No address is opened from outside the application.
  void OpenUri(const QString& /*Uri*/) {}

 signals:
  void Seeked(qlonglong Position);

 private:
  MprisService* service_;
};

}  // namespace ombrix
