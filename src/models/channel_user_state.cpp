/*
 * Converts a channel's user state to and from JSON, with toInputJson writing the same field names
 * that fromJson looks up, so its output can be read back.
 */
#include "models/channel_user_state.h"

#include "models/json_fields.h"

namespace ombrix {

nlohmann::json ChannelUserState::toInputJson() const {
  return {{"source_id", sourceId},
          {"channel_key", channelKey},
          {"is_hidden", isHidden},
          {"rename", rename ? nlohmann::json(*rename) : nlohmann::json(nullptr)}};
}

ChannelUserState ChannelUserState::fromJson(const nlohmann::json& json) {
  const JsonFields<nlohmann::json> fields(json, "ChannelUserState");
  ChannelUserState state;
  state.sourceId = fields.requiredString("source_id");
  state.channelKey = fields.requiredString("channel_key");
  const nlohmann::json* hidden = fields.find("is_hidden");
  // Tested before get so that 0 or "true" raises TypeError, and an absent flag is not taken as the
  // default false.
  if (hidden == nullptr || !hidden->is_boolean()) {
    throw TypeError("\"is_hidden\" is required and must be a bool");
  }
  state.isHidden = hidden->get<bool>();
  state.rename = fields.optString("rename");
  return state;
}

}  // namespace ombrix
