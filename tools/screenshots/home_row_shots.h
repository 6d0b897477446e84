#pragma once

#include <string>

#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include "models/channel.h"
#include "profile_shots.h"

namespace ombrix {

// A generated picture of `size` in one hue under `dir`, as a file URL.
std::string homeShotArtwork(const QTemporaryDir& dir, const QString& name, QSize size, int hue);
// A title with generated poster and backdrop, a rating, a year and a plot.
Channel homeShotItem(const QTemporaryDir& dir, const std::string& id, const std::string& name,
                     const std::string& type, int hue);

// The home rows: content rows in the poster, wide and large styles (with a
// see-all), the continue-watching row in both variants, the lists row and
// the coming-soon sheet, wide and narrow; the rows once more on TV.
bool shootHomeRows(const ShootFile& shoot);

// The home hero: wide and compact with one and with five titles, both
// loading frames, and the TV form.
bool shootHomeHero(const ShootFile& shoot);

}  // namespace ombrix
