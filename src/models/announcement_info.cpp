/*
 * Reads the backend's notice, tells whether it carries a usable link, and derives the key under
 * which its dismissal is remembered. The key rests on fnv1a64, so a change to that hash or to the
 * key's layout makes stored dismissals stop matching.
 */
#include "models/announcement_info.h"

#include "models/json_fields.h"

namespace ombrix {

bool AnnouncementInfo::hasCta() const {
  return ctaLabel && !ctaLabel->empty() && ctaUrl && !ctaUrl->empty();
}

std::optional<AnnouncementInfo> AnnouncementInfo::fromJson(const nlohmann::json* json) {
  if (!json) return std::nullopt;
  const JsonFields<nlohmann::json> fields(*json, "announcement");
  // Every key is read (and type-checked) before the message decides.
  std::optional<std::string> message = fields.optString("message");
  std::optional<std::string> severity = fields.optString("severity");
  std::optional<std::string> ctaLabel = fields.optString("cta_label");
  std::optional<std::string> ctaUrl = fields.optString("cta_url");
  if (!message || message->empty()) return std::nullopt;
  AnnouncementInfo info;
  info.message = std::move(*message);
  // The default "info" survives an absent or null severity, but a present "" replaces it.
  if (severity) info.severity = std::move(*severity);
  info.ctaLabel = std::move(ctaLabel);
  info.ctaUrl = std::move(ctaUrl);
  return info;
}

std::string AnnouncementInfo::dismissalKey() const {
  auto orNull = [](const std::optional<std::string>& text) { return text ? *text : "null"; };
  return severity + ":" + std::to_string(fnv1a64(message)) + ":" + orNull(ctaLabel) + ":" +
         orNull(ctaUrl);
}

uint64_t fnv1a64(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ULL;
  for (const char c : bytes) {
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise widen to a
    // negative number, flip the upper bits as well and give another hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace ombrix
