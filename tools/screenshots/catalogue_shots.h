#pragma once

#include "profile_shots.h"

namespace ombrix {

// The catalogue's grids and rows: the browse view with its genre chips, the
// recently-added page, the live list of a category and a category row, at
// 1280×800 and 500×900, then on TV at 1920×1080.
bool shootCatalogueViews(const ShootFile& shoot);

}  // namespace ombrix
