/*
 * Reads a subtitle's five optional texts one by one; StremioStream::fromJson has already refused
 * any list element that is not an object.
 */
#include "models/stremio_subtitle.h"

#include <nlohmann/json.hpp>

#include "models/json_fields.h"

namespace ombrix {

using json = nlohmann::json;

StremioSubtitle StremioSubtitle::fromJson(const json& object) {
  StremioSubtitle s;
  s.url = textMemberIfAny(object, "url");
  s.lang = textMemberIfAny(object, "lang");
  s.id = textMemberIfAny(object, "id");
  s.label = textMemberIfAny(object, "label");
  s.addonName = textMemberIfAny(object, "addonName");
  return s;
}

}  // namespace ombrix
