#include "core/sources/xtream/xtream_credentials.h"

#include <algorithm>
#include <charconv>

#include "base/errors/errors.h"
#include "base/text/ascii_text.h"
#include "base/time/epoch_seconds.h"
#include "core/sources/xtream/xtream_playlist_connection.h"

namespace ombrix {

namespace {

std::string credentialText(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return {};
  if (!it->is_string()) throw TypeError(std::string("\"") + key + "\" is not a text");
  return it->get<std::string>();
}

std::string valueText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

std::optional<int64_t> parseStrictInteger(std::string_view text) {
  int64_t out = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return out;
}

int64_t integerField(const nlohmann::json& info, const char* key) {
  auto it = info.find(key);
  if (it == info.end()) return 0;
  if (it->is_number_integer()) return it->get<int64_t>();
  return parseStrictInteger(valueText(*it)).value_or(0);
}

std::optional<DateTime> secondsField(const nlohmann::json& info, const char* key) {
  auto it = info.find(key);
  if (it == info.end()) return std::nullopt;
  auto seconds = parseStrictInteger(valueText(*it));
  if (!seconds || *seconds < 1) return std::nullopt;
  return instantFromEpochSeconds(*seconds);
}

}  // namespace

XtreamCredentials XtreamCredentials::fromJson(const nlohmann::json& json) {
  XtreamCredentials out;
  if (!json.is_object()) return out;
  out.url = credentialText(json, "url");
  const auto connection = XtreamPlaylistConnection::fromUrl(out.url, false);
  const std::string host = credentialText(json, "xtream_host");
  if (!host.empty()) {
    out.host = host;
    out.username = credentialText(json, "xtream_username");
    out.password = credentialText(json, "xtream_password");
  } else if (connection) {
    out.host = connection->xtreamHost;
    out.username = connection->username;
    out.password = connection->password;
  }
  return out;
}

bool XtreamAccountInfo::isActive() const { return asciiLowered(status) == "active"; }

XtreamAccountInfo XtreamAccountInfo::fromJson(const nlohmann::json& answer) {
  XtreamAccountInfo out;
  nlohmann::json info = nlohmann::json::object();
  if (answer.is_object()) {
    auto it = answer.find("user_info");
    if (it != answer.end() && !it->is_null()) {
      if (!it->is_object()) throw TypeError("\"user_info\" is not an object");
      info = *it;
    }
  }
  if (auto it = info.find("status"); it != info.end()) {
    if (it->is_string() && !it->get<std::string>().empty())
      out.status = it->get<std::string>();
    else if (it->is_number() || it->is_boolean())
      out.status = it->dump();
  }
  out.expiry = secondsField(info, "exp_date");
  out.createdAt = secondsField(info, "created_at");
  out.maxConnections = integerField(info, "max_connections");
  out.activeConnections = integerField(info, "active_cons");
  if (auto it = info.find("is_trial"); it != info.end()) {
    if (it->is_boolean())
      out.isTrial = it->get<bool>();
    else if (it->is_number())
      out.isTrial = it->get<double>() == 1;
    else if (it->is_string())
      out.isTrial = it->get<std::string>() == "1" || asciiLowered(it->get<std::string>()) == "true";
  }
  return out;
}

}  // namespace ombrix
