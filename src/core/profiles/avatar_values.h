#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

struct Profile;

// How a profile's avatar value (its "avatar_url") is drawn. The forms are
// recognised in this order: one of the five own avatars ("ombrix:classic"
// …), an http(s) image address, a generated avatar ("dicebear:<style>:<seed>"),
// and anything else (absent included), drawn as an icon tile.

// The five own avatars, in the picker's order.
inline constexpr std::array<std::string_view, 5> kOmbrixAvatarNames = {
    "classic", "cinema", "headphones", "pirate", "monster"};

// The asset path of an own avatar's picture
// ("assets/images/avatar_ombrix_classic.svg"); none for any other value.
std::optional<std::string> ombrixAvatarAsset(std::string_view value);

// Whether `value`, trimmed of white space, is an absolute http or https
// address (either case) with a host.
bool isCustomAvatarUrl(std::string_view value);
// `value` trimmed of white space: the address that is fetched.
std::string trimmedAvatarText(std::string_view value);

struct DiceBearAvatar {
  std::string seed;
  std::string style;
  friend bool operator==(const DiceBearAvatar&, const DiceBearAvatar&) = default;
};

// The styles the avatar service draws for us.
inline constexpr std::array<std::string_view, 8> kDiceBearStyles = {
    "lorelei", "notionists", "clay", "critters", "bottts-neutral", "moods", "sprouts", "thumbs"};

// "dicebear:<style>:<seed>" with a known style (the prefix in lower case);
// the seed is everything after the style, colons included, and may be
// empty. None for every other text.
std::optional<DiceBearAvatar> parseDiceBear(std::string_view value);

// The avatar service's base address (a build setting; tests may replace it).
std::string diceBearBaseUrl();
void setDiceBearBaseUrl(std::string baseUrl);

// "<base>/<version>/<style>/svg?seed=<seed encoded as a URI component
// (encodeUriComponent)>",
// version "9.x" for lorelei, notionists and thumbs, "10.x" otherwise.
std::string diceBearUrl(std::string_view style, std::string_view seed);
// The same over an explicit base address.
std::string diceBearUrl(std::string_view base, std::string_view style, std::string_view seed);

// The address an avatar value is fetched from: a custom address (trimmed)
// or a generated avatar's address; none for own and icon-tile values.
std::optional<std::string> avatarImageUrl(std::string_view value);

// The icon tiles of values that name no picture (and of older icon values).
struct ProfileAvatarOption {
  std::string_view id;
  char32_t glyph;      // the tile's icon, a glyph of the kit's icon font
  uint32_t colorArgb;  // the option's colour (opaque)
};
extern const std::array<ProfileAvatarOption, 10> profileAvatarOptions;

// A string hash that is the same in every run and on every machine (32-bit
// FNV-1a over the UTF-8 bytes): one text always yields one option.
uint32_t stableTextHash(std::string_view text);

// The option whose id equals `value`; else the one at index hash mod 10 of
// the name, else of the value, else of the empty text.
const ProfileAvatarOption& profileAvatarOptionForValue(const std::optional<std::string>& value,
                                                       const std::optional<std::string>& name);
const ProfileAvatarOption& profileAvatarFor(const Profile& profile);

// The kids profiles' tile colour before lightening.
inline constexpr uint32_t kKidsTileArgb = 0xFFE39AAB;
// The colour of a profile's tile: the kids colour, else the value's option
// colour, moved 42 % of the way toward white (per channel, rounded).
uint32_t profileTileColor(const std::optional<std::string>& value,
                          const std::optional<std::string>& name, bool isKids);

// The picker's 61 presets: the eight seeds of each of seven styles, style
// by style, then the five own avatars.
const std::vector<std::string>& avatarPresets();

// The value a new or avatar-less profile starts with.
inline constexpr std::string_view kDefaultAvatarId = "dicebear:lorelei:Felix";

}  // namespace ombrix
