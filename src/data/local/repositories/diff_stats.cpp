/*
 * Renders the outcome of a catalogue write as one line of text, naming guarded content types only
 * when there are some.
 */
#include "data/local/repositories/diff_stats.h"

namespace ombrix {

std::string DiffStats::toString() const {
  std::string s = "DiffStats(inserted: " + std::to_string(inserted) +
                  ", updated: " + std::to_string(updated) + ", deleted: " + std::to_string(deleted);
  // `sourceWasEmpty` and the id mappings are left out of the text.
  if (!wipeGuarded.empty()) {
    s += ", wipeGuarded: [";
    for (size_t i = 0; i < wipeGuarded.size(); ++i) {
      if (i) s += ", ";
      s += wipeGuarded[i];
    }
    s += "]";
  }
  return s + ")";
}

}  // namespace ombrix
