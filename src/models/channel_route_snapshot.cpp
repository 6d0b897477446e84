/*
 * Carries an item through a navigation as a snapshot, either as a JSON tree or as compact JSON
 * text, and reads both back. The tree reader throws on bad input; the text reader fills the item
 * straight from the characters and answers false for whatever is not in the plain form, which
 * leaves the failure to a tree read. The two writers, the tree reader and the key table of the
 * text reader list the same fields, so a new field has to be added in all four places. The key
 * order is shared too, because the text reader expects the next key in written order.
 */
#include "models/channel.h"
#include "models/channel_route_snapshot_text.h"
#include "models/json_fields.h"

#include <bitset>
#include <cstring>
#include <iterator>

namespace ombrix {

namespace {

using Snapshot = nlohmann::ordered_json;

// An unset value is written as null, so its key stays in the snapshot. Both branches are spelled
// as `Snapshot` because the conditional needs one common type.
template <class T>
Snapshot valueOrNull(const std::optional<T>& value) {
  return value ? Snapshot(*value) : Snapshot(nullptr);
}

Snapshot _programRouteSnapshot(const EpgProgram& p) {
  Snapshot s = Snapshot::object();
  s["id"] = p.id;
  s["tvg_id"] = p.tvgId;
  s["title"] = p.title;
  s["description"] = valueOrNull(p.description);
  s["start_time"] = p.startTime.toIso8601String();
  s["end_time"] = p.endTime.toIso8601String();
  s["category"] = valueOrNull(p.category);
  s["icon_url"] = valueOrNull(p.iconUrl);
  s["catchup_id"] = valueOrNull(p.catchupId);
  // Unlike the other optional members, these two are left out when unset; `SnapshotText::program`
  // does the same, and the two must agree.
  if (p.starRating) s["star_rating"] = *p.starRating;
  if (p.isPremiere) s["is_premiere"] = *p.isPremiere;
  s["source_id"] = p.sourceId;
  s["created_at"] = p.createdAt.toIso8601String();
  return s;
}

Snapshot programList(const std::vector<EpgProgram>& programs) {
  Snapshot list = Snapshot::array();
  for (const auto& p : programs) list.push_back(_programRouteSnapshot(p));
  return list;
}

Snapshot _epgRouteSnapshot(const std::optional<ChannelEpg>& epg) {
  // Null stands for no guide at all; the readers take it as an unset `epg`, which differs from a
  // guide with empty lists.
  if (!epg) return nullptr;
  Snapshot s = Snapshot::object();
  // The key is present even without a current programme, with null as its value.
  s["current_program"] =
      epg->currentProgram ? _programRouteSnapshot(*epg->currentProgram) : Snapshot(nullptr);
  s["past_programs"] = programList(epg->pastPrograms);
  s["future_programs"] = programList(epg->futurePrograms);
  return s;
}

// "<key>", "<key>Fr", "<key>Es" and "<key>Tr", in that order.
void putLocalizedText(Snapshot& s, const std::string& key, const LocalizedText& text) {
  // The suffixes are built here but spelled out in the tree reader and in the key table, so a
  // change of suffix concerns those as well.
  s[key] = valueOrNull(text.base);
  s[key + "Fr"] = valueOrNull(text.fr);
  s[key + "Es"] = valueOrNull(text.es);
  s[key + "Tr"] = valueOrNull(text.tr);
}

// The four keys of one localized text, in the order `putLocalizedText` writes.
struct LocalizedKeys {
  const char* base;
  const char* fr;
  const char* es;
  const char* tr;
};

template <class Json>
LocalizedText snapshotLocalizedText(const JsonFields<Json>& f, const LocalizedKeys& keys) {
  return {.base = f.optString(keys.base),
          .fr = f.optString(keys.fr),
          .es = f.optString(keys.es),
          .tr = f.optString(keys.tr)};
}

// A template, so that the ordered and the plain JSON tree are read by the same rules. Members are
// looked up by name, so their order does not matter here. The item is local until it is returned,
// so a throw leaves no half-read item with the caller.
template <class Json>
Channel channelFromRouteSnapshot(const Json& snapshot) {
  const JsonFields<Json> f(snapshot, "channel snapshot");
  Channel c;
  c.id = f.requiredString("id");
  c.sourceId = f.requiredString("sourceId");
  c.sourceLocalRef = f.optString("sourceLocalRef");
  c.name = f.requiredString("name");
  c.streamUrl = f.requiredString("streamUrl");
  c.logoUrl = f.optString("logoUrl");
  c.groupTitle = f.optString("groupTitle");
  c.type = f.requiredString("type");
  c.tvgId = f.optString("tvgId");
  c.tmdbId = f.optInt("tmdbId");
  c.tmdbTitle =
      snapshotLocalizedText(f, {"tmdbTitle", "tmdbTitleFr", "tmdbTitleEs", "tmdbTitleTr"});
  c.tmdbPosterUrl = snapshotLocalizedText(
      f, {"tmdbPosterUrl", "tmdbPosterUrlFr", "tmdbPosterUrlEs", "tmdbPosterUrlTr"});
  c.tmdbBackdropUrl = snapshotLocalizedText(
      f, {"tmdbBackdropUrl", "tmdbBackdropUrlFr", "tmdbBackdropUrlEs", "tmdbBackdropUrlTr"});
  c.tmdbLogoUrl =
      snapshotLocalizedText(f, {"tmdbLogoUrl", "tmdbLogoUrlFr", "tmdbLogoUrlEs", "tmdbLogoUrlTr"});
  c.tmdbOverview = snapshotLocalizedText(
      f, {"tmdbOverview", "tmdbOverviewFr", "tmdbOverviewEs", "tmdbOverviewTr"});
  c.tmdbRating = f.optNumber("tmdbRating");
  c.tmdbSortTitle = f.optString("tmdbSortTitle");
  c.tmdbSortRating = f.optNumber("tmdbSortRating");
  c.tmdbPopularity = f.optNumber("tmdbPopularity");
  c.tmdbVoteCount = f.optInt("tmdbVoteCount");
  c.tmdbReleaseDate = f.optString("tmdbReleaseDate");
  c.tmdbGenres = f.optIntList("tmdbGenres");
  c.tmdbYear = f.optInt("tmdbYear");
  c.tmdbCertification = f.optString("tmdbCertification");
  c.tmdbCertificationAge = f.optInt("tmdbCertificationAge");
  c.tmdbIsKidsSafe = f.optBool("tmdbIsKidsSafe");
  c.tmdbMatchedAt = f.optString("tmdbMatchedAt");
  c.seriesName = f.optString("seriesName");
  c.seasonNumber = f.optInt("seasonNumber");
  c.episodeNumber = f.optInt("episodeNumber");
  c.releaseDate = f.optString("releaseDate");
  c.runtime = f.optString("runtime");
  c.createdAt = f.requiredDateTime("createdAt");
  c.xtreamId = f.optInt("xtreamId");
  c.containerExtension = f.optString("containerExtension");
  c.coverUrl = f.optString("coverUrl");
  c.plot = f.optString("plot");
  c.ratingValue = f.optString("ratingValue");
  c.quality = f.optString("quality");
  c.tmdbRuntime = f.optInt("tmdbRuntime");
  // From here on, absent members that are not optional in the item take the same values as the
  // member initializers of `Channel`: false, 0, or 1 for `qualityVariantCount`.
  c.tvArchive = f.optBool("tvArchive").value_or(false);
  c.tvArchiveDuration = f.optInt("tvArchiveDuration").value_or(0);
  c.catchupUrlTemplate = f.optString("catchupUrlTemplate");
  c.catchupCorrectionSeconds = f.optInt("catchupCorrectionSeconds").value_or(0);
  c.streamHeaders = f.stringMap("streamHeaders");
  // Anything but an object, null included, is passed over without an error; an object is left to
  // `ChannelEpg::fromJson`.
  if (const Json* epg = f.find("epg"); epg != nullptr && epg->is_object()) {
    c.epg = ChannelEpg::fromJson(*epg);
  }
  c.liveGroupKey = f.optString("liveGroupKey");
  c.userRename = f.optString("userRename");
  c.qualityVariantCount = f.optInt("qualityVariantCount").value_or(1);
  // The writers omit this key when the flag is false, so absence has to read as false.
  c.useRawLiveName = f.optBool("useRawLiveName").value_or(false);
  // The key has a leading underscore that the member lacks; the writers and the key table use the
  // same spelling.
  c.isFromServerJson = f.optBool("_isFromServerJson").value_or(false);
  c.favoritePosition = f.optInt("favoritePosition");
  c.virtualFavoriteId = f.optString("virtualFavoriteId");
  return c;
}

}  // namespace

nlohmann::ordered_json Channel::toRouteSnapshot() const {
  // The ordered JSON type keeps insertion order, so the order of the assignments below is the
  // order of the keys in the snapshot.
  Snapshot s = Snapshot::object();
  s["id"] = id;
  s["sourceId"] = sourceId;
  s["sourceLocalRef"] = valueOrNull(sourceLocalRef);
  s["name"] = name;
  s["streamUrl"] = streamUrl;
  s["logoUrl"] = valueOrNull(logoUrl);
  s["groupTitle"] = valueOrNull(groupTitle);
  s["type"] = type;
  s["tvgId"] = valueOrNull(tvgId);
  s["tmdbId"] = valueOrNull(tmdbId);
  putLocalizedText(s, "tmdbTitle", tmdbTitle);
  putLocalizedText(s, "tmdbPosterUrl", tmdbPosterUrl);
  putLocalizedText(s, "tmdbBackdropUrl", tmdbBackdropUrl);
  putLocalizedText(s, "tmdbLogoUrl", tmdbLogoUrl);
  putLocalizedText(s, "tmdbOverview", tmdbOverview);
  s["tmdbRating"] = valueOrNull(tmdbRating);
  s["tmdbSortTitle"] = valueOrNull(tmdbSortTitle);
  s["tmdbSortRating"] = valueOrNull(tmdbSortRating);
  s["tmdbPopularity"] = valueOrNull(tmdbPopularity);
  s["tmdbVoteCount"] = valueOrNull(tmdbVoteCount);
  s["tmdbReleaseDate"] = valueOrNull(tmdbReleaseDate);
  s["tmdbGenres"] = valueOrNull(tmdbGenres);
  s["tmdbYear"] = valueOrNull(tmdbYear);
  s["tmdbCertification"] = valueOrNull(tmdbCertification);
  s["tmdbCertificationAge"] = valueOrNull(tmdbCertificationAge);
  s["tmdbIsKidsSafe"] = valueOrNull(tmdbIsKidsSafe);
  s["tmdbMatchedAt"] = valueOrNull(tmdbMatchedAt);
  s["seriesName"] = valueOrNull(seriesName);
  s["seasonNumber"] = valueOrNull(seasonNumber);
  s["episodeNumber"] = valueOrNull(episodeNumber);
  s["releaseDate"] = valueOrNull(releaseDate);
  s["runtime"] = valueOrNull(runtime);
  // JSON has no date type, so the time travels as ISO-8601 text and is parsed again on reading.
  s["createdAt"] = createdAt.toIso8601String();
  s["xtreamId"] = valueOrNull(xtreamId);
  s["containerExtension"] = valueOrNull(containerExtension);
  s["coverUrl"] = valueOrNull(coverUrl);
  s["plot"] = valueOrNull(plot);
  s["ratingValue"] = valueOrNull(ratingValue);
  s["quality"] = valueOrNull(quality);
  s["tmdbRuntime"] = valueOrNull(tmdbRuntime);
  s["tvArchive"] = tvArchive;
  s["tvArchiveDuration"] = tvArchiveDuration;
  s["catchupUrlTemplate"] = valueOrNull(catchupUrlTemplate);
  s["catchupCorrectionSeconds"] = catchupCorrectionSeconds;
  // Becomes a JSON object whose names are in sorted order, since the map iterates that way; the
  // text writer walks the same map.
  s["streamHeaders"] = streamHeaders;
  s["epg"] = _epgRouteSnapshot(epg);
  s["liveGroupKey"] = valueOrNull(liveGroupKey);
  s["userRename"] = valueOrNull(userRename);
  s["qualityVariantCount"] = qualityVariantCount;
  if (useRawLiveName) s["useRawLiveName"] = true;
  s["_isFromServerJson"] = isFromServerJson;
  s["favoritePosition"] = valueOrNull(favoritePosition);
  s["virtualFavoriteId"] = valueOrNull(virtualFavoriteId);
  return s;
}

namespace {

// The compact JSON text writer of the snapshot. Every piece is written as the
// JSON library's dump writes it; texts and numbers that need more than the
// plain form (escapes, non-ASCII checks, floating point) go through the
// library itself.
class SnapshotText {
 public:
  // Appends to the caller's string, which must outlive the writer; what the string already holds
  // is kept.
  explicit SnapshotText(std::string& out) : out_(out) {}

