#include "core/player/channel_route_extra_codec.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/errors/errors.h"
#include "core/player/playback_request.h"
#include "models/channel.h"
#include "models/stremio_subtitle.h"
#include "runtime/router/route_extra.h"

namespace ombrix {

namespace {

using Tree = nlohmann::ordered_json;

constexpr const char* kTagMark = "ombrix.route.v1";
constexpr const char* kEnvelopeMark = "ombrix.route.v2";
constexpr const char* kNextEpisode = "nextEpisode";
constexpr const char* kPreviousEpisode = "previousEpisode";
constexpr const char* kEpisodeCatalog = "episodeCatalog";

std::string readableTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);  // NOLINT(cppcoreguidelines-no-malloc): the demangler's buffer
  return name;
}

Tree tagged(const char* tag, Tree payload) {
  Tree out = Tree::array();
  out.push_back(kTagMark);
  out.push_back(tag);
  out.push_back(std::move(payload));
  return out;
}

Tree optionalText(const std::optional<std::string>& value) {
  return value ? Tree(*value) : Tree(nullptr);
}

Tree encodeSubtitle(const StremioSubtitle& s) {
  Tree payload = Tree::object();
  payload["url"] = optionalText(s.url);
  payload["lang"] = optionalText(s.lang);
  payload["id"] = optionalText(s.id);
  payload["label"] = optionalText(s.label);
  payload["addonName"] = optionalText(s.addonName);
  return tagged("stremioSubtitle", std::move(payload));
}

// A map payload as one map of values, and the shared request it came from
// (chains are walked by identity; maps held by value cannot repeat).
struct MapCopy {
  RouteExtraMap values;
  const void* identity = nullptr;  // null: held by value
};

// Any kind of map payload, copied; none for any other value. A null
// request link is no map.
std::optional<MapCopy> mapOf(const std::any& value) {
  if (const auto* map = std::any_cast<RouteExtraMap>(&value)) return MapCopy{*map, nullptr};
  if (const auto* request = std::any_cast<PlaybackRequest>(&value)) {
    return MapCopy{request->toExtra(), nullptr};
  }
  if (const auto* link = std::any_cast<PlaybackRequestLink>(&value)) {
    if (!*link) return std::nullopt;
    return MapCopy{(*link)->toExtra(), link->get()};
  }
  if (const auto* headers = std::any_cast<std::map<std::string, std::string>>(&value)) {
    RouteExtraMap values;
    for (const auto& [k, v] : *headers) values.emplace_hint(values.end(), k, v);
    return MapCopy{std::move(values), nullptr};
  }
  return std::nullopt;
}

Tree encodeValue(const std::any& value);

Tree encodePlainMap(const RouteExtraMap& map) {
  Tree payload = Tree::object();
  for (const auto& [key, item] : map) payload[key] = encodeValue(item);
  return tagged("map", std::move(payload));
}

template <typename List>
Tree encodeList(const char* tag, const List& list) {
  Tree payload = Tree::array();
  for (const auto& item : list) {
    if constexpr (std::is_same_v<std::decay_t<decltype(item)>, std::any>) {
      payload.push_back(encodeValue(item));
    } else {
      payload.push_back(encodeValue(std::any(item)));
    }
  }
  return tagged(tag, std::move(payload));
}

// A map whose "nextEpisode" is a map: its chain, walked without recursion.
Tree encodeChain(MapCopy first) {
  Tree chain = Tree::array();
  std::set<const void*> visited;
  std::optional<MapCopy> current = std::move(first);
  while (current) {
    if (current->identity && !visited.insert(current->identity).second) {
      throw FormatException("Cyclic episode route extra");
    }
    std::optional<MapCopy> next;
    auto it = current->values.find(kNextEpisode);
    if (it != current->values.end()) {
      next = mapOf(it->second);
      if (next) current->values.erase(it);
    }
    chain.push_back(encodePlainMap(current->values));
    current = std::move(next);
  }
  return tagged("episodeChain", std::move(chain));
}

Tree encodeMap(MapCopy map) {
  auto it = map.values.find(kNextEpisode);
  if (it != map.values.end() && mapOf(it->second)) return encodeChain(std::move(map));
  return encodePlainMap(map.values);
}

