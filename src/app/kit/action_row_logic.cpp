/*
 * Derives an action row's look and key handling, and a menu header's texts and sizes, from a few
 * stored inputs. Outputs are computed on each read, and one `changed` signal covers them all, so a
 * setter must emit it whenever its input really changes. Keys and taps meet in `activate`, the one
 * place that checks whether the row may run.
 */
#include "app/kit/action_row_logic.h"

#include <algorithm>
#include <cmath>

#include <QLocale>

#include "base/async/async.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/haptics.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/theme/lucide_icons.h"
#include "runtime/theme/theme.h"

namespace ombrix {

namespace {

// `fromRgba` keeps the alpha, which `fromRgb` would replace with full opacity.
QColor argb(Argb c) { return QColor::fromRgba(c); }

QColor dimmed(QColor c) {
  // Scales the alpha the colour already has: 0.5 becomes 0.21.
  c.setAlphaF(c.alphaF() * ActionRowLogic::kInertAlpha);
  return c;
}

}  // namespace

ActionRowLogic::ActionRowLogic(QObject* parent) : ActionRowLogic(Theme::instance(), parent) {}

ActionRowLogic::ActionRowLogic(const ThemeProperties& theme, QObject* parent)
    : QObject(parent), theme_(theme) {
  // The colours are read from the theme on demand, so a theme change has to be passed on for
  // bindings to read them again.
  connect(&theme, &ThemeProperties::changed, this, &ActionRowLogic::changed);
}

void ActionRowLogic::set(bool& field, bool value) {
  if (field == value) return;
  field = value;
  emit changed();
}

bool ActionRowLogic::focusable() const {
  // A focused row stays focusable when it turns inert, so it does not lose the focus under the
  // user.
  return interactive_ || PlatformUtils::isTVCached() || focused_;
}

QString ActionRowLogic::endGlyph() const {
  if (showChevron_) return lucide::glyph(lucide::chevronRight);
  if (showCheck_ && selected_) return lucide::glyph(lucide::check);
  return {};
}

QColor ActionRowLogic::titleColor() const {
  const QColor onSurface = argb(theme_.data().scheme.onSurface);
  return interactive_ ? onSurface : dimmed(onSurface);
}

QColor ActionRowLogic::secondaryColor() const {
  return interactive_ ? argb(theme_.data().scheme.onSurfaceVariant) : titleColor();
}

QColor ActionRowLogic::leadingColor() const {
  return selected_ ? argb(theme_.data().scheme.primary) : secondaryColor();
}

bool ActionRowLogic::keyPressed(int key, int modifiers, bool autoRepeat) {
  const bool activationKey = key == Qt::Key_Select || key == Qt::Key_Return ||
                             key == Qt::Key_Enter || key == Qt::Key_Space;
  // The keypad's Enter carries the keypad flag; nothing else may be held.
  const int held = modifiers & ~static_cast<int>(Qt::KeypadModifier);
  if (!activationKey || held != Qt::NoModifier) return false;
  // A repeat is still reported as taken, so a held key does not travel on to other handlers. The
  // same holds for a press on an inert or loading row.
  if (!autoRepeat) activate();
  return true;
}

void ActionRowLogic::activate() {
  if (!enabled()) return;
  // Detached, so the action does not wait for the haptic cue.
  detach(Haptics::menuOpen(), "haptics");
  emit activated();
}

void ActionHeaderLogic::setRating(qreal v) {
  // NaN never equals itself, so without the second test setting it again would emit every time.
  if (v == rating_ || (std::isnan(v) && std::isnan(rating_))) return;
  rating_ = v;
  emit changed();
}

void ActionHeaderLogic::setWideImage(bool v) {
  if (v == wide_) return;
  wide_ = v;
  emit changed();
}

void ActionHeaderLogic::setDevicePixelRatio(qreal v) {
  if (v == dpr_) return;
  dpr_ = v;
  emit changed();
}

QString ActionHeaderLogic::ratingText() const {
  return ratingLabel(rating_, AppLocalizations::instance().localeName());
}

int ActionHeaderLogic::decodeHeight() const {
  // 68 is the poster height from `thumbnailHeight`, and the two must change together. A ratio of
  // 1.5 gives 102.
  return wide_ ? 0 : static_cast<int>(std::lround(dpr_ * 68));
}

QString ActionHeaderLogic::placeholderGlyph() const {
  return lucide::glyph(wide_ ? lucide::tvMinimal : lucide::clapperboard);
}

int ActionHeaderLogic::imageDecodeWidth(qreal width, qreal devicePixelRatio, int maxSourceWidth) {
  const long px = std::lround(width * devicePixelRatio);
  // A width of 64 at ratio 10 gives 640, cut to 500 by default, and a width of 0 gives 1.
  return static_cast<int>(std::clamp<long>(px, 1, maxSourceWidth));
}

QString ActionHeaderLogic::ratingLabel(double rating, const QString& localeName) {
  // Written as a negation so that NaN also ends here.
  if (!(rating > 0)) return {};
  return QStringLiteral("★ ") + QLocale(localeName).toString(rating, 'f', 1);
}

}  // namespace ombrix