  void text(std::string_view value) {
    for (const char ch : value) {
      const auto byte = static_cast<unsigned char>(ch);
      // One control character, quote, backslash or byte from 0x7F up sends the whole text through
      // the library, which adds the quotes and escapes itself. Nothing has been appended before
      // this point, so no partial text has to be undone. The library's dump throws on invalid
      // UTF-8, so this call can throw too.
      if (byte < 0x20 || byte >= 0x7F || ch == '"' || ch == '\\') {
        out_ += Snapshot(std::string(value)).dump();
        return;
      }
    }
    out_ += '"';
    out_ += value;
    out_ += '"';
  }

  // `,"<key>":` (the comma unless first in its object); keys are plain ASCII.
  void key(std::string_view name) {
    // A single flag serves all nesting levels, which works because `beginObject` sets it and
    // `endObject` clears it.
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
  }

  void beginObject() {
    out_ += '{';
    first_ = true;
  }
  void endObject() {
    out_ += '}';
    // The closed object was itself a value inside something, so a key that follows in the
    // enclosing object needs its comma: after the guide's '}' comes `,"liveGroupKey":`.
    first_ = false;
  }

  void put(std::string_view name, const std::string& value) {
    key(name);
    text(value);
  }
  void put(std::string_view name, const std::optional<std::string>& value) {
    key(name);
    if (value) {
      text(*value);
    } else {
      out_ += "null";
    }
  }
  void put(std::string_view name, int64_t value) {
    key(name);
    out_ += std::to_string(value);
  }
  void put(std::string_view name, const std::optional<int64_t>& value) {
    key(name);
    out_ += value ? std::to_string(*value) : std::string("null");
  }
  // A string literal passed as the value would pick this overload, because pointer to bool is a
  // built-in conversion and ranks above building a `std::string`. Texts therefore have to arrive
  // as `std::string` or as an optional of it.
  void put(std::string_view name, bool value) {
    key(name);
    out_ += value ? "true" : "false";
  }
  void put(std::string_view name, const std::optional<bool>& value) {
    key(name);
    out_ += value ? (*value ? "true" : "false") : "null";
  }
  void put(std::string_view name, const std::optional<double>& value) {
    key(name);
    if (value) {
      // The library chooses the digits, so the number reads as in a dump of the tree: 7 is written
      // as 7.0, and a value that is not finite becomes null.
      out_ += Snapshot(*value).dump();
    } else {
      out_ += "null";
    }
  }
  void put(std::string_view name, const std::optional<std::vector<int64_t>>& value) {
    key(name);
    // An unset list is null and an empty one is []; the readers keep the two apart.
    if (!value) {
      out_ += "null";
      return;
    }
    out_ += '[';
    bool firstItem = true;
    for (const int64_t item : *value) {
      if (!firstItem) out_ += ',';
      firstItem = false;
      out_ += std::to_string(item);
    }
    out_ += ']';
  }
  void put(std::string_view name, const std::map<std::string, std::string>& value) {
    key(name);
    out_ += '{';
    // The names are data and may need escapes, so they go through `text` and not through `key`.
    // That is why the commas have their own flag here.
    bool firstItem = true;
    for (const auto& [k, v] : value) {
      if (!firstItem) out_ += ',';
      firstItem = false;
      text(k);
      out_ += ':';
      text(v);
    }
    out_ += '}';
  }
  // "<key>", "<key>Fr", "<key>Es" and "<key>Tr".
  void put(std::string_view name, const LocalizedText& value) {
    std::string variantKey(name);
    put(variantKey, value.base);
    variantKey += "Fr";
    put(variantKey, value.fr);
    // The suffixes are two characters long, so replacing the last two turns "tmdbTitleFr" into
    // "tmdbTitleEs" in the same buffer.
    variantKey.replace(variantKey.size() - 2, 2, "Es");
    put(variantKey, value.es);
    variantKey.replace(variantKey.size() - 2, 2, "Tr");
    put(variantKey, value.tr);
  }

