// The on-screen keyboard's layouts, editing by whole characters, the full
// field's jump to Done, and the TV frame's text rules.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/kit/on_screen_keyboard_model.h"
#include "app/kit/tv_text_field_model.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

// Tests the keyboard in two layers. The free functions that pick rows, cut text and drop a last
// character run against tables of cases, while an OnScreenKeyboardModel is driven through its
// setters, open() and key calls and read back through value(), counter(), rows() and preview().
// Expected rows are written as labels parted by single spaces, which row() splits into a list. A
// TvTextFieldModel is then held to the same rule that a character of two code units is kept or
// dropped whole.
QStringList row(const char* labels) { return QString::fromUtf8(labels).split(' '); }

TEST(OnScreenKeyboard, LayoutsFollowTheField) {
  using K = KeyboardKind;
  using C = TextCapitalization;
  struct Case {
    const char* what;
    K kind;
    C capitalization;
    int maxLength;
    const char* language;
    std::vector<QStringList> rows;
  };
  // This row heads the layouts below except the number pad, which spreads the same ten digits over
  // four rows of its own.
  const QStringList digits = row("1 2 3 4 5 6 7 8 9 0");
  const Case cases[] = {
      {"number pad",
       K::number,
       C::none,
       -1,
       "en",
       {row("1 2 3"), row("4 5 6"), row("7 8 9"), row("0")}},
      {"code of 8 capitals",
       K::text,
       C::characters,
       8,
       "en",
       {digits, row("A B C D E F G H I J"), row("K L M N O P Q R S T"),
        row("U V W X Y Z - _ . /")}},
      {"capitals of 9: the text layout",
       K::text,
       C::characters,
       9,
       "en",
       {digits, row("q w e r t y u i o p"), row("a s d f g h j k l ."), row("z x c v b n m - _ @"),
        row("/ : ? & = + # ! , |")}},
      {"e-mail",
       K::email,
       C::none,
       -1,
       "en",
       {digits, row("q w e r t y u i o p"), row("a s d f g h j k l @"), row("z x c v b n m . - _"),
        row("/ : ? & = + # !")}},
      {"URL",
       K::url,
       C::none,
       -1,
       "en",
       {digits, row("q w e r t y u i o p"), row("a s d f g h j k l ."), row("z x c v b n m / - _"),
        row(": ? & = + # @ !")}},
      {"French: AZERTY",
       K::text,
       C::none,
       -1,
       "fr",
       {digits, row("a z e r t y u i o p"), row("q s d f g h j k l m ."), row("w x c v b n - _ @"),
        row("/ : ? & = + # ! , |")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(onScreenKeyboardRows(c.kind, c.capitalization, c.maxLength, c.language), c.rows)
        << c.what;
  }
  // Languages other than French keep QWERTY here, also with a region suffix. Index 1 is the first
  // letter row, since index 0 holds the digits.
  for (const char* language : {"ar", "de", "tr", "pt_BR"}) {
    EXPECT_EQ(onScreenKeyboardRows(K::text, C::none, -1, language)[1], row("q w e r t y u i o p"))
        << language;
  }
  // AZERTY moves m up to the middle row, so the last letter row is w x c v b n followed by - _ @.
  EXPECT_EQ(onScreenKeyboardRows(K::text, C::none, -1, "fr")[3].size(), 9);  // 6 letters + 3
}

TEST(OnScreenKeyboard, EditsWholeCharacters) {
  // The character lies outside the 16-bit range, so QString stores it as a surrogate pair and
  // counts it as 2 towards a length.
  const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");  // two code units
  // maxLength counts UTF-16 code units, and -1 means no limit. The backspaced value starts from
  // the uncut text, not from cut.
  struct Case {
    QString text;
    int maxLength;
    QString cut;
    QString backspaced;
  };
  const Case cases[] = {
      {"abc", 2, "ab", "ab"},
      {"ab" + grin, 3, "ab", "ab"},  // the emoji does not fit: never half of it
      {"ab" + grin, 4, "ab" + grin, "ab"},
      {grin + grin, -1, grin + grin, grin},
      {"", 4, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cutToLength(c.text, c.maxLength), c.cut) << c.text.toStdString();
    EXPECT_EQ(withoutLastCharacter(c.text), c.backspaced) << c.text.toStdString();
  }
  EXPECT_TRUE(hasControlCharacter("\t"));
  // DEL sits above printable ASCII, so a test for codes below 32 alone would miss it.
  EXPECT_TRUE(hasControlCharacter(QString(QChar(127))));
  EXPECT_FALSE(hasControlCharacter(" é"));
}

TEST(OnScreenKeyboard, FullFieldJumpsToDoneAndTakesNoMore) {
  // The localizations are a shared instance, so the locale is set here rather than taken from
  // whatever ran before.
  AppLocalizations::instance().setLocale({"en", ""});
  OnScreenKeyboardModel keyboard;
  keyboard.setKeyboardType("number");
  keyboard.setMaxLength(4);
  keyboard.setFocusDoneWhenFull(true);
  // Connected before open(), so a request made while opening would be counted too.
  QSignalSpy done(&keyboard, &OnScreenKeyboardModel::doneFocusRequested);
  keyboard.open("12");
  keyboard.append("a");  // the number pad types digits only
  // The refused letter left "12", so this key makes "123", one short of the limit, and no jump is
  // due yet. The result tells whether the keyboard took the key.
  EXPECT_TRUE(keyboard.physicalKey(Qt::Key_3, "3"));
  EXPECT_EQ(done.count(), 0);
  keyboard.append("4");
  EXPECT_EQ(keyboard.value(), "1234");
  // The fourth digit fills the field and asks once for the jump. The fifth, below, changes
  // nothing.
  EXPECT_EQ(done.count(), 1);
  keyboard.append("5");
  EXPECT_EQ(keyboard.value(), "1234");
  EXPECT_EQ(keyboard.counter(), "4/4");
  EXPECT_TRUE(keyboard.physicalKey(Qt::Key_Backspace, {}));
  // Tab carries text of its own, yet it is not taken and adds nothing: the value is still what
  // Backspace left.
  EXPECT_FALSE(keyboard.physicalKey(Qt::Key_Tab, "\t"));
  EXPECT_EQ(keyboard.value(), "123");
}

TEST(OnScreenKeyboard, CaseAndRevealToggles) {
  AppLocalizations::instance().setLocale({"en", ""});
  OnScreenKeyboardModel keyboard;
  // The label names the case the key would switch to, so it reads ABC while the letters are small.
  EXPECT_EQ(keyboard.caseLabel(), "ABC");
  keyboard.toggleCase();
  EXPECT_EQ(keyboard.caseLabel(), "abc");
  EXPECT_EQ(keyboard.rows()[1].toStringList().first(), "Q");
  EXPECT_EQ(keyboard.rows()[0].toStringList().first(), "1");  // digits never change

  // Capitals only (9 long: the text layout in capitals): the case key does nothing.
  keyboard.setCapitalization("characters");
  // Nine is one above the longest code layout, so the first letter row still begins with Q; at 8
  // it would begin with A.
  keyboard.setMaxLength(9);
  keyboard.toggleCase();
  // With capitals forced the label stays ABC, although the letters shown are already capital.
  EXPECT_EQ(keyboard.caseLabel(), "ABC");
  EXPECT_EQ(keyboard.rows()[1].toStringList().first(), "Q");

  const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
  keyboard.setObscureText(true);
  keyboard.open("ab" + grin);
  // Two bullets for "ab" and two for the surrogate pair make four.
  EXPECT_EQ(keyboard.preview(), QString(4, QChar(0x2022)));  // one per code unit
  keyboard.toggleRevealed();
  EXPECT_EQ(keyboard.preview(), "ab" + grin);
  keyboard.open("x");  // each session starts concealed
  EXPECT_FALSE(keyboard.revealed());
}

TEST(OnScreenKeyboard, DialogSizesFollowTheScreen) {
  using M = OnScreenKeyboardModel;
  // 0.88 × 1920 = 1689.6 is held to 860, and 0.88 × 300 = 264 is raised to 320.
  EXPECT_EQ(M::dialogWidth(1920), 860);
  EXPECT_EQ(M::dialogWidth(300), 320);
  EXPECT_DOUBLE_EQ(M::dialogWidth(800), 704);  // 0.88 of the width
  // The sizes tested stand on both sides of a step in key height, row gap and key gap, without
  // fixing where the step falls.
  EXPECT_EQ(M::keyHeight(1080), 44);
  EXPECT_EQ(M::keyHeight(720), 38);
  EXPECT_EQ(M::rowGap(720), 8);
  EXPECT_EQ(M::rowGap(600), 4);
  EXPECT_EQ(M::keyGap(1280), 6);
  EXPECT_EQ(M::keyGap(800), 4);
}

TEST(TvTextFieldFrame, TypesAndCutsWholeCharacters) {
  TvTextFieldModel rules;
  rules.setMaxLength(3);
  const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
  // "ab" and the emoji take 4 units against a limit of 3, so the emoji goes as a whole.
  EXPECT_EQ(rules.limited("ab" + grin), "ab");
  EXPECT_EQ(rules.backspaced("a" + grin), "a");
  EXPECT_EQ(rules.backspaced(""), "");
  EXPECT_TRUE(rules.typable("a"));
  EXPECT_TRUE(rules.typable(" "));
  EXPECT_FALSE(rules.typable("\t"));
  // A key that produces no text gives an empty string, which must not count as typing.
  EXPECT_FALSE(rules.typable(""));
  rules.setIsPassword(true);
  // Being a password is enough for obscured() to be true. Concealment is passed in as an argument,
  // so the same text can also be drawn plainly.
  EXPECT_EQ(rules.frameText("pw", rules.obscured()), QString(2, QChar(0x2022)));
  EXPECT_EQ(rules.frameText("pw", false), "pw");
}

}  // namespace
}  // namespace ombrix
