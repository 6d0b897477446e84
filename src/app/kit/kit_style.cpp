/*
 * Turns the current theme into finished colours and button looks for QML. Standard looks read the
 * theme's data on each call, while kit looks read `kit_`, a colour set derived from the theme and
 * renewed whenever it changes. Button looks are layered: a base sets the shared fields, and the
 * variants overwrite what differs, so later assignments win. The motion, contrast and window flags
 * are independent of the theme and have their own signals.
 */
#include "app/kit/kit_style.h"

#include <algorithm>

#include <QJSEngine>

#include "runtime/theme/theme.h"

namespace ombrix {

// Keeps a reference to `theme`, not a copy, so the theme must outlive this object.
KitStyle::KitStyle(const ThemeProperties& theme, QObject* parent)
    : QObject(parent), theme_(theme), kit_(KitColors::fromTheme(theme.data())) {
  // The colour set is replaced before `changed` goes out, because bindings read the getters again
  // in response and would otherwise pick up the old kit colours.
  connect(&theme, &ThemeProperties::changed, this, [this] {
    kit_ = KitColors::fromTheme(theme_.data());
    emit changed();
  });
}

KitStyle& KitStyle::instance() {
  static KitStyle* style = new KitStyle(Theme::instance());  // lives as long as the process
  return *style;
}

KitStyle* KitStyle::create(QQmlEngine*, QJSEngine*) {
  KitStyle* style = &instance();
  // The engine would otherwise own the object a factory returns and delete it on teardown, leaving
  // the static pointer in `instance()` dangling.
  QJSEngine::setObjectOwnership(style, QJSEngine::CppOwnership);
  return style;
}

void KitStyle::setReducedMotion(bool reduced) {
  // An unchanged value emits nothing, so bindings are not evaluated again for no reason; the two
  // setters below do the same.
  if (reduced == reducedMotion_) return;
  reducedMotion_ = reduced;
  emit reducedMotionChanged();
}

void KitStyle::setHighContrast(bool on) {
  if (on == highContrast_) return;
  highContrast_ = on;
  emit highContrastChanged();
}

void KitStyle::setWindowShown(bool shown) {
  if (shown == windowShown_) return;
  windowShown_ = shown;
  emit windowShownChanged();
}

const ThemeData& KitStyle::d() const { return theme_.data(); }

QFont KitStyle::font(const TextStyle& style) const { return style.qfont(); }

// Moves each channel by `amount` towards the foreground and keeps the background's alpha: black
// over white at 0.08 gives 1 + (0 - 1) * 0.08 = 0.92.
QColor KitStyle::overlay(QColor background, QColor foreground, double amount) {
  const double a = background.alphaF();
  // Blending into a fully transparent background would keep alpha 0 and show nothing, so the
  // foreground itself becomes a faint tint.
  if (a == 0) {
    foreground.setAlphaF(amount);
    return foreground;
  }
  return QColor::fromRgbF(
      background.redF() + (foreground.redF() - background.redF()) * amount,
      background.greenF() + (foreground.greenF() - background.greenF()) * amount,
      background.blueF() + (foreground.blueF() - background.blueF()) * amount, a);
}

QColor KitStyle::kitHovered(QColor color) const {
  // A transparent colour has no fill to shade and stays as it is.
  if (color.alpha() == 0) return color;
  const bool dark = kit().brightness == Brightness::dark;
  const double amount = dark ? kit().hoverLighten : -kit().hoverDarken;
  QColor hsl = color.toHsl();
  // Clamped because `fromHslF` rejects values out of range: lightness 0.95 with a step of 0.1 ends
  // at 1.0, not 1.05.
  const double lightness = std::clamp(hsl.lightnessF() + amount, 0.0, 1.0);
  return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF()).toRgb();
}

// Two hover steps, so a press goes further than a hover until lightness reaches its limit.
QColor KitStyle::kitPressed(QColor color) const { return kitHovered(kitHovered(color)); }

// Sets only these four colours; callers supply the disabled ones, border, padding and font.
void KitStyle::paint(ButtonLook& l, QColor background, QColor foreground) {
  l.background = background;
  l.foreground = foreground;
  l.hoverBackground = overlay(background, foreground, 0.08);
  l.pressedBackground = overlay(background, foreground, 0.1);
}

ButtonLook KitStyle::unfilled() const {
  ButtonLook l;
  paint(l, Qt::transparent, c(d().scheme.onSurface));
  l.disabledBackground = Qt::transparent;
  l.disabledForeground = c(d().extras.faintText);
  return l;
}

ButtonLook KitStyle::filledButton() const {
  const ThemeData& t = d();
  ButtonLook l;
  paint(l, c(t.scheme.primary), c(t.scheme.onPrimary));
  l.disabledBackground = c(t.extras.raised);
  l.disabledForeground = c(t.extras.faintText);
  l.borderColor = Qt::transparent;
  l.radius = t.shape.radiusMedium;
  l.paddingHorizontal = 24;
  l.paddingVertical = 14;
  l.font = font(theme_.labelLarge());
  return l;
}

