#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>
#include <QRectF>
#include <QString>

namespace ombrix {

class ChannelCardChromeUnderlay;

// The fixed parts of a poster card's artwork, drawn by one item (QML:
// `ChannelCardChrome`) in place of a dozen QML objects: a grid makes its
// cards in the frame a page arrives, so each object a card saves counts.
// The item is the artwork's box. Under its children it draws the shadow
// (when `shadow` is set; it reaches past the box) and the rounded
// background in the theme's card colour; over the children of negative
// `z` (the picture) it draws the placeholder glyph while there is no
// picture, the scrim along the lower edge and the rating pill (a star and
// the rating). Children of `z` 0 and above (the marks) lie over all of it.
//
// Every piece is a texture made once per window and shared by all cards
// (`channel_card_chrome.cpp`); only what changes makes a new one.
//
// Thread affinity: the UI thread; its scene-graph nodes on the render thread.
class ChannelCardChrome : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool shadow READ shadow WRITE setShadow NOTIFY changed FINAL)
  Q_PROPERTY(qreal scrimHeight READ scrimHeight WRITE setScrimHeight NOTIFY changed FINAL)
  Q_PROPERTY(bool showRating READ showRating WRITE setShowRating NOTIFY changed FINAL)
  Q_PROPERTY(QString ratingText READ ratingText WRITE setRatingText NOTIFY changed FINAL)
  // The pill's distance above the lower edge.
  Q_PROPERTY(qreal ratingBottom READ ratingBottom WRITE setRatingBottom NOTIFY changed FINAL)
  // The item has an artwork address, and the status of its picture (the
  // values of Image.status): they choose the placeholder glyph.
  Q_PROPERTY(bool hasArtwork READ hasArtwork WRITE setHasArtwork NOTIFY changed FINAL)
  Q_PROPERTY(int artworkStatus READ artworkStatus WRITE setArtworkStatus NOTIFY changed FINAL)
  // The glyph drawn in the centre; empty once the picture is shown.
  Q_PROPERTY(QString placeholderGlyph READ placeholderGlyph NOTIFY changed FINAL)
  // Where the rating pill lies in the item; empty without one.
  Q_PROPERTY(QRectF ratingRect READ ratingRect NOTIFY changed FINAL)

 public:
  static constexpr qreal kRadius = 12;
  static constexpr qreal kShadowRadius = 14;
  static constexpr qreal kRatingRadius = 8;
  static constexpr int kGlyphPixels = 28;
  static constexpr int kStarPixels = 14;
  static constexpr int kRatingPixels = 11;

  explicit ChannelCardChrome(QQuickItem* parent = nullptr);

  bool shadow() const { return shadow_; }
  void setShadow(bool shadow);
  qreal scrimHeight() const { return scrimHeight_; }
  void setScrimHeight(qreal height);
  bool showRating() const { return showRating_; }
  void setShowRating(bool show);
  QString ratingText() const { return ratingText_; }
  void setRatingText(const QString& text);
  qreal ratingBottom() const { return ratingBottom_; }
  void setRatingBottom(qreal bottom);
  bool hasArtwork() const { return hasArtwork_; }
  void setHasArtwork(bool has);
  int artworkStatus() const { return artworkStatus_; }
  void setArtworkStatus(int status);

  QString placeholderGlyph() const;
  QRectF ratingRect() const;

  // The size of the rating pill for `text`, as the card's layout gives it:
  // the star, 3 px, the text, with 5 px either side and 2 px above and below.
  static QSizeF ratingSize(const QString& text);

 signals:
  void changed();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  friend class ChannelCardChromeUnderlay;
  void changedAbove();
  void changedUnder();

  ChannelCardChromeUnderlay* underlay_;
  bool shadow_ = true;
  qreal scrimHeight_ = 60;
  bool showRating_ = false;
  QString ratingText_;
  qreal ratingBottom_ = 6;
  bool hasArtwork_ = false;
  int artworkStatus_ = 0;
};

}  // namespace ombrix
