/*
 * Exposes one built theme to QML as read-only properties, without copying it. ThemeProperties
 * holds a pointer to the theme data and a text scale; its getters compute their results from these
 * on each read, so replacing either and emitting `changed` refreshes the bindings. Two singletons
 * derive from it: Theme, which the application drives through `apply`, `show` and the scale
 * setters, and PlaybackInterfaceScope, which has no public setters and follows Theme. They show
 * the same data and differ only in the scale applied to text and icons.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include "runtime/theme/theme_data.h"

// Forward declarations are enough here, since `create` takes both engines by pointer.
class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The theme as views read it: colour roles, the extra colours, shape and
// motion tokens and the text styles of one built theme, all re-read on
// `changed`. Views take every colour, radius, duration and text style from
// here, so another visual theme needs no change to a view.
//
// Thread affinity: the UI thread.
class ThemeProperties : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Read from Theme or from a theme's preview")
  Q_PROPERTY(QString visualTheme READ visualTheme NOTIFY changed)
  // The factor on every text style and font icon below (platform text scale
  // times, outside the player, the interface scale).
  Q_PROPERTY(qreal textScale READ textScale NOTIFY changed)
  Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
  Q_PROPERTY(bool dark READ dark NOTIFY changed)
  Q_PROPERTY(QColor scaffoldBackground READ scaffoldBackground NOTIFY changed)
  Q_PROPERTY(QColor focusColor READ focusColor NOTIFY changed)
  // The colour of every remote-control focus ring (TvFocusBorderColor).
  Q_PROPERTY(QColor tvFocusBorderColor READ tvFocusBorderColor NOTIFY changed)
  Q_PROPERTY(QColor fieldBorderColor READ fieldBorderColor NOTIFY changed)
  Q_PROPERTY(qreal fieldFocusedBorderWidth READ fieldFocusedBorderWidth NOTIFY changed)
  Q_PROPERTY(qreal fieldPaddingHorizontal READ fieldPaddingHorizontal NOTIFY changed)
  Q_PROPERTY(qreal fieldPaddingVertical READ fieldPaddingVertical NOTIFY changed)
  Q_PROPERTY(qreal radiusSmall READ radiusSmall NOTIFY changed)
  Q_PROPERTY(qreal radiusMedium READ radiusMedium NOTIFY changed)
  Q_PROPERTY(qreal radiusLarge READ radiusLarge NOTIFY changed)
  Q_PROPERTY(qreal focusBorderWidth READ focusBorderWidth NOTIFY changed)
  Q_PROPERTY(int durationShort READ durationShort NOTIFY changed)
  Q_PROPERTY(int durationMedium READ durationMedium NOTIFY changed)
  Q_PROPERTY(int durationLong READ durationLong NOTIFY changed)
  // For `easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.bezierCurve`.
  Q_PROPERTY(QList<qreal> bezierCurve READ bezierCurve NOTIFY changed)
  Q_PROPERTY(QColor primary READ primary NOTIFY changed)
  Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
  Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
  Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
  Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
  Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changed)
  Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
  Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY changed)
  Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
  Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY changed)
  Q_PROPERTY(QColor error READ error NOTIFY changed)
  Q_PROPERTY(QColor onError READ onError NOTIFY changed)
  Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY changed)
  Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY changed)
  Q_PROPERTY(QColor surface READ surface NOTIFY changed)
  Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
  Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
  Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY changed)
  Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY changed)
  Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY changed)
  Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY changed)
  Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changed)
  Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY changed)
  Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
  Q_PROPERTY(QColor outline READ outline NOTIFY changed)
  Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
  Q_PROPERTY(QColor shadow READ shadow NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(QColor card READ card NOTIFY changed)
  Q_PROPERTY(QColor raised READ raised NOTIFY changed)
  Q_PROPERTY(QColor raisedHigh READ raisedHigh NOTIFY changed)
  Q_PROPERTY(QColor hairline READ hairline NOTIFY changed)
  Q_PROPERTY(QColor strongOutline READ strongOutline NOTIFY changed)
  Q_PROPERTY(QColor faintText READ faintText NOTIFY changed)
  Q_PROPERTY(QColor mutedText READ mutedText NOTIFY changed)
  Q_PROPERTY(QColor text READ text NOTIFY changed)
  Q_PROPERTY(QColor accentMuted READ accentMuted NOTIFY changed)
  Q_PROPERTY(QColor accentDeep READ accentDeep NOTIFY changed)
  Q_PROPERTY(QColor accentGlow READ accentGlow NOTIFY changed)
  Q_PROPERTY(QColor cardAlt READ cardAlt NOTIFY changed)
  Q_PROPERTY(QColor raisedHighAlt READ raisedHighAlt NOTIFY changed)
  Q_PROPERTY(QColor success READ success NOTIFY changed)
  Q_PROPERTY(QColor warning READ warning NOTIFY changed)
  Q_PROPERTY(QColor danger READ danger NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle displayLarge READ displayLarge NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle displayMedium READ displayMedium NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle displaySmall READ displaySmall NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle headlineLarge READ headlineLarge NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle headlineMedium READ headlineMedium NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle headlineSmall READ headlineSmall NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle titleLarge READ titleLarge NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle titleMedium READ titleMedium NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle titleSmall READ titleSmall NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle bodyLarge READ bodyLarge NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle bodyMedium READ bodyMedium NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle bodySmall READ bodySmall NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle labelLarge READ labelLarge NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle labelMedium READ labelMedium NOTIFY changed)
  Q_PROPERTY(ombrix::TextStyle labelSmall READ labelSmall NOTIFY changed)

 public:
  // Keeps the address of `data`, so a temporary must not be passed. The text scale starts at 1.0
  // whatever the platform scale is; the derived singletons set theirs separately.
  explicit ThemeProperties(const ThemeData& data, QObject* parent = nullptr);

  // Refers to the theme in force at the time of the call. A caller that keeps the reference goes
  // on seeing the old theme after `setData` has moved to another object.
  const ThemeData& data() const { return *data_; }
  // The factor actually applied. In Theme it is the product of platform and interface scale, so it
  // can differ from `interfaceScale`.
  qreal textScale() const { return textScale_; }
  QString iconFamily() const;
  // A font icon's size and font at `size` logical pixels, scaled like text.
  Q_INVOKABLE qreal iconSize(qreal size) const { return size * textScale_; }
  // Unlike `iconSize`, which returns the plain product, this never goes below one pixel. Both
  // results depend on the text scale, but an invokable has no notify signal: a binding that calls
  // only this method is not re-evaluated on `changed` unless it also reads a notifying property.
  Q_INVOKABLE QFont iconFont(qreal size) const;
  // A text size of `size` logical pixels, scaled like text, as the point
  // size a font takes (`font.pointSize: Theme.textPointSize(22)`).
  Q_INVOKABLE qreal textPointSize(qreal size) const {
    // Scales first and converts to points afterwards. With a text scale of 1.5 at 96 DPI, 22
    // becomes 33 pixels and then 24.75 points. No minimum is applied here, so a size of 0 gives 0
    // points.
    return pointSizeForPixels(size * textScale_);
  }

  // The theme's identifier as text, made from `data_->id`. It does not tell dark from light;
  // `dark` does that.
  QString visualTheme() const;
  bool dark() const { return data_->brightness == Brightness::dark; }
  // The colour getters from here on build a new QColor from the packed value in the data at each
  // call. To add one, add the matching Q_PROPERTY with `NOTIFY changed` as well, or bindings keep
  // the colour of the previous theme.
  QColor scaffoldBackground() const { return color(data_->scaffoldBackground); }
  QColor focusColor() const { return color(data_->focusColor); }
  // Derived from the whole theme rather than read from a field, so the rule for the ring colour
  // stays in TvFocusBorderColor.
  QColor tvFocusBorderColor() const { return color(TvFocusBorderColor::of(*data_)); }
  QColor fieldBorderColor() const { return color(data_->fieldBorderColor); }
  // Border widths, paddings and radii are passed on as built. The text scale does not touch them,
  // so a larger text scale enlarges the text in a field but not the padding around it.
  qreal fieldFocusedBorderWidth() const { return data_->fieldFocusedBorderWidth; }
  qreal fieldPaddingHorizontal() const { return data_->fieldPaddingHorizontal; }
  qreal fieldPaddingVertical() const { return data_->fieldPaddingVertical; }
  qreal radiusSmall() const { return data_->shape.radiusSmall; }
  qreal radiusMedium() const { return data_->shape.radiusMedium; }
  qreal radiusLarge() const { return data_->shape.radiusLarge; }
  qreal focusBorderWidth() const { return data_->shape.focusBorderWidth; }
  // The theme stores microseconds while QML animations take whole milliseconds, so the three
  // durations are rounded on the way out.
  int durationShort() const { return milliseconds(data_->motion.durationShort); }
  int durationMedium() const { return milliseconds(data_->motion.durationMedium); }
  int durationLong() const { return milliseconds(data_->motion.durationLong); }
  // Six numbers: the theme's two control points followed by the fixed end point (1, 1).
  QList<qreal> bezierCurve() const;

  // The roles from here to `shadow` come from the colour scheme. An `on…` role is a separate
  // stored value, not computed from its partner, so a theme has to supply both.
  QColor primary() const { return color(data_->scheme.primary); }
  QColor onPrimary() const { return color(data_->scheme.onPrimary); }
  QColor primaryContainer() const { return color(data_->scheme.primaryContainer); }
  QColor onPrimaryContainer() const { return color(data_->scheme.onPrimaryContainer); }
  QColor secondary() const { return color(data_->scheme.secondary); }
  QColor onSecondary() const { return color(data_->scheme.onSecondary); }
  QColor secondaryContainer() const { return color(data_->scheme.secondaryContainer); }
  QColor onSecondaryContainer() const { return color(data_->scheme.onSecondaryContainer); }
  QColor tertiary() const { return color(data_->scheme.tertiary); }
  QColor onTertiary() const { return color(data_->scheme.onTertiary); }
  QColor error() const { return color(data_->scheme.error); }
  QColor onError() const { return color(data_->scheme.onError); }
  QColor errorContainer() const { return color(data_->scheme.errorContainer); }
  QColor onErrorContainer() const { return color(data_->scheme.onErrorContainer); }
  QColor surface() const { return color(data_->scheme.surface); }
  QColor onSurface() const { return color(data_->scheme.onSurface); }
  QColor onSurfaceVariant() const { return color(data_->scheme.onSurfaceVariant); }
  QColor surfaceDim() const { return color(data_->scheme.surfaceDim); }
  QColor surfaceBright() const { return color(data_->scheme.surfaceBright); }
  QColor surfaceContainerLowest() const { return color(data_->scheme.surfaceContainerLowest); }
  QColor surfaceContainerLow() const { return color(data_->scheme.surfaceContainerLow); }
  QColor surfaceContainer() const { return color(data_->scheme.surfaceContainer); }
  QColor surfaceContainerHigh() const { return color(data_->scheme.surfaceContainerHigh); }
  QColor surfaceContainerHighest() const { return color(data_->scheme.surfaceContainerHighest); }
  QColor outline() const { return color(data_->scheme.outline); }
  QColor outlineVariant() const { return color(data_->scheme.outlineVariant); }
  QColor shadow() const { return color(data_->scheme.shadow); }
  // These come from the theme's extra colours, not the scheme. `background` here and `surface`
  // above are therefore independent values, as are `danger` and `error`; changing one in a theme
  // leaves the other as it was.
  QColor background() const { return color(data_->extras.background); }
  QColor card() const { return color(data_->extras.card); }
  QColor raised() const { return color(data_->extras.raised); }
  QColor raisedHigh() const { return color(data_->extras.raisedHigh); }
  QColor hairline() const { return color(data_->extras.hairline); }
  QColor strongOutline() const { return color(data_->extras.strongOutline); }
  QColor faintText() const { return color(data_->extras.faintText); }
  QColor mutedText() const { return color(data_->extras.mutedText); }
  QColor text() const { return color(data_->extras.text); }
  QColor accentMuted() const { return color(data_->extras.accentMuted); }
  QColor accentDeep() const { return color(data_->extras.accentDeep); }
  QColor accentGlow() const { return color(data_->extras.accentGlow); }
  QColor cardAlt() const { return color(data_->extras.cardAlt); }
  QColor raisedHighAlt() const { return color(data_->extras.raisedHighAlt); }
  QColor success() const { return color(data_->extras.success); }
  QColor warning() const { return color(data_->extras.warning); }
  QColor danger() const { return color(data_->extras.danger); }
  // Each text getter returns a scaled copy and leaves the stored style unscaled, so repeated reads
  // or scale changes never compound: a stored 16 read at 1.25 gives 20 every time. Only the pixel
  // size is multiplied, with a floor of 1. Letter spacing stays in its original pixels, and line
  // height needs no scaling because it is a multiple of the size.
  TextStyle displayLarge() const { return data_->text.displayLarge.scaled(textScale_); }
  TextStyle displayMedium() const { return data_->text.displayMedium.scaled(textScale_); }
  TextStyle displaySmall() const { return data_->text.displaySmall.scaled(textScale_); }
  TextStyle headlineLarge() const { return data_->text.headlineLarge.scaled(textScale_); }
  TextStyle headlineMedium() const { return data_->text.headlineMedium.scaled(textScale_); }
  TextStyle headlineSmall() const { return data_->text.headlineSmall.scaled(textScale_); }
  TextStyle titleLarge() const { return data_->text.titleLarge.scaled(textScale_); }
  TextStyle titleMedium() const { return data_->text.titleMedium.scaled(textScale_); }
  TextStyle titleSmall() const { return data_->text.titleSmall.scaled(textScale_); }
  TextStyle bodyLarge() const { return data_->text.bodyLarge.scaled(textScale_); }
  TextStyle bodyMedium() const { return data_->text.bodyMedium.scaled(textScale_); }
  TextStyle bodySmall() const { return data_->text.bodySmall.scaled(textScale_); }
  TextStyle labelLarge() const { return data_->text.labelLarge.scaled(textScale_); }
  TextStyle labelMedium() const { return data_->text.labelMedium.scaled(textScale_); }
  TextStyle labelSmall() const { return data_->text.labelSmall.scaled(textScale_); }

 signals:
  // One signal serves every notifying property, so any change makes all bindings on them read
  // again, even where the value is the same. It carries no arguments; receivers fetch what they
  // need through the getters. It is emitted after the new pointer or scale is stored, so a handler
  // already sees the new state.
  void changed();

 protected:
  // `data` must outlive this object (built theme data is cached for the
  // process). `force`: notify even when it is the same object (its contents
  // changed).
  void setData(const ThemeData& data, bool force = false);
  // Does nothing when the scale is exactly equal to the current one, which spares the views a full
  // refresh. The value is not checked or limited here.
  void setTextScale(double scale);

 private:
  // `fromRgba` keeps the alpha byte of the packed value. `fromRgb` would ignore it and turn
  // translucent colours opaque.
  static QColor color(Argb c) { return QColor::fromRgba(c); }
  static int milliseconds(std::chrono::microseconds d) {
    // Adding half a millisecond before the integer division rounds to the nearest: 1499 µs gives 1
    // and 1500 µs gives 2. This holds for durations of zero or more, because division truncates
    // towards zero.
    return static_cast<int>((d.count() + 500) / 1000);
  }

  // Not owned, and never null, because it is only ever set from a reference. The getters therefore
  // use it without a check.
  const ThemeData* data_;
  // Applied on reading, never written into the theme data, which lets two objects show one theme
  // at different scales.
  double textScale_ = 1.0;
};

// The application's theme (QML: `Theme`): the visual theme and brightness in
// force. Starts as dark `origin`. (The base is named in full so that the QML
// type registration, and qmllint, see its properties.)
class Theme : public ombrix::ThemeProperties {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // Built on the first call and never deleted, so references to it stay valid until the process
  // ends.
  static Theme& instance();
  // The factory QML calls for a singleton that it cannot default-construct. It ignores both
  // engines and hands out the same object as `instance`, so C++ and QML share one state.
  static Theme* create(QQmlEngine*, QJSEngine*);

  // Picks the built theme for the pair and passes it to `show`, so it notifies even when the same
  // theme is already in force.
  void apply(VisualThemeId id, Brightness brightness);
  // Shows `data` (a frame of a theme change too: notifies every time).
  // `data` must stay valid until the next call.
  void show(const ThemeData& data);

  // The interface scale (1.0: none); see InterfaceScaleScope.
  void setInterfaceScale(double scale);
  // The last value set, without the platform factor; multiply by `platformTextScale` or read
  // `textScale` for the effective one.
  double interfaceScale() const { return interfaceScale_; }
  // The platform's own text scale (1.0 on the desktop), under both the
  // application and the player.
  static void setPlatformTextScale(double scale);
  // Reads the shared value without creating the theme, whereas setting it does create both
  // singletons.
  static double platformTextScale();

 private:
  // Private so that QML has to go through `create`; an accessible default constructor would be
  // preferred and would give the engine an object of its own. It must not touch
  // PlaybackInterfaceScope, whose constructor calls `Theme::instance` and would re-enter an
  // unfinished initialisation.
  Theme();
  // Recomputes both scales from their sources, so it has to run after either factor is stored.
  // When only the interface scale changed, the player's scale is equal to before and its views are
  // not notified.
  void rescale();

  // Kept apart from the text scale, so that a later change of the platform scale can form the
  // product anew.
  double interfaceScale_ = 1.0;
};

// The theme inside the player and the menus it opens (QML:
// `PlaybackInterfaceScope`): the application's theme with the platform's
// text scale alone, never the interface scale.
class PlaybackInterfaceScope : public ThemeProperties {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // The first call also creates Theme if needed, since the constructor starts from Theme's data.
  static PlaybackInterfaceScope& instance();
  // Returns the shared object, as in Theme, and leaves its ownership with C++.
  static PlaybackInterfaceScope* create(QQmlEngine*, QJSEngine*);

 private:
  // Takes over the theme and platform scale in force, so a player opened late starts correctly
  // without waiting for the next change.
  PlaybackInterfaceScope();
  // Lets Theme call the protected `setData` and `setTextScale` on this object. They stay closed to
  // other code, which keeps Theme the one source of changes.
  friend class Theme;
};

}  // namespace ombrix
