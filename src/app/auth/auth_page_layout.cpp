/*
 * Chooses between side panel, top strip and no mosaic; width is tested first, so a page with the
 * panel never gets the strip.
 */
#include "app/auth/auth_page_layout.h"

#include <algorithm>

namespace ombrix {

AuthPageLayout authPageLayout(const AuthPageLayoutInput& in) {
  AuthPageLayout out;
  const bool keyboardOpen = in.keyboardInset > 0;
  if (in.mosaic && in.width >= AuthPageLayout::kSideMosaicMinWidth) {
    out.sideMosaic = true;
    out.sideMosaicWidth = 0.47 * in.width;
  } else if (in.mosaic && in.height >= AuthPageLayout::kTopStripMinHeight && !keyboardOpen) {
    out.topStrip = true;
    // A height of 700 gives 105; 900 would give 135 and is held at 122.
    out.insetTop = std::clamp(0.15 * in.height, 82.0, 122.0);
    out.alignTop = true;
  }
  return out;
}

}  // namespace ombrix
