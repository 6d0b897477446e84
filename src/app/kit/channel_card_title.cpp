#include "app/kit/channel_card_title.h"

#include <cmath>

#include <QFontMetricsF>
#include <QTextLine>
#include <QTextOption>

// The text engine's elision and the Text item's glyph node, so that the
// title shortens and draws its lines exactly as a Text item does.
#include <QtGui/private/qfixed_p.h>
#include <QtGui/private/qtextengine_p.h>
#include <QtQuick/private/qquicktextnode_p.h>

namespace ombrix {

namespace {

// The ellipsis a Text item ends a shortened line with.
constexpr QChar kEllipsis(0x2026);

// How far a line height under 1 lifts the lines, which a Text item adds to
// its height; nothing for the factors of 1 and above the cards use.
qreal lineHeightOffset(const QFont& font, qreal factor) {
  if (factor >= 1) return 0;
  const qreal fontHeight = std::ceil(QFontMetricsF(font).height());
  return std::max<qreal>(0, static_cast<int>((1.0 - factor) * fontHeight));
}

// The text of the last shown line `line` of `shown`, cut with "…": the rest
// of the text runs on, or the line ends at a line break.
QString elidedLastLine(QTextLayout& layout, const QTextLine& line, const QString& shown,
                       const QFont& font, qreal width) {
  const int end = line.textStart() + line.textLength();
  if (shown.at(end - 1) != QChar::LineSeparator) {
    const QTextLine next = layout.createLine();
    return layout.engine()->elidedText(Qt::ElideRight, QFixed::fromReal(line.width()), 0,
                                       line.textStart(), line.textLength() + next.textLength());
  }
  QString elideText = shown.mid(line.textStart(), line.textLength());
  elideText[elideText.size() - 1] = kEllipsis;
  const QFontMetricsF metrics(font);
  if (metrics.horizontalAdvance(kEllipsis) + line.naturalTextWidth() >= width) {
    elideText = metrics.elidedText(elideText, Qt::ElideRight, width);
  }
  return elideText;
}

// The layout of the shortened last line, drawn at `top` in place of the one
// it replaces.
std::unique_ptr<QTextLayout> elidedLineLayout(const QFont& font, const QTextOption& option,
                                              const QString& text, qreal width, qreal top) {
  auto elided = std::make_unique<QTextLayout>();
  elided->setCacheEnabled(true);
  elided->setFont(font);
  elided->setTextOption(option);
  elided->setText(text);
  elided->beginLayout();
  QTextLine line = elided->createLine();
  line.setLineWidth(width);
  line.setPosition(QPointF(0, top));
  elided->endLayout();
  return elided;
}

}  // namespace

ChannelCardTitle::ChannelCardTitle(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
  layout_.setCacheEnabled(true);
}

ChannelCardTitle::~ChannelCardTitle() = default;

void ChannelCardTitle::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  relayout();
  emit textChanged();
}

void ChannelCardTitle::setFont(const QFont& font) {
  if (font == sourceFont_) return;
  sourceFont_ = font;
  font_ = font;
  // As a Text item: point sizes in half points.
  if (font_.pointSizeF() != -1) font_.setPointSizeF(std::round(font_.pointSizeF() * 2) / 2);
  relayout();
  emit fontChanged();
}

void ChannelCardTitle::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  contentChanged_ = true;
  update();
  emit colorChanged();
}

void ChannelCardTitle::setLineHeight(qreal factor) {
  if (factor == lineHeight_ || factor < 0) return;
  lineHeight_ = factor;
  relayout();
  emit lineHeightChanged();
}

void ChannelCardTitle::setMaximumLineCount(int lines) {
  lines = std::max(1, lines);
  if (lines == maximumLineCount_) return;
  maximumLineCount_ = lines;
  relayout();
  emit maximumLineCountChanged();
}

void ChannelCardTitle::componentComplete() {
  QQuickItem::componentComplete();
  relayout();
}

void ChannelCardTitle::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.width() != oldGeometry.width()) relayout();
}