  // Mirrors `_programRouteSnapshot` key for key. The keys are snake_case because
  // `ChannelEpg::fromJson` reads them.
  void program(const EpgProgram& p) {
    beginObject();
    put("id", p.id);
    put("tvg_id", p.tvgId);
    put("title", p.title);
    put("description", p.description);
    put("start_time", p.startTime.toIso8601String());
    put("end_time", p.endTime.toIso8601String());
    put("category", p.category);
    put("icon_url", p.iconUrl);
    put("catchup_id", p.catchupId);
    if (p.starRating) put("star_rating", p.starRating);
    if (p.isPremiere) put("is_premiere", *p.isPremiere);
    put("source_id", p.sourceId);
    put("created_at", p.createdAt.toIso8601String());
    endObject();
  }
  void programs(std::string_view name, const std::vector<EpgProgram>& list) {
    key(name);
    out_ += '[';
    // Needs its own comma flag, because `program` resets the shared one for each object it opens.
    bool firstItem = true;
    for (const EpgProgram& p : list) {
      if (!firstItem) out_ += ',';
      firstItem = false;
      program(p);
    }
    out_ += ']';
  }
  void put(std::string_view name, const std::optional<ChannelEpg>& epg) {
    key(name);
    if (!epg) {
      out_ += "null";
      return;
    }
    // The keys up to `endObject` belong to the nested object; the comma flag starts afresh for
    // them.
    beginObject();
    key("current_program");
    if (epg->currentProgram) {
      program(*epg->currentProgram);
    } else {
      out_ += "null";
    }
    programs("past_programs", epg->pastPrograms);
    programs("future_programs", epg->futurePrograms);
    endObject();
  }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace

// Has to list the same keys in the same order as `toRouteSnapshot`, including the one that is
// written only when true. A key missing from `kSnapshotKeys` would make the text reader refuse the
// whole snapshot.
void appendChannelRouteSnapshotText(std::string& out, const Channel& c) {
  SnapshotText w(out);
  w.beginObject();
  w.put("id", c.id);
  w.put("sourceId", c.sourceId);
  w.put("sourceLocalRef", c.sourceLocalRef);
  w.put("name", c.name);
  w.put("streamUrl", c.streamUrl);
  w.put("logoUrl", c.logoUrl);
  w.put("groupTitle", c.groupTitle);
  w.put("type", c.type);
  w.put("tvgId", c.tvgId);
  w.put("tmdbId", c.tmdbId);
  w.put("tmdbTitle", c.tmdbTitle);
  w.put("tmdbPosterUrl", c.tmdbPosterUrl);
  w.put("tmdbBackdropUrl", c.tmdbBackdropUrl);
  w.put("tmdbLogoUrl", c.tmdbLogoUrl);
  w.put("tmdbOverview", c.tmdbOverview);
  w.put("tmdbRating", c.tmdbRating);
  w.put("tmdbSortTitle", c.tmdbSortTitle);
  w.put("tmdbSortRating", c.tmdbSortRating);
  w.put("tmdbPopularity", c.tmdbPopularity);
  w.put("tmdbVoteCount", c.tmdbVoteCount);
  w.put("tmdbReleaseDate", c.tmdbReleaseDate);
  w.put("tmdbGenres", c.tmdbGenres);
  w.put("tmdbYear", c.tmdbYear);
  w.put("tmdbCertification", c.tmdbCertification);
  w.put("tmdbCertificationAge", c.tmdbCertificationAge);
  w.put("tmdbIsKidsSafe", c.tmdbIsKidsSafe);
  w.put("tmdbMatchedAt", c.tmdbMatchedAt);
  w.put("seriesName", c.seriesName);
  w.put("seasonNumber", c.seasonNumber);
  w.put("episodeNumber", c.episodeNumber);
  w.put("releaseDate", c.releaseDate);
  w.put("runtime", c.runtime);
  // The conversion yields a `std::string`, so the text overload is chosen.
  w.put("createdAt", c.createdAt.toIso8601String());
  w.put("xtreamId", c.xtreamId);
  w.put("containerExtension", c.containerExtension);
  w.put("coverUrl", c.coverUrl);
  w.put("plot", c.plot);
  w.put("ratingValue", c.ratingValue);
  w.put("quality", c.quality);
  w.put("tmdbRuntime", c.tmdbRuntime);
  w.put("tvArchive", c.tvArchive);
  w.put("tvArchiveDuration", c.tvArchiveDuration);
  w.put("catchupUrlTemplate", c.catchupUrlTemplate);
  w.put("catchupCorrectionSeconds", c.catchupCorrectionSeconds);
  w.put("streamHeaders", c.streamHeaders);
  w.put("epg", c.epg);
  w.put("liveGroupKey", c.liveGroupKey);
  w.put("userRename", c.userRename);
  w.put("qualityVariantCount", c.qualityVariantCount);
  // Omitting the key when false costs the text reader one search through its table; see
  // `readSnapshotInto`.
  if (c.useRawLiveName) w.put("useRawLiveName", true);
  w.put("_isFromServerJson", c.isFromServerJson);
  w.put("favoritePosition", c.favoritePosition);
  w.put("virtualFavoriteId", c.virtualFavoriteId);
  w.endObject();
}

Channel Channel::fromRouteSnapshot(const nlohmann::ordered_json& snapshot) {
  return channelFromRouteSnapshot(snapshot);
}

Channel Channel::fromRouteSnapshot(const nlohmann::json& snapshot) {
  return channelFromRouteSnapshot(snapshot);
}

// ---- Reading snapshot text ----

void JsonTextCursor::skipSpace() {
  while (pos_ < text_.size()) {
    const char ch = text_[pos_];
    if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') return;
    ++pos_;
  }
}

// Skips blanks first, so after this call the position is at the character returned. The '\0' given
// at the end of the text cannot be told from a real zero byte in it.
char JsonTextCursor::peek() {
  skipSpace();
  return pos_ < text_.size() ? text_[pos_] : '\0';
}

bool JsonTextCursor::consume(char ch) {
  // The range check comes after `peek`, which moves the position; it keeps a '\0' that only marks
  // the end from being consumed.
  if (peek() != ch || pos_ >= text_.size()) return false;
  ++pos_;
  return true;
}

bool JsonTextCursor::atEnd() {
  skipSpace();
  return pos_ >= text_.size();
}

// On success the position is just behind the closing quote. On failure it stays at the current
// character and `out` is unchanged, so another reader can try the same place.
bool JsonTextCursor::readText(std::string& out) {
  if (peek() != '"') return false;
  const size_t start = pos_ + 1;
  const char* data = text_.data();
  // Finds the first quote, escaped or not. If it is escaped, the backslash before it lies inside
  // the scanned range and makes the text not plain, so the plain path can rely on this quote being
  // the end.
  const void* quote = std::memchr(data + start, '"', text_.size() - start);
  if (quote == nullptr) return false;
  size_t end = static_cast<const char*>(quote) - data;
  bool plain = true;
  for (size_t i = start; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    // Gathers the result over the whole range without leaving early. A byte from 0x80 up also
    // counts as not plain, since its UTF-8 form has to be checked.
    plain &= byte >= 0x20 && byte < 0x80 && byte != '\\';
  }
  if (plain) {
    out.assign(data + start, end - start);
  } else {
    // The closing quote is the first one not escaped.
    for (end = start; end < text_.size() && data[end] != '"'; ++end) {
      // Steps over the escaped character: in "a\"b" the quote after the backslash is passed and
      // the last one ends the text.
      if (data[end] == '\\') ++end;
    }
    // A backslash as the last character moves `end` one past the size, so the test is for at least
    // the size.
    if (end >= text_.size()) return false;
    // Escapes and UTF-8 checks as the library has them.
    const nlohmann::json parsed =
        nlohmann::json::parse(text_.substr(pos_, end + 1 - pos_), nullptr, false);
    // Parsing runs with exceptions off, so a bad escape or bad UTF-8 gives a discarded value,
    // which is not a string.
    if (!parsed.is_string()) return false;
    out = parsed.get_ref<const std::string&>();
  }
  pos_ = end + 1;
  return true;
}

// Compares raw characters, so it suits names that need no escapes. The position does not move past
// the opening quote on a mismatch, which lets `readText` read the same key afterwards.
bool JsonTextCursor::consumeText(std::string_view plain) {
  if (peek() != '"') return false;
  const size_t end = pos_ + 1 + plain.size();
  // The closing quote must follow at once, or "tmdbTitle" would match the start of "tmdbTitleFr".
  // With the opening quote at 10 and the name "id", `end` is 13. The range check has to come
  // first, as it guards the access to `text_[end]`.
  if (end >= text_.size() || text_[end] != '"' || text_.substr(pos_ + 1, plain.size()) != plain) {
    return false;
  }
  pos_ = end + 1;
  return true;
}

// Returns the longest run of characters that can occur in a number, without moving past it; the
// callers advance once they accept it. The run need not be a number: "1-2" is one token and is
// refused later as a whole.
std::string_view JsonTextCursor::numberToken() {
  skipSpace();
  size_t end = pos_;
  while (end < text_.size()) {
    const char ch = text_[end];
    if ((ch < '0' || ch > '9') && ch != '-' && ch != '+' && ch != '.' && ch != 'e' && ch != 'E') {
      break;
    }
    ++end;
  }
  return text_.substr(pos_, end - pos_);
}

namespace {

// A token of an optional '-' and 1 to 18 digits without a leading zero.
bool plainSnapshotInt(std::string_view token, int64_t& out) {
  const bool negative = !token.empty() && token.front() == '-';
  const std::string_view digits = negative ? token.substr(1) : token;
  // Eighteen digits stay below the int64_t limit of about 9.22e18, so the sum below cannot
  // overflow. Longer numbers are refused here even where they would fit.
  if (digits.empty() || digits.size() > 18 || (digits.size() > 1 && digits.front() == '0')) {
    return false;
  }
  int64_t value = 0;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  // Written only on success, so a refused token leaves `out` as it was.
  out = negative ? -value : value;
  return true;
}

}  // namespace

bool JsonTextCursor::readInt(int64_t& out) {
  const std::string_view token = numberToken();
  // Forms such as 12.0 or 1e3 fail here, so a fraction is not silently cut off.
  if (!plainSnapshotInt(token, out)) return false;
  pos_ += token.size();
  return true;
}

bool JsonTextCursor::readNumber(nlohmann::json& out) {
  const std::string_view token = numberToken();
  // No number character at all, which includes the end of the text.
  if (token.empty()) return false;
  int64_t value = 0;
  if (plainSnapshotInt(token, value)) {
    // The library reads numbers without a sign as unsigned.
    if (token.front() == '-') {
      out = value;
    } else {
      out = static_cast<uint64_t>(value);
    }
  } else {
    // Fractions, exponents and long integers are left to the library. A token that is no number
    // gives a discarded value and fails the next test.
    out = nlohmann::json::parse(token, nullptr, false);
    if (!out.is_number()) return false;
  }
  pos_ += token.size();
  return true;
}

bool JsonTextCursor::readValue(nlohmann::json& out) {
  const char ch = peek();
  auto literal = [&](std::string_view word, nlohmann::json value) {
    // `peek` has already skipped the blanks, so the word must begin at the position. Near the end
    // the cut is shorter than the word and compares unequal.
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    out = std::move(value);
    return true;
  };
  // The first character settles the kind of value. Lists and maps come back to this method for
  // their members, so nesting is handled by recursion.
  switch (ch) {
    case '"': {
      std::string value;
      if (!readText(value)) return false;
      out = std::move(value);
      return true;
    }
    case '[':
      return readList(out);
    case '{':
      return readMap(out);
    case 't':
      return literal("true", true);
    case 'f':
      return literal("false", false);
    case 'n':
      return literal("null", nullptr);
    // Whatever starts no other value lands here, the '\0' of the end included, and fails if it is
    // not a number.
    default:
      return readNumber(out);
  }
}

bool JsonTextCursor::readList(nlohmann::json& out) {
  if (!consume('[')) return false;
  out = nlohmann::json::array();
  // The empty list is settled before the loop, since the loop demands a value after '[' and after
  // each comma; "[1,]" therefore fails.
  if (consume(']')) return true;
  do {
    nlohmann::json item;
    if (!readValue(item)) return false;
    out.push_back(std::move(item));
  } while (consume(','));
  return consume(']');
}

bool JsonTextCursor::readMap(nlohmann::json& out) {
  if (!consume('{')) return false;
  out = nlohmann::json::object();
  if (consume('}')) return true;
  do {
    std::string key;
    // The three parts are tried in turn; a failure leaves the position in the middle, and
    // resetting it is up to the outer caller.
    if (!readText(key) || !consume(':')) return false;
    nlohmann::json value;
    if (!readValue(value)) return false;
    out[key] = std::move(value);  // a repeated key keeps its last value, as parsing does
  } while (consume(','));
  return consume('}');
}

namespace {

// Reads the values of the snapshot's keys. Every reader fails (false) where
// `channelFromRouteSnapshot` would throw or where the value is not in the
// plain form; null reads as absent, as there.
class SnapshotFieldReader {
 public:
  explicit SnapshotFieldReader(JsonTextCursor& cursor) : c_(cursor) {}

