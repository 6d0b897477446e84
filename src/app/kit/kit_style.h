#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>

#include "runtime/theme/component_kit_theme.h"
#include "runtime/theme/theme_data.h"

class QQmlEngine;
class QJSEngine;

namespace ombrix {

class ThemeProperties;

// How one kind of button draws: its colours in each state, outline, corner
// radius, padding and label font.
struct ButtonLook {
  Q_GADGET
  QML_VALUE_TYPE(buttonLook)
  Q_PROPERTY(QColor background MEMBER background CONSTANT)
  Q_PROPERTY(QColor hoverBackground MEMBER hoverBackground CONSTANT)
  Q_PROPERTY(QColor pressedBackground MEMBER pressedBackground CONSTANT)
  Q_PROPERTY(QColor foreground MEMBER foreground CONSTANT)
  Q_PROPERTY(QColor disabledBackground MEMBER disabledBackground CONSTANT)
  Q_PROPERTY(QColor disabledForeground MEMBER disabledForeground CONSTANT)
  Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
  Q_PROPERTY(qreal borderWidth MEMBER borderWidth CONSTANT)
  Q_PROPERTY(qreal radius MEMBER radius CONSTANT)
  Q_PROPERTY(qreal paddingHorizontal MEMBER paddingHorizontal CONSTANT)
  Q_PROPERTY(qreal paddingVertical MEMBER paddingVertical CONSTANT)
  Q_PROPERTY(QFont font MEMBER font CONSTANT)

 public:
  QColor background, hoverBackground, pressedBackground, foreground;
  QColor disabledBackground, disabledForeground;
  QColor borderColor;
  qreal borderWidth = 0;
  qreal radius = 0;
  qreal paddingHorizontal = 0;
  qreal paddingVertical = 0;
  QFont font;

