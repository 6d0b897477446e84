#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The measures of the main shell's side rail and phone dock (QML:
// `ShellLayout`). `scaled14` and the like are the scaled size of a font of
// that size under the current text scale.
class ShellLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  static ShellLayout* create(QQmlEngine*, QJSEngine*) { return new ShellLayout(); }

  // Side rail.
  static constexpr qreal kRailCollapsedWidth = 88;
  static constexpr int kRailAnimationMs = 200;
  static constexpr qreal kLabelFadeStart = 0.22;
  Q_INVOKABLE static qreal railCollapsedWidth() { return kRailCollapsedWidth; }
  // 224 on TV while 14-point text is not enlarged, else 248.
  Q_INVOKABLE static qreal railExpandedWidth(bool isTv, qreal scaled14);
  // 88 + (expanded − 88) × progress.
  Q_INVOKABLE static qreal railWidth(qreal expandedWidth, qreal progress);
  // max(TV 42 / 46, scaled label × 1.25 + 16).
  Q_INVOKABLE static qreal railItemHeight(bool isTv, qreal scaledLabel);
  // max(TV 48 / 52, (scaled label + scaled 11) × 1.25 + 14).
  Q_INVOKABLE static qreal railProfileItemHeight(bool isTv, qreal scaledLabel, qreal scaled11);
  // The labels fade in over the last 78 % of the widening, easing out.
  Q_INVOKABLE static qreal railLabelOpacity(qreal progress);

  // The TV rail's seasonal ornament: drawn 240 wide at size 80 in its
  // sidebar form, shown in a strip of the available width less 8 (0 … 240)
  // and 64 high for halloween, pride, summer and winter, 40 for the other
  // seasonal themes; 0 for a theme that is not seasonal (no ornament).
  static constexpr qreal kRailOrnamentWidth = 240;
  static constexpr qreal kRailOrnamentSize = 80;
  Q_INVOKABLE static qreal railOrnamentHeight(const QString& visualTheme);
  Q_INVOKABLE static qreal railOrnamentClipWidth(qreal available);

  // Phone dock.
  static constexpr qreal kDockMaxWidth = 520;
  static constexpr qreal kDockSideMargin = 16;
  static constexpr qreal kDockBottomMargin = 8;
  static constexpr int kDockCompactionMs = 220;
  static constexpr int kDockHighlightMs = 240;
  Q_INVOKABLE static qreal dockIconSize(qreal textScale) { return 23 * textScale; }
  // ceil(3 + icon + 1.2 × scaled 11 + 14), at least 56.
  Q_INVOKABLE static qreal dockFullHeight(qreal textScale);
  // ceil(icon + 14), at least 48.
  Q_INVOKABLE static qreal dockCompactHeight(qreal textScale);
  // The floating pill: the width inside the margins, at most 520.
  Q_INVOKABLE static qreal dockFullWidth(qreal windowWidth);
  // count × 56 + 10, at most the full width.
  Q_INVOKABLE static qreal dockCompactWidth(int count, qreal fullWidth);
  // −1 for the first destination, +1 for the last, evenly between; 0 for one.
  Q_INVOKABLE static qreal dockHighlightAlignment(int index, int count);
  // Under high contrast the highlight and the dock's border draw stronger:
  // the highlight's primary tint 16 % (32 %), the border 1 (2) wide.
  Q_INVOKABLE static qreal dockHighlightOpacity(bool highContrast) {
    return highContrast ? 0.32 : 0.16;
  }
  Q_INVOKABLE static qreal dockBorderWidth(bool highContrast) { return highContrast ? 2 : 1; }
};

}  // namespace ombrix
