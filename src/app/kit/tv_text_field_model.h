#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace ombrix {

// The rules of the shared text field (`TvTextField`) on the desktop:
//
// - Label lifting: a non-empty label is drawn as a caption above the border
//   (`liftedLabel`) unless the field keeps its label inside (`floatingLabel`,
//   a collapsed or borderless field); then it is the field's own
//   placeholder label (`insideLabel`).
// - Hiding: a password field hides its text until revealed, with a
//   "Show"/"Hide" toggle; otherwise `obscureText` decides.
// - Changes: `report(text)` passes each user edit on as `changed` only when
//   the text differs from the last one passed on (or the field's first
//   text), so one text is never reported twice in a row.
// - Counter: with a maximum length, "length/maximum".
//
// Thread affinity: the UI thread.
class TvTextFieldModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changedRules)
  Q_PROPERTY(bool floatingLabel READ floatingLabel WRITE setFloatingLabel NOTIFY changedRules)
  Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed NOTIFY changedRules)
  Q_PROPERTY(bool borderless READ borderless WRITE setBorderless NOTIFY changedRules)
  Q_PROPERTY(bool isPassword READ isPassword WRITE setIsPassword NOTIFY changedRules)
  Q_PROPERTY(bool obscureText READ obscureText WRITE setObscureText NOTIFY changedRules)
  Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY changedRules)
  Q_PROPERTY(QString liftedLabel READ liftedLabel NOTIFY changedRules)
  Q_PROPERTY(QString insideLabel READ insideLabel NOTIFY changedRules)
  Q_PROPERTY(bool revealed READ revealed NOTIFY changedRules)
  Q_PROPERTY(bool obscured READ obscured NOTIFY changedRules)
  Q_PROPERTY(bool showToggle READ showToggle NOTIFY changedRules)
  Q_PROPERTY(QString toggleLabel READ toggleLabel NOTIFY changedRules)
  Q_PROPERTY(QString toggleGlyph READ toggleGlyph NOTIFY changedRules)
  // The field's action after the on-screen keyboard's "Done": "next"
  // moves the focus on to the next field (`doneMovesFocus`), any other
  // action submits.
  Q_PROPERTY(
      QString textInputAction READ textInputAction WRITE setTextInputAction NOTIFY changedRules)
  Q_PROPERTY(bool doneMovesFocus READ doneMovesFocus NOTIFY changedRules)

 public:
  explicit TvTextFieldModel(QObject* parent = nullptr) : QObject(parent) {}

  QString label() const { return label_; }
  void setLabel(const QString& label) { set(label_, label); }
  bool floatingLabel() const { return floatingLabel_; }
  void setFloatingLabel(bool on) { set(floatingLabel_, on); }
  bool collapsed() const { return collapsed_; }
  void setCollapsed(bool on) { set(collapsed_, on); }
  bool borderless() const { return borderless_; }
  void setBorderless(bool on) { set(borderless_, on); }
  bool isPassword() const { return isPassword_; }
  void setIsPassword(bool on) { set(isPassword_, on); }
  bool obscureText() const { return obscureText_; }
  void setObscureText(bool on) { set(obscureText_, on); }
  // Negative: no maximum.
  int maxLength() const { return maxLength_; }
  void setMaxLength(int length) { set(maxLength_, length); }

  QString textInputAction() const { return textInputAction_; }
  void setTextInputAction(const QString& action) { set(textInputAction_, action); }
  bool doneMovesFocus() const { return textInputAction_ == QLatin1String("next"); }

  QString liftedLabel() const;
  QString insideLabel() const;
  bool revealed() const { return revealed_; }
  bool obscured() const { return isPassword_ ? !revealed_ : obscureText_; }
  bool showToggle() const { return isPassword_; }
  // "Hide" while revealed, else "Show" (localized).
  QString toggleLabel() const;
  // The crossed-out eye while revealed, else the open eye.
  QString toggleGlyph() const;

  Q_INVOKABLE void toggleRevealed();
  // The text the field starts with (not reported).
  Q_INVOKABLE void setBaseline(const QString& text) { last_ = text; }
  // A user edit: emits `changed` when `text` differs from the last text.
  Q_INVOKABLE void report(const QString& text);
  // "3/4" with a maximum length, else empty.
  Q_INVOKABLE QString counterText(int length) const;

  // The TV frame (a read-only view of the text that a physical keyboard
  // still types into): the text shown (one bullet per code unit while
  // `obscured`, passed so that a binding follows it); the text after Backspace (its last whole
  // character gone); whether typed text may go in (no control character); the text cut to the
  // maximum length without splitting a character.
  Q_INVOKABLE static QString frameText(const QString& text, bool obscured);
  Q_INVOKABLE QString backspaced(const QString& text) const;
  Q_INVOKABLE bool typable(const QString& typed) const;
  Q_INVOKABLE QString limited(const QString& text) const;

 signals:
  void changed(const QString& text);
  void changedRules();

 private:
  template <typename T>
  void set(T& member, const T& value) {
    if (member == value) return;
    member = value;
    emit changedRules();
  }

  QString label_;
  bool floatingLabel_ = false;
  bool collapsed_ = false;
  bool borderless_ = false;
  bool isPassword_ = false;
  bool obscureText_ = false;
  int maxLength_ = -1;
  QString textInputAction_ = QStringLiteral("done");
  bool revealed_ = false;
  std::optional<QString> last_;
};

}  // namespace ombrix
