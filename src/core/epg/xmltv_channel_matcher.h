#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ombrix {

// Local guide ids with the cleaned names of their channels, in the order of
// the local query.
using XmltvLocalNames = std::vector<std::pair<std::string, std::vector<std::string>>>;
// XMLTV channel id → the local guide ids it supplies, in local order.
using XmltvTargetIds = std::unordered_map<std::string, std::vector<std::string>>;

// Decides which XMLTV channel supplies the programmes of each local guide id:
// the same id; else the one id equal after trimming and lower-casing (none
// when several are); else the one channel whose display name equals one of
// the local channel's names (after the same folding), ignoring candidates of
// another country (".xx" suffix) than the local id's.
class XmltvChannelMatcher {
 public:
  explicit XmltvChannelMatcher(XmltvLocalNames namesByTvgId);

  void declare(const std::string& xmltvId, const std::vector<std::string>& displayNames);
  XmltvTargetIds targetIds() const;

  static std::string foldChannelText(std::string_view text);
  // The two letters of a trailing ".xx" (any case), lower-cased.
  static std::optional<std::string> countrySuffix(std::string_view id);

 private:
  std::optional<std::string> _match(const std::string& localId,
                                    const std::vector<std::string>& cleanedNames) const;

  XmltvLocalNames localNames_;
  std::unordered_set<std::string> declared_;
  std::unordered_map<std::string, std::unordered_set<std::string>> idsByFoldedId_;
  std::unordered_map<std::string, std::unordered_set<std::string>> idsByName_;
};

}  // namespace ombrix
