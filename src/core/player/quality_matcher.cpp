/*
 * Ranks copies of a title by quality label and picks which one to play or switch to. Labels become
 * small integers through qualityRank, where a smaller number is better, and the rest of the
 * ranking builds on those numbers. A copy without its own quality text gets a label guessed from
 * its names by resolveQuality, then competes under the same ranks. Ties fall to source priority,
 * language and name for candidates, and to the channel id for variants, so the outcome is
 * predictable. The functions hold no state; results are copies or indices into the caller's list.
 */
#include "core/player/quality_matcher.h"

#include <QString>

#include <algorithm>
#include <numeric>

#include "base/text/substring.h"
#include "base/text/uri_text.h"

namespace ombrix {

namespace {

// Must stay above every value preferenceRank computes for a known label (at most 1009), so that
// unknown labels sort last.
constexpr int kUnknownPreferenceRank = 1048576;

bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

// True when `word` occurs in `text` with no letter A-Z right before or after.
bool containsWord(std::string_view text, std::string_view word) {
  // The search resumes one character after a rejected hit, so a later whole word is still found:
  // in "UHD HD" the first "HD" fails because of the U, the second passes. Digits and punctuation
  // count as word edges.
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool before = at > 0 && isAsciiUpper(text[at - 1]);
    const size_t after = at + word.size();
    const bool behind = after < text.size() && isAsciiUpper(text[after]);
    if (!before && !behind) return true;
  }
  return false;
}

// Label texts compare by UTF-16 code units, like the rest of the interface.
int compareText(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
      .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
}

// Maps a label to one sortable number in separate bands. With "1080p" preferred, "1080p" gives 7,
// "720p" 108, "SD" 109, "HEVC" 1001 and "4K" 1002. Without a preference the plain quality rank is
// used.
int preferenceRank(std::string_view label, const std::optional<std::string>& preferred) {
  const int rank = qualityRank(label);
  if (rank == kUnknownQualityRank) return kUnknownPreferenceRank;
  if (!preferred || preferred->empty()) return rank;
  const std::string& p = *preferred;
  // Outside 4K a longer label must continue with a space. The size check comes before
  // label[p.size()], which would otherwise read past the end.
  const bool inFamily =
      p == "4K" ? label.starts_with("4K")
                : label == p ||
                      (label.starts_with(p) && label.size() > p.size() && label[p.size()] == ' ');
  if (inFamily) return rank;
  const int preferredRank = qualityRank(p);
  return rank > preferredRank ? rank + 100 : 1000 + (preferredRank - rank);
}

// Smaller comes first. A missing tag and an unlisted one share the last place, so neither beats
// the other here.
int languageOrder(const std::optional<std::string>& tag) {
  if (!tag) return 4;
  if (*tag == "VF") return 0;
  if (*tag == "MULTI") return 1;
  if (*tag == "VOSTFR") return 2;
  if (*tag == "VO") return 3;
  return 4;
}

// Returns a reference into `c`, which must outlive its use.
const std::string& displayName(const QualityCandidate& c) {
  return c.rawName.empty() ? c.name : c.rawName;
}

// Negative when `a` comes first.
int tieBreak(const QualityCandidate& a, const QualityCandidate& b) {
  // Priority is compared first, and pickPreferredVariant relies on that: the front of its sorted
  // list then holds the smallest priority value.
  if (a.priority != b.priority) return a.priority < b.priority ? -1 : 1;
  const int la = languageOrder(a.languageTag);
  const int lb = languageOrder(b.languageTag);
  if (la != lb) return la < lb ? -1 : 1;
  return compareText(displayName(a), displayName(b));
}

std::string resolvedLabel(const QualityCandidate& c) {
  return resolveQuality(c.quality, c.name, c.groupTitle, c.categoryNames);
}

// The separator must stay the same as the one pickPreferredVariant cuts at, or remembered labels
// no longer match. An empty label stays empty even with a tag.
std::string enrichedLabel(const std::string& label, const std::optional<std::string>& tag) {
  if (label.empty()) return {};
  if (!tag) return label;
  return label + " \u00B7 " + *tag;
}

// The first of `indices` by the tie-break (earliest on a complete tie).
std::optional<size_t> firstByTieBreak(const std::vector<QualityCandidate>& all,
                                      const std::vector<size_t>& indices) {
  std::optional<size_t> best;
  for (size_t i : indices) {
    // The strict comparison keeps the earlier index when two copies tie completely.
    if (!best || tieBreak(all[i], all[*best]) < 0) best = i;
  }
  return best;
}

// Quality decides first, the tie-break only between equal ranks. An empty index list gives none,
// which lets the caller fall back to a wider list.
std::optional<size_t> bestOf(const std::vector<QualityCandidate>& all,
                             const std::vector<size_t>& indices) {
  std::optional<size_t> best;
  int bestRank = 0;
  for (size_t i : indices) {
    const int rank = qualityRank(resolvedLabel(all[i]));
    if (!best || rank < bestRank || (rank == bestRank && tieBreak(all[i], all[*best]) < 0)) {
      best = i;
      bestRank = rank;
    }
  }
  return best;
}

// The pointer refers into `pairs` and holds only while that vector is unchanged. With duplicate
// ids the first entry wins.
const QualityVariantPair* findPair(const std::vector<QualityVariantPair>& pairs,
                                   std::string_view id) {
  const auto it =
      std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.channelId == id; });
  return it == pairs.end() ? nullptr : &*it;
}

}  // namespace

