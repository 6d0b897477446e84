/*
 * Turns a navigation payload held in a std::any into plain JSON and back. When encoding, mutually
 * recursive write functions append everything but simple scalars to one string, which goes into an
 * envelope. When decoding, a fast cursor reads that text, sets the channels of channel lists aside
 * and leaves index marks in the tree; a second walk over the tree builds the values and moves each
 * channel out. Text the cursor does not take goes through the library parser and the same walk
 * without marks, so both routes have to agree on the tagged shape.
 */
#include "core/player/channel_route_extra_codec.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "base/errors/errors.h"
#include "core/player/playback_request.h"
#include "models/channel.h"
#include "models/channel_route_snapshot_text.h"
#include "models/stremio_subtitle.h"
#include "runtime/router/route_extra.h"

namespace ombrix {

namespace {

using Tree = nlohmann::ordered_json;

// Encoding writes both marks and decoding compares them. If one changed, payloads encoded before
// the change would be decoded as ordinary lists.
constexpr const char* kTagMark = "ombrix.route.v1";
constexpr const char* kEnvelopeMark = "ombrix.route.v2";
constexpr const char* kNextEpisode = "nextEpisode";
constexpr const char* kPreviousEpisode = "previousEpisode";
constexpr const char* kEpisodeCatalog = "episodeCatalog";

// Falls back to the raw type name when demangling fails. The text is copied before the buffer is
// freed, and freeing a null buffer does nothing.
std::string readableTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);  // NOLINT(cppcoreguidelines-no-malloc): the demangler's buffer
  return name;
}

// The encoder writes the JSON text of the tagged tree as it walks the
// payload: no tree of the whole payload is built (a zapping list holds
// thousands of channel snapshots). The text is what dumping that tree
// compactly would give.
void writeText(std::string& out, const std::string& text) { out += Tree(text).dump(); }

// Leaves the array open after its second comma; the caller adds the payload and the closing
// bracket. The tag is written without escaping, so it must hold no quotes or backslashes.
void beginTag(std::string& out, const char* tag) {
  out += "[\"";
  out += kTagMark;
  out += "\",\"";
  out += tag;
  out += "\",";
}

void writeOptionalText(std::string& out, const std::optional<std::string>& value) {
  if (value) {
    writeText(out, *value);
  } else {
    out += "null";
  }
}

// Writes all five keys even when a value is absent, so the subtitle's reader gets an explicit null
// instead of a missing key.
void writeSubtitle(std::string& out, const StremioSubtitle& s) {
  beginTag(out, "stremioSubtitle");
  out += "{\"url\":";
  writeOptionalText(out, s.url);
  out += ",\"lang\":";
  writeOptionalText(out, s.lang);
  out += ",\"id\":";
  writeOptionalText(out, s.id);
  out += ",\"label\":";
  writeOptionalText(out, s.label);
  out += ",\"addonName\":";
  writeOptionalText(out, s.addonName);
  out += "}]";
}

// The snapshot goes in as raw text, so it has to be one complete JSON value for the closing
// bracket to match.
void writeChannel(std::string& out, const Channel& c) {
  beginTag(out, "channel");
  appendChannelRouteSnapshotText(out, c);
  out += ']';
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
    // The source map is already sorted, so each key belongs at the end and the hint spares a
    // search.
    for (const auto& [k, v] : *headers) values.emplace_hint(values.end(), k, v);
    return MapCopy{std::move(values), nullptr};
  }
  return std::nullopt;
}

// Declared ahead because maps, lists and single values write one another recursively.
void writeValue(std::string& out, const std::any& value);

// Whether a value is a map payload, without copying it.
bool isMapValue(const std::any& value) {
  // Has to accept the same types as mapOf. It picks the chain form before any copy is made, and
  // writeChain then relies on mapOf to take the link out.
  if (const auto* link = std::any_cast<PlaybackRequestLink>(&value)) return *link != nullptr;
  return std::any_cast<RouteExtraMap>(&value) || std::any_cast<PlaybackRequest>(&value) ||
         std::any_cast<std::map<std::string, std::string>>(&value);
}

