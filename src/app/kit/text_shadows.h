#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointF>

namespace ombrix {

// The shadows a text or a font icon casts, each a colour, an offset and a
// blur radius. Views draw them as copies of the text behind it
// (`ShadowCopies`): a sharp shadow is one copy at its offset; a blurred one
// samples the blur with nine, at its offset and on a ring one spread of the
// blur around it (sigma = 0.577 × radius + 0.5), which share the shadow's
// opacity: a fifth at the offset, a tenth on each point of the ring.
// QML: `property textShadows shadows`.
struct TextShadows {
  Q_GADGET
  QML_VALUE_TYPE(textShadows)
  Q_PROPERTY(int copyCount READ copyCount CONSTANT)

 public:
  struct Shadow {
    QColor color;
    QPointF offset;
    qreal blur = 0;
    friend bool operator==(const Shadow&, const Shadow&) = default;
  };
  std::vector<Shadow> shadows;

  int copyCount() const;
  // Where copy `index` (0 to `copyCount` − 1) lies, from the text, and its
  // colour.
  Q_INVOKABLE QPointF copyOffset(int index) const;
  Q_INVOKABLE QColor copyColor(int index) const;

  // The two shadows of white text and icons over a picture: black at 80 %
  // with a blur of 2, and black at 70 % (alpha 179) with a blur of 4, one
  // pixel down.
  static TextShadows overPicture();

  friend bool operator==(const TextShadows&, const TextShadows&) = default;

 private:
  struct Copy {
    QPointF offset;
    QColor color;
  };
  Copy copy(int index) const;
};

}  // namespace ombrix
