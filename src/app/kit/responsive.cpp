#include "app/kit/responsive.h"

#include <algorithm>

#include "core/platform/platform_utils.h"

namespace ombrix {

qreal Responsive::horizontalPadding(qreal width) {
  if (PlatformUtils::isTVCached()) return 48;
  const qreal p = std::clamp((width - 600) / 600, 0.0, 1.0);
  return 16 + 32 * p;
}

}  // namespace ombrix
