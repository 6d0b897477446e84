#include "providers/showcase_posters_cells.h"

#include <exception>

#include <QCoro/QCoroTask>

#include "core/api/backend_client.h"
#include "core/home/showcase_posters.h"
#include "core/preferences/token_storage.h"
#include "providers/api_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

namespace {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

int64_t showcaseNowMs(state::Ref& ref) { return ref.clock().now().millisecondsSinceEpoch(); }

}  // namespace

const state::FutureProvider<std::vector<std::string>> cachedShowcasePostersProvider(
    [](state::Ref& ref) -> QCoro::Task<std::vector<std::string>> {
      const int64_t now = showcaseNowMs(ref);
      try {
        auto reading = TokenStorage::getPref(kShowcasePostersPreference);
        const std::optional<std::string> stored = co_await std::move(reading);
        co_return freshShowcasePosters(stored, now);
      } catch (const std::exception&) {
        co_return std::vector<std::string>{};
      }
    },
    state::autoDispose().named("cachedShowcasePostersProvider"));

const state::FutureProvider<std::vector<std::string>> remoteShowcasePostersProvider(
    [](state::Ref& ref) -> QCoro::Task<std::vector<std::string>> {
      std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
      std::vector<std::string> posters;
      try {
        auto asking = client->get("/public/showcase-posters");
        http::HttpResponse response = co_await std::move(asking);
        auto decoding = BackendClient::json(std::move(response));
        const nlohmann::json answer = co_await std::move(decoding);
        if (!answer.is_object() || answer.value("source", nlohmann::json()) != "tmdb_trending")
          co_return posters;
        posters = validShowcasePosters(answer.value("posters", nlohmann::json()));
      } catch (const std::exception&) {
        co_return std::vector<std::string>{};
      }
      if (posters.empty() || !ref.mounted()) co_return posters;
      try {
        auto keeping = TokenStorage::setPref(kShowcasePostersPreference,
                                             showcasePostersRecord(posters, showcaseNowMs(ref)));
        co_await std::move(keeping);
      } catch (const std::exception&) {
        // The wall shows them all the same; the next start asks again.
      }
      co_return posters;
    },
    state::autoDispose().named("remoteShowcasePostersProvider"));

const state::Provider<std::vector<std::string>> showcasePostersProvider(
    [](state::Ref& ref) -> std::vector<std::string> {
      const auto cached = ref.watch(cachedShowcasePostersProvider);
      if (cached.isLoading() || !cached.valueOrNull()) return builtInShowcasePosters();
      if (!cached.valueOrNull()->empty()) return toppedUpShowcasePosters(*cached.valueOrNull());
      const auto remote = ref.watch(remoteShowcasePostersProvider);
      if (remote.isLoading() || !remote.valueOrNull() || remote.valueOrNull()->empty())
        return builtInShowcasePosters();
      return toppedUpShowcasePosters(*remote.valueOrNull());
    },
    state::autoDispose().named("showcasePostersProvider"));

}  // namespace ombrix
