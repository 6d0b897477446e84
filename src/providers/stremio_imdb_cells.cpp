/*
 * Turns an IMDb id into a TMDB id and type through the backend, behind two layers of memory. The
 * cell per id is disposed automatically, while the answers sit in a cell of their own, so a per-id
 * cell that is built again finds its earlier answer there and sends nothing. A failed request does
 * not surface as an exception; it is sorted into one worth remembering and one to ask again.
 */
#include "providers/stremio_imdb_cells.h"

#include <map>

#include "core/api/backend_client.h"
#include "providers/api_cells.h"
#include "runtime/http/http_exception.h"

namespace ombrix {

const state::Family<state::FutureProvider<TmdbFromImdbResult>, std::string> tmdbFromImdbProvider =
    state::FutureProvider<TmdbFromImdbResult>::family<std::string>(
        [](state::Ref& ref, std::string imdbId) {
          return loadTmdbFromImdb(ref, std::move(imdbId));
        },
        state::autoDispose().named("tmdbFromImdbProvider"));

namespace {

// The answers of the look-up kept for the container's life.
struct TmdbLookupAnswers {
  std::map<std::string, TmdbFromImdbResult> byImdbId;
};

const state::Provider<std::shared_ptr<TmdbLookupAnswers>> tmdbLookupAnswersProvider(
    [](state::Ref&) { return std::make_shared<TmdbLookupAnswers>(); },
    state::ProviderOptions{}.named("tmdbLookupAnswersProvider"));

// No answer at all, or a server error: a later read asks again.
bool isPassingTmdbLookupFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException& e) {
    // A 404 gives false and is remembered as unknown, a 503 gives true and is not; any kind other
    // than badResponse gives true without looking at the status.
    return e.kind() != http::HttpErrorKind::badResponse || e.status() >= 500;
  } catch (...) {
    return false;
  }
}

}  // namespace

QCoro::Task<TmdbFromImdbResult> loadTmdbFromImdb(state::Ref& ref, std::string imdbId) {
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  std::shared_ptr<TmdbLookupAnswers> answers = ref.watch(tmdbLookupAnswersProvider);
  if (const auto it = answers->byImdbId.find(imdbId); it != answers->byImdbId.end()) {
    co_return TmdbFromImdbResult(it->second);
  }
  TmdbFromImdbResult result;
  try {
    auto asking = client->send(http::HttpRequest::get("/addons/find", {{"imdb_id", imdbId}}));
    const http::HttpResponse response = co_await std::move(asking);
    const nlohmann::json reply = response.json();
    if (reply.is_object()) {
      // Each field is taken on its own: a reply with an integer id but no type yields that id with
      // an empty type, and an id sent as a string leaves 0.
      if (auto it = reply.find("tmdb_id"); it != reply.end() && it->is_number_integer()) {
        result.tmdbId = it->get<int64_t>();
      }
      if (auto it = reply.find("type"); it != reply.end() && it->is_string()) {
        result.type = it->get<std::string>();
      }
    }
  } catch (...) {
    // Clears whatever was filled in before the throw, so a failure never yields half a result.
    result = TmdbFromImdbResult{};
    if (isPassingTmdbLookupFailure(std::current_exception())) co_return result;
  }
  answers->byImdbId[imdbId] = result;
  co_return result;
}

}  // namespace ombrix