// Callers send a map whose "nextEpisode" is itself a map to writeChain instead, so the nesting met
// here comes from other keys, such as "previousEpisode".
void writePlainMap(std::string& out, const RouteExtraMap& map) {
  beginTag(out, "map");
  out += '{';
  bool first = true;
  for (const auto& [key, item] : map) {
    if (!first) out += ',';
    first = false;
    writeText(out, key);
    out += ':';
    writeValue(out, item);
  }
  out += "}]";
}

// Channels and subtitles are written directly and a std::any is passed on as it is. Other items
// are copied into a std::any so that writeValue can choose their form by type.
template <typename List>
void writeList(std::string& out, const char* tag, const List& list) {
  beginTag(out, tag);
  out += '[';
  bool first = true;
  for (const auto& item : list) {
    if (!first) out += ',';
    first = false;
    if constexpr (std::is_same_v<std::decay_t<decltype(item)>, std::any>) {
      writeValue(out, item);
    } else if constexpr (std::is_same_v<std::decay_t<decltype(item)>, Channel>) {
      writeChannel(out, item);
    } else if constexpr (std::is_same_v<std::decay_t<decltype(item)>, StremioSubtitle>) {
      writeSubtitle(out, item);
    } else {
      writeValue(out, std::any(item));
    }
  }
  out += "]]";
}

// A map whose "nextEpisode" is a map: its chain, walked without recursion.
void writeChain(std::string& out, MapCopy first) {
  // For requests A, B and C linked in that order, the list holds three sibling maps, so the depth
  // of the text does not grow with the number of episodes.
  beginTag(out, "episodeChain");
  out += '[';
  std::set<const void*> visited;
  std::optional<MapCopy> current = std::move(first);
  bool firstNode = true;
  while (current) {
    // The insertion fails for an address already seen: in a loop A, B, A it is the second A that
    // throws. Without this test a loop of shared requests would never end.
    if (current->identity && !visited.insert(current->identity).second) {
      throw FormatException("Cyclic episode route extra");
    }
    std::optional<MapCopy> next;
    auto it = current->values.find(kNextEpisode);
    if (it != current->values.end()) {
      // The copy is taken before the entry is erased, because the iterator points into the current
      // map. A null link or a value that is not a map stays in place, is written as an ordinary
      // member and ends the chain.
      next = mapOf(it->second);
      if (next) current->values.erase(it);
    }
    if (!firstNode) out += ',';
    firstNode = false;
    writePlainMap(out, current->values);
    current = std::move(next);
  }
  out += "]]";
}

// Serves requests, non-null links and text headers, which mapOf has already copied. A bare
// RouteExtraMap is handled in writeValue, where the copy is made only for a chain.
void writeMap(std::string& out, MapCopy map) {
  auto it = map.values.find(kNextEpisode);
  if (it != map.values.end() && isMapValue(it->second)) {
    writeChain(out, std::move(map));
  } else {
    writePlainMap(out, map.values);
  }
}

template <typename T>
void writeNumber(std::string& out, T number) {
  // The library's number text keeps the fraction mark: 3.0 is written as 3.0 and so comes back as
  // a double, not an integer. NaN and infinities become null.
  out += Tree(number).dump();
}