  friend bool operator==(const ButtonLook&, const ButtonLook&) = default;
};

// The looks of the shared controls (QML: `KitStyle`), in both renderings:
// the component kit's (inside ComponentKitScope, from the kit colour set) and
// the standard one (outside it, from the theme's component settings). Every
// value follows the theme; views choose by `ComponentKitScope.useForControl`.
//
// Thread affinity: the UI thread.
class KitStyle : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Buttons. Standard: filled, outlined, text and icon buttons. Kit: the
  // primary, secondary, outline and ghost styles.
  Q_PROPERTY(ombrix::ButtonLook filledButton READ filledButton NOTIFY changed)
  Q_PROPERTY(ombrix::ButtonLook outlinedButton READ outlinedButton NOTIFY changed)
  // A filled button on the danger colour (destructive confirmations).
  Q_PROPERTY(ombrix::ButtonLook dangerButton READ dangerButton NOTIFY changed)
  Q_PROPERTY(ombrix::ButtonLook textButton READ textButton NOTIFY changed)
  Q_PROPERTY(ombrix::ButtonLook iconButton READ iconButton NOTIFY changed)
  Q_PROPERTY(ombrix::ButtonLook chip READ chip NOTIFY changed)
  Q_PROPERTY(ombrix::ButtonLook selectedChip READ selectedChip NOTIFY changed)
  Q_PROPERTY(ombrix::ButtonLook kitPrimary READ kitPrimary NOTIFY changed)
  Q_PROPERTY(ombrix::ButtonLook kitSecondary READ kitSecondary NOTIFY changed)
  Q_PROPERTY(ombrix::ButtonLook kitOutline READ kitOutline NOTIFY changed)
  Q_PROPERTY(ombrix::ButtonLook kitGhost READ kitGhost NOTIFY changed)
  // The sign-in pages' plain submit button (TV mode): filled, corner 14,
  // 18 × 14 inside, the large label in bold.
  Q_PROPERTY(ombrix::ButtonLook authActionButton READ authActionButton NOTIFY changed)
  // The platform asks for reduced motion: the kit's animations take no time.
  Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged)
  // The platform asks for high contrast: highlights and borders draw stronger.
  Q_PROPERTY(bool highContrast READ highContrast NOTIFY highContrastChanged)
  // The application's window is on screen (not minimised, not hidden): the
  // kit's endless animations (spinners, shimmers, pulses) run only then, and
  // only while their own item is visible. Kept by the root window.
  Q_PROPERTY(bool windowShown READ windowShown WRITE setWindowShown NOTIFY windowShownChanged)
  // Keyboard focus: a ring in this colour and width around the focused control.
  Q_PROPERTY(QColor focusRing READ focusRing NOTIFY changed)
  Q_PROPERTY(qreal focusRingWidth READ focusRingWidth CONSTANT)
  // Switches: track and thumb, off and on. Kit thumbs have disabled forms.
  Q_PROPERTY(QColor switchTrackOn READ switchTrackOn NOTIFY changed)
  Q_PROPERTY(QColor switchTrackOff READ switchTrackOff NOTIFY changed)
  Q_PROPERTY(QColor switchThumbOn READ switchThumbOn NOTIFY changed)
  Q_PROPERTY(QColor switchThumbOff READ switchThumbOff NOTIFY changed)
  Q_PROPERTY(QColor kitSwitchTrackOn READ kitSwitchTrackOn NOTIFY changed)
  Q_PROPERTY(QColor kitSwitchTrackOff READ kitSwitchTrackOff NOTIFY changed)
  Q_PROPERTY(qreal disabledOpacity READ disabledOpacity CONSTANT)
  // Sliders: active track and thumb, inactive track, the hover/drag halo.
  Q_PROPERTY(QColor sliderActive READ sliderActive NOTIFY changed)
  Q_PROPERTY(QColor sliderInactive READ sliderInactive NOTIFY changed)
  Q_PROPERTY(QColor sliderOverlay READ sliderOverlay NOTIFY changed)
  // Dialogs, sheets and the barrier behind them.
  Q_PROPERTY(QColor dialogBackground READ dialogBackground NOTIFY changed)
  Q_PROPERTY(QColor dialogBorder READ dialogBorder NOTIFY changed)
  Q_PROPERTY(qreal dialogRadius READ dialogRadius NOTIFY changed)
  Q_PROPERTY(QColor sheetBackground READ sheetBackground NOTIFY changed)
  Q_PROPERTY(QColor dragHandle READ dragHandle NOTIFY changed)
  Q_PROPERTY(QColor kitBarrier READ kitBarrier NOTIFY changed)
  Q_PROPERTY(QColor barrier READ barrier NOTIFY changed)
  // Messages: the standard snack bar and the kit's toast.
  Q_PROPERTY(QColor snackBarBackground READ snackBarBackground NOTIFY changed)
  Q_PROPERTY(QColor snackBarBorder READ snackBarBorder NOTIFY changed)
  Q_PROPERTY(QColor snackBarText READ snackBarText NOTIFY changed)
  Q_PROPERTY(QColor toastBackground READ toastBackground NOTIFY changed)
  Q_PROPERTY(QColor toastBorder READ toastBorder NOTIFY changed)
  Q_PROPERTY(QColor toastText READ toastText NOTIFY changed)
  // Progress: fill and track of the standard and the kit bar.
  Q_PROPERTY(QColor progress READ progress NOTIFY changed)
  Q_PROPERTY(QColor progressTrack READ progressTrack NOTIFY changed)
  Q_PROPERTY(QColor kitProgressTrack READ kitProgressTrack NOTIFY changed)
  // A row under the pointer.
  Q_PROPERTY(QColor rowHover READ rowHover NOTIFY changed)
  // Tooltips and dividers.
  Q_PROPERTY(QColor tooltipBackground READ tooltipBackground NOTIFY changed)
  Q_PROPERTY(QColor divider READ divider NOTIFY changed)
  // The destructive alert of the error view.
  Q_PROPERTY(QColor alertBackground READ alertBackground NOTIFY changed)
  Q_PROPERTY(QColor alertBorder READ alertBorder NOTIFY changed)
  Q_PROPERTY(QColor alertIcon READ alertIcon NOTIFY changed)

 public:
  // Follows `theme` (the application's theme for the QML singleton).
  explicit KitStyle(const ThemeProperties& theme, QObject* parent = nullptr);

  static KitStyle& instance();
  static KitStyle* create(QQmlEngine*, QJSEngine*);

  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool reduced);
  bool highContrast() const { return highContrast_; }
  void setHighContrast(bool on);
  bool windowShown() const { return windowShown_; }
  void setWindowShown(bool shown);

  ButtonLook filledButton() const;
  ButtonLook dangerButton() const;
  ButtonLook outlinedButton() const;
  ButtonLook textButton() const;
  ButtonLook iconButton() const;
  ButtonLook chip() const;
  ButtonLook selectedChip() const;
  ButtonLook kitPrimary() const;
  ButtonLook kitSecondary() const;
  ButtonLook kitOutline() const;
  ButtonLook kitGhost() const;
  ButtonLook authActionButton() const;

  QColor focusRing() const { return c(d().scheme.primary); }
  qreal focusRingWidth() const { return 2; }
  QColor switchTrackOn() const { return c(d().scheme.primary); }
  QColor switchTrackOff() const { return c(d().extras.raised); }
  QColor switchThumbOn() const { return c(d().scheme.onPrimary); }
  QColor switchThumbOff() const { return c(d().extras.faintText); }
  QColor kitSwitchTrackOn() const { return c(kit().primary); }
  QColor kitSwitchTrackOff() const { return c(kit().secondary); }
  // The kit switch's thumb in that state.
  Q_INVOKABLE QColor kitSwitchThumb(bool on, bool enabled) const {
    return c(kit().switchThumb(on, enabled));
  }
  qreal disabledOpacity() const { return kit().disabledOpacity; }
  QColor sliderActive() const { return c(d().scheme.primary); }
  QColor sliderInactive() const { return c(d().extras.raised); }
  QColor sliderOverlay() const { return c(d().extras.accentGlow); }
  QColor dialogBackground() const { return c(d().extras.card); }
  QColor dialogBorder() const { return c(d().extras.hairline); }
  qreal dialogRadius() const { return d().shape.radiusLarge; }
  QColor sheetBackground() const { return c(d().scheme.surfaceContainer); }
  QColor dragHandle() const { return c(d().scheme.onSurfaceVariant); }
  QColor kitBarrier() const { return c(kit().barrier); }
  QColor barrier() const { return QColor::fromRgba(0x8A000000u); }  // black at 54 %
  QColor snackBarBackground() const { return c(d().extras.raised); }
  QColor snackBarBorder() const { return c(d().extras.hairline); }
  QColor snackBarText() const { return c(d().extras.text); }
  QColor toastBackground() const { return c(kit().card); }
  QColor toastBorder() const { return c(kit().border); }
  QColor toastText() const { return c(kit().foreground); }
  QColor progress() const { return c(d().scheme.primary); }
  QColor progressTrack() const { return c(d().extras.raised); }
  QColor kitProgressTrack() const { return c(d().scheme.surfaceContainerHighest); }
  QColor rowHover() const { return c(withOpacity(d().scheme.onSurface, 0.06)); }
  QColor tooltipBackground() const { return c(d().extras.raisedHigh); }
  QColor divider() const { return c(d().extras.hairline); }
  QColor alertBackground() const;
  QColor alertBorder() const { return c(kit().destructive); }
  QColor alertIcon() const { return c(kit().destructive); }

  // `color` with its alpha multiplied by `opacity`.
  Q_INVOKABLE static QColor withAlpha(QColor color, qreal opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
  }
  // A progress value as the share of the bar it fills: clamped to 0…1.
  Q_INVOKABLE static qreal fraction(qreal value);

  // The kit's hover and press forms of a colour: lighter over a dark theme,
  // darker over a light one.
  QColor kitHovered(QColor color) const;
  QColor kitPressed(QColor color) const;

 signals:
  void changed();
  void reducedMotionChanged();
  void highContrastChanged();
  void windowShownChanged();

 private:
  const ThemeData& d() const;
  const KitColors& kit() const { return kit_; }
  QFont font(const TextStyle& style) const;
  static QColor c(Argb argb) { return QColor::fromRgba(argb); }
  // Standard hover and press: the foreground laid over the background.
  static QColor overlay(QColor background, QColor foreground, double amount);
  // A theme button in `background` and `foreground`, hovered and pressed by
  // the overlay.
  static void paint(ButtonLook& l, QColor background, QColor foreground);
  // A theme button without a fill: the surface's text, faint when disabled.
  ButtonLook unfilled() const;
  // A filled kit button: hovered and pressed by the kit's shading.
  ButtonLook kitFilled(QColor background, QColor foreground) const;
  // A kit button without a fill: hovered and pressed in the secondary colour.
  ButtonLook kitUnfilled() const;

  const ThemeProperties& theme_;
  KitColors kit_;
  bool reducedMotion_ = false;
  bool highContrast_ = false;
  bool windowShown_ = true;
};

}  // namespace ombrix
