/*
 * Parses guide JSON into programmes and a channel's guide window, and compares programmes by their
 * schedule data. The parsing is written once as templates, and the public overloads for the sorted
 * and the insertion-ordered JSON type forward to them. A guide is read as one optional current
 * programme plus two lists, with programFromJson handling each programme; an exception from one of
 * them ends the whole guide.
 */
#include "models/epg_program.h"

#include "models/json_fields.h"

namespace ombrix {

namespace {

template <class Json>
EpgProgram programFromJson(const Json& json) {
  const JsonFields<Json> f(json, "programme");
  EpgProgram p;
  p.id = f.optString("id").value_or("");
  p.tvgId = f.optString("tvg_id").value_or("");
  p.title = f.optString("title").value_or("");
  p.description = f.optString("description");
  p.startTime = f.requiredDateTime("start_time");
  p.endTime = f.requiredDateTime("end_time");
  p.category = f.optString("category");
  p.iconUrl = f.optString("icon_url");
  p.catchupId = f.optString("catchup_id");
  // Looked up raw and tested here, so that a value of the wrong kind leaves the rating unset
  // instead of throwing.
  if (const Json* rating = f.find("star_rating"); rating != nullptr && rating->is_number()) {
    const double value = rating->template get<double>();
    // Both ends are included. A value outside is dropped, not clamped: 4.5 leaves no rating rather
    // than 1.0.
    if (value >= 0.0 && value <= 1.0) p.starRating = value;
  }
  if (const Json* premiere = f.find("is_premiere"); premiere != nullptr && premiere->is_boolean()) {
    p.isPremiere = premiere->template get<bool>();
  }
  p.sourceId = f.optString("source_id").value_or("");
  p.createdAt = f.requiredDateTime("created_at");
  return p;
}

// An absent list gives an empty result, but a value that is present and not a list throws.
// Elements keep their input order; nothing is sorted here.
template <class Json>
std::vector<EpgProgram> programListFromJson(const JsonFields<Json>& f, const char* key) {
  std::vector<EpgProgram> out;
  const Json* list = f.find(key);
  if (list == nullptr) return out;
  if (!list->is_array()) {
    throw TypeError(std::string("\"") + key + "\" must be a list, got " + list->type_name());
  }
  out.reserve(list->size());
  for (const auto& element : *list) {
    // The skip covers only elements that are not objects. An object without a valid start, end or
    // creation date still throws and takes the list with it.
    if (element.is_object()) out.push_back(programFromJson(element));
  }
  return out;
}

template <class Json>
ChannelEpg epgFromJson(const Json& json) {
  const JsonFields<Json> f(json, "guide");
  ChannelEpg epg;
  // Unlike the two lists below, a current programme of the wrong kind is ignored.
  if (const Json* current = f.find("current_program"); current != nullptr && current->is_object()) {
    epg.currentProgram = programFromJson(*current);
  }
  epg.pastPrograms = programListFromJson(f, "past_programs");
  epg.futurePrograms = programListFromJson(f, "future_programs");
  return epg;
}

}  // namespace

EpgProgram EpgProgram::fromJson(const nlohmann::json& json) { return programFromJson(json); }
EpgProgram EpgProgram::fromJson(const nlohmann::ordered_json& json) {
  return programFromJson(json);
}

bool EpgProgram::hasSameScheduleData(const EpgProgram& other) const {
  // Times compare as instants, so 20:00 UTC equals 22:00 at +02:00. An unset optional equals only
  // another unset one: a missing description differs from an empty text.
  return id == other.id && sourceId == other.sourceId && tvgId == other.tvgId &&
         title == other.title && description == other.description &&
         startTime.isAtSameMomentAs(other.startTime) && endTime.isAtSameMomentAs(other.endTime) &&
         category == other.category && iconUrl == other.iconUrl && catchupId == other.catchupId &&
         starRating == other.starRating && isPremiere == other.isPremiere;
}

ChannelEpg ChannelEpg::fromJson(const nlohmann::json& json) { return epgFromJson(json); }
ChannelEpg ChannelEpg::fromJson(const nlohmann::ordered_json& json) { return epgFromJson(json); }

}  // namespace ombrix
