/*
 * Presents the computed poster wall and its fade to QML as a list model. Each setter ignores an
 * unchanged value and otherwise stores it and calls recompute, which derives tiles and fade afresh
 * from all inputs. The rows and the output properties read that stored result, so it has to be
 * replaced together with the matching model signals.
 */
#include "app/auth/auth_mosaic_model.h"

#include <numbers>

namespace ombrix {

AuthMosaicModel::AuthMosaicModel(QObject* parent) : QAbstractListModel(parent) {
  // The default box is 0 × 0 and yields no tiles, so only the fade needs a first value.
  fade_ = authMosaicFade(alignment_, rightToLeft_, dark_);
}

int AuthMosaicModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : tileCount();
}

QVariant AuthMosaicModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= tileCount()) return {};
  const AuthMosaicTile& tile = wall_.tiles[static_cast<size_t>(index.row())];
  switch (role) {
    case TileX:
      return tile.x;
    case TileY:
      return tile.y;
    case TileWidth:
      return tile.width;
    case TileHeight:
      return tile.height;
    case Tone:
      return tile.tone;
    case Poster:
      return QString::fromStdString(tile.poster);
    default:
      return {};
  }
}

QHash<int, QByteArray> AuthMosaicModel::roleNames() const {
  return {{TileX, "tileX"},           {TileY, "tileY"}, {TileWidth, "tileWidth"},
          {TileHeight, "tileHeight"}, {Tone, "tone"},   {Poster, "poster"}};
}

void AuthMosaicModel::setColumns(int v) {
  if (in_.columns == v) return;
  in_.columns = v;
  recompute();
}
void AuthMosaicModel::setMinTiles(int v) {
  if (in_.minTiles == v) return;
  in_.minTiles = v;
  recompute();
}
void AuthMosaicModel::setBoxWidth(double v) {
  if (in_.width == v) return;
  in_.width = v;
  recompute();
}
void AuthMosaicModel::setBoxHeight(double v) {
  if (in_.height == v) return;
  in_.height = v;
  recompute();
}
void AuthMosaicModel::setDevicePixelRatio(double v) {
  // A ratio of zero or less is dropped and the last good one stays, since the decode width is
  // scaled by it.
  if (in_.devicePixelRatio == v || v <= 0) return;
  in_.devicePixelRatio = v;
  recompute();
}
void AuthMosaicModel::setPosters(const QStringList& v) {
  if (posters_ == v) return;
  // The list is held twice, as QStringList for the comparison and the getter and as std::string
  // for the wall; both must change together.
  posters_ = v;
  in_.posters.clear();
  in_.posters.reserve(static_cast<size_t>(v.size()));
  for (const QString& p : v) in_.posters.push_back(p.toStdString());
  recompute();
}
void AuthMosaicModel::setAlignment(AuthMosaicAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  recompute();
}
void AuthMosaicModel::setRightToLeft(bool v) {
  if (rightToLeft_ == v) return;
  rightToLeft_ = v;
  recompute();
}
void AuthMosaicModel::setDark(bool v) {
  if (dark_ == v) return;
  dark_ = v;
  recompute();
}

// -0.115 radians come out as about -6.6 degrees.
double AuthMosaicModel::tilt() const { return AuthMosaicWall::kTilt * 180.0 / std::numbers::pi; }

// Entry n belongs to entry n of fadePositions, as both walk the same stops.
QList<double> AuthMosaicModel::fadeOpacities() const {
  QList<double> out;
  for (const auto& s : fade_.stops) out.push_back(s.opacity);
  return out;
}

QList<double> AuthMosaicModel::fadePositions() const {
  QList<double> out;
  for (const auto& s : fade_.stops) out.push_back(s.position);
  return out;
}

void AuthMosaicModel::recompute() {
  // Handlers of this signal see the new input but still the previous tiles and fade; wallChanged
  // follows once both are replaced.
  emit inputChanged();
  AuthMosaicWall next = authMosaicWall(in_);
  fade_ = authMosaicFade(alignment_, rightToLeft_, dark_);
  // With 4 columns and a height of 600, widening from 800 to 810 keeps 20 tiles and only refreshes
  // them; 820 needs just 16 and resets the model.
  if (next.tiles.size() == wall_.tiles.size()) {
    wall_ = std::move(next);
    // An empty wall has no valid first or last index to report.
    if (!wall_.tiles.empty()) emit dataChanged(index(0), index(tileCount() - 1));
  } else {
    beginResetModel();
    wall_ = std::move(next);
    endResetModel();
  }
  emit wallChanged();
}

}  // namespace ombrix
