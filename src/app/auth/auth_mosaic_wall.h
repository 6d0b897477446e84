#pragma once

#include "app/kit/decorative_pieces.h"

#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace ombrix {

// The decorative poster wall behind the sign-in family of screens: the
// geometry of its tiles in an untransformed box, and the fade laid over it.
struct AuthMosaicWallInput {
  int columns = 4;
  int minTiles = 3;
  double width = 0;
  double height = 0;
  double devicePixelRatio = 1;
  std::vector<std::string> posters;  // image addresses; empty while loading or failed
};

struct AuthMosaicTile {
  double x = 0;  // in the wall's box; columns start above it (negative y)
  double y = 0;
  double width = 0;
  double height = 0;
  int index = 0;       // i + columns × j
  int tone = 0;        // index mod 3: which surface tone backs the tile
  std::string poster;  // empty: the backing alone
  bool operator==(const AuthMosaicTile&) const = default;
};

struct AuthMosaicWall {
  static constexpr double kTilt = -0.115;  // radians, about the centre
  static constexpr double kScale = 1.24;   // about the centre, after the tilt
  static constexpr double kCornerRadius = 9;

  int tilesPerColumn = 0;
  int decodeWidth = 0;                // device pixels the posters are decoded at
  std::vector<AuthMosaicTile> tiles;  // column by column; none when the box is too small
};

// Nothing when a column would be 8 wide or less, or the box 8 high or less.
AuthMosaicWall authMosaicWall(const AuthMosaicWallInput& in);

// The poster address for a decode width: above 342 device pixels the first
// "/t/p/w342/" becomes "/t/p/w500/"; otherwise the address is kept.
std::string authMosaicPosterAddress(std::string address, int decodeWidth);

// The wall's enumerations as QML sees them (`AuthMosaic.Alignment.end`).
namespace auth_mosaic {
Q_NAMESPACE
QML_NAMED_ELEMENT(AuthMosaic)
// Where the wall fades out. `end` is the reading direction's end side.
enum class Alignment { none, end, bottomCenter };
Q_ENUM_NS(Alignment)
// The shape of the fade.
enum class FadeKind { radial, horizontal, vertical };
Q_ENUM_NS(FadeKind)
}  // namespace auth_mosaic
using AuthMosaicAlignment = auth_mosaic::Alignment;

struct AuthMosaicFade {
  using Kind = auth_mosaic::FadeKind;
  Kind kind = Kind::radial;
  // Linear fades run from the side opposite the alignment (stop 0) to the
  // side it points to (opaque); `towardsLeft` flips a horizontal one.
  bool towardsLeft = false;
  struct Stop {
    double position;
    double opacity;  // of the page background colour
    bool operator==(const Stop&) const = default;
  };
  std::vector<Stop> stops;
  double radius = 0;  // radial: a share of the box's shorter side
  // The wall's clip: 1 % trimmed from the side the alignment points to,
  // nothing without an alignment.
  ArtworkFadeEdge edge;
};

AuthMosaicFade authMosaicFade(AuthMosaicAlignment alignment, bool rightToLeft, bool dark);

}  // namespace ombrix
