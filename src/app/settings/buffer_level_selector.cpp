/*
 * Keeps one buffer-level key for a settings row and derives its index, texts and menu from it. On
 * completion of the QML object, load starts a single read through store_, and readStored puts the
 * result in key_. A choice sets key_ at once and saves it in the background, and it wins over a
 * read that is still running. The store is a pair of functions, so the row can work over something
 * other than TokenStorage.
 */
#include "app/settings/buffer_level_selector.h"

#include "base/async/async.h"
#include "core/player/buffer_plan.h"
#include "core/preferences/token_storage.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

// The seconds a fixed level buffers, as the row shows them.
QString secondsText(const std::string& key) {
  if (key == "low") return QStringLiteral("15s");
  if (key == "medium") return QStringLiteral("30s");
  if (key == "high") return QStringLiteral("60s");
  if (key == "max") return QStringLiteral("120s");
  if (key == "ultra") return QStringLiteral("240s");
  // "auto", "none" and unknown keys have no fixed length; shortText takes the empty result as a
  // sign to show the automatic label.
  return {};
}

QCoro::Task<void> saveLevel(bool live, std::string key) {
  if (live) {
    auto saving = TokenStorage::saveLiveBufferLevel(std::move(key));
    co_await std::move(saving);
  } else {
    auto saving = TokenStorage::saveBufferLevel(std::move(key));
    co_await std::move(saving);
  }
}

}  // namespace

BufferLevelStore BufferLevelStore::standard() {
  return {[](bool live) { return TokenStorage::getBufferLevelFor(live); }, &saveLevel};
}

std::vector<std::string> BufferLevelSelector::keysFor(bool live) {
  std::vector<std::string> keys;
  // "none" goes first and shifts the rest: "auto" is index 1 for live television but 0 for films.
  if (live) keys.push_back("none");
  for (const char* key : {"auto", "low", "medium", "high", "max", "ultra"}) keys.push_back(key);
  return keys;
}

BufferLevelSelector::BufferLevelSelector(QObject* parent)
    : QObject(parent), store_(BufferLevelStore::standard()), keys_(keysFor(false)) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &BufferLevelSelector::changed);
}

BufferLevelSelector::BufferLevelSelector(bool live, BufferLevelStore store, QObject* parent)
    : QObject(parent), live_(live), store_(std::move(store)), keys_(keysFor(live)) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &BufferLevelSelector::changed);
}

BufferLevelSelector::~BufferLevelSelector() { *alive_ = false; }

void BufferLevelSelector::setLive(bool live) {
  // key_ and loaded_ are left as they are, so the kind has to be set before load. QML does this,
  // as it assigns the initial properties before componentComplete.
  if (live == live_) return;
  live_ = live;
  keys_ = keysFor(live);
  emit changed();
}

QString BufferLevelSelector::title() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return live_ ? l.settingsLiveBuffer() : l.settingsVodBuffer();
}

int BufferLevelSelector::currentIndex() const {
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key_) return static_cast<int>(i);
  }
  // The key is not one this row offers, such as "none" in a row for films.
  return -1;
}

QString BufferLevelSelector::shortText() const {
  const AppLocalizations& l = AppLocalizations::instance();
  if (key_ == "none") return l.subtitleBackgroundNone();
  if (key_ == "auto") return l.qualityAuto();
  const QString seconds = secondsText(key_);
  return seconds.isEmpty() ? l.qualityAuto() : seconds;
}

QString BufferLevelSelector::description() const {
  const AppLocalizations& l = AppLocalizations::instance();
  // A films row has this text at every level; the startup delay is described for live television
  // alone.
  if (!live_ || key_ == "auto") return l.bufferAutoDescription();
  return l.liveBufferDelayDescription(liveBufferStartupDelaySecs(key_));
}

QStringList BufferLevelSelector::menuLabels() const {
  const AppLocalizations& l = AppLocalizations::instance();
  QStringList labels;
  for (const std::string& key : keys_) {
    const QString seconds = secondsText(key);
    if (key == "none") {
      labels << l.subtitleBackgroundNone();
    } else if (key == "auto") {
      labels << QStringLiteral("Auto");
    } else if (key == "low") {
      labels << l.bufferLevelLow(seconds);
    } else if (key == "medium") {
      labels << l.bufferLevelMedium(seconds);
    } else if (key == "high") {
      labels << l.bufferLevelHigh(seconds);
    } else if (key == "max") {
      labels << l.bufferLevelMax(seconds);
    } else {
      // Takes "ultra", the one key of keysFor not tested above; a key added there needs a branch
      // of its own.
      labels << l.bufferLevelUltra(seconds);
    }
  }
  return labels;
}

void BufferLevelSelector::load() {
  // One read at most is started: loading_ bars a second while the first runs, and loaded_ bars it
  // afterwards or after a choice.
  if (loaded_ || loading_ || !store_.load) return;
  loading_ = true;
  detach(readStored(), "settings");
}

QCoro::Task<void> BufferLevelSelector::readStored() {
  // A copy in the coroutine's frame outlives the row, so the flag can still be read after the
  // wait.
  std::shared_ptr<bool> alive = alive_;
  std::optional<std::string> stored;
  try {
    auto reading = store_.load(live_);
    stored = co_await std::move(reading);
  } catch (...) {
    // A failed read is treated like a missing key and ends in "auto".
    stored.reset();
  }
  if (!*alive) co_return;
  loading_ = false;
  // choose sets loaded_ too. If "high" is picked while the read is about to return "low", key_
  // stays "high".
  if (!loaded_) key_ = stored.value_or("auto");
  loaded_ = true;
  emit changed();
}

void BufferLevelSelector::choose(int index) {
  if (index < 0 || index >= static_cast<int>(keys_.size())) return;
  key_ = keys_[static_cast<size_t>(index)];
  loaded_ = true;
  emit changed();
  if (store_.save) detach(store_.save(live_, key_), "settings");
}

}  // namespace ombrix
