#include "providers/stremio_imdb_cells.h"

#include <algorithm>
#include <cctype>

#include "core/api/backend_client.h"
#include "providers/api_cells.h"

namespace ombrix {

std::optional<std::string> extractStremioImdbId(std::string_view id) {
  if (id.starts_with("imdb:")) id.remove_prefix(5);
  if (id.size() < 3 || !id.starts_with("tt")) return std::nullopt;
  const bool digits = std::all_of(
      id.begin() + 2, id.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (!digits) return std::nullopt;
  return std::string(id);
}

QCoro::Task<TmdbFromImdbResult> loadTmdbFromImdb(state::Ref& ref, std::string imdbId) {
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  TmdbFromImdbResult result;
  try {
    auto asking = client->send(http::HttpRequest::get("/addons/find", {{"imdb_id", imdbId}}));
    const http::HttpResponse response = co_await std::move(asking);
    const nlohmann::json reply = response.json();
    if (reply.is_object()) {
      if (auto it = reply.find("tmdb_id"); it != reply.end() && it->is_number_integer()) {
        result.tmdbId = it->get<int64_t>();
      }
      if (auto it = reply.find("type"); it != reply.end() && it->is_string()) {
        result.type = it->get<std::string>();
      }
    }
  } catch (...) {
    co_return TmdbFromImdbResult{};
  }
  co_return result;
}

}  // namespace ombrix