Tree encodeValue(const std::any& value) {
  if (!value.has_value()) return nullptr;
  if (const auto* v = std::any_cast<std::string>(&value)) return *v;
  if (const auto* v = std::any_cast<const char*>(&value)) return std::string(*v);
  if (const auto* v = std::any_cast<bool>(&value)) return *v;
  if (const auto* v = std::any_cast<int64_t>(&value)) return *v;
  if (const auto* v = std::any_cast<int>(&value)) return *v;
  if (const auto* v = std::any_cast<uint64_t>(&value)) return *v;
  if (const auto* v = std::any_cast<double>(&value)) return *v;
  if (const auto* v = std::any_cast<float>(&value)) return *v;
  if (const auto* v = std::any_cast<Channel>(&value))
    return tagged("channel", v->toRouteSnapshot());
  if (const auto* v = std::any_cast<StremioSubtitle>(&value)) return encodeSubtitle(*v);
  if (const auto* v = std::any_cast<std::vector<StremioSubtitle>>(&value)) {
    return encodeList("stremioSubtitles", *v);
  }
  if (const auto* v = std::any_cast<std::vector<Channel>>(&value)) {
    Tree payload = Tree::array();
    for (const Channel& c : *v) payload.push_back(tagged("channel", c.toRouteSnapshot()));
    return tagged("channels", std::move(payload));
  }
  if (const auto* v = std::any_cast<std::vector<std::any>>(&value)) return encodeList("list", *v);
  if (const auto* v = std::any_cast<std::vector<std::string>>(&value))
    return encodeList("list", *v);
  if (const auto* v = std::any_cast<std::vector<int64_t>>(&value)) return encodeList("list", *v);
  if (const auto* v = std::any_cast<std::vector<double>>(&value)) return encodeList("list", *v);
  if (const auto* v = std::any_cast<std::vector<RouteExtraMap>>(&value)) {
    return encodeList("list", *v);
  }
  if (const auto* v = std::any_cast<EpisodeCatalog>(&value)) return encodeList("list", *v);
  if (const auto* v = std::any_cast<EpisodeCatalogRef>(&value)) {
    if (!*v) return nullptr;
    return encodeList("list", **v);
  }
  if (const auto* v = std::any_cast<PlaybackRequestLink>(&value); v && !*v) return nullptr;
  if (auto map = mapOf(value)) return encodeMap(std::move(*map));
  throw FormatException("Unsupported route extra: " + readableTypeName(value.type()));
}

// ---- Decoding ----

template <typename Json>
std::any decodeValue(const Json& plain);

// A list as its readers take it: texts only as a list of texts.
std::any shapeList(std::vector<std::any> items) {
  if (items.empty()) return items;
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (std::any& item : items) {
    auto* text = std::any_cast<std::string>(&item);
    if (!text) return items;
    texts.push_back(std::move(*text));
  }
  return texts;
}

// A map value as its readers take it: neighbour requests as links, the
// episode catalog as a catalog, a map of texts as text headers.
std::any shapeMapValue(const std::string& key, std::any value) {
  if (auto* map = std::any_cast<RouteExtraMap>(&value)) {
    if (key == kNextEpisode || key == kPreviousEpisode) {
      return PlaybackRequestLink(std::make_shared<const PlaybackRequest>(*map));
    }
    std::map<std::string, std::string> texts;
    for (auto& [k, v] : *map) {
      auto* text = std::any_cast<std::string>(&v);
      if (!text) return value;
      texts.emplace_hint(texts.end(), k, std::move(*text));
    }
    return texts;
  }
  if (key == kEpisodeCatalog) {
    if (auto* list = std::any_cast<std::vector<std::any>>(&value)) {
      auto catalog = std::make_shared<EpisodeCatalog>();
      catalog->reserve(list->size());
      for (const std::any& item : *list) {
        const auto* entry = std::any_cast<RouteExtraMap>(&item);
        if (!entry) return value;
        catalog->emplace_back(*entry);
      }
      return EpisodeCatalogRef(std::move(catalog));
    }
  }
  return value;
}

template <typename Json>
const Json& requireList(const Json& payload, const std::string& tag) {
  if (!payload.is_array()) throw TypeError("Route extra " + tag + " is not a list");
  return payload;
}

template <typename Json>
const Json& requireMap(const Json& payload, const std::string& tag) {
  if (!payload.is_object()) throw TypeError("Route extra " + tag + " is not a map");
  return payload;
}

template <typename Json>
RouteExtraMap decodeMapPayload(const Json& payload) {
  RouteExtraMap out;
  for (auto it = payload.begin(); it != payload.end(); ++it) {
    out.insert_or_assign(it.key(), shapeMapValue(it.key(), decodeValue(it.value())));
  }
  return out;
}

template <typename Json>
bool isTagged(const Json& plain) {
  return plain.is_array() && plain.size() == 3 && plain[0].is_string() &&
         plain[0].template get_ref<const std::string&>() == kTagMark;
}

template <typename Json>
Channel decodeChannelElement(const Json& element) {
  if (isTagged(element) && element[1].is_string() &&
      element[1].template get_ref<const std::string&>() == "channel") {
    return Channel::fromRouteSnapshot(requireMap(element[2], "channel"));
  }
  std::any decoded = decodeValue(element);
  auto* channel = std::any_cast<Channel>(&decoded);
  if (!channel) throw TypeError("Route extra channels holds a value that is not a channel");
  return std::move(*channel);
}

