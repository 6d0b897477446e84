#include "core/player/player_session.h"

#include <QPointer>

namespace ombrix {

PlayerSession::PlayerSession(PlayerScreen screen, PlayerScreenServices services, QObject* parent)
    : QObject(parent),
      screen_(std::move(screen)),
      services_(std::move(services)),
      content_(PlayerContent::fromScreen(screen_)),
      bufferPlan_(BufferPlan{.adaptive = false, .cacheSecs = 30}) {}

PlayerSession::~PlayerSession() = default;

Clock& PlayerSession::clock() const { return services_.clock ? *services_.clock : Clock::system(); }

void PlayerSession::debug(const std::string& line) const {
  if (services_.log) services_.log(line);
}

void PlayerSession::message(const QString& text, Millis duration) const {
  if (services_.showMessage) services_.showMessage(text, duration);
}

void PlayerSession::setSubtitleText(const QString& text) {
  if (text == subtitleText_) return;
  subtitleText_ = text;
  emit subtitleTextChanged();
}

std::string PlayerSession::activeStreamUrl() const {
  return activePlayerStreamUrl(resolvedLiveUrl_, streamUrlOverride_, content_);
}

StreamHeaders PlayerSession::streamHeaders() const {
  std::optional<std::map<std::string, std::string>> item = content_.streamHeaders;
  if (screen_.hasLiveList() && liveChannelIndex_ < liveChannels_.size()) {
    const Channel& channel = liveChannels_[liveChannelIndex_];
    if (channel.sourceId.starts_with("stremio-live:")) {
      item = addonLiveHeaders_;
    } else {
      item = channel.streamHeaders;
    }
  }
  return playerBaseHeaders(activeStreamUrl(), screen_.isLive, item);
}

QCoro::Task<bool> PlayerSession::withPlaybackChange(std::function<QCoro::Task<void>()> action) {
  if (!alive() || contentSwitching_) co_return false;
  QPointer<PlayerSession> guard(this);
  auto pending = std::make_shared<SharedCompletion>();
  pendingPlaybackChanges_.insert(pending);
  std::exception_ptr failure;
  try {
    auto running = action();
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  if (guard) guard->pendingPlaybackChanges_.erase(pending);
  pending->complete();
  if (failure) std::rethrow_exception(failure);
  co_return true;
}

}  // namespace ombrix
