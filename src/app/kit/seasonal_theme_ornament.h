#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include "runtime/theme/seasonal_ornament_frame.h"
#include "runtime/theme/theme.h"

namespace ombrix {

class SeasonalOrnamentCanvas;

// The decorative drawing of a seasonal visual theme (QML:
// `SeasonalThemeOrnament`). Its implicit size is the ornament's box (zero
// for a theme that is not seasonal); pride, summer and winter are clipped to
// it, the other motifs may reach a little beyond it. It is static (it
// repaints only when an input changes), takes no pointer input and is not
// exposed to assistive technologies.
//
//   SeasonalThemeOrnament { themeId: Theme.visualTheme; size: 180 }
//
// Thread affinity: the UI thread.
class SeasonalThemeOrnament : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The visual theme by its stored name ("halloween", "newYear", …).
  Q_PROPERTY(QString themeId READ themeId WRITE setThemeId NOTIFY themeIdChanged)
  // The nominal size in logical pixels.
  Q_PROPERTY(qreal size READ ornamentSize WRITE setOrnamentSize NOTIFY ornamentSizeChanged)
  Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged)
  // The TV side rail's form, `sidebarWidth` wide (≤ 0: `size`).
  Q_PROPERTY(bool sidebar READ sidebar WRITE setSidebar NOTIFY sidebarChanged)
  Q_PROPERTY(qreal sidebarWidth READ sidebarWidth WRITE setSidebarWidth NOTIFY sidebarChanged)
  // Where primary, onSurface and the brightness come from; the application's
  // theme when unset.
  Q_PROPERTY(ombrix::ThemeProperties* theme READ theme WRITE setTheme NOTIFY themeChanged)

 public:
  explicit SeasonalThemeOrnament(QQuickItem* parent = nullptr);
  ~SeasonalThemeOrnament() override;

  QString themeId() const;
  void setThemeId(const QString& id);
  qreal ornamentSize() const { return form_.size; }
  void setOrnamentSize(qreal size);
  bool compact() const { return form_.compact; }
  void setCompact(bool compact);
  bool sidebar() const { return form_.sidebar; }
  void setSidebar(bool sidebar);
  qreal sidebarWidth() const { return form_.width.value_or(0); }
  void setSidebarWidth(qreal width);
  ThemeProperties* theme() const;
  void setTheme(ThemeProperties* theme);

  // What a paint draws now.
  SeasonalPainterInputs inputs() const;
  // How many paints were asked for so far (a repaint only follows a change
  // that draws differently).
  int repaintRequests() const { return repaintRequests_; }

 signals:
  void themeIdChanged();
  void ornamentSizeChanged();
  void compactChanged();
  void sidebarChanged();
  void themeChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void refresh();
  void placeCanvas();

  SeasonalOrnamentForm form_;
  QPointer<ThemeProperties> theme_;
  QMetaObject::Connection themeConnection_;
  SeasonalOrnamentCanvas* canvas_;
  SeasonalPainterInputs painted_;
  int repaintRequests_ = 0;
};

}  // namespace ombrix
