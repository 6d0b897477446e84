#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

class QQuickItem;

namespace ombrix {

// What an icon theme sets; what it leaves unset comes from the themes
// around it.
struct IconThemeData {
  std::optional<qreal> size;
  std::optional<QColor> color;
  std::optional<qreal> opacity;
  std::optional<bool> applyTextScaling;

  // These values over `outer`'s: each value set here wins on its own.
  IconThemeData over(const IconThemeData& outer) const;
  friend bool operator==(const IconThemeData&, const IconThemeData&) = default;
};

// How an icon drawn like a font icon shows.
struct IconLook {
  qreal size = 24;
  QColor color = Qt::black;
  friend bool operator==(const IconLook&, const IconLook&) = default;
};

// The look of an icon with the given `size` and `color` (each optional)
// under `theme`: the given size, else the theme's, else 24, times
// `textScale` when the theme asks for text scaling; the given colour, else
// the theme's, else black, its alpha times the theme's opacity (1 when the
// theme gives none).
IconLook iconLook(std::optional<qreal> size, std::optional<QColor> color,
                  const IconThemeData& theme, qreal textScale);

// `IconTheme.size`, `.color`, `.opacity` and `.applyTextScaling` of an
// item: the icon theme of everything below it (until an item below sets
// its own). Each value can be set alone; `undefined` unsets it again.
//
// Thread affinity: the UI thread.
class IconThemeAttached : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(qreal size READ size WRITE setSize RESET resetSize NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY changed)
  Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity RESET resetOpacity NOTIFY changed)
  Q_PROPERTY(bool applyTextScaling READ applyTextScaling WRITE setApplyTextScaling RESET
                 resetApplyTextScaling NOTIFY changed)

 public:
  explicit IconThemeAttached(QObject* owner);

  const IconThemeData& data() const { return data_; }
  // What is set here (24, black, 1 and false stand for unset values).
  qreal size() const { return data_.size.value_or(24); }
  void setSize(qreal size);
  void resetSize();
  QColor color() const { return data_.color.value_or(QColor(Qt::black)); }
  void setColor(const QColor& color);
  void resetColor();
  qreal opacity() const { return data_.opacity.value_or(1); }
  void setOpacity(qreal opacity);
  void resetOpacity();
  bool applyTextScaling() const { return data_.applyTextScaling.value_or(false); }
  void setApplyTextScaling(bool apply);
  void resetApplyTextScaling();

 signals:
  void changed();

 private:
  void update(const IconThemeData& data);

  IconThemeData data_;
};

// The icon themes of the views (QML: the attached `IconTheme` of any item).
// The application's own theme, under all of them, asks for text scaling
// while the interface scale is not 1.0 (font icons then follow the text
// scale too); it sets no size, colour or opacity.
//
//   Row { IconTheme.color: "white"; IconTheme.size: 20; OmbrixVectorIcon { … } }
//
// Thread affinity: the UI thread.
class IconTheme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Attached to items only")
  QML_ATTACHED(ombrix::IconThemeAttached)

 public:
  static IconThemeAttached* qmlAttachedProperties(QObject* object);

  // The theme in force at `item`: the themes on its way up to the window
  // (a popup's content goes on where the popup was opened), nearest first,
  // over the application's own.
  static IconThemeData at(const QQuickItem* item);
  // The factor on icon sizes where a theme asks for text scaling.
  static qreal textScale();
  // Sends `changed` after any icon theme, or the application's text scale,
  // changed.
  static IconTheme& changes();

 signals:
  void changed();

 private:
  IconTheme();
};

}  // namespace ombrix
