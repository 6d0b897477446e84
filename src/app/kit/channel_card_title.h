#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QQuickItem>
#include <QString>
#include <QTextLayout>

namespace ombrix {

// A poster card's title (QML: `ChannelCardTitle`): plain text wrapped at
// word boundaries (anywhere when a word is wider than the item) over at most
// `maximumLineCount` lines, the last line shortened with an ellipsis when
// the text goes on, each line `lineHeight` times the font's line high, the
// lines from the item's top. It lays out and draws as a Text item with those
// settings (left aligned, right for right-to-left text), in one pass and
// without the Text's general machinery: a grid makes a row of cards inside
// the frame a page arrives in, and the title was the most costly piece of a
// card to make. The item's implicit height is the laid out lines' height;
// its width is set by the card.
//
// Thread affinity: the UI thread; its scene-graph node on the render thread.
class ChannelCardTitle : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
  Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged FINAL)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
  // Each line's height as a factor of the font's.
  Q_PROPERTY(qreal lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged FINAL)
  Q_PROPERTY(int maximumLineCount READ maximumLineCount WRITE setMaximumLineCount NOTIFY
                 maximumLineCountChanged FINAL)
  // The lines shown, and whether the text went on past them.
  Q_PROPERTY(int lineCount READ lineCount NOTIFY laidOut FINAL)
  Q_PROPERTY(bool truncated READ truncated NOTIFY laidOut FINAL)

 public:
  explicit ChannelCardTitle(QQuickItem* parent = nullptr);
  ~ChannelCardTitle() override;

  QString text() const { return text_; }
  void setText(const QString& text);
  QFont font() const { return sourceFont_; }
  void setFont(const QFont& font);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  qreal lineHeight() const { return lineHeight_; }
  void setLineHeight(qreal factor);
  int maximumLineCount() const { return maximumLineCount_; }
  void setMaximumLineCount(int lines);
  int lineCount() const { return lineCount_; }
  bool truncated() const { return truncated_; }

 signals:
  void textChanged();
  void fontChanged();
  void colorChanged();
  void lineHeightChanged();
  void maximumLineCountChanged();
  void laidOut();

 protected:
  void componentComplete() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

 private:
  void relayout();

  QString text_;
  QFont sourceFont_;
  // The font laid out: the given one with its point size in half points.
  QFont font_;
  QColor color_ = Qt::black;
  qreal lineHeight_ = 1;
  int maximumLineCount_ = 1;

  QTextLayout layout_;
  // The last line shortened with its ellipsis, while the text goes on.
  std::unique_ptr<QTextLayout> elided_;
  // Lines of `layout_` drawn (the elided line replaces the one after).
  int drawnLines_ = 0;
  int lineCount_ = 0;
  bool truncated_ = false;
  bool contentChanged_ = true;
};

}  // namespace ombrix
