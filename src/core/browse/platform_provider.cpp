/*
 * Reads streaming platforms from JSON and folds the variants of one service into a single entry.
 * Each name is reduced to a canonical form by lower-casing it and trying, in order, the alias
 * table, the ad-tier endings, the store-channel endings and the base names; that order decides the
 * result. Merging groups the providers by this form, lets one member of each group supply the id
 * and images, and adds up the counts. The tables are constant, so the name rules keep no state
 * between calls.
 */
#include "core/browse/platform_provider.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "core/home/showcase_posters.h"
#include "models/json_fields.h"

namespace ombrix {

namespace {

// lookup compares exactly with lowered input, so an entry whose name held a capital or a double
// blank would never match.
struct NameEntry {
  std::string_view canonical;
  std::string_view name;  // lower-case, white space collapsed
};

// Looked up first, on the whole collapsed name.
constexpr auto kAliases = std::to_array<NameEntry>({
    {"Hulu", "hulu (no ads)"},
    {"Hulu", "hulu (free)"},
    {"Paramount+", "paramount plus"},
    {"Paramount+", "paramount plus premium"},
    {"Paramount+", "paramount plus essential"},
    {"Paramount+", "paramount+ with showtime"},
    {"Paramount+", "paramount plus apple tv channel"},
    {"Paramount+", "paramount+ amazon channel"},
    {"Paramount+", "paramount+ roku premium channel"},
    {"Disney+", "disney plus"},
    {"Apple TV+", "apple tv plus"},
    {"Apple TV+", "apple tv+"},
    {"Netflix", "netflix kids"},
    {"HBO Max", "max"},
    {"HBO Max", "max amazon channel"},
    {"Amazon Prime Video", "amazon video"},
    {"Amazon Prime Video", "prime video"},
    {"Discovery+", "discovery +"},
    {"Discovery+", "discovery+"},
    {"MGM+", "mgm plus"},
    {"MGM+", "mgm plus roku premium channel"},
    {"MGM+", "mgm amazon channel"},
    {"AMC+", "amc plus"},
    {"AMC+", "amc plus apple tv channel"},
    {"BET+", "bet+"},
    {"BET+", "bet+ apple tv channel"},
    {"BET+", "bet+ amazon channel"},
    {"BritBox", "britbox"},
    {"BritBox", "britbox apple tv channel"},
    {"Hallmark+", "hallmark+"},
    {"Hallmark+", "hallmark tv amazon channel"},
    {"History Vault", "history vault"},
    {"ALLBLK", "allblk"},
    {"Acorn TV", "acorntv"},
    {"Acorn TV", "acorntv amazon channel"},
    {"Acorn TV", "acorn tv apple tv"},
    {"Curiosity Stream", "curiositystream"},
    {"Curiosity Stream", "curiositystream amazon channel"},
    {"Curiosity Stream", "curiositystream apple tv channel"},
    {"HiDive", "hidive"},
    {"Retrocrush", "retrocrush"},
    {"Peacock", "peacock"},
    {"Peacock", "peacock premium"},
    {"Peacock", "peacock premium plus"},
    {"Peacock", "peacock premium plus amazon channel"},
});

// The base of a store channel, and the last lookup.
constexpr auto kBaseNames = std::to_array<NameEntry>({
    {"HBO Max", "hbo max"},
    {"HBO Max", "max"},
    {"Showtime", "showtime"},
    {"AMC+", "amc+"},
    {"AMC+", "amc plus"},
    {"Cinemax", "cinemax"},
    {"Paramount+", "paramount+"},
    {"Paramount+", "paramount plus"},
    {"Starz", "starz"},
    {"Discovery+", "discovery+"},
    {"Discovery+", "discovery +"},
    {"BritBox", "britbox"},
    {"Acorn TV", "acorn tv"},
    {"Acorn TV", "acorntv"},
    {"MGM+", "mgm+"},
    {"MGM+", "mgm plus"},
    {"MGM+", "mgm"},
    {"Hallmark Movies Now", "hallmark movies now"},
    {"Hallmark+", "hallmark+"},
    {"Hallmark+", "hallmark tv"},
    {"PBS Masterpiece", "pbs masterpiece"},
    {"BET+", "bet+"},
    {"BET+", "bet"},
    {"Crunchyroll", "crunchyroll"},
    {"Curiosity Stream", "curiosity stream"},
    {"Curiosity Stream", "curiositystream"},
    {"Sundance Now", "sundance now"},
    {"Shudder", "shudder"},
    {"Lifetime Movie Club", "lifetime movie club"},
    {"History Vault", "history vault"},
    {"Cineverse", "cineverse"},
    {"Fandor", "fandor"},
    {"Film Movement Plus", "film movement plus"},
    {"Dekkoo", "dekkoo"},
    {"Kocowa", "kocowa"},
    {"Midnight Pulp", "midnight pulp"},
    {"MUBI", "mubi"},
    {"Hayu", "hayu"},
    {"HiDive", "hidive"},
    {"ALLBLK", "allblk"},
    {"Here TV", "here tv"},
    {"Apple TV", "apple tv"},
    {"Lionsgate+", "lionsgate+"},
    {"Peacock", "peacock"},
    {"Peacock", "peacock premium"},
    {"Peacock", "peacock premium plus"},
    {"Apple TV+", "apple tv plus"},
});

// The first ending that matches wins, so longer ones stand before " with Ads". Otherwise "Netflix
// Standard with Ads" would lose only " with Ads" and stay "Netflix Standard", which no table
// knows.
constexpr std::array<std::string_view, 6> kTierSuffixes{
    " Free with Ads", " Standard with Ads", " basic with Ads", " with Ads", " (Ads)", " (No Ads)"};

// The leading blank matters: plain "Apple TV" does not end in " Apple TV", so it is not cut down
// to an empty base and reaches the final base-name lookup instead.
constexpr std::array<std::string_view, 9> kChannelSuffixes{
    " Amazon Channels",  " Amazon Channel",       " Amazon channel",
    " Apple TV Channel", " Apple TV channel",     " Apple Tv channel",
    " Apple TV",         " Roku Premium Channel", " Roku Channel"};

// Scans linearly, and the first entry with the name wins. The view returned points at a string
// literal of the table, so it stays valid after the call.
std::optional<std::string_view> lookup(const auto& table, std::string_view lower) {
  for (const NameEntry& e : table) {
    if (e.name == lower) return e.canonical;
  }
  return std::nullopt;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 can be as plain char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool isBlank(unsigned char c) { return std::isspace(c) != 0; }

// A run of blanks is only remembered, then written as one space before the next visible character.
// Blanks at either end therefore vanish: "  Paramount   Plus " becomes "Paramount Plus".
std::string collapseWhitespace(std::string_view text) {
  std::string out;
  bool pendingBlank = false;
  for (const char c : text) {
    if (isBlank(static_cast<unsigned char>(c))) {
      pendingBlank = true;
      continue;
    }
    if (pendingBlank && !out.empty()) out += ' ';
    pendingBlank = false;
    out += c;
  }
  return out;
}

std::string_view trimEnd(std::string_view text) {
  while (!text.empty() && isBlank(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// The size test must come first, since the subtraction would wrap around for a text shorter than
// the suffix.
bool endsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         lowered(text.substr(text.size() - suffix.size())) == lowered(suffix);
}

}  // namespace

PlatformProvider PlatformProvider::fromJson(const nlohmann::json& json) {
  const JsonFields fields(json, "PlatformProvider");
  const nlohmann::json* id = fields.find("id");
  // Only JSON integers pass: 8 is accepted, while 8.0 and "8" throw.
  if (id == nullptr || !id->is_number_integer()) {
    throw TypeError("\"id\" is required and must be an int");
  }
  PlatformProvider p;
  p.id = id->get<int64_t>();
  p.name = fields.requiredString("name");
  // The remaining members are optional; one that is absent or of another kind leaves the default
  // in place instead of failing the provider.
  if (const auto* logo = fields.find("logo_path"); logo && logo->is_string()) {
    p.logoPath = logo->get<std::string>();
  }
  if (const auto* backdrop = fields.find("backdrop_url"); backdrop && backdrop->is_string()) {
    p.backdropUrl = backdrop->get<std::string>();
  }
  if (const auto* count = fields.find("count"); count && count->is_number_integer()) {
    p.count = count->get<int64_t>();
  }
  return p;
}

std::string PlatformProvider::logoUrl() const {
  if (logoPath.empty()) return {};
  // No separator is added, so logoPath has to bring its own leading slash.
  return TmdbImageService::baseUrl() + "/t/p/w92" + logoPath;
}

std::string canonicalProviderName(std::string_view name) {
  std::string collapsed = collapseWhitespace(name);
  const std::string lower = lowered(collapsed);
  // Whole names go first because cutting endings would not resolve them all: "Netflix Kids" has no
  // listed ending, and "Max" must become "HBO Max".
  if (auto alias = lookup(kAliases, lower)) return std::string(*alias);
  for (const std::string_view suffix : kTierSuffixes) {
    if (endsWithIgnoreCase(collapsed, suffix)) {
      // The shortened name runs through all the steps again, so endings can stack: "Starz Amazon
      // Channel with Ads" becomes "Starz Amazon Channel", then "Starz". Each call drops a
      // non-empty suffix, so the recursion ends.
      return canonicalProviderName(
          trimEnd(std::string_view(collapsed).substr(0, collapsed.size() - suffix.size())));
    }
  }
  for (const std::string_view suffix : kChannelSuffixes) {
    if (endsWithIgnoreCase(collapsed, suffix)) {
      const std::string base =
          lowered(trimEnd(std::string_view(collapsed).substr(0, collapsed.size() - suffix.size())));
      if (auto canonical = lookup(kBaseNames, base)) return std::string(*canonical);
      // A channel whose base is not in the table keeps its full name, ending included, so it is
      // not merged with an unrelated service that has the shorter name.
      return collapsed;
    }
  }
  // This mostly settles spelling and case, as in "SHUDDER" to "Shudder".
  if (auto canonical = lookup(kBaseNames, lower)) return std::string(*canonical);
  return collapsed;
}

std::vector<PlatformProvider> deduplicateProviders(const std::vector<PlatformProvider>& providers) {
  // The map sorts by name, so this list keeps the order in which canonical names first appear.
  std::vector<std::string> order;
  std::map<std::string, std::vector<const PlatformProvider*>> groups;
  for (const PlatformProvider& p : providers) {
    std::string canonical = canonicalProviderName(p.name);
    auto [it, added] = groups.try_emplace(canonical);
    if (added) order.push_back(canonical);
    // The groups hold pointers into the caller's vector, which stays unchanged for the whole call.
    it->second.push_back(&p);
  }
  std::vector<PlatformProvider> out;
  out.reserve(order.size());
  for (const std::string& canonical : order) {
    std::vector<const PlatformProvider*>& members = groups[canonical];
    // The front member becomes the group's face. With "Netflix with Ads" (count 50) and "Netflix"
    // (count 10), the second leads despite its lower count, and the merged count is 60.
    std::stable_sort(members.begin(), members.end(),
                     [&canonical](const PlatformProvider* a, const PlatformProvider* b) {
                       const bool aCanonical = a->name == canonical;
                       const bool bCanonical = b->name == canonical;
                       if (aCanonical != bCanonical) return aCanonical;
                       return a->count > b->count;
                     });
    PlatformProvider merged = *members.front();
    merged.name = canonical;
    // The copied front member is also in the group, so the sum restarts at zero to avoid counting
    // it twice.
    merged.count = 0;
    for (const PlatformProvider* m : members) merged.count += m->count;
    out.push_back(std::move(merged));
  }
  return out;
}

}  // namespace ombrix
