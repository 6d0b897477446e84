/*
 * Works out a text field's label place, reveal toggle, counter and change reports from its stored
 * settings. Rule changes go out as changedRules and user edits as changed, so a restyled field
 * never looks edited.
 */
#include "app/kit/tv_text_field_model.h"

#include "app/kit/on_screen_keyboard_model.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

QString TvTextFieldModel::liftedLabel() const {
  const bool lifted = !label_.isEmpty() && !collapsed_ && !borderless_ && !floatingLabel_;
  return lifted ? label_ : QString();
}

QString TvTextFieldModel::insideLabel() const {
  // The label goes to exactly one of the two places, so it is never drawn twice.
  return liftedLabel().isEmpty() ? label_ : QString();
}

QString TvTextFieldModel::toggleLabel() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return revealed_ ? l10n.hide() : l10n.show();
}

QString TvTextFieldModel::toggleGlyph() const {
  return lucide::glyph(revealed_ ? lucide::eyeOff : lucide::eye);
}

void TvTextFieldModel::toggleRevealed() {
  revealed_ = !revealed_;
  emit changedRules();
}

void TvTextFieldModel::report(const QString& text) {
  // Without a baseline the first report always passes, even an empty text.
  if (last_ && *last_ == text) return;
  // Stored before the signal, so a slot that reports the same text again stops at the check above.
  last_ = text;
  emit changed(text);
}

QString TvTextFieldModel::counterText(int length) const {
  if (maxLength_ < 0) return {};
  return QStringLiteral("%1/%2").arg(length).arg(maxLength_);
}

QString TvTextFieldModel::frameText(const QString& text, bool obscured) {
  // Counts UTF-16 units, so a character stored as a surrogate pair shows two bullets.
  return obscured ? QString(text.size(), QChar(0x2022)) : text;
}

QString TvTextFieldModel::backspaced(const QString& text) const {
  return withoutLastCharacter(text);
}

bool TvTextFieldModel::typable(const QString& typed) const {
  return !typed.isEmpty() && !hasControlCharacter(typed);
}

QString TvTextFieldModel::limited(const QString& text) const {
  return cutToLength(text, maxLength_);
}

}  // namespace ombrix
