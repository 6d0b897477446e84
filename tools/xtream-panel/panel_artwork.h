#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "panel_catalogue.h"

namespace ombrix::tools {

// The pictures a panel gives its items: a film's or a series' poster and
// backdrop, a channel's logo.
enum class PanelPicture { poster, backdrop, logo };

// The artwork of a catalogue, made with ffmpeg once into a folder of its own
// under `dir` (named after the catalogue's seed and sizes, so panels of one
// catalogue share it): a poster (300×450) and a backdrop (640×360) for each
// film and series and a logo (240×240) for each live channel, each in a
// colour of its own with the item's name drawn on it. One ffmpeg run per
// kind of picture; one maker at a time across processes (the others wait and
// find it made). Without ffmpeg, or when a run fails, the folder stays
// without that kind and `file` answers none for it.
class PanelArtwork {
 public:
  PanelArtwork(std::filesystem::path dir, const PanelCatalogue& catalogue);

  // The picture of the item at `index` (of the catalogue's list of `kind`);
  // none when the item has no such picture or it was not made.
  std::optional<std::filesystem::path> file(PanelKind kind, PanelPicture picture,
                                            uint64_t index) const;
  // Where this catalogue's artwork is kept.
  const std::filesystem::path& folder() const { return folder_; }

  // The lines a name is drawn in: words joined up to `width` characters a
  // line, at most `lines` lines (the last one takes the rest), with every
  // character ffmpeg's filter texts treat specially made a blank.
  static std::vector<std::string> lines(const std::string& name, size_t width, size_t lines);

 private:
  std::filesystem::path folder_;
};

}  // namespace ombrix::tools
