/*
 * Strips a profile's prefixes and suffixes from channel names and holds the rules in effect for
 * the process. Rules are lower-cased once at construction, and clean compares each pass of the
 * name with those copies. The current rules sit behind an atomic shared pointer, so a reader keeps
 * the object it loaded even after setCurrent puts another in its place.
 */
#include "models/rules/live_channel_name_rules.h"

#include <QString>
#include <algorithm>
#include <atomic>

#include "base/text/ecma_regex.h"

namespace ombrix {

namespace {

std::atomic<std::shared_ptr<const LiveChannelNameRules>>& currentRules() {
  static std::atomic<std::shared_ptr<const LiveChannelNameRules>> rules{
      std::make_shared<const LiveChannelNameRules>()};
  return rules;
}

}  // namespace

// The lowered lists are built from the members, not from the moved-from arguments, so `prefixes_`
// and `suffixes_` must stay declared before them.
LiveChannelNameRules::LiveChannelNameRules(std::vector<std::string> prefixes,
                                           std::vector<std::string> suffixes)
    : prefixes_(std::move(prefixes)),
      suffixes_(std::move(suffixes)),
      loweredPrefixes_(lowerRules(prefixes_)),
      loweredSuffixes_(lowerRules(suffixes_)) {}

std::vector<LiveChannelNameRules::Rule> LiveChannelNameRules::lowerRules(
    const std::vector<std::string>& rules) {
  std::vector<Rule> out;
  out.reserve(rules.size());
  for (const auto& rule : rules) {
    // An empty rule would match any text and cut nothing, and the loop in clean would never end.
    if (rule.empty()) continue;
    const QString text = QString::fromStdString(rule);
    out.push_back({text.toLower(), text.size()});
  }
  return out;
}

// Strips the longest rule that starts (or ends) the text, the first of equal
// length winning; false when none matches.
bool LiveChannelNameRules::stripLongest(QString& text, const std::vector<Rule>& rules,
                                        bool prefix) {
  const QString lowered = text.toLower();
  const Rule* best = nullptr;
  for (const auto& rule : rules) {
    const bool hit = prefix ? lowered.startsWith(rule.lowered) : lowered.endsWith(rule.lowered);
    if (hit && (best == nullptr || rule.lowered.size() > best->lowered.size())) best = &rule;
  }
  if (best == nullptr) return false;
  // Lower-casing can change the number of UTF-16 units, so the cut uses the length of the rule as
  // written, capped at the text's size.
  const qsizetype cut = std::min(best->length, text.size());
  text = ecmaTrim(prefix ? text.mid(cut) : text.left(text.size() - cut));
  return true;
}

std::string LiveChannelNameRules::clean(std::string_view name) const {
  QString text = ecmaTrim(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  if (!loweredPrefixes_.empty() || !loweredSuffixes_.empty()) {
    // With "FR:" and " HD" as rules, "FR: TF1 HD" becomes "TF1 HD" and then "TF1". Each hit
    // shortens the text, so the loop ends.
    while (stripLongest(text, loweredPrefixes_, true) ||
           stripLongest(text, loweredSuffixes_, false)) {
    }
  }
  if (text.isEmpty()) return std::string(name);
  return text.toStdString();
}

std::shared_ptr<const LiveChannelNameRules> LiveChannelNameRules::current() {
  return currentRules().load();
}

void LiveChannelNameRules::setCurrent(std::shared_ptr<const LiveChannelNameRules> rules) {
  // Null is replaced by empty rules, so current() never returns null.
  currentRules().store(rules ? std::move(rules) : std::make_shared<const LiveChannelNameRules>());
}

}  // namespace ombrix
