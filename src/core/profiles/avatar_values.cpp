/*
 * Interprets a profile's avatar text and derives from it an asset path, a download address, or an
 * icon tile with its colour. Each recogniser returns none or false for text that is not its form,
 * so avatarImageUrl can try them in turn. Values without a picture fall to the icon options,
 * picked by id or by a stable hash, and the tile colour is computed from that pick. The only state
 * that changes after it is built is the avatar service's base address, which is read and replaced
 * under one mutex.
 */
#include "core/profiles/avatar_values.h"

#include <cmath>
#include <mutex>

#include <QString>
#include <QUrl>

#include "base/text/uri_text.h"
#include "models/profile.h"

#ifndef OMBRIX_DICEBEAR_BASE_URL
// Used only when the build does not define the address itself.
#define OMBRIX_DICEBEAR_BASE_URL "http://127.0.0.1:8787"
#endif

namespace ombrix {

namespace {

std::mutex& baseMutex() {
  static std::mutex m;
  return m;
}

// Hands out a reference to the shared string, so a caller must hold baseMutex() for as long as it
// uses it.
std::string& baseUrlValue() {
  static std::string base = OMBRIX_DICEBEAR_BASE_URL;
  return base;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::optional<std::string> ombrixAvatarAsset(std::string_view value) {
  constexpr std::string_view prefix = "ombrix:";
  if (!value.starts_with(prefix)) return std::nullopt;
  const std::string_view name = value.substr(prefix.size());
  // The name must match exactly, case included; since only listed names reach the path, other text
  // cannot become part of it.
  for (std::string_view own : kOmbrixAvatarNames) {
    if (own == name) return "assets/images/avatar_ombrix_" + std::string(name) + ".svg";
  }
  return std::nullopt;
}

std::string trimmedAvatarText(std::string_view value) {
  size_t begin = 0;
  size_t end = value.size();
  while (begin < end && isBlank(value[begin])) ++begin;
  while (end > begin && isBlank(value[end - 1])) --end;
  return std::string(value.substr(begin, end - begin));
}

bool isCustomAvatarUrl(std::string_view value) {
  const std::string text = trimmedAvatarText(value);
  if (text.empty()) return false;
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

std::optional<DiceBearAvatar> parseDiceBear(std::string_view value) {
  constexpr std::string_view prefix = "dicebear:";
  if (!value.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = value.substr(prefix.size());
  // Only the first colon after the prefix separates: "dicebear:moods:a:b" gives the style "moods"
  // and the seed "a:b". Without that colon, as in "dicebear:moods", there is no avatar.
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view style = rest.substr(0, colon);
  for (std::string_view known : kDiceBearStyles) {
    // The braces below fill the struct in its declaration order, seed before style, the reverse of
    // the order in the text.
    if (known == style)
      return DiceBearAvatar{std::string(rest.substr(colon + 1)), std::string(style)};
  }
  return std::nullopt;
}

std::string diceBearBaseUrl() {
  std::lock_guard lock(baseMutex());
  // The copy is made while the lock is still held, so a caller keeps its own text even if the base
  // is replaced afterwards.
  return baseUrlValue();
}

void setDiceBearBaseUrl(std::string baseUrl) {
  std::lock_guard lock(baseMutex());
  baseUrlValue() = std::move(baseUrl);
}

std::string diceBearUrl(std::string_view base, std::string_view style, std::string_view seed) {
  const bool nine = style == "lorelei" || style == "notionists" || style == "thumbs";
  // Trailing slashes are dropped because the path added next begins with one; a base ending in
  // "//" would otherwise leave empty path segments.
  std::string url(base);
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += nine ? "/9.x/" : "/10.x/";
  url += style;
  url += "/svg?seed=";
  url += encodeUriComponent(seed);
  return url;
}

std::string diceBearUrl(std::string_view style, std::string_view seed) {
  return diceBearUrl(diceBearBaseUrl(), style, seed);
}

std::optional<std::string> avatarImageUrl(std::string_view value) {
  // An own avatar is a bundled asset and has nothing to fetch.
  if (ombrixAvatarAsset(value)) return std::nullopt;
  if (isCustomAvatarUrl(value)) return trimmedAvatarText(value);
  if (const auto dice = parseDiceBear(value)) return diceBearUrl(dice->style, dice->seed);
  return std::nullopt;
}

// Icons of the kit's font standing for person, face, face 2 … 6, child care,
// pets and games; colours of the standard palette's 500 shades.
const std::array<ProfileAvatarOption, 10> profileAvatarOptions = {{
    {"person", 0xE19F, 0xFF2196F3},          // blue
    {"face", 0xE164, 0xFFF44336},            // red
    {"face_2", 0xE300, 0xFF4CAF50},          // green
    {"face_3", 0xE114, 0xFF9C27B0},          // purple
    {"face_4", 0xE301, 0xFFFF9800},          // orange
    {"face_5", 0xE2FD, 0xFF009688},          // teal
    {"face_6", 0xE0DB, 0xFFE91E63},          // pink
    {"child_care", 0xE2CE, 0xFF3F51B5},      // indigo
    {"pets", 0xE4F5, 0xFFFF5722},            // deep orange
    {"sports_esports", 0xE0DF, 0xFF00BCD4},  // cyan
}};

uint32_t stableTextHash(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (const char c : text) {
    // Without the unsigned cast, bytes from 0x80 up would be sign-extended where char is signed,
    // and non-ASCII names would hash differently between platforms. The multiplication wraps
    // modulo 2^32, as the hash requires.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

const ProfileAvatarOption& profileAvatarOptionForValue(const std::optional<std::string>& value,
                                                       const std::optional<std::string>& name) {
  // An exact id wins over the hash, so a stored choice like "pets" keeps its icon whatever the
  // profile is called.
  if (value) {
    for (const auto& option : profileAvatarOptions) {
      if (option.id == *value) return option;
    }
  }
  // A name that is present but empty still takes precedence over the value. The empty text hashes
  // to the start value 2166136261, whose remainder by 10 is 1, so it yields "face". Reordering or
  // resizing the option table changes the tiles of profiles picked by hash.
  const std::string_view basis = name    ? std::string_view(*name)
                                 : value ? std::string_view(*value)
                                         : std::string_view();
  return profileAvatarOptions[stableTextHash(basis) % profileAvatarOptions.size()];
}

const ProfileAvatarOption& profileAvatarFor(const Profile& profile) {
  return profileAvatarOptionForValue(profile.avatarUrl, profile.name);
}

uint32_t profileTileColor(const std::optional<std::string>& value,
                          const std::optional<std::string>& name, bool isKids) {
  const uint32_t base = isKids ? kKidsTileArgb : profileAvatarOptionForValue(value, name).colorArgb;
  // Moves a channel 42 % of its remaining distance to 255, so the result stays within a byte: 0
  // becomes 107 and 255 stays 255. The kids colour 0xFFE39AAB turns into 0xFFEFC4CE.
  auto lighten = [](uint32_t channel) {
    const double moved = channel + (255.0 - channel) * 0.42;
    return static_cast<uint32_t>(std::lround(moved));
  };
  const uint32_t r = lighten((base >> 16) & 0xFF);
  const uint32_t g = lighten((base >> 8) & 0xFF);
  const uint32_t b = lighten(base & 0xFF);
  return (base & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

const std::vector<std::string>& avatarPresets() {
  static const std::vector<std::string> presets = [] {
    // "thumbs" is a style parseDiceBear accepts but is not offered here, so stored values with it
    // still work.
    constexpr std::array<std::string_view, 7> styles = {
        "lorelei", "notionists", "clay", "critters", "bottts-neutral", "moods", "sprouts"};
    constexpr std::array<std::string_view, 8> seeds = {"Felix", "Mia", "Leo",   "Luna",
                                                       "Max",   "Zoe", "Oscar", "Lily"};
    std::vector<std::string> out;
    // Seven styles times eight seeds, plus the five own avatars: 56 + 5 = 61.
    out.reserve(61);
    for (std::string_view style : styles) {
      for (std::string_view seed : seeds) {
        out.push_back("dicebear:" + std::string(style) + ":" + std::string(seed));
      }
    }
    for (std::string_view own : kOmbrixAvatarNames) out.push_back("ombrix:" + std::string(own));
    return out;
  }();
  return presets;
}

}  // namespace ombrix