  bool null() {
    if (c_.peek() != 'n') return false;
    // Compares the whole word before moving, so a value that merely starts with 'n' is left in
    // place.
    if (c_.text().substr(c_.pos(), 4) != "null") return false;
    c_.setPos(c_.pos() + 4);
    return true;
  }
  bool text(std::string& out) { return c_.readText(out); }
  bool text(std::optional<std::string>& out) {
    // Null leaves the field untouched, so it means absent only if the item handed in still has its
    // default there. The other readers that accept null work the same way.
    if (null()) return true;
    // The optional is filled before the read is known to succeed, so after a failure it can hold
    // an empty text.
    return c_.readText(out.emplace());
  }
  bool integer(std::optional<int64_t>& out) {
    if (null()) return true;
    return c_.readInt(out.emplace());
  }
  bool integer(int64_t& out) {
    // Null keeps the member's initial value, for example 1 for `qualityVariantCount`, which
    // matches the `value_or` defaults of the tree reader.
    if (null()) return true;
    return c_.readInt(out);
  }
  bool number(std::optional<double>& out) {
    if (null()) return true;
    nlohmann::json value;
    if (!c_.readNumber(value)) return false;
    // Converts integers as well, so a rating written as 7 reads as 7.0.
    out = value.get<double>();
    return true;
  }
  bool flag(std::optional<bool>& out) {
    if (null()) return true;
    // The call to `null` has moved the position past any blanks, so the rest begins at the value.
    const std::string_view rest = c_.text().substr(c_.pos());
    if (rest.starts_with("true")) {
      out = true;
      c_.setPos(c_.pos() + 4);
      return true;
    }
    if (rest.starts_with("false")) {
      out = false;
      c_.setPos(c_.pos() + 5);
      return true;
    }
    return false;
  }
  bool flag(bool& out) {
    std::optional<bool> value;
    if (!flag(value)) return false;
    // Stays empty after null, and the member then keeps its default.
    if (value) out = *value;
    return true;
  }
  bool ints(std::optional<std::vector<int64_t>>& out) {
    if (null()) return true;
    if (!c_.consume('[')) return false;
    // Created before the first item is read, so that "[]" gives a set but empty list while null
    // leaves it unset.
    std::vector<int64_t>& list = out.emplace();
    if (c_.consume(']')) return true;
    do {
      if (!c_.readInt(list.emplace_back())) return false;
    } while (c_.consume(','));
    return c_.consume(']');
  }
  bool texts(std::map<std::string, std::string>& out) {
    if (null()) return true;
    if (!c_.consume('{')) return false;
    if (c_.consume('}')) return true;
    do {
      std::string key;
      std::string value;
      if (!c_.readText(key) || !c_.consume(':') || !c_.readText(value)) return false;
      // The map would keep the first value of a repeated name, whereas a parsed tree keeps the
      // last, so the read gives up instead of returning a different result.
      if (!out.emplace(std::move(key), std::move(value)).second) return false;
    } while (c_.consume(','));
    return c_.consume('}');
  }
  bool guide(std::optional<ChannelEpg>& out) {
    // Read as plain JSON, whatever the cursor makes of some lists.
    JsonTextCursor plain(c_.text());
    // Both cursors count positions in the same text, so a position can be handed over and, once
    // the guide has been read, handed back.
    plain.setPos(c_.pos());
    nlohmann::json value;
    if (!plain.readValue(value)) return false;
    c_.setPos(plain.pos());
    if (!value.is_object()) return true;  // no guide, as when reading the tree
    try {
      out = ChannelEpg::fromJson(value);
    } catch (const std::exception&) {
      return false;  // the tree read gives the failure
    }
    return true;
  }
  bool time(DateTime& out) {
    std::string value;
    if (!c_.readText(value)) return false;
    const std::optional<DateTime> parsed = DateTime::tryParse(value);
    // The parse reports a malformed time by an empty result, so this path fails without throwing.
    if (!parsed) return false;
    out = *parsed;
    return true;
  }

