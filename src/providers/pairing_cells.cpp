/*
 * Runs two separate jobs against the backend: a one-off request whose decoded code becomes the
 * state, and a timer that asks for a code's status and hands each answer to a callback. A tick
 * starts one detached coroutine, which carries the generation it was started under. Stopping or
 * restarting raises that number, so a coroutine resuming later can tell that its poll has ended
 * and leaves the shared flags alone.
 */
#include "providers/pairing_cells.h"

#include <QDebug>

#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "base/text/percent_encoding.h"
#include "providers/api_cells.h"

namespace ombrix {

const state::NotifierProvider<PairingNotifier> pairingProvider(
    state::ProviderOptions{}.named("pairingProvider"));

PairingNotifier::~PairingNotifier() { *alive_ = false; }

QCoro::Task<PairingCode> PairingNotifier::generateCode(std::optional<std::string> profileId) {
  std::shared_ptr<BackendClient> client = ref().read(backendClientProvider);
  nlohmann::json body = nullptr;
  if (profileId) body = nlohmann::json{{"profile_id", *profileId}};
  const std::string path = "/pairing/code";
  const http::HttpResponse response = co_await client->post(path, body);
  const nlohmann::json json = co_await BackendClient::json(response);
  PairingCode code = PairingCode::fromJson(json);
  setState(code);
  co_return code;
}

void PairingNotifier::startPolling(std::string code, StatusCallback onStatus) {
  stopPolling();
  code_ = std::move(code);
  onStatus_ = std::move(onStatus);
  timer_ = ref().clock().schedule(
      kPollInterval, [this] { tick(); }, true);
}

void PairingNotifier::stopPolling() {
  timer_.reset();
  // Retires the coroutine still waiting for an answer. If it started under generation 3, this
  // makes the member 4, and its next check sees 3 against 4 and returns.
  ++generation_;
  // The retired request no longer clears this flag itself, so without the reset the ticks of a new
  // poll would be skipped.
  inFlight_ = false;
}

void PairingNotifier::tick() {
  if (inFlight_) return;
  inFlight_ = true;
  // The code and callback go in by value, so a restart that replaces the members does not change
  // what a running request uses.
  detach(pollOnce(generation_, code_, onStatus_), "PAIRING");
}

QCoro::Task<void> PairingNotifier::pollOnce(uint64_t generation, std::string code,
                                            StatusCallback onStatus) {
  const std::weak_ptr<bool> alive = alive_;
  // The lifetime test comes first: once the notifier is gone its `generation_` must not be read.
  auto current = [&] { return !alive.expired() && generation == generation_; };
  try {
    std::shared_ptr<BackendClient> client = ref().read(backendClientProvider);
    const std::string path = "/pairing/status/" + percentEncode(code);
    const http::HttpResponse response = co_await client->get(path);
    const nlohmann::json json = co_await BackendClient::json(response);
    if (!current()) co_return;
    // A reply that is not an object leaves `status` at the end iterator; the next condition tests
    // the shape again before it dereferences.
    const auto status = json.is_object() ? json.find("status") : json.end();
    if (!json.is_object() || status == json.end() || !status->is_string()) {
      throw FormatException("pairing status reply has no status");
    }
    const PairingStatusResult result{pairingStatusFromText(status->get<std::string>())};
    const bool stop = co_await onStatus(result);
    // The callback may have suspended for long, or ended or restarted the poll itself; stopping on
    // its answer here would then cancel a newer poll.
    if (!current()) co_return;
    if (stop) stopPolling();
  } catch (const std::exception& e) {
    qCDebug(lcPairing).noquote() << "[PAIRING] poll error:" << e.what();
  }
  // Reached after an error too, so a failed request is followed by another on a later tick. After
  // `stopPolling` the check is false and the flag is already clear.
  if (current()) inFlight_ = false;
}

}  // namespace ombrix
