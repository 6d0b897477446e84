#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// One variant of a title to label.
struct VariantLabelEntry {
  std::string label;                     // quality label, may be empty
  std::optional<std::string> qualifier;  // e.g. the release-language tag
  std::string rawName;                   // the variant's name as the source writes it
  std::string fallback;                  // second description (category name), may be empty
};

// One short label per entry, same order: the quality (or fallback), then,
// only where labels collide, the qualifier, the fallback or what is left of
// the raw name once the words shared with the other colliding names and
// quality/codec/language words are removed ("1080p · Paris"). Pure.
std::vector<std::string> buildVariantLabels(const std::vector<VariantLabelEntry>& entries);

// The words of `rawName` that the other names of its group do not all share,
// without quality, codec and language words; at most 20 characters.
std::string _rawNameResidue(const std::string& rawName,
                            const std::vector<std::string>& groupRawNames);

}  // namespace ombrix
