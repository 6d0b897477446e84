#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMovie>
#include <QQuickPaintedItem>
#include <QString>

#include <QCoro/QCoroTask>

namespace ombrix {

// The picture of a profile avatar value, drawn to fill the item (square)
// with rounded corners; `phase` tells the view what to draw instead while
// there is no picture (the spinner, or the icon tile).
//
// Own avatars come from the application's SVG files; addresses and
// generated avatars are downloaded (generated ones of the picker's grid,
// `grid`, through the disk image cache; every other view downloads again and
// keeps its picture only while it lives). A value that names no picture,
// and every failure, ends in the icon tile; nothing is reported.
//
// Changing the size or the radius never downloads again; a new address, or
// turning `animate` on or off, does. A download that ends after its address
// is no longer current is dropped.
//
// Thread affinity: the UI thread.
class ProfileAvatarPicture : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The avatar value; `hasValue` false stands for an absent value.
  Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(bool hasValue READ hasValue WRITE setHasValue NOTIFY valueChanged)
  // A raster picture plays all its frames (else only its first frame is
  // kept, decoded within 512 × 512 pixels).
  Q_PROPERTY(bool animate READ animate WRITE setAnimate NOTIFY valueChanged)
  Q_PROPERTY(bool grid READ grid WRITE setGrid NOTIFY valueChanged)
  // The corner radius; negative: 20 % of the size.
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
  // The profile's name (empty: none) and kind, for the icon tile.
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY valueChanged)
  Q_PROPERTY(bool kids READ kids WRITE setKids NOTIFY valueChanged)
  // The icon tile of the value: its glyph and colour.
  Q_PROPERTY(QString fallbackGlyph READ fallbackGlyph NOTIFY valueChanged)
  Q_PROPERTY(QColor fallbackColor READ fallbackColor NOTIFY valueChanged)
  // The profile tile's background (kids rose or the option's colour, lightened).
  Q_PROPERTY(QColor tileColor READ tileColor NOTIFY valueChanged)
  Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
  // The number of downloads this item started (tests).
  Q_PROPERTY(int fetches READ fetches NOTIFY phaseChanged)

 public:
  enum class Phase { Picture, Loading, Fallback };
  Q_ENUM(Phase)

  explicit ProfileAvatarPicture(QQuickItem* parent = nullptr);
  ~ProfileAvatarPicture() override;

  QString value() const { return value_; }
  void setValue(const QString& value);
  bool hasValue() const { return hasValue_; }
  void setHasValue(bool has);
  bool animate() const { return animate_; }
  void setAnimate(bool animate);
  bool grid() const { return grid_; }
  void setGrid(bool grid);
  QString name() const { return name_; }
  void setName(const QString& name);
  bool kids() const { return kids_; }
  void setKids(bool kids);
  QString fallbackGlyph() const;
  QColor fallbackColor() const;
  QColor tileColor() const;
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  Phase phase() const { return phase_; }
  int fetches() const { return fetches_; }
  // The resolved address (empty for own and icon-tile values).
  QString imageUrl() const { return QString::fromStdString(imageUrl_.value_or("")); }

  void paint(QPainter* painter) override;

 signals:
  void valueChanged();
  void radiusChanged();
  void phaseChanged();

 protected:
  void classBegin() override;
  void componentComplete() override;

 private:
  void resolve();
  void setPhase(Phase phase);
  void clearPicture();
  // Plays `bytes` when they decode; false otherwise.
  bool startMovie(std::string bytes);
  QCoro::Task<void> fetch(std::string url, int generation);

  std::optional<std::string> valueOrNone() const;
  std::optional<std::string> nameOrNone() const;

  QString value_;
  QString name_;
  bool kids_ = false;
  bool hasValue_ = true;
  bool animate_ = false;
  bool grid_ = false;
  qreal radius_ = -1;
  Phase phase_ = Phase::Fallback;
  int fetches_ = 0;
  bool resolvedAnimate_ = false;
  bool complete_ = true;  // false between classBegin and componentComplete
  std::optional<std::string> imageUrl_;
  int generation_ = 0;
  // What is drawn: SVG bytes (drawn at the item's size), a decoded first
  // frame, or (with `animate`) the whole raster image playing.
  std::string svg_;
  QImage frame_;
  QByteArray animated_;
  std::unique_ptr<QBuffer> animatedBuffer_;
  std::unique_ptr<QMovie> movie_;
  QImage svgCache_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
