#pragma once

#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ombrix {

// What a text field asks of the on-screen keyboard.
enum class KeyboardKind { text, number, email, url };
enum class TextCapitalization { none, words, sentences, characters };

// The key rows of the on-screen keyboard, first match wins: the number
// pad; the code layout (digits, A–Z and - _ . /) for a capitals-only field
// of at most 8 characters; the e-mail, URL or general layout of digits and
// letters plus symbols. The letters are AZERTY when `language` is French,
// QWERTY otherwise. The letters stay in lower case here (`keyboardCase`
// puts them in capitals). `maxLength` < 0: none.
std::vector<QStringList> onScreenKeyboardRows(KeyboardKind kind, TextCapitalization capitalization,
                                              int maxLength, const QString& language);
// A single lower-case ASCII letter in capitals while `upper`; anything
// else unchanged.
QString keyboardCase(const QString& label, bool upper);

// Text editing by whole characters (an emoji is one character, two UTF-16
// code units): `text` without its last character; `text` cut to at most
// `maxLength` code units without splitting a character (< 0: no limit).
QString withoutLastCharacter(const QString& text);
QString cutToLength(const QString& text, int maxLength);
// Whether typed `text` holds a control character (below 32, or 127).
bool hasControlCharacter(const QString& text);

// The system's on-screen keyboard (a dialog of focusable keys for the
// remote control) as a model: the text being edited (`value`), the key
// rows, the case and reveal toggles, and the dialog's sizes for a screen.
// `append`, `backspace` and `clear` edit; a full field with
// `focusDoneWhenFull` asks for the Done key's focus (`doneFocusRequested`).
//
// Thread affinity: the UI thread.
class OnScreenKeyboardModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // "text", "number", "email" or "url".
  Q_PROPERTY(QString keyboardType READ keyboardType WRITE setKeyboardType NOTIFY layoutChanged)
  // "none", "words", "sentences" or "characters".
  Q_PROPERTY(
      QString capitalization READ capitalization WRITE setCapitalization NOTIFY layoutChanged)
  Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY layoutChanged)
  Q_PROPERTY(bool obscureText READ obscureText WRITE setObscureText NOTIFY valueChanged)
  Q_PROPERTY(
      bool focusDoneWhenFull READ focusDoneWhenFull WRITE setFocusDoneWhenFull NOTIFY layoutChanged)
  Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(QString preview READ preview NOTIFY valueChanged)
  Q_PROPERTY(QString counter READ counter NOTIFY valueChanged)
  Q_PROPERTY(bool revealed READ revealed NOTIFY valueChanged)
  Q_PROPERTY(bool uppercase READ uppercase NOTIFY layoutChanged)
  Q_PROPERTY(bool numeric READ numeric NOTIFY layoutChanged)
  // Each a list of key labels, in the current case.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY layoutChanged)
  // "abc" while capitals are on (and switchable), else "ABC".
  Q_PROPERTY(QString caseLabel READ caseLabel NOTIFY layoutChanged)

 public:
  explicit OnScreenKeyboardModel(QObject* parent = nullptr);

  QString keyboardType() const;
  void setKeyboardType(const QString& type);
  QString capitalization() const;
  void setCapitalization(const QString& capitalization);
  int maxLength() const { return maxLength_; }
  void setMaxLength(int maxLength);
  bool obscureText() const { return obscureText_; }
  void setObscureText(bool on);
  bool focusDoneWhenFull() const { return focusDoneWhenFull_; }
  void setFocusDoneWhenFull(bool on) {
    if (on == focusDoneWhenFull_) return;
    focusDoneWhenFull_ = on;
    emit layoutChanged();
  }
  QString value() const { return value_; }
  void setValue(const QString& value);
  QString preview() const;
  QString counter() const;
  bool revealed() const { return revealed_; }
  bool uppercase() const { return uppercase_; }
  bool numeric() const { return kind_ == KeyboardKind::number; }
  QVariantList rows() const;
  QString caseLabel() const;

  // Starts an editing session on `text` (capitals as the field asks,
  // concealed).
  Q_INVOKABLE void open(const QString& text);
  Q_INVOKABLE void append(const QString& text);
  Q_INVOKABLE void backspace();
  Q_INVOKABLE void clear();
  Q_INVOKABLE void toggleCase();
  Q_INVOKABLE void toggleRevealed();
  // A key of a physical keyboard: Backspace, or a typed character (a
  // control character is not typed). Whether it was used.
  Q_INVOKABLE bool physicalKey(int qtKey, const QString& text);

  // Dialog sizes for a screen of `width` × `height`.
  Q_INVOKABLE static qreal marginHorizontal(qreal width) { return width >= 900 ? 24 : 16; }
  Q_INVOKABLE static qreal marginVertical(qreal height) { return height >= 700 ? 24 : 16; }
  Q_INVOKABLE static qreal rowGap(qreal height) { return height >= 700 ? 8 : 4; }
  Q_INVOKABLE static qreal keyGap(qreal width) { return width >= 900 ? 6 : 4; }
  Q_INVOKABLE static qreal keyHeight(qreal height) { return height >= 800 ? 44 : 38; }
  Q_INVOKABLE static qreal dialogWidth(qreal width);
  Q_INVOKABLE static qreal dialogMaxHeight(qreal height) { return height * 0.88; }

 signals:
  void layoutChanged();
  void valueChanged();
  void doneFocusRequested();

 private:
  KeyboardKind kind_ = KeyboardKind::text;
  TextCapitalization capitalization_ = TextCapitalization::none;
  int maxLength_ = -1;
  bool obscureText_ = false;
  bool focusDoneWhenFull_ = false;
  QString value_;
  bool uppercase_ = false;
  bool revealed_ = false;
};

}  // namespace ombrix