// std::any_cast matches the exact type and converts nothing, so a type without a branch of its
// own, such as short, ends at the throw. A new payload type needs a branch here and a matching
// case in decodeValue or decodeTagged.
void writeValue(std::string& out, const std::any& value) {
  // NOLINTNEXTLINE(bugprone-branch-clone): the integer branches differ in type
  if (!value.has_value()) {
    out += "null";
  } else if (const auto* v = std::any_cast<std::string>(&value)) {
    writeText(out, *v);
  } else if (const auto* v = std::any_cast<const char*>(&value)) {
    writeText(out, std::string(*v));
  } else if (const auto* v = std::any_cast<bool>(&value)) {
    out += *v ? "true" : "false";
  } else if (const auto* v = std::any_cast<int64_t>(&value)) {
    out += std::to_string(*v);
  } else if (const auto* v = std::any_cast<int>(&value)) {
    out += std::to_string(*v);
  } else if (const auto* v = std::any_cast<uint64_t>(&value)) {
    out += std::to_string(*v);
  } else if (const auto* v = std::any_cast<double>(&value)) {
    writeNumber(out, *v);
  } else if (const auto* v = std::any_cast<float>(&value)) {
    writeNumber(out, *v);
  } else if (const auto* v = std::any_cast<Channel>(&value)) {
    writeChannel(out, *v);
  } else if (const auto* v = std::any_cast<StremioSubtitle>(&value)) {
    writeSubtitle(out, *v);
  } else if (const auto* v = std::any_cast<std::vector<StremioSubtitle>>(&value)) {
    writeList(out, "stremioSubtitles", *v);
  } else if (const auto* v = std::any_cast<std::vector<Channel>>(&value)) {
    writeList(out, "channels", *v);
  } else if (const auto* v = std::any_cast<std::vector<std::any>>(&value)) {
    writeList(out, "list", *v);
  } else if (const auto* v = std::any_cast<std::vector<std::string>>(&value)) {
    writeList(out, "list", *v);
  } else if (const auto* v = std::any_cast<std::vector<int64_t>>(&value)) {
    writeList(out, "list", *v);
  } else if (const auto* v = std::any_cast<std::vector<double>>(&value)) {
    writeList(out, "list", *v);
  } else if (const auto* v = std::any_cast<std::vector<RouteExtraMap>>(&value)) {
    writeList(out, "list", *v);
  } else if (const auto* v = std::any_cast<EpisodeCatalog>(&value)) {
    // Each entry is a request and is written as a map. The list tag does not tell a catalog from
    // other lists; decoding recognises it by its key in the enclosing map.
    writeList(out, "list", *v);
  } else if (const auto* v = std::any_cast<EpisodeCatalogRef>(&value)) {
    // A shared catalog is written out in full wherever it appears, so after decoding each place
    // has a catalog of its own.
    if (*v) {
      writeList(out, "list", **v);
    } else {
      out += "null";
    }
  } else if (const auto* v = std::any_cast<PlaybackRequestLink>(&value); v && !*v) {
    // Null links are caught here because mapOf gives nothing for them, and they would otherwise
    // fall through to the throw.
    out += "null";
  } else if (const auto* m = std::any_cast<RouteExtraMap>(&value)) {
    // Written in place unless it starts a chain (the copy drops links).
    auto next = m->find(kNextEpisode);
    if (next != m->end() && isMapValue(next->second)) {
      writeChain(out, MapCopy{*m, nullptr});
    } else {
      writePlainMap(out, *m);
    }
  } else if (auto map = mapOf(value)) {
    writeMap(out, std::move(*map));
  } else {
    throw FormatException("Unsupported route extra: " + readableTypeName(value.type()));
  }
}

// ---- Decoding ----

// The envelope text read with the channel snapshots of channel lists read
// straight into channels: in the tree each stands as a binary value holding
// its index (parsed text never holds binary values).
class RouteTextReader final : public JsonTextCursor {
 public:
  using JsonTextCursor::JsonTextCursor;

  // The two offsets enclose the whole tagged element, mark and brackets included, so that
  // Placements::restore can parse it again by itself.
  struct Placed {
    Channel channel;
    size_t begin = 0;  // the tagged snapshot's text
    size_t end = 0;
  };
  std::deque<Placed> placed;  // never moves its channels

 protected:
  // Tries the channel form first and goes back to the start when it fails, since the failed try
  // has already moved the cursor. Channels it placed may stay in the deque unused; later marks
  // carry their own indexes.
  bool readList(nlohmann::json& out) override {
    const size_t start = pos();
    if (readChannelList(out)) return true;
    setPos(start);
    return JsonTextCursor::readList(out);
  }

 private:
  // `[<mark>,"<tag>",` with the tag given.
  bool readTagStart(std::string_view tag) {
    // On a mismatch the cursor stays wherever reading stopped, so going back is up to the callers.
    std::string text;
    return consume('[') && readText(text) && text == kTagMark && consume(',') && readText(text) &&
           text == tag && consume(',');
  }