 private:
  JsonTextCursor& c_;
};

struct SnapshotKey {
  std::string_view name;
  // Must match the fields that `channelFromRouteSnapshot` reads with its required readers; null is
  // refused for these keys as well as absence.
  bool required;
  // A plain function pointer is enough, because the lambdas in the table capture nothing; that
  // also lets the table be constexpr.
  bool (*read)(SnapshotFieldReader&, Channel&);
};

// In the order the snapshot is written.
constexpr SnapshotKey kSnapshotKeys[] = {
    {"id", true, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.id); }},
    {"sourceId", true, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.sourceId); }},
    {"sourceLocalRef", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.sourceLocalRef); }},
    {"name", true, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.name); }},
    {"streamUrl", true, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.streamUrl); }},
    {"logoUrl", false, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.logoUrl); }},
    {"groupTitle", false, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.groupTitle); }},
    {"type", true, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.type); }},
    {"tvgId", false, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tvgId); }},
    {"tmdbId", false, [](SnapshotFieldReader& r, Channel& c) { return r.integer(c.tmdbId); }},
    {"tmdbTitle", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbTitle.base); }},
    {"tmdbTitleFr", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbTitle.fr); }},
    {"tmdbTitleEs", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbTitle.es); }},
    {"tmdbTitleTr", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbTitle.tr); }},
    {"tmdbPosterUrl", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbPosterUrl.base); }},
    {"tmdbPosterUrlFr", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbPosterUrl.fr); }},
    {"tmdbPosterUrlEs", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbPosterUrl.es); }},
    {"tmdbPosterUrlTr", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbPosterUrl.tr); }},
    {"tmdbBackdropUrl", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbBackdropUrl.base); }},
    {"tmdbBackdropUrlFr", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbBackdropUrl.fr); }},
    {"tmdbBackdropUrlEs", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbBackdropUrl.es); }},
    {"tmdbBackdropUrlTr", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbBackdropUrl.tr); }},
    {"tmdbLogoUrl", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbLogoUrl.base); }},
    {"tmdbLogoUrlFr", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbLogoUrl.fr); }},
    {"tmdbLogoUrlEs", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbLogoUrl.es); }},
    {"tmdbLogoUrlTr", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbLogoUrl.tr); }},
    {"tmdbOverview", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbOverview.base); }},
    {"tmdbOverviewFr", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbOverview.fr); }},
    {"tmdbOverviewEs", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbOverview.es); }},
    {"tmdbOverviewTr", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbOverview.tr); }},
    {"tmdbRating", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.number(c.tmdbRating); }},
    {"tmdbSortTitle", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbSortTitle); }},
    {"tmdbSortRating", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.number(c.tmdbSortRating); }},
    {"tmdbPopularity", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.number(c.tmdbPopularity); }},
    {"tmdbVoteCount", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.integer(c.tmdbVoteCount); }},
    {"tmdbReleaseDate", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbReleaseDate); }},
    {"tmdbGenres", false, [](SnapshotFieldReader& r, Channel& c) { return r.ints(c.tmdbGenres); }},
    {"tmdbYear", false, [](SnapshotFieldReader& r, Channel& c) { return r.integer(c.tmdbYear); }},
    {"tmdbCertification", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbCertification); }},
    {"tmdbCertificationAge", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.integer(c.tmdbCertificationAge); }},
    {"tmdbIsKidsSafe", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.flag(c.tmdbIsKidsSafe); }},
    {"tmdbMatchedAt", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.tmdbMatchedAt); }},
    {"seriesName", false, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.seriesName); }},
    {"seasonNumber", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.integer(c.seasonNumber); }},
    {"episodeNumber", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.integer(c.episodeNumber); }},
    {"releaseDate", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.releaseDate); }},
    {"runtime", false, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.runtime); }},
    {"createdAt", true, [](SnapshotFieldReader& r, Channel& c) { return r.time(c.createdAt); }},
    {"xtreamId", false, [](SnapshotFieldReader& r, Channel& c) { return r.integer(c.xtreamId); }},
    {"containerExtension", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.containerExtension); }},
    {"coverUrl", false, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.coverUrl); }},
    {"plot", false, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.plot); }},
    {"ratingValue", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.ratingValue); }},
    {"quality", false, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.quality); }},
    {"tmdbRuntime", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.integer(c.tmdbRuntime); }},
    {"tvArchive", false, [](SnapshotFieldReader& r, Channel& c) { return r.flag(c.tvArchive); }},
    {"tvArchiveDuration", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.integer(c.tvArchiveDuration); }},
    {"catchupUrlTemplate", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.catchupUrlTemplate); }},
    {"catchupCorrectionSeconds", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.integer(c.catchupCorrectionSeconds); }},
    {"streamHeaders", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.texts(c.streamHeaders); }},
    {"epg", false, [](SnapshotFieldReader& r, Channel& c) { return r.guide(c.epg); }},
    {"liveGroupKey", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.liveGroupKey); }},
    {"userRename", false, [](SnapshotFieldReader& r, Channel& c) { return r.text(c.userRename); }},
    {"qualityVariantCount", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.integer(c.qualityVariantCount); }},
    {"useRawLiveName", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.flag(c.useRawLiveName); }},
    {"_isFromServerJson", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.flag(c.isFromServerJson); }},
    {"favoritePosition", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.integer(c.favoritePosition); }},
    {"virtualFavoriteId", false,
     [](SnapshotFieldReader& r, Channel& c) { return r.text(c.virtualFavoriteId); }},
};
// Also serves as the index that means "no key found", being one past the last entry.
constexpr size_t kSnapshotKeyCount = std::size(kSnapshotKeys);

