/*
 * Publishes the shown player on the session bus and turns bus calls into player actions. The two
 * adaptors hold no state and forward to MprisService, which asks the watch for the current player
 * on each call, since there may be none. A change reported by the watch runs update(), which
 * compares a fresh snapshot with the last one and sends the differences. Position takes its own
 * path: followPosition() listens to the engine and emits Seeked on jumps. Both signals are held
 * back until publish() has succeeded.
 */
#include "app/mpris_service.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUrl>

#include "base/async/async.h"
#include "core/player/pause_info_overlay_model.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_input.h"
#include "core/player/player_progress.h"
#include "core/player/unified_player.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/application_id.h"

namespace ombrix {

namespace {
// A report this far from the last one is a jump (a seek, a restored
// position), not playback moving on.
constexpr qlonglong kJumpUs = 1'500'000;

qlonglong microseconds(Duration d) {
  return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

// Only addresses the desktop can read itself are handed on.
QString artworkOf(const std::optional<std::string>& address) {
  if (!address) return {};
  const QUrl url(QString::fromStdString(*address));
  const QString scheme = url.scheme();
  return scheme == QLatin1String("https") || scheme == QLatin1String("http") ||
                 scheme == QLatin1String("file")
             ? url.toString()
             : QString();
}

bool playsChannelList(const PlayerSession& p) {
  // A list with a single entry has nowhere to go, so Next and Previous then depend on the
  // episodes.
  return p.screen().hasLiveList() && p.liveChannels().size() > 1;
}

const Channel* liveChannelOf(const PlayerSession& p) {
  // An empty list fails here as well (0 >= 0); on null, metadata() uses the player's own title.
  if (!p.screen().hasLiveList() || p.liveChannelIndex() >= p.liveChannels().size()) return nullptr;
  return &p.liveChannels()[p.liveChannelIndex()];
}
}  // namespace

MprisService::MprisService(QDBusConnection bus, PersistentPlayerPresentation& presentation,
                           WindowHooks hooks, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), hooks_(std::move(hooks)), watch_(presentation) {
  // Both adaptors become children of this object, which is how ExportAdaptors finds them in
  // publish() and how they get deleted.
  new MprisRootAdaptor(this);
  playerAdaptor_ = new MprisPlayerAdaptor(this);
  connect(&watch_, &ShownPlayerWatch::changed, this, &MprisService::update);
  // The state at construction is the baseline, so the first update() sends only what differs from
  // it.
  announced_ = announcedState();
  followPosition();
}

MprisService::~MprisService() {
  // published_ is set once both registrations hold, so without it there is nothing to undo.
  if (!published_) return;
  bus_.unregisterService(serviceName());
  bus_.unregisterObject(QString::fromLatin1(kPath));
}

QString MprisService::serviceName() {
  return QStringLiteral("org.mpris.MediaPlayer2.") + QString::fromLatin1(kApplicationId);
}

bool MprisService::publish() {
  if (published_) return true;
  if (!bus_.isConnected()) {
    AppLogger::instance().info("mpris", "No session bus: the desktop's media controls are off");
    return false;
  }
  // The object goes up before the name: a client that reacts to the name appearing can call the
  // interfaces at once.
  if (!bus_.registerObject(QString::fromLatin1(kPath), this, QDBusConnection::ExportAdaptors)) {
    AppLogger::instance().warning("mpris", "The media controls' object path is taken");
    return false;
  }
  if (!bus_.registerService(serviceName())) {
    // Frees the path again, or a later publish() would fail on it even with the name available.
    bus_.unregisterObject(QString::fromLatin1(kPath));
    AppLogger::instance().warning("mpris", "The name " + serviceName().toStdString() + " is taken");
    return false;
  }
  published_ = true;
  return true;
}

// ---- State ----

QString MprisService::playbackStatus() const {
  const PlayerScreenState* p = player();
  // An error outranks isPlaying(), so a player showing one reads as stopped whatever its engine
  // reports.
  if (!p || !p->alive() || p->terminalErrorShown()) return QStringLiteral("Stopped");
  if (p->isPlaying()) return QStringLiteral("Playing");
  // A player that is still opening has not started yet and reads as stopped, not paused.
  return p->hasStartedPlayback() ? QStringLiteral("Paused") : QStringLiteral("Stopped");
}

QDBusObjectPath MprisService::trackId() const {
  const PlayerScreenState* p = player();
  // With a player, session 3 and generation 2 give a path ending in "/track/3_2". Dots in the
  // application id become slashes because D-Bus object paths do not allow dots. setPosition()
  // relies on this id changing with the item.
  if (!p) return QDBusObjectPath(QString::fromLatin1(kNoTrack));
  // One per item played: a new screen, an episode or a channel switched to.
  return QDBusObjectPath(
      QLatin1Char('/') +
      QString::fromLatin1(kApplicationId).replace(QLatin1Char('.'), QLatin1Char('/')) +
      QStringLiteral("/track/%1_%2")
          .arg(watch_.presentation().sessionCounter())
          .arg(p->contentGeneration()));
}

QVariantMap MprisService::metadata() const {
  // The track id is present even without a player, as the NoTrack path, so the map is never empty.
  QVariantMap out{{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId())}};
  const PlayerScreenState* p = player();
  if (!p) return out;
  const Channel* channel = liveChannelOf(*p);
  // A channel list plays the entry zapped to under its own name.
  out.insert(QStringLiteral("xesam:title"),
             channel ? QString::fromStdString(channel->name) : p->title());
  QString artwork = channel ? artworkOf(channel->logoUrl) : QString();
  if (artwork.isEmpty() && p->pauseInfo()) {
    artwork = artworkOf(p->pauseInfo()->posterUrl().toStdString());
  }
  if (!artwork.isEmpty()) out.insert(QStringLiteral("mpris:artUrl"), artwork);
  // A live stream has no length.
  const Duration length = p->progress().effectiveDuration();
  // An unknown length is left out as well, rather than announced as zero.
  if (!p->screen().isLive && length > Duration::zero())
    out.insert(QStringLiteral("mpris:length"), microseconds(length));
  return out;
}

qlonglong MprisService::position() const {
  const PlayerScreenState* p = player();
  return p ? std::max<qlonglong>(0, microseconds(p->progress().effectivePosition())) : 0;
}

double MprisService::volume() const {
  const PlayerScreenState* p = player();
  // Without a player or its input, full volume is reported.
  return p && p->input() ? p->input()->volumeLevel() : 1.0;
}

void MprisService::setVolume(double volume) {
  PlayerScreenState* p = player();
  // Values from the bus can lie outside the range: 1.4 becomes 1.0 and -0.2 becomes 0.0.
  if (p && p->alive() && p->input()) p->input()->setVolumeLevel(std::clamp(volume, 0.0, 1.0));
}

bool MprisService::canGoNext() const {
  const PlayerScreenState* p = player();
  if (!p || !p->alive()) return false;
  // On a channel list the current index plays no part, so this holds on the last channel too.
  return playsChannelList(*p) || (p->episodeSwitch() && p->content().nextEpisode);
}

bool MprisService::canGoPrevious() const {
  const PlayerScreenState* p = player();
  if (!p || !p->alive()) return false;
  // Both the switch and the episode are tested because previous() dereferences them on the
  // strength of this answer.
  return playsChannelList(*p) || (p->episodeSwitch() && p->content().previousEpisode);
}

bool MprisService::canPlay() const {
  const PlayerScreenState* p = player();
  return p && p->alive() && !p->terminalErrorShown();
}

bool MprisService::canPause() const { return canPlay(); }

bool MprisService::canSeek() const {
  const PlayerScreenState* p = player();
  // canPlay() has to come first: it is false for a null player, which keeps the dereferences after
  // it from running.
  return canPlay() && !p->screen().isLive && p->progress().effectiveDuration() > Duration::zero();
}

QVariantMap MprisService::announcedState() const {
  // Position is left out because it moves all the time during playback; clients read it on demand
  // and hear of jumps through Seeked.
  return {{QStringLiteral("PlaybackStatus"), playbackStatus()},
          {QStringLiteral("Metadata"), metadata()},
          {QStringLiteral("Volume"), volume()},
          {QStringLiteral("CanGoNext"), canGoNext()},
          {QStringLiteral("CanGoPrevious"), canGoPrevious()},
          {QStringLiteral("CanPlay"), canPlay()},
          {QStringLiteral("CanPause"), canPause()},
          {QStringLiteral("CanSeek"), canSeek()}};
}

void MprisService::update() {
  // The change may have brought another engine, so the position source is brought up to date
  // before anything is compared.
  followPosition();
  const QVariantMap now = announcedState();
  QVariantMap changed;
  for (auto it = now.cbegin(); it != now.cend(); ++it) {
    if (announced_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  }
  // Stored even while unpublished, so changes from before publish() are not sent afterwards.
  announced_ = now;
  if (changed.isEmpty() || !published_) return;
  QDBusMessage signal = QDBusMessage::createSignal(
      QString::fromLatin1(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("PropertiesChanged"));
  // The last argument lists properties invalidated without a value; it stays empty because the new
  // values are sent along.
  signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
  bus_.send(signal);
}

void MprisService::followPosition() {
  PlayerScreenState* p = player();
  UnifiedPlayer* engine = p ? p->engine() : nullptr;
  // Keeps the connection and the last report when the engine is unchanged. The QPointer clears
  // itself when the engine is destroyed, so a new engine at the same address is not mistaken for
  // the old one.
  if (engine == positionSource_.data()) return;
  disconnect(positionFollow_);
  positionSource_ = engine;
  // Forgetting the old engine's report keeps the new engine's first one from counting as a jump.
  lastEnginePositionUs_.reset();
  if (!engine) return;
  positionFollow_ = connect(engine, &UnifiedPlayer::positionChanged, this, [this](Duration at) {
    const qlonglong us = microseconds(at);
    const std::optional<qlonglong> last = std::exchange(lastEnginePositionUs_, us);
    // From 10 s to 10.25 s is 250,000 µs and stays silent; from 10 s to 70 s, or back again, emits
    // Seeked. A difference of exactly kJumpUs counts as a jump.
    if (!last || std::llabs(us - *last) < kJumpUs) return;
    // The player has taken the report in already: its position is the one shown.
    if (published_) emit playerAdaptor_->Seeked(position());
  });
}

// ---- Commands ----

void MprisService::raise() {
  if (hooks_.raise) hooks_.raise();
}

void MprisService::quit() {
  if (hooks_.quit) hooks_.quit();
}

void MprisService::press(int qtKey) {
  PlayerScreenState* p = player();
  // Callers need not check for a live player or its input: without them the key is dropped. Only
  // the down phase is sent.
  if (p && p->alive() && p->input()) p->input()->handlePlayerKey(qtKey, PlayerKeyPhase::down);
}

void MprisService::play() {
  const PlayerScreenState* p = player();
  // An opening player starts by itself.
  if (p && p->hasStartedPlayback() && !p->isPlaying()) press(Qt::Key_MediaPlay);
}

void MprisService::pause() {
  const PlayerScreenState* p = player();
  // Pausing what is not playing does nothing, as MPRIS expects; playPause() presses its key in
  // either state.
  if (p && p->isPlaying()) press(Qt::Key_MediaPause);
}

void MprisService::playPause() { press(Qt::Key_MediaTogglePlayPause); }

void MprisService::stop() {
  if (player()) detach(watch_.presentation().close(), "Player");
}

void MprisService::next() {
  PlayerScreenState* p = player();
  // False for a null player, so p can be dereferenced below.
  if (!canGoNext()) return;
  if (playsChannelList(*p)) {
    press(Qt::Key_ChannelDown);
  } else {
    p->playNextEpisode();
  }
}

void MprisService::previous() {
  PlayerScreenState* p = player();
  if (!canGoPrevious()) return;
  if (playsChannelList(*p)) {
    press(Qt::Key_ChannelUp);
  } else {
    // canGoPrevious() has already established that both the switch and the previous episode exist.
    p->episodeSwitch()->startNavigation(false, PlayerEpisodeSwitch::Trigger::browser,
                                        *p->content().previousEpisode);
  }
}

void MprisService::seek(qlonglong offsetUs) {
  if (!canSeek()) return;
  const qlonglong length = microseconds(player()->progress().effectiveDuration());
  // With a length of 100 s and a position of 95 s, +10 s gives 105 s: that moves to the next item,
  // or seeks to 100 s when there is none. From 5 s, -10 s gives 0.
  const qlonglong target = std::max<qlonglong>(0, position() + offsetUs);
  // Past the end is the next item, where there is one.
  if (target >= length && canGoNext()) {
    next();
    return;
  }
  // onSeek() is given milliseconds: 100,000,000 µs become 100,000.0.
  player()->input()->onSeek(static_cast<double>(std::min(target, length)) / 1000.0);
}

void MprisService::setPosition(const QDBusObjectPath& track, qlonglong positionUs) {
  // A request made for an earlier item carries an old track id and is dropped, so it cannot move
  // the item that replaced it.
  if (!canSeek() || track != trackId()) return;
  // Out-of-range positions are ignored here, where seek() would clamp them; exactly the full
  // length is accepted.
  if (positionUs < 0 || positionUs > microseconds(player()->progress().effectiveDuration())) return;
  player()->input()->onSeek(static_cast<double>(positionUs) / 1000.0);
}

// ---- Adaptors ----

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRootAdaptor::identity() const { return QString::fromLatin1(kApplicationName); }
QString MprisRootAdaptor::desktopEntry() const { return QString::fromLatin1(kApplicationId); }
// Qt exports an adaptor's slots under their C++ names, so the capitals are part of the bus
// interface.
void MprisRootAdaptor::Raise() { service_->raise(); }
void MprisRootAdaptor::Quit() { service_->quit(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

// Property reads go to the live player, not to the snapshot kept for PropertiesChanged.
QString MprisPlayerAdaptor::playbackStatus() const { return service_->playbackStatus(); }
QVariantMap MprisPlayerAdaptor::metadata() const { return service_->metadata(); }
double MprisPlayerAdaptor::volume() const { return service_->volume(); }
void MprisPlayerAdaptor::setVolume(double volume) { service_->setVolume(volume); }
qlonglong MprisPlayerAdaptor::position() const { return service_->position(); }
bool MprisPlayerAdaptor::canGoNext() const { return service_->canGoNext(); }
bool MprisPlayerAdaptor::canGoPrevious() const { return service_->canGoPrevious(); }
bool MprisPlayerAdaptor::canPlay() const { return service_->canPlay(); }
bool MprisPlayerAdaptor::canPause() const { return service_->canPause(); }
bool MprisPlayerAdaptor::canSeek() const { return service_->canSeek(); }
void MprisPlayerAdaptor::Next() { service_->next(); }
void MprisPlayerAdaptor::Previous() { service_->previous(); }
void MprisPlayerAdaptor::Pause() { service_->pause(); }
void MprisPlayerAdaptor::PlayPause() { service_->playPause(); }
void MprisPlayerAdaptor::Stop() { service_->stop(); }
void MprisPlayerAdaptor::Play() { service_->play(); }
void MprisPlayerAdaptor::Seek(qlonglong Offset) { service_->seek(Offset); }
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
  service_->setPosition(TrackId, Position);
}

}  // namespace ombrix
