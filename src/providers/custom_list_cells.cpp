#include "providers/custom_list_cells.h"

#include <functional>

#include "base/errors/errors.h"
#include "base/text/path_segment.h"
#include "core/api/backend_client.h"
#include "models/content_identity.h"
#include "providers/api_cells.h"
#include "providers/api_health_guard.h"
#include "providers/profile_cells.h"

namespace ombrix {

namespace {

using nlohmann::json;

CustomListsRef listsOf(const json& reply) {
  if (!reply.is_object() || !reply.contains("lists") || !reply["lists"].is_array()) {
    throw FormatException("custom lists: no lists");
  }
  auto lists = std::make_shared<std::vector<CustomList>>();
  for (const json& item : reply["lists"]) lists->push_back(CustomList::fromJson(item));
  return lists;
}

QCoro::Task<std::string> currentProfileIdOf(const state::ContainerHandle& handle) {
  auto reading = handle.get().read(currentProfileProvider.future());
  const Profile profile = co_await std::move(reading);
  co_return profile.id;
}

}  // namespace

CustomList CustomList::fromJson(const json& j) {
  if (!j.is_object() || !j.contains("id") || !j["id"].is_string() || !j.contains("name") ||
      !j["name"].is_string()) {
    throw TypeError("custom list: id and name must be texts");
  }
  CustomList list;
  list.id = j["id"].get<std::string>();
  list.name = j["name"].get<std::string>();
  if (auto it = j.find("item_count"); it != j.end() && it->is_number()) {
    list.itemCount = static_cast<int64_t>(it->get<double>());
  }
  if (auto it = j.find("preview_image_url"); it != j.end() && it->is_string()) {
    list.previewImageUrl = it->get<std::string>();
  }
  if (auto it = j.find("read_only"); it != j.end() && it->is_boolean()) {
    list.readOnly = it->get<bool>();
  }
  return list;
}

size_t ListMembershipKey::hash() const {
  return std::hash<std::string>{}(channelId + '\n' + extensionAddonId.value_or("") + '\n' +
                                  std::to_string(tmdbId.value_or(0)) + '\n' + type);
}

ListMembershipKey listMembershipKey(const Channel& channel) {
  ListMembershipKey key;
  key.channelId = channel.id;
  if (channel.sourceId.starts_with("stremio-live:")) {
    key.extensionAddonId = channel.sourceId.substr(13);
  }
  key.tmdbId = channel.tmdbId;
  key.type = channel.type;
  return key;
}

QCoro::Task<CustomListsRef> loadCustomLists(state::Ref& ref) {
  ref.watch(profileSelectionEpochProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  const Profile profile = co_await std::move(profiling);
  auto asking = client->get("/profiles/" + profile.id + "/lists/");
  const http::HttpResponse response = co_await std::move(asking);
  co_return listsOf(response.json());
}

QCoro::Task<CustomListsRef> loadListsForChannel(state::Ref& ref, ListMembershipKey key) {
  ref.watch(profileSelectionEpochProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  const Profile profile = co_await std::move(profiling);
  http::QueryParams query;
  if (key.tmdbId && *key.tmdbId >= 1 && (key.type == "movie" || key.type == "series")) {
    query.emplace_back("tmdb_id", std::to_string(*key.tmdbId));
    query.emplace_back("content_type", key.type);
  }
  if (key.extensionAddonId) query.emplace_back("extension_addon_id", *key.extensionAddonId);
  auto asking = client->send(http::HttpRequest::get(
      "/profiles/" + profile.id + "/lists/channel/" + encodePathSegment(key.channelId),
      std::move(query)));
  const http::HttpResponse response = co_await std::move(asking);
  co_return listsOf(response.json());
}

QCoro::Task<void> CustomListActions::sendItem(std::string method, std::string listId,
                                              Channel channel) {
  const state::ContainerHandle handle = container_;
  assertApiHealthy(handle.get());
  std::string profileId;
  {
    auto reading = currentProfileIdOf(handle);
    profileId = co_await std::move(reading);
  }
  const json identity = json(ContentIdentity::fromChannel(channel).toIdentityBody());
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  const std::string path = "/profiles/" + profileId + "/lists/" + encodePathSegment(listId) +
                           "/items/" + encodePathSegment(channel.id);
  const json body = identity.empty() ? json(nullptr) : identity;
  if (method == "DELETE") {
    auto deleting = client->del(path, body);
    co_await std::move(deleting);
  } else {
    auto posting = client->post(path, body);
    co_await std::move(posting);
  }
  if (handle.isAlive()) handle.get().invalidateGroup(customListsRefreshGroup);
}

QCoro::Task<void> CustomListActions::addItemForChannel(std::string listId, Channel channel) {
  auto sending = sendItem("POST", std::move(listId), std::move(channel));
  co_await std::move(sending);
}

QCoro::Task<void> CustomListActions::removeItemForChannel(std::string listId, Channel channel) {
  auto sending = sendItem("DELETE", std::move(listId), std::move(channel));
  co_await std::move(sending);
}

QCoro::Task<CustomList> CustomListActions::createAndAddItem(std::string name, Channel channel) {
  const state::ContainerHandle handle = container_;
  assertApiHealthy(handle.get());
  std::string profileId;
  {
    auto reading = currentProfileIdOf(handle);
    profileId = co_await std::move(reading);
  }
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  auto posting = client->post("/profiles/" + profileId + "/lists/", json{{"name", name}});
  const http::HttpResponse response = co_await std::move(posting);
  const json reply = response.json();
  if (!reply.is_object() || !reply.contains("list")) {
    throw FormatException("create list: no list in the answer");
  }
  CustomList list = CustomList::fromJson(reply["list"]);
  auto adding = addItemForChannel(list.id, std::move(channel));
  co_await std::move(adding);
  co_return list;
}

std::optional<std::string> watchCustomListCover(state::Ref& ref, const CustomList& list,
                                                bool /*allowProbe*/) {
  const state::AsyncValue<Profile> profile = ref.watch(currentProfileProvider);
  if (profile.isLoading() && !profile.hasValue()) return std::nullopt;
  if (list.itemCount <= 0) return std::nullopt;
  const bool kids = profile.valueOrNull() && profile.valueOrNull()->isKids;
  if (!kids && list.previewImageUrl && !list.previewImageUrl->empty()) return list.previewImageUrl;
  return std::nullopt;
}

}  // namespace ombrix
