#pragma once

#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// Prefixes and suffixes that a profile strips from live channel names
// ("FR:", " HD"). Immutable.
class LiveChannelNameRules {
 public:
  LiveChannelNameRules() = default;
  // Empty strings among the rules are ignored.
  LiveChannelNameRules(std::vector<std::string> prefixes, std::vector<std::string> suffixes);

  const std::vector<std::string>& prefixes() const { return prefixes_; }
  const std::vector<std::string>& suffixes() const { return suffixes_; }

  // Trims the name, then strips the longest matching prefix (case-insensitive)
  // again and again, and only when none matches the longest matching suffix,
  // until neither matches. A name that cleans to nothing is returned as given.
  std::string clean(std::string_view name) const;

  // The process-wide rules in effect; empty until the live settings set them.
  // Both calls may be made from any thread.
  static std::shared_ptr<const LiveChannelNameRules> current();
  static void setCurrent(std::shared_ptr<const LiveChannelNameRules> rules);

 private:
  struct Rule {
    QString lowered;
    qsizetype length = 0;  // of the rule as written, in UTF-16 units
  };
  static std::vector<Rule> lowerRules(const std::vector<std::string>& rules);
  static bool stripLongest(QString& text, const std::vector<Rule>& rules, bool prefix);

  std::vector<std::string> prefixes_;
  std::vector<std::string> suffixes_;
  std::vector<Rule> loweredPrefixes_;
  std::vector<Rule> loweredSuffixes_;
};

}  // namespace ombrix