// The exact 4K labels must be tested before the "4K" prefix, which would otherwise give them all
// rank 5.
int qualityRank(std::string_view label) {
  if (label == "4K DV") return 1;
  if (label == "4K HDR10+") return 2;
  if (label == "4K HDR10") return 3;
  if (label == "4K HDR") return 4;
  if (label.starts_with("4K")) return 5;
  if (label == "HEVC") return 6;
  if (label.starts_with("1080p")) return 7;
  if (label.starts_with("720p")) return 8;
  if (label == "SD") return 9;
  return kUnknownQualityRank;
}

std::string resolveQuality(const std::optional<std::string>& quality, std::string_view name,
                           std::string_view groupTitle,
                           const std::vector<std::string>& categoryNames) {
  // A copy's own text is returned as it stands, so it may be a label that qualityRank does not
  // know.
  if (quality && !quality->empty()) return *quality;
  std::string joined;
  auto add = [&](std::string_view part) {
    if (part.empty()) return;
    // The space keeps words of neighbouring parts apart; without it a name ending in a letter
    // would hide a group title "HD" from containsWord.
    if (!joined.empty()) joined.push_back(' ');
    joined.append(part);
  };
  add(name);
  add(groupTitle);
  for (const auto& category : categoryNames) add(category);
  if (joined.empty()) return {};
  // Needed for both tests below: the patterns are upper case, and containsWord sees only A-Z as
  // letters.
  const std::string t = toUpperAscii(joined);

  // The 4K markers go first because such names often carry weaker ones too: "UHD HEVC HDR10"
  // becomes "4K HDR10", not "HEVC". Inside, HDR10+ precedes HDR10 and HDR, since each longer text
  // contains the shorter.
  if (hasSubstring(t, "4K") || hasSubstring(t, "UHD") || hasSubstring(t, "2160P")) {
    if (hasSubstring(t, "DOLBY VIS") || containsWord(t, "DV")) return "4K DV";
    if (hasSubstring(t, "HDR10+")) return "4K HDR10+";
    if (hasSubstring(t, "HDR10")) return "4K HDR10";
    if (hasSubstring(t, "HDR")) return "4K HDR";
    return "4K";
  }
  if (hasSubstring(t, "HEVC") || hasSubstring(t, "X265")) return "HEVC";
  if (hasSubstring(t, "FHD") || hasSubstring(t, "1080P") || hasSubstring(t, "1080")) return "1080p";
  // Whole words only, so the "HD" in "HDR" or "HDTV" does not count as 720p.
  if (containsWord(t, "HD") || hasSubstring(t, "720P")) return "720p";
  if (containsWord(t, "SD")) return "SD";
  return {};
}

bool matchesQualityFamily(const std::optional<std::string>& preferred, std::string_view label) {
  if (!preferred || preferred->empty()) return false;
  const std::string& p = *preferred;
  if (label == p) return true;
  if (p == "4K") return label.starts_with("4K");
  // A copy with no readable quality is accepted as 1080p, though qualityRank places it behind the
  // labelled ones.
  if (p == "1080p") return label.empty() || label.starts_with("1080p");
  if (p == "720p") return label.starts_with("720p");
  return false;
}

int compareQualitiesForPreference(std::string_view a, std::string_view b,
                                  const std::optional<std::string>& preferred) {
  const int ra = preferenceRank(a, preferred);
  const int rb = preferenceRank(b, preferred);
  if (ra != rb) return ra < rb ? -1 : 1;
  return compareText(a, b);
}

std::optional<QualityVariantPair> nextLowerVariant(
    std::string_view currentChannelId, const std::vector<QualityVariantPair>& variants) {
  if (variants.size() < 2) return std::nullopt;
  const QualityVariantPair* current = findPair(variants, currentChannelId);
  if (!current) return std::nullopt;
  const int currentRank = qualityRank(current->quality);
  const QualityVariantPair* best = nullptr;
  int bestRank = 0;
  for (const auto& v : variants) {
    const int rank = qualityRank(v.quality);
    // Copies of equal rank are skipped too, so the switch always changes the rank. From "4K" (5)
    // with "HEVC" (6) and "720p" (8) on offer, "HEVC" is chosen.
    if (rank <= currentRank) continue;
    if (!best || rank < bestRank ||
        (rank == bestRank && compareText(v.channelId, best->channelId) < 0)) {
      best = &v;
      bestRank = rank;
    }
  }
  return best ? std::optional(*best) : std::nullopt;
}

