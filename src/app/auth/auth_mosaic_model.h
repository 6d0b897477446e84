#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QStringList>

#include "app/auth/auth_mosaic_wall.h"

namespace ombrix {

// The poster wall for QML: one row per tile (position and size in the
// untransformed box, backing tone, poster address) and the fade over it.
// The view binds its box size, the device pixel ratio, the reading
// direction, the brightness and the poster list; any change recomputes the
// tiles (rows keep their delegates while their number stays the same).
//
// Thread affinity: the UI thread.
class AuthMosaicModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY inputChanged)
  Q_PROPERTY(int minTiles READ minTiles WRITE setMinTiles NOTIFY inputChanged)
  Q_PROPERTY(double boxWidth READ boxWidth WRITE setBoxWidth NOTIFY inputChanged)
  Q_PROPERTY(double boxHeight READ boxHeight WRITE setBoxHeight NOTIFY inputChanged)
  Q_PROPERTY(
      double devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY inputChanged)
  Q_PROPERTY(QStringList posters READ posters WRITE setPosters NOTIFY inputChanged)
  Q_PROPERTY(ombrix::auth_mosaic::Alignment alignment READ alignment WRITE setAlignment NOTIFY
                 inputChanged)
  Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY inputChanged)
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputChanged)

  Q_PROPERTY(int tileCount READ tileCount NOTIFY wallChanged)
  Q_PROPERTY(int decodeWidth READ decodeWidth NOTIFY wallChanged)
  Q_PROPERTY(double tilt READ tilt CONSTANT)  // degrees
  Q_PROPERTY(double wallScale READ wallScale CONSTANT)
  Q_PROPERTY(double cornerRadius READ cornerRadius CONSTANT)
  Q_PROPERTY(ombrix::auth_mosaic::FadeKind fadeKind READ fadeKind NOTIFY wallChanged)
  Q_PROPERTY(bool fadeTowardsLeft READ fadeTowardsLeft NOTIFY wallChanged)
  // Opacities of the page background at the fade's stops (positions below).
  Q_PROPERTY(QList<double> fadeOpacities READ fadeOpacities NOTIFY wallChanged)
  Q_PROPERTY(QList<double> fadePositions READ fadePositions NOTIFY wallChanged)
  Q_PROPERTY(double fadeRadius READ fadeRadius NOTIFY wallChanged)
  // The wall's clip inside the box, in logical pixels.
  Q_PROPERTY(double clipX READ clipX NOTIFY wallChanged)
  Q_PROPERTY(double clipY READ clipY NOTIFY wallChanged)
  Q_PROPERTY(double clipWidth READ clipWidth NOTIFY wallChanged)
  Q_PROPERTY(double clipHeight READ clipHeight NOTIFY wallChanged)

 public:
  enum Role { TileX = Qt::UserRole + 1, TileY, TileWidth, TileHeight, Tone, Poster };

  explicit AuthMosaicModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int columns() const { return in_.columns; }
  int minTiles() const { return in_.minTiles; }
  double boxWidth() const { return in_.width; }
  double boxHeight() const { return in_.height; }
  double devicePixelRatio() const { return in_.devicePixelRatio; }
  QStringList posters() const { return posters_; }
  AuthMosaicAlignment alignment() const { return alignment_; }
  bool rightToLeft() const { return rightToLeft_; }
  bool dark() const { return dark_; }
  void setColumns(int v);
  void setMinTiles(int v);
  void setBoxWidth(double v);
  void setBoxHeight(double v);
  void setDevicePixelRatio(double v);
  void setPosters(const QStringList& v);
  void setAlignment(AuthMosaicAlignment v);
  void setRightToLeft(bool v);
  void setDark(bool v);

  int tileCount() const { return static_cast<int>(wall_.tiles.size()); }
  int decodeWidth() const { return wall_.decodeWidth; }
  double tilt() const;
  double wallScale() const { return AuthMosaicWall::kScale; }
  double cornerRadius() const { return AuthMosaicWall::kCornerRadius; }
  AuthMosaicFade::Kind fadeKind() const { return fade_.kind; }
  bool fadeTowardsLeft() const { return fade_.towardsLeft; }
  QList<double> fadeOpacities() const;
  QList<double> fadePositions() const;
  double fadeRadius() const { return fade_.radius; }
  double clipX() const { return clip().x(); }
  double clipY() const { return clip().y(); }
  double clipWidth() const { return clip().width(); }
  double clipHeight() const { return clip().height(); }

  const AuthMosaicWall& wall() const { return wall_; }

 signals:
  void inputChanged();
  void wallChanged();

 private:
  void recompute();
  QRectF clip() const { return fade_.edge.getClip(QSizeF(in_.width, in_.height)); }

  AuthMosaicWallInput in_;
  QStringList posters_;
  AuthMosaicAlignment alignment_ = AuthMosaicAlignment::none;
  bool rightToLeft_ = false;
  bool dark_ = true;
  AuthMosaicWall wall_;
  AuthMosaicFade fade_;
};

}  // namespace ombrix
