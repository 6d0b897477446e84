/*
 * Keeps two process-wide views of one built theme in step: the application's and the player's.
 * Theme receives each change and passes it on to PlaybackInterfaceScope, while both read the
 * platform text scale from one shared variable. Every real change ends in `changed`, which makes
 * bindings read again.
 */
#include "runtime/theme/theme.h"

#include <QJSEngine>
#include <algorithm>

#include "runtime/theme/bundled_fonts.h"

namespace ombrix {

ThemeProperties::ThemeProperties(const ThemeData& data, QObject* parent)
    : QObject(parent), data_(&data) {}

namespace {
// A function-local static is initialised on first use, so both singletons can read it whenever
// they are built.
double& platformScale() {
  static double scale = 1.0;
  return scale;
}
}  // namespace

void ThemeProperties::setData(const ThemeData& data, bool force) {
  // Compares addresses, not contents, so data edited in place needs `force`.
  if (&data == data_ && !force) return;
  data_ = &data;
  emit changed();
}

void ThemeProperties::setTextScale(double scale) {
  if (scale == textScale_) return;
  textScale_ = scale;
  emit changed();
}

QString ThemeProperties::iconFamily() const { return fonts::icons; }

QFont ThemeProperties::iconFont(qreal size) const {
  QFont font(fonts::icons);
  // The floor keeps the point size positive for a zero size or scale.
  setFontPixelSize(font, std::max<qreal>(1, iconSize(size)));
  return font;
}

QString ThemeProperties::visualTheme() const {
  return QString::fromUtf8(visualThemeIdName(data_->id).data(),
                           static_cast<qsizetype>(visualThemeIdName(data_->id).size()));
}

QList<qreal> ThemeProperties::bezierCurve() const {
  const Curve& c = data_->motion.curve;
  // QML expects the spline's end point after the two control points, hence the closing 1, 1.
  return {c.x1, c.y1, c.x2, c.y2, 1.0, 1.0};
}

Theme::Theme() : ThemeProperties(ThemeBuilder::dark(VisualThemeId::origin)) {}

Theme& Theme::instance() {
  static Theme* theme = new Theme();
  return *theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
  Theme* theme = &instance();
  // Without this the QML engine could delete the object that C++ still uses.
  QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
  return theme;
}

void Theme::apply(VisualThemeId id, Brightness brightness) {
  show(brightness == Brightness::dark ? ThemeBuilder::dark(id) : ThemeBuilder::light(id));
}

void Theme::show(const ThemeData& data) {
  setData(data, true);
  PlaybackInterfaceScope::instance().setData(data, true);
}

void Theme::setInterfaceScale(double scale) {
  interfaceScale_ = scale;
  rescale();
}

void Theme::setPlatformTextScale(double scale) {
  platformScale() = scale;
  instance().rescale();
}

double Theme::platformTextScale() { return platformScale(); }

void Theme::rescale() {
  // With platform 1.25 and interface 1.2, the application gets 1.5 and the player 1.25.
  setTextScale(platformScale() * interfaceScale_);
  PlaybackInterfaceScope::instance().setTextScale(platformScale());
}

PlaybackInterfaceScope::PlaybackInterfaceScope() : ThemeProperties(Theme::instance().data()) {
  setTextScale(platformScale());
}

PlaybackInterfaceScope& PlaybackInterfaceScope::instance() {
  static PlaybackInterfaceScope* scope = new PlaybackInterfaceScope();
  return *scope;
}

PlaybackInterfaceScope* PlaybackInterfaceScope::create(QQmlEngine*, QJSEngine*) {
  PlaybackInterfaceScope* scope = &instance();
  QJSEngine::setObjectOwnership(scope, QJSEngine::CppOwnership);
  return scope;
}

}  // namespace ombrix