  bool readChannelList(nlohmann::json& out) {
    if (!readTagStart("channels") || !consume('[')) return false;
    nlohmann::json items = nlohmann::json::array();
    // The empty list is closed here because the loop below reads at least one element.
    if (!consume(']')) {
      do {
        if (!readChannelElement(items.emplace_back())) return false;
      } while (consume(','));
      if (!consume(']')) return false;
    }
    if (!consume(']')) return false;  // the tag's three members only
    // Assigned only once the whole list has been read, so a failed try leaves the output alone.
    // The result has the same tagged shape as library-parsed text, which lets decodeTagged handle
    // both.
    out = nlohmann::json::array({kTagMark, "channels", std::move(items)});
    return true;
  }

  bool readChannelElement(nlohmann::json& out) {
    const size_t start = pos();
    if (readTagStart("channel")) {
      Placed& p = placed.emplace_back();
      if (readChannelRouteSnapshotText(*this, p.channel) && consume(']')) {
        p.begin = start;
        p.end = pos();
        // The index travels as the subtype of an empty binary value: the third channel placed is
        // marked with 2.
        out = nlohmann::json::binary({}, placed.size() - 1);
        return true;
      }
      placed.pop_back();
    }
    // A snapshot the fast reader does not take is read again from its start as an ordinary value,
    // and the channel is built later from that tree.
    setPos(start);
    return readValue(out);
  }
};

// The channels read by a RouteTextReader, for the decoding of its tree.
class Placements {
 public:
  // Holds only a reference, so the reader has to live until the tree has been decoded.
  explicit Placements(RouteTextReader& reader) : reader_(reader) {}

  // The channel a binary value stands for, to be moved out (once).
  Channel& at(const nlohmann::json& mark) {
    return reader_.placed.at(mark.get_binary().subtype()).channel;
  }

  // Puts the parsed text back in place of every channel in `tree`.
  void restore(nlohmann::json& tree) {
    // Needed where a part of the tree is handed to a reader that expects ordinary JSON and knows
    // nothing of the marks. It descends through lists and maps and changes the tree in place.
    if (tree.is_binary()) {
      const RouteTextReader::Placed& p = reader_.placed.at(tree.get_binary().subtype());
      tree = nlohmann::json::parse(reader_.text().substr(p.begin, p.end - p.begin));
    } else if (tree.is_structured()) {
      for (nlohmann::json& item : tree) restore(item);
    }
  }

 private:
  RouteTextReader& reader_;
};

// The placements are null when the tree came from the library parser or was given as plain JSON;
// such a tree holds no marks.
template <typename Json>
std::any decodeValue(const Json& plain, Placements* placed);