template <typename Json>
std::any decodeTagged(const std::string& tag, const Json& payload) {
  if (tag == "map") return decodeMapPayload(requireMap(payload, tag));
  if (tag == "channel") return Channel::fromRouteSnapshot(requireMap(payload, tag));
  if (tag == "channels") {
    std::vector<Channel> channels;
    channels.reserve(requireList(payload, tag).size());
    for (const Json& element : payload) channels.push_back(decodeChannelElement(element));
    return channels;
  }
  if (tag == "list") {
    std::vector<std::any> items;
    items.reserve(requireList(payload, tag).size());
    for (const Json& element : payload) items.push_back(decodeValue(element));
    return shapeList(std::move(items));
  }
  if (tag == "stremioSubtitle") {
    return StremioSubtitle::fromJson(nlohmann::json(requireMap(payload, tag)));
  }
  if (tag == "stremioSubtitles") {
    std::vector<StremioSubtitle> subtitles;
    for (const Json& element : requireList(payload, tag)) {
      std::any decoded = decodeValue(element);
      auto* subtitle = std::any_cast<StremioSubtitle>(&decoded);
      if (!subtitle) throw TypeError("Route extra stremioSubtitles holds another value");
      subtitles.push_back(std::move(*subtitle));
    }
    return subtitles;
  }
  if (tag == "episodeChain") {
    requireList(payload, tag);
    if (payload.empty()) return std::any();
    PlaybackRequestLink after;
    for (size_t i = payload.size(); i-- > 0;) {
      std::any decoded = decodeValue(payload[i]);
      auto* map = std::any_cast<RouteExtraMap>(&decoded);
      if (!map) throw TypeError("Route extra episodeChain holds a value that is not a map");
      if (after) (*map)[kNextEpisode] = after;
      if (i == 0) return std::move(*map);
      after = std::make_shared<const PlaybackRequest>(*map);
    }
  }
  throw FormatException("Unknown route extra type: " + tag);
}

template <typename Json>
std::any decodeValue(const Json& plain) {
  switch (plain.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return std::any();
    case nlohmann::json::value_t::boolean:
      return plain.template get<bool>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return plain.template get<int64_t>();
    case nlohmann::json::value_t::number_float:
      return plain.template get<double>();
    case nlohmann::json::value_t::string:
      return plain.template get<std::string>();
    case nlohmann::json::value_t::object:
      return decodeMapPayload(plain);
    default:
      break;
  }
  if (!isTagged(plain)) {
    // A plain list stands for itself.
    std::vector<std::any> items;
    items.reserve(plain.size());
    for (const Json& element : plain) items.push_back(decodeValue(element));
    return shapeList(std::move(items));
  }
  if (!plain[1].is_string()) throw TypeError("Route extra tag is not a text");
  return decodeTagged(plain[1].template get<std::string>(), plain[2]);
}

}  // namespace

nlohmann::json ChannelRouteExtraCodec::encode(const std::any& payload) {
  if (!payload.has_value()) return nullptr;
  if (const auto* v = std::any_cast<std::string>(&payload)) return *v;
  if (const auto* v = std::any_cast<const char*>(&payload)) return std::string(*v);
  if (const auto* v = std::any_cast<bool>(&payload)) return *v;
  if (const auto* v = std::any_cast<int64_t>(&payload)) return *v;
  if (const auto* v = std::any_cast<int>(&payload)) return *v;
  if (const auto* v = std::any_cast<double>(&payload)) return *v;
  return nlohmann::json::array({kEnvelopeMark, "json", encodeValue(payload).dump()});
}

std::any ChannelRouteExtraCodec::decode(const nlohmann::json& plain) {
  if (plain.is_array() && plain.size() == 3 && plain[0].is_string() &&
      plain[0].get_ref<const std::string&>() == kEnvelopeMark) {
    if (!plain[1].is_string() || plain[1].get_ref<const std::string&>() != "json" ||
        !plain[2].is_string()) {
      throw FormatException("Invalid route extra envelope");
    }
    Tree parsed;
    try {
      parsed = Tree::parse(plain[2].get_ref<const std::string&>());
    } catch (const nlohmann::json::parse_error&) {
      throw FormatException("Invalid route extra envelope");
    }
    // The text may itself hold an envelope.
    if (parsed.is_array() && parsed.size() == 3 && parsed[0].is_string() &&
        parsed[0].get_ref<const std::string&>() == kEnvelopeMark) {
      return decode(nlohmann::json(parsed));
    }
    return decodeValue(parsed);
  }
  return decodeValue(plain);
}

}  // namespace ombrix
