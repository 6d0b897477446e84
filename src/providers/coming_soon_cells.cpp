#include "providers/coming_soon_cells.h"

#include <cstdio>
#include <map>
#include <set>

#include "core/api/backend_client.h"
#include "core/api/swr.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"

namespace ombrix {

std::vector<Channel> parseComingSoonChannels(const nlohmann::json& body) {
  std::vector<Channel> out;
  if (!body.is_object()) return out;
  auto list = body.find("channels");
  if (list == body.end() || !list->is_array()) return out;
  for (const nlohmann::json& item : *list) {
    try {
      out.push_back(Channel::fromJson(item));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[coming_soon] item skipped: %s\n", e.what());
    }
  }
  return out;
}

const state::FutureProvider<std::vector<ChannelRef>> comingSoonProvider(
    [](state::Ref& ref) -> QCoro::Task<std::vector<ChannelRef>> {
      auto profiling = ref.watch(currentProfileProvider.future());
      std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
      ref.watch(sourceSignatureProvider);
      const Profile profile = co_await std::move(profiling);
      if (profile.isKids) co_return std::vector<ChannelRef>{};
      co_await ref.clock().delay(kComingSoonDelay);
      SwrOptions options;
      options.queryParameters = {{"limit", "20"}};
      auto asking =
          swr(ref, client, "/profiles/" + profile.id + "/coming-soon", std::move(options));
      const http::HttpResponse response = co_await std::move(asking);
      std::vector<Channel> items = parseComingSoonChannels(response.json());
      const auto shared = [](std::vector<Channel> list) {
        std::vector<ChannelRef> refs;
        refs.reserve(list.size());
        for (Channel& c : list) refs.push_back(std::make_shared<const Channel>(std::move(c)));
        return refs;
      };

      std::map<std::string, std::set<int64_t>> idsByType;
      for (const Channel& c : items) {
        if (c.tmdbId) idsByType[c.type].insert(*c.tmdbId);
      }
      if (idsByType.empty()) co_return shared(std::move(items));
      state::ProviderContainer& container = ref.container();
      auto resolving = resolveActiveSourcesImmediately(container);
      const std::vector<Source> sources = co_await std::move(resolving);
      std::vector<std::string> sourceIds;
      sourceIds.reserve(sources.size());
      for (const Source& s : sources) sourceIds.push_back(s.id);
      std::map<std::string, std::set<int64_t>> local;
      if (!sourceIds.empty()) {
        auto repo = container.read(localChannelRepositoryProvider);
        for (const auto& [type, ids] : idsByType) {
          auto finding = repo->findVariantIdsByTmdbIds(sourceIds, ids, type);
          const auto found = co_await std::move(finding);
          for (const auto& [tmdbId, rows] : found) {
            if (!rows.empty()) local[type].insert(tmdbId);
          }
        }
      }
      std::vector<Channel> out;
      out.reserve(items.size());
      for (Channel& c : items) {
        if (c.tmdbId && local[c.type].contains(*c.tmdbId)) continue;
        out.push_back(std::move(c));
      }
      co_return shared(std::move(out));
    },
    state::ProviderOptions{}.named("comingSoonProvider"));

}  // namespace ombrix