// A list as its readers take it: texts only as a list of texts.
std::any shapeList(std::vector<std::any> items) {
  // An empty list stays a list of std::any, since nothing in it tells which element type it had.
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
    // Tested before the step for texts; otherwise a neighbour request made up of texts only would
    // come back as headers.
    if (key == kNextEpisode || key == kPreviousEpisode) {
      return PlaybackRequestLink(std::make_shared<const PlaybackRequest>(*map));
    }
    std::map<std::string, std::string> texts;
    for (auto& [k, v] : *map) {
      auto* text = std::any_cast<std::string>(&v);
      if (!text) return value;
      texts.emplace_hint(texts.end(), k, std::move(*text));
    }
    // An empty map also gets here, because the loop finds nothing to object to, and becomes an
    // empty map of texts.
    return texts;
  }
  if (key == kEpisodeCatalog) {
    // An empty list is still a list of std::any after shapeList, so it becomes an empty catalog
    // and not a null one.
    if (auto* list = std::any_cast<std::vector<std::any>>(&value)) {
      auto catalog = std::make_shared<EpisodeCatalog>();
      catalog->reserve(list->size());
      for (const std::any& item : *list) {
        // List elements are not shaped by key, so a map is still a RouteExtraMap here even when it
        // holds only texts. One element of another kind leaves the whole list as it was.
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

// Each value is decoded first and then shaped by the key it stands under. The map itself is not
// shaped here, so the outermost map of a payload stays a RouteExtraMap.
template <typename Json>
RouteExtraMap decodeMapPayload(const Json& payload, Placements* placed) {
  RouteExtraMap out;
  for (auto it = payload.begin(); it != payload.end(); ++it) {
    out.insert_or_assign(it.key(), shapeMapValue(it.key(), decodeValue(it.value(), placed)));
  }
  return out;
}

// The type and size tests come first because the element accesses rely on them. A list such as
// ["a", 1, 2] fails only at the mark and is then read as a plain list.
template <typename Json>
bool isTagged(const Json& plain) {
  return plain.is_array() && plain.size() == 3 && plain[0].is_string() &&
         plain[0].template get_ref<const std::string&>() == kTagMark;
}

// A snapshot left to the tree read. The snapshot's reader takes the tree as
// the library parsed it.
template <typename Json>
Channel channelOf(const Json& snapshot, Placements* placed) {
  if (!placed) return Channel::fromRouteSnapshot(snapshot);
  // Works on a copy, because restoring the marks changes the tree and the snapshot given is const.
  nlohmann::json parsed(snapshot);
  placed->restore(parsed);
  return Channel::fromRouteSnapshot(parsed);
}

// A tagged channel is built directly, without a detour through std::any. Any other element is
// decoded in full and must turn out to be a channel.
template <typename Json>
Channel decodeChannelElement(const Json& element, Placements* placed) {
  if (isTagged(element) && element[1].is_string() &&
      element[1].template get_ref<const std::string&>() == "channel") {
    return channelOf(requireMap(element[2], "channel"), placed);
  }
  std::any decoded = decodeValue(element, placed);
  auto* channel = std::any_cast<Channel>(&decoded);
  if (!channel) throw TypeError("Route extra channels holds a value that is not a channel");
  return std::move(*channel);
}

template <typename Json>
std::any decodeTagged(const std::string& tag, const Json& payload, Placements* placed) {
  if (tag == "map") return decodeMapPayload(requireMap(payload, tag), placed);
  if (tag == "channel") return channelOf(requireMap(payload, tag), placed);
  if (tag == "channels") {
    std::vector<Channel> channels;
    channels.reserve(requireList(payload, tag).size());
    for (const Json& element : payload) {
      // A mark means that the fast reader has already built the channel, so it is moved out and
      // not decoded again.
      if (placed && element.is_binary()) {
        channels.push_back(std::move(placed->at(element)));
      } else {
        channels.push_back(decodeChannelElement(element, placed));
      }
    }
    return channels;
  }
  if (tag == "list") {
    std::vector<std::any> items;
    items.reserve(requireList(payload, tag).size());
    for (const Json& element : payload) items.push_back(decodeValue(element, placed));
    return shapeList(std::move(items));
  }
  if (tag == "stremioSubtitle") {
    nlohmann::json subtitle(requireMap(payload, tag));
    if (placed) placed->restore(subtitle);
    return StremioSubtitle::fromJson(subtitle);
  }
  if (tag == "stremioSubtitles") {
    std::vector<StremioSubtitle> subtitles;
    for (const Json& element : requireList(payload, tag)) {
      std::any decoded = decodeValue(element, placed);
      auto* subtitle = std::any_cast<StremioSubtitle>(&decoded);
      if (!subtitle) throw TypeError("Route extra stremioSubtitles holds another value");
      subtitles.push_back(std::move(*subtitle));
    }
    return subtitles;
  }
  if (tag == "episodeChain") {
    requireList(payload, tag);
    // An empty chain has no first map to return, so it decodes to an empty value. The encoder
    // writes at least one map for each chain.
    if (payload.empty()) return std::any();
    PlaybackRequestLink after;
    // Runs from the last map to the first, because a link points to a const request that must be
    // complete before another refers to it. With three maps, index 2 becomes a link, index 1 takes
    // it and becomes one too, and index 0 is returned as a map holding the link to 1.
    for (size_t i = payload.size(); i-- > 0;) {
      std::any decoded = decodeValue(payload[i], placed);
      auto* map = std::any_cast<RouteExtraMap>(&decoded);
      if (!map) throw TypeError("Route extra episodeChain holds a value that is not a map");
      if (after) (*map)[kNextEpisode] = after;
      if (i == 0) return std::move(*map);
      after = std::make_shared<const PlaybackRequest>(*map);
    }
  }
  // Only an unknown tag gets here: the chain loop returns at index 0.
  throw FormatException("Unknown route extra type: " + tag);
}

template <typename Json>
std::any decodeValue(const Json& plain, Placements* placed) {
  switch (plain.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return std::any();
    case nlohmann::json::value_t::boolean:
      return plain.template get<bool>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      // Both integer kinds come back as int64_t, so a payload that held an int has to be read as
      // int64_t after a round trip.
      return plain.template get<int64_t>();
    case nlohmann::json::value_t::number_float:
      return plain.template get<double>();
    case nlohmann::json::value_t::string:
      return plain.template get<std::string>();
    case nlohmann::json::value_t::object:
      // An object without a tag counts as a map, so plain JSON handed to decode without an
      // envelope can be read too.
      return decodeMapPayload(plain, placed);
    case nlohmann::json::value_t::binary:
      if (placed) return std::move(placed->at(plain));
      break;
    default:
      break;
  }
  if (!isTagged(plain)) {
    // A plain list stands for itself.
    std::vector<std::any> items;
    items.reserve(plain.size());
    for (const Json& element : plain) items.push_back(decodeValue(element, placed));
    return shapeList(std::move(items));
  }
  if (!plain[1].is_string()) throw TypeError("Route extra tag is not a text");
  return decodeTagged(plain[1].template get<std::string>(), plain[2], placed);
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
  // A float or uint64_t has no branch above and takes the envelope as well: the float 1.5 becomes
  // ["ombrix.route.v2", "json", "1.5"].
  std::string text;
  writeValue(text, payload);
  // The tree goes in as a single string, so the router holds a flat list of three texts however
  // deep the payload is.
  return nlohmann::json::array({kEnvelopeMark, "json", std::move(text)});
}

std::any ChannelRouteExtraCodec::decode(const nlohmann::json& plain) {
  if (plain.is_array() && plain.size() == 3 && plain[0].is_string() &&
      plain[0].get_ref<const std::string&>() == kEnvelopeMark) {
    // Once the mark matches, a wrong format name or a third member that is not a text is an error;
    // it does not fall back to a plain list.
    if (!plain[1].is_string() || plain[1].get_ref<const std::string&>() != "json" ||
        !plain[2].is_string()) {
      throw FormatException("Invalid route extra envelope");
    }
    // Decoded maps are sorted maps: the text's key order need not be kept.
    const std::string& text = plain[2].get_ref<const std::string&>();
    RouteTextReader reader(text);
    Placements placements(reader);
    Placements* placed = &placements;
    nlohmann::json parsed;
    // The library reads what the fast reader does not take (and a leading
    // byte order mark, which it skips).
    if (text.starts_with("\xEF\xBB\xBF") || !reader.readValue(parsed) || !reader.atEnd()) {
      // The library's tree replaces whatever the reader had built and holds no marks, so the
      // placements must not be used with it. Text left over after the first value also leads here.
      placed = nullptr;
      try {
        parsed = nlohmann::json::parse(text);
      } catch (const nlohmann::json::parse_error&) {
        throw FormatException("Invalid route extra envelope");
      }
    }
    // The text may itself hold an envelope.
    if (parsed.is_array() && parsed.size() == 3 && parsed[0].is_string() &&
        parsed[0].get_ref<const std::string&>() == kEnvelopeMark) {
      // The inner envelope gets a reader and placements of its own.
      return decode(parsed);
    }
    return decodeValue(parsed, placed);
  }
  return decodeValue(plain, nullptr);
}

}  // namespace ombrix
