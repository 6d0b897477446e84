#include "core/player/skip_segments.h"

#include <limits>

namespace ombrix {

namespace {

std::optional<int64_t> integerMember(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned() &&
      it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return std::nullopt;
  return it->get<int64_t>();
}

std::optional<SkipSegment> readSegment(const nlohmann::json& json, const char* key,
                                       SkipSegmentType type) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_object()) return std::nullopt;
  const auto start = integerMember(*it, "start_ms");
  const auto end = integerMember(*it, "end_ms");
  if (!start || !end || *start < 0 || *start >= *end) return std::nullopt;
  return SkipSegment{type, *start, *end};
}

}  // namespace

SkipSegments SkipSegments::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) return {};
  return {readSegment(json, "intro", SkipSegmentType::intro),
          readSegment(json, "recap", SkipSegmentType::recap),
          readSegment(json, "outro", SkipSegmentType::outro)};
}

std::optional<SkipSegment> SkipSegments::activeSegmentAt(int64_t positionMs) const {
  for (const auto* segment : {&intro, &recap, &outro}) {
    if (*segment && (*segment)->startMs <= positionMs && positionMs < (*segment)->endMs - 1000) {
      return *segment;
    }
  }
  return std::nullopt;
}

size_t SkipSegmentsKeyHash::operator()(const SkipSegmentsKey& key) const noexcept {
  size_t h = std::hash<int64_t>()(key.tmdbId);
  h = h * 1000003u ^ std::hash<int>()(key.season);
  h = h * 1000003u ^ std::hash<int>()(key.episode);
  return h;
}

QCoro::Task<SkipSegments> SkipSegmentsRepository::segmentsFor(SkipSegmentsKey key) {
  if (const auto it = cache_.find(key); it != cache_.end()) co_return SkipSegments(it->second);
  SkipSegments segments;
  try {
    std::vector<std::pair<std::string, std::string>> query;
    query.emplace_back("tmdb_id", std::to_string(key.tmdbId));
    query.emplace_back("season", std::to_string(key.season));
    query.emplace_back("episode", std::to_string(key.episode));
    // Arguments named outside the await (GCC 12 destroys temporaries inside
    // a co_await expression twice).
    const std::string path = "/skip-segments";
    auto fetching = get_(path, std::move(query));
    const nlohmann::json body = co_await fetching;
    segments = SkipSegments::fromJson(body);
  } catch (...) {
    // Skip actions are a convenience: a failed fetch just shows none.
  }
  cache_.insert_or_assign(key, segments);
  co_return segments;
}

}  // namespace ombrix