bool readSnapshotInto(JsonTextCursor& cursor, Channel& c) {
  // An object without members is refused at once, since the required keys would be missing.
  if (!cursor.consume('{') || cursor.consume('}')) return false;
  SnapshotFieldReader reader(cursor);
  std::bitset<kSnapshotKeyCount> seen;
  size_t next = 0;
  std::string key;
  do {
    // Keys come in their written order; look further only when they do not.
    size_t index = kSnapshotKeyCount;
    // On a mismatch nothing is consumed, so `readText` gets the same key. When "useRawLiveName" is
    // omitted, "_isFromServerJson" fails this test, is found by the search below, and the keys
    // after it match directly again.
    if (next < kSnapshotKeyCount && cursor.consumeText(kSnapshotKeys[next].name)) {
      index = next;
    } else if (!cursor.readText(key)) {
      return false;
    }
    if (!cursor.consume(':')) return false;
    // Does not run when the expected key matched, and stops as soon as an entry is found, as
    // `index` then leaves its "not found" value.
    for (size_t i = 0; index == kSnapshotKeyCount && i < kSnapshotKeyCount; ++i) {
      if (kSnapshotKeys[i].name == key) index = i;
    }
    // The table is the full list of accepted keys. A repeated key also ends the read, since its
    // reader would run over a field that is already filled.
    if (index == kSnapshotKeyCount || seen.test(index)) return false;
    seen.set(index);
    // If the value is not null, this check leaves the position at the value, ready for the reader
    // below.
    if (kSnapshotKeys[index].required && reader.null()) return false;
    if (!kSnapshotKeys[index].read(reader, c)) return false;
    // Follows the key just read, so after a gap or a jump the expectation is taken up from there.
    next = index + 1;
  } while (cursor.consume(','));
  if (!cursor.consume('}')) return false;
  for (size_t i = 0; i < kSnapshotKeyCount; ++i) {
    // Optional keys may be missing and leave their fields at the defaults; a missing required key
    // fails even though the text was well formed.
    if (kSnapshotKeys[i].required && !seen.test(i)) return false;
  }
  return true;
}

}  // namespace

// On success the cursor is just behind the closing brace, and what follows is for the caller to
// judge. Pass a fresh item, because null and missing keys do not clear old values.
bool readChannelRouteSnapshotText(JsonTextCursor& cursor, Channel& out) {
  const size_t start = cursor.pos();
  if (readSnapshotInto(cursor, out)) return true;
  // Only the position is restored. `out` may hold the fields read before the failure, so it must
  // not be used after false.
  cursor.setPos(start);
  return false;
}

}  // namespace ombrix