ButtonLook KitStyle::authActionButton() const {
  ButtonLook l = filledButton();
  l.radius = 14;
  l.paddingHorizontal = 18;
  l.paddingVertical = 14;
  l.font.setBold(true);
  return l;
}

ButtonLook KitStyle::dangerButton() const {
  ButtonLook l = filledButton();
  // Repaints after the copy, so the disabled colours remain those of the filled button.
  paint(l, c(d().extras.danger), Qt::white);
  return l;
}

ButtonLook KitStyle::outlinedButton() const {
  const ThemeData& t = d();
  ButtonLook l = unfilled();
  l.borderColor = c(t.extras.strongOutline);
  l.borderWidth = 1;
  l.radius = t.shape.radiusMedium;
  l.paddingHorizontal = 24;
  l.paddingVertical = 10;
  l.font = font(theme_.labelLarge());
  return l;
}

ButtonLook KitStyle::textButton() const {
  const ThemeData& t = d();
  ButtonLook l = unfilled();
  l.borderColor = Qt::transparent;
  l.radius = t.shape.radiusSmall;
  l.paddingHorizontal = 12;
  l.paddingVertical = 8;
  l.font = font(theme_.labelMedium());
  return l;
}

ButtonLook KitStyle::iconButton() const {
  ButtonLook l = textButton();
  l.paddingHorizontal = 8;
  l.paddingVertical = 8;
  return l;
}

ButtonLook KitStyle::chip() const {
  const ThemeData& t = d();
  ButtonLook l;
  paint(l, c(t.extras.card), c(t.scheme.onSurface));
  l.disabledBackground = c(withOpacity(t.extras.card, 0.4));
  l.disabledForeground = c(t.extras.faintText);
  l.borderColor = c(t.extras.hairline);
  l.borderWidth = 1;
  l.radius = 9999;
  l.paddingHorizontal = 10;
  l.paddingVertical = 6;
  l.font = font(theme_.labelMedium());
  return l;
}

ButtonLook KitStyle::selectedChip() const {
  ButtonLook l = chip();
  // The disabled colours and the hairline border still come from `chip()`.
  paint(l, c(d().scheme.primary), c(d().scheme.onPrimary));
  return l;
}

namespace {

// The kit's buttons: 8 radius, compact padding, the label in the theme's
// large label style; disabled forms at the kit's disabled opacity.
ButtonLook kitButton(QColor background, QColor foreground, double disabledOpacity) {
  // Hover, pressed and font stay at their defaults here; callers must fill them in.
  ButtonLook l;
  l.background = background;
  l.foreground = foreground;
  l.disabledBackground = background;
  l.disabledBackground.setAlphaF(background.alphaF() * disabledOpacity);
  l.disabledForeground = foreground;
  l.disabledForeground.setAlphaF(foreground.alphaF() * disabledOpacity);
  l.borderColor = Qt::transparent;
  l.radius = 8;
  l.paddingHorizontal = 16;
  l.paddingVertical = 12;
  return l;
}

}  // namespace

ButtonLook KitStyle::kitFilled(QColor background, QColor foreground) const {
  ButtonLook l = kitButton(background, foreground, kit().disabledOpacity);
  l.hoverBackground = kitHovered(l.background);
  l.pressedBackground = kitPressed(l.background);
  l.font = font(theme_.labelLarge());
  return l;
}

ButtonLook KitStyle::kitPrimary() const {
  return kitFilled(c(kit().primary), c(kit().primaryForeground));
}

ButtonLook KitStyle::kitSecondary() const {
  return kitFilled(c(kit().secondary), c(kit().secondaryForeground));
}

ButtonLook KitStyle::kitUnfilled() const {
  ButtonLook l = kitButton(Qt::transparent, c(kit().foreground), kit().disabledOpacity);
  // With no fill to shade, hover shows the secondary colour and press shades that one step.
  l.hoverBackground = c(kit().secondary);
  l.pressedBackground = kitHovered(c(kit().secondary));
  return l;
}

ButtonLook KitStyle::kitOutline() const {
  ButtonLook l = kitUnfilled();
  l.borderColor = c(kit().border);
  l.borderWidth = 1;
  l.font = font(theme_.labelLarge());
  return l;
}

ButtonLook KitStyle::kitGhost() const {
  ButtonLook l = kitUnfilled();
  l.paddingHorizontal = 12;
  l.paddingVertical = 8;
  l.font = font(theme_.labelMedium());
  return l;
}

qreal KitStyle::fraction(qreal value) {
  // Comparisons with NaN are false, so the negated test catches it along with zero and negatives;
  // 1.7 passes on and becomes 1.
  if (!(value > 0)) return 0;  // also not a number
  return std::min<qreal>(value, 1);
}

QColor KitStyle::alertBackground() const {
  QColor tint = c(kit().destructive);
  tint.setAlphaF(0.1);
  return tint;
}

}  // namespace ombrix
