#pragma once

#include <any>

#include <nlohmann/json.hpp>

namespace ombrix {

// The two-way converter between a navigation's payload and the plain form
// the router keeps (texts, numbers, booleans, lists and maps only).
//
// Null, a text, a number or a boolean is its own plain form. Anything else
// becomes ["ombrix.route.v2", "json", T], T the compact JSON text of the
// payload's tagged tree: each value that is not a plain scalar is
// ["ombrix.route.v1", tag, payload] with the tags
//   "channel"          a Channel (its route snapshot)
//   "stremioSubtitle"  a StremioSubtitle {"url","lang","id","label","addonName"}
//   "stremioSubtitles" a std::vector<StremioSubtitle> (an empty one too)
//   "channels"         a std::vector<Channel> (an empty one too)
//   "list"             any other list (texts, numbers, std::any, requests …)
//   "episodeChain"     a map whose "nextEpisode" is a map: the chain's maps,
//                      first to last, each without its "nextEpisode" link
//   "map"              any other map: RouteExtraMap, PlaybackRequest, a
//                      PlaybackRequestLink, text headers; keys in their
//                      (sorted) order
//
// Decoding gives the shapes the payload's readers take: a map is a
// RouteExtraMap, "nextEpisode" and "previousEpisode" maps are
// PlaybackRequestLinks, an "episodeCatalog" list an EpisodeCatalogRef, a
// map of texts only a std::map<std::string, std::string>, a list of texts
// only a std::vector<std::string>, numbers int64_t or double.
//
// Failures: FormatException "Unsupported route extra: <type>" (a value of
// another kind anywhere in the tree), "Cyclic episode route extra" (a chain
// that reaches a request already visited), "Invalid route extra envelope",
// "Unknown route extra type: <tag>"; TypeError for a payload of the wrong
// shape for its tag. Stateless; nothing is logged.
class ChannelRouteExtraCodec {
 public:
  ChannelRouteExtraCodec() = delete;

  static nlohmann::json encode(const std::any& payload);
  static std::any decode(const nlohmann::json& plain);
};

}  // namespace ombrix