std::optional<QualityVariantPair> nextHigherVariant(
    std::string_view currentChannelId, const std::vector<QualityVariantPair>& variants,
    const std::optional<std::string>& ceilingChannelId) {
  if (variants.size() < 2) return std::nullopt;
  const QualityVariantPair* current = findPair(variants, currentChannelId);
  if (!current) return std::nullopt;
  const int currentRank = qualityRank(current->quality);
  std::optional<int> ceilingRank;
  if (ceilingChannelId) {
    const QualityVariantPair* ceiling = findPair(variants, *ceilingChannelId);
    // A ceiling id that is not in the list falls back to the current rank; the filter below then
    // lets nothing through and the answer is none.
    ceilingRank = ceiling ? qualityRank(ceiling->quality) : currentRank;
  }
  const QualityVariantPair* best = nullptr;
  int bestRank = 0;
  for (const auto& v : variants) {
    const int rank = qualityRank(v.quality);
    // Leaves ranks from the ceiling up to just before the current one. From "SD" (9) with a
    // "1080p" ceiling (7), "720p" (8) wins as the nearest, and any 4K copy is excluded.
    if (rank >= currentRank || (ceilingRank && rank < *ceilingRank)) continue;
    if (!best || rank > bestRank ||
        (rank == bestRank && compareText(v.channelId, best->channelId) < 0)) {
      best = &v;
      bestRank = rank;
    }
  }
  return best ? std::optional(*best) : std::nullopt;
}

std::optional<size_t> pickPreferredVariant(const std::vector<QualityCandidate>& candidates,
                                           const std::optional<std::string>& preferredQuality,
                                           const std::optional<std::string>& rememberedLabel,
                                           const std::optional<std::string>& rememberedId) {
  if (candidates.empty()) return std::nullopt;
  // A remembered copy wins outright, whatever its priority or quality. If its id is gone, the
  // label is tried next.
  if (rememberedId && !rememberedId->empty()) {
    for (size_t i = 0; i < candidates.size(); ++i) {
      if (candidates[i].id == *rememberedId) return i;
    }
  }
  if (rememberedLabel && !rememberedLabel->empty()) {
    std::vector<size_t> exact;
    std::vector<size_t> plain;
    // Drops the language: "1080p · VF" gives "1080p". Without a separator, find returns npos and
    // the whole label is kept.
    const std::string cut = rememberedLabel->substr(0, rememberedLabel->find(" \u00B7 "));
    for (size_t i = 0; i < candidates.size(); ++i) {
      const std::string label = resolvedLabel(candidates[i]);
      if (enrichedLabel(label, candidates[i].languageTag) == *rememberedLabel) exact.push_back(i);
      if (label == cut) plain.push_back(i);
    }
    // A match including the language beats one on quality alone, even if the latter has a better
    // source priority.
    if (!exact.empty()) return firstByTieBreak(candidates, exact);
    if (!plain.empty()) return firstByTieBreak(candidates, plain);
  }
  std::vector<size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return tieBreak(candidates[a], candidates[b]) < 0; });
  const int bestPriority = candidates[order.front()].priority;
  std::vector<size_t> kept;
  for (size_t i : order) {
    // Only the best priority stays in play: a "720p" copy of priority 0 is preferred to a "4K"
    // copy of priority 1.
    if (candidates[i].priority == bestPriority) kept.push_back(i);
  }
  if (preferredQuality && !preferredQuality->empty()) {
    std::vector<size_t> family;
    for (size_t i : kept) {
      if (matchesQualityFamily(preferredQuality, resolvedLabel(candidates[i]))) family.push_back(i);
    }
    // With no family member, bestOf gives none and the choice widens to all kept copies.
    if (auto best = bestOf(candidates, family)) return best;
  }
  return bestOf(candidates, kept);
}

std::vector<std::string> sourcesWithMultipleVersions(const std::vector<std::string>& sourceIds) {
  std::vector<std::string> seen;
  std::vector<std::string> repeated;
  for (const auto& id : sourceIds) {
    if (id.empty()) continue;
    if (std::find(seen.begin(), seen.end(), id) == seen.end()) {
      seen.push_back(id);
    } else if (std::find(repeated.begin(), repeated.end(), id) == repeated.end()) {
      repeated.push_back(id);
    }
  }
  // In order of first appearance.
  std::vector<std::string> result;
  // Walks `seen` because `repeated` is ordered by second occurrence: for a, b, b, a it holds b, a,
  // while the result is a, b.
  for (const auto& id : seen) {
    if (std::find(repeated.begin(), repeated.end(), id) != repeated.end()) result.push_back(id);
  }
  return result;
}

}  // namespace ombrix
