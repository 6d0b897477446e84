#pragma once

// Stand-in Xtream panels of the sizes the sync tests share (only for tests
// that link the stand-in panel).
#include "xtream_panel.h"

namespace ombrix::test {

// A few items of each kind in two categories: quick whole syncs.
inline tools::XtreamPanelOptions tinyPanel() {
  tools::XtreamPanelOptions o;
  o.liveCount = 6;
  o.movieCount = 6;
  o.seriesCount = 3;
  o.categoryCount = 2;
  return o;
}

// Enough items for batching and progress to show.
inline tools::XtreamPanelOptions smallPanel() {
  tools::XtreamPanelOptions o;
  o.liveCount = 60;
  o.movieCount = 60;
  o.seriesCount = 20;
  return o;
}

}  // namespace ombrix::test
