/*
 * Computes the poster wall's tiles and the fade over it from plain values, without state.
 * authMosaicWall divides the box into columns, shifts each one up by its own share of a pitch and
 * deals the posters out in turn. The decode width it finds also decides, through
 * authMosaicPosterAddress, which image size is requested. authMosaicFade is independent of the
 * tiles.
 */
#include "app/auth/auth_mosaic_wall.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace ombrix {

namespace {

// How far each column (by its index mod 6) is pushed up, in tile pitches.
constexpr std::array<double, 6> kColumnShift = {0.3, 0.72, 0.04, 0.52, 0.18, 0.64};
constexpr double kGap = 8;

}  // namespace

AuthMosaicWall authMosaicWall(const AuthMosaicWallInput& in) {
  AuthMosaicWall wall;
  // Must precede the division by the column count.
  if (in.columns <= 0) return wall;
  const double column = in.width / in.columns;
  if (column <= kGap || in.height <= kGap) return wall;
  const double pitch = 1.48 * column;
  // The two extra tiles make up for the upward shift of up to 0.72 pitch, which would otherwise
  // bare the bottom. At 800 × 600 with 4 columns the pitch is 296, so a column gets 3 + 2 = 5
  // tiles.
  wall.tilesPerColumn = std::max(in.minTiles, static_cast<int>(std::ceil(in.height / pitch)) + 2);
  // The factor equals kScale, by which the wall is enlarged. A 192 wide tile needs 239 pixels at
  // ratio 1, raised to 240, and 477 at ratio 2.
  const double decode = std::ceil(1.24 * (column - kGap) * in.devicePixelRatio);
  wall.decodeWidth = static_cast<int>(std::clamp(decode, 240.0, 500.0));

  const size_t posterCount = in.posters.size();
  wall.tiles.reserve(static_cast<size_t>(in.columns) * wall.tilesPerColumn);
  for (int i = 0; i < in.columns; ++i) {
    const double top = -kColumnShift[static_cast<size_t>(i) % kColumnShift.size()] * pitch;
    for (int j = 0; j < wall.tilesPerColumn; ++j) {
      AuthMosaicTile tile;
      tile.x = i * column + kGap / 2;
      tile.y = top + j * pitch;
      tile.width = column - kGap;
      tile.height = pitch - kGap;
      // Numbered across the columns although the vector is filled column by column. With 4 columns
      // of 5 tiles, i = 1 and j = 2 give index 9 but vector position 7; of 5 posters it takes
      // number 4, counted from 0.
      tile.index = i + in.columns * j;
      tile.tone = tile.index % 3;
      if (posterCount > 0) {
        tile.poster = authMosaicPosterAddress(
            in.posters[static_cast<size_t>(tile.index) % posterCount], wall.decodeWidth);
      }
      wall.tiles.push_back(std::move(tile));
    }
  }
  return wall;
}

std::string authMosaicPosterAddress(std::string address, int decodeWidth) {
  if (decodeWidth <= 342) return address;
  static constexpr std::string_view small = "/t/p/w342/";
  if (const auto at = address.find(small); at != std::string::npos) {
    address.replace(at, small.size(), "/t/p/w500/");
  }
  return address;
}

AuthMosaicFade authMosaicFade(AuthMosaicAlignment alignment, bool rightToLeft, bool dark) {
  AuthMosaicFade fade;
  switch (alignment) {
    case AuthMosaicAlignment::none:
      fade.kind = AuthMosaicFade::Kind::radial;
      fade.radius = 0.88;
      fade.stops = {{0.0, 0.63}, {1.0, 0.97}};
      // Returns early so the linear stops below do not replace the radial ones; `dark` and
      // `rightToLeft` have no effect here.
      return fade;
    case AuthMosaicAlignment::end:
      fade.kind = AuthMosaicFade::Kind::horizontal;
      fade.towardsLeft = rightToLeft;
      fade.edge = ArtworkFadeEdge{rightToLeft ? -1.0 : 1.0, 0.0};
      break;
    case AuthMosaicAlignment::bottomCenter:
      fade.kind = AuthMosaicFade::Kind::vertical;
      fade.edge = ArtworkFadeEdge{0.0, 1.0};
      break;
  }
  // Only the first stop depends on the brightness: a light page covers the wall more strongly
  // there.
  fade.stops = {{0.0, dark ? 0.18 : 0.48}, {0.54, 0.64}, {0.98, 1.0}};
  return fade;
}

}  // namespace ombrix
