#include "core/sources/xtream/xtream_item.h"

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include "base/text/number_text.h"

namespace ombrix {

namespace {

template <class Json>
XtreamValue valueFromNlohmann(const Json& json) {
  XtreamValue v;
  switch (json.type()) {
    case Json::value_t::null:
      v.kind = XtreamValue::Kind::null;
      break;
    case Json::value_t::number_integer:
      v.kind = XtreamValue::Kind::integer;
      v.integer = json.template get<int64_t>();
      break;
    case Json::value_t::number_unsigned: {
      const auto u = json.template get<uint64_t>();
      if (u <= static_cast<uint64_t>(INT64_MAX)) {
        v.kind = XtreamValue::Kind::integer;
        v.integer = static_cast<int64_t>(u);
      } else {
        v.kind = XtreamValue::Kind::real;
        v.real = static_cast<double>(u);
      }
      break;
    }
    case Json::value_t::number_float:
      v.kind = XtreamValue::Kind::real;
      v.real = json.template get<double>();
      break;
    case Json::value_t::string:
      v.kind = XtreamValue::Kind::text;
      v.text = json.template get_ref<const std::string&>();
      break;
    case Json::value_t::boolean:
      v.kind = XtreamValue::Kind::boolean;
      v.boolean = json.template get<bool>();
      break;
    default:
      v.kind = XtreamValue::Kind::other;
      v.text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
      break;
  }
  return v;
}

template <class Json>
XtreamItem itemFromNlohmann(const Json& json) {
  XtreamItem item;
  if (!json.is_object()) return item;
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (XtreamValue* target = item.member(it.key())) *target = valueFromNlohmann(it.value());
  }
  return item;
}

}  // namespace

std::string XtreamValue::plainText() const {
  switch (kind) {
    case Kind::text:
      return text;
    case Kind::integer:
      return std::to_string(integer);
    case Kind::real:
      return doubleToText(real);
    case Kind::boolean:
      return boolean ? "true" : "false";
    default:
      return {};
  }
}

XtreamValue* XtreamItem::member(std::string_view key) {
  if (key == "stream_id") return &streamId;
  if (key == "series_id") return &seriesId;
  if (key == "name") return &name;
  if (key == "stream_icon") return &streamIcon;
  if (key == "cover") return &cover;
  if (key == "rating") return &rating;
  if (key == "tmdb_id") return &tmdbId;
  if (key == "epg_channel_id") return &epgChannelId;
  if (key == "tv_archive") return &tvArchive;
  if (key == "tv_archive_duration") return &tvArchiveDuration;
  if (key == "container_extension") return &containerExtension;
  if (key == "added") return &added;
  if (key == "last_modified") return &lastModified;
  if (key == "category_id") return &categoryId;
  return nullptr;
}

XtreamItem XtreamItem::fromJson(const nlohmann::json& json) { return itemFromNlohmann(json); }
XtreamItem XtreamItem::fromJson(const nlohmann::ordered_json& json) {
  return itemFromNlohmann(json);
}

XtreamValue xtreamValueFromJson(const nlohmann::json& json) { return valueFromNlohmann(json); }
XtreamValue xtreamValueFromJson(const nlohmann::ordered_json& json) {
  return valueFromNlohmann(json);
}

XtreamValue xtreamValueFromDom(const simdjson::dom::element& element) {
  XtreamValue v;
  switch (element.type()) {
    case simdjson::dom::element_type::NULL_VALUE:
      v.kind = XtreamValue::Kind::null;
      break;
    case simdjson::dom::element_type::INT64:
      v.kind = XtreamValue::Kind::integer;
      v.integer = element.get_int64().value_unsafe();
      break;
    case simdjson::dom::element_type::UINT64: {
      const uint64_t u = element.get_uint64().value_unsafe();
      if (u <= static_cast<uint64_t>(INT64_MAX)) {
        v.kind = XtreamValue::Kind::integer;
        v.integer = static_cast<int64_t>(u);
      } else {
        v.kind = XtreamValue::Kind::real;
        v.real = static_cast<double>(u);
      }
      break;
    }
    case simdjson::dom::element_type::DOUBLE:
      v.kind = XtreamValue::Kind::real;
      v.real = element.get_double().value_unsafe();
      break;
    case simdjson::dom::element_type::STRING:
      v.kind = XtreamValue::Kind::text;
      v.text = std::string(element.get_string().value_unsafe());
      break;
    case simdjson::dom::element_type::BOOL:
      v.kind = XtreamValue::Kind::boolean;
      v.boolean = element.get_bool().value_unsafe();
      break;
    default:
      v.kind = XtreamValue::Kind::other;
      v.text = simdjson::minify(element);
      break;
  }
  return v;
}

XtreamItem XtreamItem::fromDom(const simdjson::dom::element& element) {
  XtreamItem item;
  simdjson::dom::object object;
  if (element.get_object().get(object) != simdjson::SUCCESS) return item;
  for (const auto field : object) {
    if (XtreamValue* target = item.member(field.key)) *target = xtreamValueFromDom(field.value);
  }
  return item;
}

}  // namespace ombrix
