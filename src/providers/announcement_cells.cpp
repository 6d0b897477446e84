/*
 * Fetches the backend's announcement and keeps the key of the one the user dismissed. The first
 * build and later refreshes share one fetch that turns failures into none, while a generation
 * counter lets a refresh notice that the cell was rebuilt during its wait. A dismissal goes
 * through the preference store first and becomes the value once written.
 */
#include "providers/announcement_cells.h"

#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "providers/api_cells.h"

namespace ombrix {

const state::AsyncNotifierProvider<AnnouncementNotifier> announcementProvider(
    state::ProviderOptions{}.named("announcementProvider"));

const state::AsyncNotifierProvider<DismissedAnnouncementHashNotifier>
    dismissedAnnouncementHashProvider(
        state::ProviderOptions{}.named("dismissedAnnouncementHashProvider"));

QCoro::Task<std::optional<AnnouncementInfo>> AnnouncementNotifier::build(state::Ref&) {
  // A refresh begun before this build holds the older number and so drops its answer.
  ++generation_;
  auto fetching = fetch();
  co_return co_await fetching;
}

QCoro::Task<std::optional<AnnouncementInfo>> AnnouncementNotifier::fetch() {
  try {
    std::shared_ptr<BackendClient> client = ref().read(backendClientProvider);
    http::HttpRequest request = http::HttpRequest::get("/announcement");
    request.timeouts.send = kAnnouncementTimeout;
    request.timeouts.receive = kAnnouncementTimeout;
    const http::HttpResponse response = co_await client->send(std::move(request));
    // An empty body means no announcement; it is not handed to the JSON parser.
    if (response.body.empty()) co_return std::nullopt;
    const nlohmann::json body = co_await BackendClient::json(response);
    co_return AnnouncementInfo::fromJson(&body);
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<void> AnnouncementNotifier::refresh() {
  if (!mounted()) co_return;
  // The first fetch is still running: its answer is the fresh one.
  if (state().isLoading() && !state().hasValue()) co_return;
  // Taken before the wait: if it is 1 here and a rebuild makes it 2 meanwhile, the answer is
  // dropped.
  const uint64_t generation = generation_;
  auto fetching = fetch();
  std::optional<AnnouncementInfo> next = co_await fetching;
  if (!mounted() || generation != generation_) co_return;
  setData(std::move(next));
}

QCoro::Task<std::optional<std::string>> DismissedAnnouncementHashNotifier::build(state::Ref&) {
  auto reading = TokenStorage::getPref(kAnnouncementDismissedKey);
  co_return co_await reading;
}

QCoro::Task<void> DismissedAnnouncementHashNotifier::dismiss(std::string key) {
  auto writing = TokenStorage::setPref(kAnnouncementDismissedKey, key);
  co_await writing;
  setData(std::move(key));
}

}  // namespace ombrix
