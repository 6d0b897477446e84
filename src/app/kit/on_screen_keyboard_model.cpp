/*
 * Edits a text and works out the key labels for a keyboard dialog. Typed keys, on screen or
 * physical, end in append or backspace, which change the text through setValue, so they emit
 * valueChanged just when the text really differs. The rows are built anew on each read from kind,
 * capitalization, limit and language. Changes to the keys emit layoutChanged, changes to the shown
 * text valueChanged. Lengths are counted in UTF-16 code units, and cuts do not split a surrogate
 * pair.
 */
#include "app/kit/on_screen_keyboard_model.h"

#include <algorithm>

#include <QRegularExpression>

#include "runtime/focus/key_names.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

QStringList split(const char* labels) {
  return QString::fromUtf8(labels).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList plus(QStringList row, const char* more) {
  row.append(split(more));
  return row;
}

}  // namespace

std::vector<QStringList> onScreenKeyboardRows(KeyboardKind kind, TextCapitalization capitalization,
                                              int maxLength, const QString& language) {
  const QStringList digits = split("1 2 3 4 5 6 7 8 9 0");
  if (kind == KeyboardKind::number) {
    return {split("1 2 3"), split("4 5 6"), split("7 8 9"), split("0")};
  }
  // Tested before the letter layouts, so a short capitals-only field gets the code layout even
  // when its kind is email or url.
  if (capitalization == TextCapitalization::characters && maxLength <= 8) {
    return {digits, split("A B C D E F G H I J"), split("K L M N O P Q R S T"),
            split("U V W X Y Z - _ . /")};
  }
  // Only the part before the underscore counts, so "fr_CA" and "fr" both give AZERTY.
  const bool french = language.section(QLatin1Char('_'), 0, 0).toLower() == QLatin1String("fr");
  const QStringList one = split(french ? "a z e r t y u i o p" : "q w e r t y u i o p");
  const QStringList two = split(french ? "q s d f g h j k l m" : "a s d f g h j k l");
  const QStringList three = split(french ? "w x c v b n" : "z x c v b n m");
  switch (kind) {
    case KeyboardKind::email:
      return {digits, one, plus(two, "@"), plus(three, ". - _"), split("/ : ? & = + # !")};
    case KeyboardKind::url:
      return {digits, one, plus(two, "."), plus(three, "/ - _"), split(": ? & = + # @ !")};
    default:
      return {digits, one, plus(two, "."), plus(three, "- _ @"), split("/ : ? & = + # ! , |")};
  }
}

QString keyboardCase(const QString& label, bool upper) {
  static const QRegularExpression lowerLetter(QStringLiteral("^[a-z]$"));
  return upper && lowerLetter.match(label).hasMatch() ? label.toUpper() : label;
}

QString withoutLastCharacter(const QString& text) {
  if (text.isEmpty()) return text;
  qsizetype cut = text.size() - 1;
  // An emoji takes two code units: for "a" plus an emoji the size is 3, the cut goes from 2 to 1
  // and "a" is left.
  if (cut > 0 && text.at(cut).isLowSurrogate() && text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut);
}

QString cutToLength(const QString& text, int maxLength) {
  // Past this line the text is longer than the limit, so at(cut) below is in range. With "ab" plus
  // an emoji and a limit of 3, the cut moves from 3 to 2 and the whole emoji goes.
  if (maxLength < 0 || text.size() <= maxLength) return text;
  qsizetype cut = maxLength;
  // Never keep the first half of a character.
  if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
  return text.left(cut);
}

bool hasControlCharacter(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
}

OnScreenKeyboardModel::OnScreenKeyboardModel(QObject* parent) : QObject(parent) {}

QString OnScreenKeyboardModel::keyboardType() const {
  switch (kind_) {
    case KeyboardKind::number:
      return QStringLiteral("number");
    case KeyboardKind::email:
      return QStringLiteral("email");
    case KeyboardKind::url:
      return QStringLiteral("url");
    default:
      return QStringLiteral("text");
  }
}

void OnScreenKeyboardModel::setKeyboardType(const QString& type) {
  // An unknown name falls back to the text kind.
  KeyboardKind next = KeyboardKind::text;
  if (type == QLatin1String("number")) next = KeyboardKind::number;
  if (type == QLatin1String("email")) next = KeyboardKind::email;
  if (type == QLatin1String("url")) next = KeyboardKind::url;
  if (next == kind_) return;
  kind_ = next;
  emit layoutChanged();
}

QString OnScreenKeyboardModel::capitalization() const {
  switch (capitalization_) {
    case TextCapitalization::words:
      return QStringLiteral("words");
    case TextCapitalization::sentences:
      return QStringLiteral("sentences");
    case TextCapitalization::characters:
      return QStringLiteral("characters");
    default:
      return QStringLiteral("none");
  }
}

