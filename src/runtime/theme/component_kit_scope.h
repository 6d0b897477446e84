#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <vector>

#include "runtime/theme/component_kit_theme.h"
#include "runtime/theme/item_ancestry.h"

namespace ombrix {

class ComponentKitScopeAttached;

// The component-kit bridge around the routed application content: it marks
// its subtree as the place where shared controls use the kit's rendering
// (outside it, e.g. in the minimal start-up error view, they use the
// standard one) and offers the kit's colour set of the active theme, which
// follows every theme change (the theme itself animates it over 200 ms,
// linearly).
//
//   ComponentKitScope { anchors.fill: parent; AppShell { … } }
//   // in a control:
//   visible: ComponentKitScope.useForControl        // not in TV mode
//   visible: ComponentKitScope.useForTvControl      // TV mode too
//
// Thread affinity: the UI thread.
class ComponentKitScope : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  QML_ATTACHED(ombrix::ComponentKitScopeAttached)
  Q_PROPERTY(bool dark READ dark NOTIFY colorsChanged)
  Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
  Q_PROPERTY(QColor border READ border NOTIFY colorsChanged)
  Q_PROPERTY(QColor card READ card NOTIFY colorsChanged)
  Q_PROPERTY(QColor destructive READ destructive NOTIFY colorsChanged)
  Q_PROPERTY(QColor destructiveForeground READ destructiveForeground NOTIFY colorsChanged)
  Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
  Q_PROPERTY(QColor errorForeground READ errorForeground NOTIFY colorsChanged)
  Q_PROPERTY(QColor foreground READ foreground NOTIFY colorsChanged)
  Q_PROPERTY(QColor muted READ muted NOTIFY colorsChanged)
  Q_PROPERTY(QColor mutedForeground READ mutedForeground NOTIFY colorsChanged)
  Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
  Q_PROPERTY(QColor primaryForeground READ primaryForeground NOTIFY colorsChanged)
  Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
  Q_PROPERTY(QColor secondaryForeground READ secondaryForeground NOTIFY colorsChanged)
  Q_PROPERTY(QColor barrier READ barrier NOTIFY colorsChanged)
  Q_PROPERTY(qreal hoverLighten READ hoverLighten CONSTANT)
  Q_PROPERTY(qreal hoverDarken READ hoverDarken CONSTANT)
  Q_PROPERTY(qreal disabledOpacity READ disabledOpacity CONSTANT)

 public:
  explicit ComponentKitScope(QQuickItem* parent = nullptr);

  const KitColors& colors() const { return colors_; }
  bool dark() const { return colors_.brightness == Brightness::dark; }
  QColor background() const { return c(colors_.background); }
  QColor border() const { return c(colors_.border); }
  QColor card() const { return c(colors_.card); }
  QColor destructive() const { return c(colors_.destructive); }
  QColor destructiveForeground() const { return c(colors_.destructiveForeground); }
  QColor error() const { return c(colors_.error); }
  QColor errorForeground() const { return c(colors_.errorForeground); }
  QColor foreground() const { return c(colors_.foreground); }
  QColor muted() const { return c(colors_.muted); }
  QColor mutedForeground() const { return c(colors_.mutedForeground); }
  QColor primary() const { return c(colors_.primary); }
  QColor primaryForeground() const { return c(colors_.primaryForeground); }
  QColor secondary() const { return c(colors_.secondary); }
  QColor secondaryForeground() const { return c(colors_.secondaryForeground); }
  QColor barrier() const { return c(colors_.barrier); }
  qreal hoverLighten() const { return colors_.hoverLighten; }
  qreal hoverDarken() const { return colors_.hoverDarken; }
  qreal disabledOpacity() const { return colors_.disabledOpacity; }

  // The switch thumb's colour in that state.
  Q_INVOKABLE QColor switchThumbColor(bool on, bool enabled) const {
    return c(colors_.switchThumb(on, enabled));
  }

  // Whether a control at `item` draws with the kit: only inside a scope,
  // and in TV mode only when the control allows it.
  static bool useForControl(const QQuickItem* item, bool allowTV = false);
  // The nearest scope around `item`, or null. Content of a popup (dialog,
  // sheet, menu) counts as standing where the popup's `parent` stands, so a
  // popup opened from inside the scope draws with the kit.
  static ComponentKitScope* of(const QQuickItem* item);

  static ComponentKitScopeAttached* qmlAttachedProperties(QObject* object);

 signals:
  void colorsChanged();

 private:
  static QColor c(Argb argb) { return QColor::fromRgba(argb); }
  void refresh();

  KitColors colors_;
};

// `ComponentKitScope.useForControl`, `.useForTvControl` and `.scope` (the
// scope item itself, or null) of any item, or of a popup (which stands where
// its `parent` stands); re-evaluated whenever the item, or anything between
// it and the scope, moves to another parent.
class ComponentKitScopeAttached : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool useForControl READ useForControl NOTIFY scopeChanged)
  Q_PROPERTY(bool useForTvControl READ useForTvControl NOTIFY scopeChanged)
  Q_PROPERTY(QQuickItem* scope READ scope NOTIFY scopeChanged)

 public:
  explicit ComponentKitScopeAttached(QObject* owner);
  bool useForControl() const;
  bool useForTvControl() const;
  QQuickItem* scope() const;

 signals:
  void scopeChanged();

 private:
  const QQuickItem* item() const;
  // Watches every link of the chain up to the scope for a change.
  void track();
  void chainChanged();

  QPointer<QQuickItem> item_;
  QPointer<QObject> popup_;
  AncestorChainWatch watch_;
};

}  // namespace ombrix
