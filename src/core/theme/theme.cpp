/*
 * Exposes the current ThemeData to QML through one process-wide object. Applying a theme fetches
 * the builder's cached data and swaps a pointer to it, and `changed` tells bindings to read again.
 */
#include "core/theme/theme.h"

#include <QJSEngine>

namespace ombrix {

ThemeProperties::ThemeProperties(const ThemeData& data, QObject* parent)
    : QObject(parent), data_(&data) {}

void ThemeProperties::setData(const ThemeData& data) {
  // Comparing addresses is enough for `apply`, because the builder returns the same object for the
  // same id and brightness.
  if (&data == data_) return;
  data_ = &data;
  emit changed();
}

QString ThemeProperties::visualTheme() const {
  return QString::fromUtf8(visualThemeIdName(data_->id).data(),
                           static_cast<qsizetype>(visualThemeIdName(data_->id).size()));
}

QList<qreal> ThemeProperties::bezierCurve() const {
  const Curve& c = data_->motion.curve;
  return {c.x1, c.y1, c.x2, c.y2, 1.0, 1.0};
}

Theme::Theme() : ThemeProperties(ThemeBuilder::dark(VisualThemeId::origin)) {}

Theme& Theme::instance() {
  static Theme* theme = new Theme();
  return *theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
  Theme* theme = &instance();
  // Keeps the QML engine from deleting the object that `instance` goes on handing out.
  QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
  return theme;
}

void Theme::apply(VisualThemeId id, Brightness brightness) {
  setData(brightness == Brightness::dark ? ThemeBuilder::dark(id) : ThemeBuilder::light(id));
}

}  // namespace ombrix