void OnScreenKeyboardModel::setCapitalization(const QString& capitalization) {
  TextCapitalization next = TextCapitalization::none;
  if (capitalization == QLatin1String("words")) next = TextCapitalization::words;
  if (capitalization == QLatin1String("sentences")) next = TextCapitalization::sentences;
  if (capitalization == QLatin1String("characters")) next = TextCapitalization::characters;
  if (next == capitalization_) return;
  capitalization_ = next;
  // Set before the signal, since QML reads uppercase and the rows in response to it; a case
  // toggled earlier is dropped.
  uppercase_ = next == TextCapitalization::characters;
  emit layoutChanged();
}

void OnScreenKeyboardModel::setMaxLength(int maxLength) {
  if (maxLength == maxLength_) return;
  maxLength_ = maxLength;
  // The limit takes part in choosing the key rows as well as in the counter, so both signals go
  // out.
  emit layoutChanged();
  emit valueChanged();
}

void OnScreenKeyboardModel::setObscureText(bool on) {
  if (on == obscureText_) return;
  obscureText_ = on;
  emit valueChanged();
}

void OnScreenKeyboardModel::setValue(const QString& value) {
  if (value == value_) return;
  value_ = value;
  emit valueChanged();
}

QString OnScreenKeyboardModel::preview() const {
  // One bullet per UTF-16 code unit, so an emoji shows as two and the bullets match the counter.
  if (obscureText_ && !revealed_) return QString(value_.size(), QChar(0x2022));
  return value_;
}

QString OnScreenKeyboardModel::counter() const {
  if (maxLength_ < 0) return {};
  return QStringLiteral("%1/%2").arg(value_.size()).arg(maxLength_);
}

QVariantList OnScreenKeyboardModel::rows() const {
  const bool upper = uppercase_ || capitalization_ == TextCapitalization::characters;
  QVariantList out;
  for (const QStringList& row : onScreenKeyboardRows(kind_, capitalization_, maxLength_,
                                                     AppLocalizations::instance().localeName())) {
    QStringList cased;
    for (const QString& label : row) cased.append(keyboardCase(label, upper));
    out.append(QVariant(cased));
  }
  return out;
}

QString OnScreenKeyboardModel::caseLabel() const {
  return uppercase_ && capitalization_ != TextCapitalization::characters ? QStringLiteral("abc")
                                                                         : QStringLiteral("ABC");
}

void OnScreenKeyboardModel::open(const QString& text) {
  // Written directly instead of through setValue, so that both signals go out even when the text
  // is the same as before.
  value_ = text;
  uppercase_ = capitalization_ == TextCapitalization::characters;
  revealed_ = false;
  emit layoutChanged();
  emit valueChanged();
}

void OnScreenKeyboardModel::append(const QString& text) {
  static const QRegularExpression allDigits(QStringLiteral("^[0-9]+$"));
  // A number field refuses the whole text if one character is not a digit: "12a" adds nothing.
  if (numeric() && !allDigits.match(text).hasMatch()) return;
  if (maxLength_ >= 0 && value_.size() >= maxLength_) return;
  // Longer input fills what room is left: with a limit of 4, "123" and "45" give "1234". An emoji
  // that needs one unit more than is left is dropped whole; the field then stays one unit short,
  // so the Done focus is not asked for.
  setValue(cutToLength(value_ + text, maxLength_));
  if (focusDoneWhenFull_ && maxLength_ >= 0 && value_.size() >= maxLength_)
    emit doneFocusRequested();
}

void OnScreenKeyboardModel::backspace() { setValue(withoutLastCharacter(value_)); }

void OnScreenKeyboardModel::clear() { setValue(QString()); }

void OnScreenKeyboardModel::toggleCase() {
  if (capitalization_ == TextCapitalization::characters) return;
  uppercase_ = !uppercase_;
  emit layoutChanged();
}

void OnScreenKeyboardModel::toggleRevealed() {
  revealed_ = !revealed_;
  emit valueChanged();
}

bool OnScreenKeyboardModel::physicalKey(int qtKey, const QString& text) {
  // Checked before the text, because Backspace can carry a control character, which the test below
  // would refuse.
  if (logicalKey(qtKey) == LogicalKey::backspace) {
    backspace();
    return true;
  }
  if (text.isEmpty() || hasControlCharacter(text)) return false;
  append(text);
  return true;
}

// Keeps 0.88 of the screen within 320 to 860: a width of 800 gives 704, 300 gives 320 and 1200
// gives 860.
qreal OnScreenKeyboardModel::dialogWidth(qreal width) {
  return std::clamp(width * 0.88, 320.0, 860.0);
}

}  // namespace ombrix
