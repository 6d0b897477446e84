/*
 * Gives every variant a label and tells equal labels apart in three passes: by qualifier, by
 * fallback, then by what is distinctive in the raw name. Each pass regroups the labels the one
 * before it left, so only those still shared are changed. Where no pass finds a difference, labels
 * stay equal. The result has one label per entry, in the same order.
 */
#include "core/sources/m3u/variant_labels.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <set>

#include "base/text/ecma_regex.h"

namespace ombrix {

namespace {

const QRegularExpression& tokenSplitRegex() {
  // A run of separators counts as one, so "Show.S01 - FR" splits into Show, S01 and FR.
  static const QRegularExpression re = ecmaRegex(QStringLiteral("(?:\\s|[|\\[\\]()._\\-\u00B7])+"));
  return re;
}

const QRegularExpression& redundantTokenRegex() {
  // Anchored at both ends, so only a whole token is redundant: "HD" is dropped, "HDTV" is kept.
  static const QRegularExpression re = ecmaRegex(
      QStringLiteral("^(FHD|UHD|HD|SD|LQ|HQ|4K|2160P|1080P|720P|480P|HEVC|X265|X264|H265|H264|"
                     "HDR10\\+?|HDR|DV|SDR|TRUEFRENCH|VOSTFR|VOST|MULTI|VFF|VFQ|VFI|VF|VO)$"),
      true);
  return re;
}

QStringList tokensOf(const std::string& text) {
  return QString::fromStdString(text).split(tokenSplitRegex(), Qt::SkipEmptyParts);
}

// Positions sharing one non-empty label, groups of two or more, in order of
// the label's first occurrence.
std::vector<std::vector<size_t>> collisionGroups(const std::vector<std::string>& labels) {
  std::vector<std::vector<size_t>> groups;
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].empty()) continue;
    const auto [it, inserted] = index.try_emplace(labels[i], groups.size());
    if (inserted) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  // Single groups are removed only at the end, because `index` holds positions in `groups` while
  // it is being filled.
  std::erase_if(groups, [](const auto& g) { return g.size() < 2; });
  return groups;
}

}  // namespace

std::string _rawNameResidue(const std::string& rawName,
                            const std::vector<std::string>& groupRawNames) {
  bool first = true;
  QSet<QString> common;
  for (const auto& other : groupRawNames) {
    // Copies of the name itself are skipped, since they would make all its words common. If
    // nothing else is left, `first` stays true and the residue is empty.
    if (other == rawName) continue;
    QSet<QString> tokens;
    for (const QString& t : tokensOf(other)) tokens.insert(t.toUpper());
    if (first) {
      common = tokens;
      first = false;
    } else {
      common.intersect(tokens);
    }
  }
  if (first) return {};
  QStringList kept;
  for (const QString& t : tokensOf(rawName)) {
    // For "Film FR 1080p" beside "Film EN 1080p", "Film" and "1080p" are shared, which leaves
    // "FR". The comparison ignores case, but kept words retain their spelling.
    if (common.contains(t.toUpper()) || redundantTokenRegex().match(t).hasMatch()) continue;
    kept << t;
  }
  QString residue = ecmaTrim(kept.join(u' '));
  if (residue.size() > 20) {
    // Room is left for the ellipsis, so the result has at most 20 UTF-16 units.
    residue = residue.left(19);
    while (!residue.isEmpty() && residue.back().isSpace()) residue.chop(1);
    residue += QChar(0x2026);
  }
  return residue.toStdString();
}

std::vector<std::string> buildVariantLabels(const std::vector<VariantLabelEntry>& entries) {
  std::vector<std::string> labels;
  labels.reserve(entries.size());
  for (const auto& e : entries) labels.push_back(!e.label.empty() ? e.label : e.fallback);

  // Colliding labels first take their qualifier, where the qualifiers differ.
  for (const auto& group : collisionGroups(labels)) {
    // No qualifier is a value of its own, so an entry without one can be told from an entry that
    // has one.
    std::set<std::optional<std::string>> values;
    for (const size_t i : group) values.insert(entries[i].qualifier);
    if (values.size() < 2) continue;
    for (const size_t i : group) {
      const auto& q = entries[i].qualifier;
      const std::string text = q ? labels[i] + " \u00B7 " + *q : labels[i];
      if (!text.empty()) labels[i] = text;
    }
  }
  // Still colliding: the fallback, where every one has its own.
  for (const auto& group : collisionGroups(labels)) {
    std::set<std::string> values;
    bool anyEmpty = false;
    for (const size_t i : group) {
      values.insert(entries[i].fallback);
      anyEmpty = anyEmpty || entries[i].fallback.empty();
    }
    // Two different fallbacks are enough: with A, A and B the whole group takes them, and the two
    // A go on to the next pass.
    if (values.size() < 2 || anyEmpty) continue;
    for (const size_t i : group) labels[i] = entries[i].fallback;
  }
  // Still colliding: what is left of the raw name.
  for (const auto& group : collisionGroups(labels)) {
    std::set<QString> values;
    std::vector<std::string> rawNames;
    for (const size_t i : group) {
      values.insert(QString::fromStdString(entries[i].rawName).toUpper());
      rawNames.push_back(entries[i].rawName);
    }
    // Raw names that differ only in case would leave no residue, so the group keeps its labels.
    if (values.size() < 2) continue;
    std::vector<std::string> updated;
    for (const size_t i : group) {
      const std::string residue = _rawNameResidue(entries[i].rawName, rawNames);
      updated.push_back(residue.empty()     ? labels[i]
                        : labels[i].empty() ? residue
                                            : labels[i] + " \u00B7 " + residue);
    }
    for (size_t k = 0; k < group.size(); ++k) labels[group[k]] = updated[k];
  }
  return labels;
}

}  // namespace ombrix
