/*
 * Links local channels to guide channels in two steps: declare() indexes each guide channel by id,
 * folded id and folded display names, then targetIds() runs the local channels through _match(). A
 * lookup sees only what has been declared by then, so declarations come first. Ambiguous matches
 * give no result.
 */
#include "core/epg/xmltv_channel_matcher.h"

#include <QString>

#include "base/text/ascii_text.h"

namespace ombrix {

XmltvChannelMatcher::XmltvChannelMatcher(XmltvLocalNames namesByTvgId)
    : localNames_(std::move(namesByTvgId)) {}

std::string XmltvChannelMatcher::foldChannelText(std::string_view text) {
  // Other scripts need Unicode trimming and lower-casing; plain ASCII is folded bytewise without a
  // conversion. Inner blanks stay: " BBC One " becomes "bbc one".
  if (!isAsciiOnly(text)) {
    const QString folded =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toLower();
    return folded.toStdString();
  }
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isAsciiSpace(text[begin])) ++begin;
  while (end > begin && isAsciiSpace(text[end - 1])) --end;
  std::string out(text.substr(begin, end - begin));
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// "cnn.US" gives "us"; "cnn.usa" and "cnn.u2" give nothing.
std::optional<std::string> XmltvChannelMatcher::countrySuffix(std::string_view id) {
  if (id.size() < 3 || id[id.size() - 3] != '.') return std::nullopt;
  std::string out;
  for (size_t i = id.size() - 2; i < id.size(); ++i) {
    char c = id[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

void XmltvChannelMatcher::declare(const std::string& xmltvId,
                                  const std::vector<std::string>& displayNames) {
  declared_.insert(xmltvId);
  idsByFoldedId_[foldChannelText(xmltvId)].insert(xmltvId);
  for (const auto& name : displayNames) {
    std::string folded = foldChannelText(name);
    // A blank name would otherwise link unrelated channels.
    if (folded.empty()) continue;
    idsByName_[std::move(folded)].insert(xmltvId);
  }
}

std::optional<std::string> XmltvChannelMatcher::_match(
    const std::string& localId, const std::vector<std::string>& cleanedNames) const {
  if (declared_.count(localId)) return localId;
  if (auto it = idsByFoldedId_.find(foldChannelText(localId)); it != idsByFoldedId_.end()) {
    // If "CNN.us" and "cnn.US" are both declared, "Cnn.Us" matches neither, and names are not
    // tried.
    if (it->second.size() == 1) return *it->second.begin();
    return std::nullopt;
  }
  std::unordered_set<std::string> candidates;
  for (const auto& name : cleanedNames) {
    if (auto it = idsByName_.find(foldChannelText(name)); it != idsByName_.end()) {
      candidates.insert(it->second.begin(), it->second.end());
    }
  }
  if (const auto country = countrySuffix(localId)) {
    for (auto it = candidates.begin(); it != candidates.end();) {
      const auto own = countrySuffix(*it);
      // Only a differing country rules a candidate out; one without a suffix stays. For "news.us",
      // "a.uk" is dropped and "b.us" remains as the single match.
      if (own && *own != *country)
        it = candidates.erase(it);
      else
        ++it;
    }
  }
  if (candidates.size() == 1) return *candidates.begin();
  return std::nullopt;
}

XmltvTargetIds XmltvChannelMatcher::targetIds() const {
  XmltvTargetIds out;
  for (const auto& [localId, names] : localNames_) {
    if (auto xmltvId = _match(localId, names)) {
      // Several local channels may share one guide channel, so each entry is a list.
      auto& list = out[*xmltvId];
      bool listed = false;
      for (const auto& id : list) listed = listed || id == localId;
      if (!listed) list.push_back(localId);
    }
  }
  return out;
}

}  // namespace ombrix