// The lines a Text item lays out for plain text with `wrapMode: Text.Wrap`,
// `elide: Text.ElideRight` and `maximumLineCount` at the item's width, its
// height left free: lines wrap at word boundaries, the last allowed line
// anywhere; when the text goes on past it, that line is shortened to the
// width with an ellipsis, in a layout of its own.
void ChannelCardTitle::relayout() {
  if (!isComponentComplete()) return;
  contentChanged_ = true;
  update();
  const int wasLines = lineCount_;
  const bool wasTruncated = truncated_;
  elided_.reset();
  drawnLines_ = 0;
  lineCount_ = 0;
  truncated_ = false;

  const qreal width = this->width();
  if (text_.isEmpty() || width <= 0) {
    // One empty line's height, as a Text item keeps; nothing is drawn.
    layout_.clearLayout();
    truncated_ = !text_.isEmpty();
    const QFontMetricsF metrics(font_);
    setImplicitSize(0, std::ceil(metrics.height()) * lineHeight_ +
                           (text_.isEmpty() ? lineHeightOffset(font_, lineHeight_) : 0));
    if (lineCount_ != wasLines || truncated_ != wasTruncated) emit laidOut();
    return;
  }

  QString shown = text_;
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  if (layout_.text() != shown) layout_.setText(shown);
  if (layout_.font() != font_) layout_.setFont(font_);
  QTextOption option;
  option.setAlignment(shown.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setUseDesignMetrics(true);
  QTextOption lastLine = option;
  lastLine.setWrapMode(QTextOption::WrapAnywhere);
  layout_.setTextOption(option);

  layout_.beginLayout();
  // The lines kept so far, and all laid out.
  qreal height = 0;
  qreal natural = 0;
  QString elideText;
  int lines = 1;
  for (;; ++lines) {
    QTextLine line = layout_.createLine();
    if (!line.isValid()) {
      --lines;
      break;
    }
    const bool last = lines == maximumLineCount_;
    if (last) layout_.setTextOption(lastLine);
    line.setLineWidth(width);
    line.setPosition(QPointF(line.position().x(), natural));
    natural += line.height() * lineHeight_;
    if (last) layout_.setTextOption(option);

    const int end = line.textStart() + line.textLength();
    if (end >= shown.size()) {
      if (lines == 1 && line.naturalTextWidth() > line.width()) {
        // A single word wider than the item.
        truncated_ = true;
        elideText = layout_.engine()->elidedText(Qt::ElideRight, QFixed::fromReal(line.width()), 0,
                                                 line.textStart(), line.textLength());
      } else {
        height = natural;
      }
      break;
    }
    if (last) {
      truncated_ = true;
      elideText = elidedLastLine(layout_, line, shown, font_, width);
      break;
    }
    height = natural;
  }
  layout_.endLayout();
  const qreal naturalWidth = layout_.maximumWidth();
  lineCount_ = lines;
  drawnLines_ = lines;

  if (truncated_) {
    elided_ = elidedLineLayout(layout_.font(), option, elideText, width, height);
    drawnLines_ = lines - 1;
  }
  // The lines' height as first laid out: with a shortened last line, the
  // line it replaced.
  setImplicitSize(naturalWidth, natural + lineHeightOffset(font_, lineHeight_));
  if (lineCount_ != wasLines || truncated_ != wasTruncated) emit laidOut();
}

QSGNode* ChannelCardTitle::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  if (drawnLines_ == 0 && !elided_) {
    delete old;
    return nullptr;
  }
  auto* node = static_cast<QQuickTextNode*>(old);
  if (node && !contentChanged_) return node;
  if (!node) {
    node = new QQuickTextNode(this);
  } else {
    node->deleteContent();
  }
  contentChanged_ = false;
  node->setUseNativeRenderer(false);
  node->setRenderTypeQuality(-1);
  const QColor none;
  if (drawnLines_ > 0) {
    node->addTextLayout(QPointF(0, 0), &layout_, color_, QQuickText::Normal, none, none, none, none,
                        -1, -1, 0, drawnLines_);
  }
  if (elided_) node->addTextLayout(QPointF(0, 0), elided_.get(), color_);
  // The layouts' font caches were filled here, on the render thread: the UI
  // thread starts them afresh.
  layout_.engine()->resetFontEngineCache();
  if (elided_) elided_->engine()->resetFontEngineCache();
  return node;
}

}  // namespace ombrix
