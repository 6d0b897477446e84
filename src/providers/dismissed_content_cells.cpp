/*
 * Holds the dismissed titles in memory and sends each change to the backend. dismiss and undismiss
 * drop calls that would change nothing and pass the rest to send, which changes the set first and
 * then waits for the profile and the request. An exception brings back the copy taken at the
 * start; the recommendation group is invalidated only after the request succeeded.
 */
#include "providers/dismissed_content_cells.h"

#include <exception>

#include "core/api/backend_client.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

std::set<DismissedContent> DismissedContentNotifier::build(state::Ref&) { return {}; }

QCoro::Task<void> DismissedContentNotifier::dismiss(int64_t tmdbId, std::string contentType) {
  DismissedContent title{std::move(contentType), tmdbId};
  // Checked against the set as already changed by requests still under way, so a second tap sends
  // nothing.
  if (state().contains(title)) co_return;
  auto sending = send(true, std::move(title));
  co_await std::move(sending);
}

QCoro::Task<void> DismissedContentNotifier::undismiss(int64_t tmdbId, std::string contentType) {
  DismissedContent title{std::move(contentType), tmdbId};
  if (!state().contains(title)) co_return;
  auto sending = send(false, std::move(title));
  co_await std::move(sending);
}

// (Every task is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)
QCoro::Task<void> DismissedContentNotifier::send(bool dismissing, DismissedContent title) {
  const std::set<DismissedContent> before = state();
  std::set<DismissedContent> next = before;
  if (dismissing) {
    next.insert(title);
  } else {
    next.erase(title);
  }
  setState(std::move(next));
  // Fetched before the first wait because it is used again after the request.
  state::ProviderContainer& container = ref().container();
  try {
    auto profiling = container.read(currentProfileProvider.future());
    const Profile profile = co_await std::move(profiling);
    // A notifier dropped while the profile was loading sends nothing.
    if (!mounted()) co_return;
    std::shared_ptr<BackendClient> client = container.read(backendClientProvider);
    const std::string base = "/profiles/" + profile.id + "/recommendations/dismiss";
    if (dismissing) {
      auto posting = client->post(
          base, nlohmann::json{{"tmdb_id", title.tmdbId}, {"content_type", title.contentType}});
      co_await std::move(posting);
    } else {
      http::HttpRequest request;
      request.method = "DELETE";
      // TMDB numbers movies and series separately, so the id alone is ambiguous: series 1399
      // becomes .../dismiss/1399 with content_type=series.
      request.url = base + "/" + std::to_string(title.tmdbId);
      request.query.emplace_back("content_type", title.contentType);
      auto deleting = client->send(std::move(request));
      co_await std::move(deleting);
    }
  } catch (const std::exception& e) {
    setState(before);
    AppLogger::instance().warning(
        "dismissals", std::string("[dismissals] ") + (dismissing ? "dismiss" : "undismiss") +
                          " failed for tmdb=" + std::to_string(title.tmdbId) +
                          " type=" + title.contentType + ": " + e.what());
    throw;
  }
  if (mounted()) container.invalidateGroup(recommendationsRefreshGroup);
}

const state::NotifierProvider<DismissedContentNotifier> dismissedContentProvider(
    state::ProviderOptions{}.named("dismissedContentProvider"));

}  // namespace ombrix
