#pragma once

#include "profile_shots.h"

namespace ombrix {

// The home rows: content rows in the poster, wide and large styles (with a
// see-all), the continue-watching row in both variants, the lists row and
// the coming-soon sheet, wide and narrow; the rows once more on TV.
bool shootHomeRows(const ShootFile& shoot);

// The home hero: wide and compact with one and with five titles, both
// loading frames, and the TV form.
bool shootHomeHero(const ShootFile& shoot);

}  // namespace ombrix
