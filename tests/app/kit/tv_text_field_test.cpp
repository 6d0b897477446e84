// The shared text field: its rules, and its view driven with keys and the
// mouse.
#include <gtest/gtest.h>

#include "app/kit/tv_text_field_model.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

// The label has one place at a time: when liftedLabel() holds it insideLabel() is empty, and the
// other way round.
TEST(TvTextFieldModel, LabelLiftingHidingAndCounter) {
  TvTextFieldModel rules;
  rules.setLabel("Email");
  EXPECT_EQ(rules.liftedLabel(), "Email");
  EXPECT_EQ(rules.insideLabel(), "");
  // Each of the three setters must keep the label inside on its own. A new model per pass stops an
  // earlier flag from hiding one that has no effect.
  for (auto keepInside : {&TvTextFieldModel::setFloatingLabel, &TvTextFieldModel::setCollapsed,
                          &TvTextFieldModel::setBorderless}) {
    TvTextFieldModel other;
    other.setLabel("Email");
    (other.*keepInside)(true);
    EXPECT_EQ(other.liftedLabel(), "");
    EXPECT_EQ(other.insideLabel(), "Email");
  }
  rules.setLabel("");
  EXPECT_EQ(rules.liftedLabel(), "");

  EXPECT_FALSE(rules.obscured());
  rules.setObscureText(true);
  EXPECT_TRUE(rules.obscured());
  rules.setIsPassword(true);  // overrides obscureText
  EXPECT_TRUE(rules.obscured());
  // The toggle names what pressing it will do, not the current state: "Show" while the text is
  // obscured, "Hide" once it is revealed.
  EXPECT_EQ(rules.toggleLabel(), "Show");
  // obscureText is still true at this point. That obscured() turns false all the same shows that a
  // password field goes by its reveal state alone.
  rules.toggleRevealed();
  EXPECT_FALSE(rules.obscured());
  EXPECT_EQ(rules.toggleLabel(), "Hide");

  // Without a maximum length there is no counter. The current length is passed in by the caller: 3
  // with a maximum of 4 gives "3/4".
  EXPECT_EQ(rules.counterText(3), "");
  rules.setMaxLength(4);
  EXPECT_EQ(rules.counterText(3), "3/4");
}

TEST(TvTextFieldModel, ReportsEachDistinctTextOnce) {
  TvTextFieldModel rules;
  QStringList changed;
  QObject::connect(&rules, &TvTextFieldModel::changed,
                   [&](const QString& text) { changed.push_back(text); });
  // The baseline is the text already known. Setting it reports nothing, and the first "ab" below
  // equals it and stays silent.
  rules.setBaseline("ab");
  // Each text is compared with the last one only: "abc" differs and is reported, its repeat is
  // not, "ab" is reported although it was the baseline, its repeat is not, and the empty text
  // counts as a change.
  for (const char* text : {"ab", "abc", "abc", "ab", "ab", ""}) rules.report(text);
  EXPECT_EQ(changed, QStringList({"abc", "ab", ""}));
}

TEST(TvTextFieldModel, KeyboardDoneMovesFocusOnlyForNext) {
  TvTextFieldModel rules;
  EXPECT_FALSE(rules.doneMovesFocus());
  rules.setTextInputAction("next");
  EXPECT_TRUE(rules.doneMovesFocus());
  // "next" is still set when the loop starts, so the first pass also shows that a new action
  // replaces it.
  for (const char* action : {"done", "go", "send", ""}) {
    rules.setTextInputAction(action);
    EXPECT_FALSE(rules.doneMovesFocus()) << action;
  }
}

class TvTextFieldView : public ::testing::Test {
 protected:
  // `fields` is pasted into the Column, which is the root. Properties declared there can therefore
  // be read through root(), and the fields reach them as `parent`.
  std::unique_ptr<test::QuickScene> show(const QByteArray& fields) {
    auto scene = std::make_unique<test::QuickScene>(
        engine,
        "import QtQuick\nimport Ombrix.Runtime\nimport Ombrix.Kit\n"
        "Column { width: 400; spacing: 12\nDirectionalFocusTraversal {}\n" +
            fields + "\n}",
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/kit/Fields.qml")), 400,
        600);
    EXPECT_TRUE(scene->root()) << scene->error().toStdString();
    return scene;
  }
  test::QmlEngine engine;
};

TEST_F(TvTextFieldView, ALabelledFieldShowsItsLabelAboveTheBorder) {
  auto scene = show(R"(
      TvTextField { objectName: "lifted"; width: 400; label: "Email" }
      TvTextField { objectName: "inside"; width: 400; label: "Code"; floatingLabel: true })");
  QQuickItem* lifted = scene->find("lifted");
  // The label and border have the same object names in each field, so they are looked up under one
  // field and not in the whole scene.
  QQuickItem* caption = test::QuickScene::findUnder(lifted, "tvTextFieldLabel");
  QQuickItem* border = test::QuickScene::findUnder(lifted, "tvTextFieldBorder");
  ASSERT_TRUE(caption && border);
  EXPECT_TRUE(caption->isVisible());
  EXPECT_EQ(caption->property("text").toString(), "Email");
  // The caption's bottom edge must not lie below the border's top edge. Both are mapped to the
  // scene because their own y values are relative to their parents.
  EXPECT_LE(caption->mapToScene(QPointF(0, caption->height())).y(),
            border->mapToScene(QPointF(0, 0)).y());
  // The inner input is named after its field, "lifted" giving "lifted-input". Its placeholder
  // stays empty, or the label would show twice.
  EXPECT_EQ(scene->find("lifted-input")->property("placeholderText").toString(), "");

  QQuickItem* inside = scene->find("inside");
  // The caption item still exists for an inside label but is hidden, and the placeholder carries
  // the text instead.
  EXPECT_FALSE(test::QuickScene::findUnder(inside, "tvTextFieldLabel")->isVisible());
  EXPECT_EQ(scene->find("inside-input")->property("placeholderText").toString(), "Code");
}

TEST_F(TvTextFieldView, PasswordToggleCountsAndReports) {
  auto scene = show(R"(
      property var changes: []
      property var submits: []
      TvTextField {
          objectName: "password"; width: 400; label: "Password"; isPassword: true
          onChanged: (text) => parent.changes = parent.changes.concat([text])
          onSubmitted: (text) => parent.submits = parent.submits.concat([text])
      }
      TvTextField { objectName: "pin"; width: 400; label: "PIN"; maxLength: 4 }
      TvTextField { objectName: "off"; width: 400; label: "Off"; isPassword: true; enabled: false })");
  QQuickItem* input = scene->find("password-input");
  QQuickItem* toggle = scene->find("password-toggle");
  ASSERT_TRUE(input && toggle);
  EXPECT_EQ(input->property("echoMode").toInt(), 2);  // TextInput.Password
  input->forceActiveFocus();
  scene->type("ab");
  // displayText is what the user sees, one bullet for each of the two characters, while `text`
  // keeps the real value.
  EXPECT_EQ(input->property("displayText").toString(), QString(2, QChar(0x2022)));
  scene->click(toggle);
  EXPECT_EQ(input->property("echoMode").toInt(), 0);  // TextInput.Normal
  EXPECT_EQ(input->property("displayText").toString(), "ab");
  scene->click(toggle);
  EXPECT_EQ(input->property("echoMode").toInt(), 2);
  // The toggle is a focus stop of its own: Right at the end of the text.
  input->forceActiveFocus();
  // The cursor is behind the last character, so Right has nowhere to go in the text and moves the
  // focus on.
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "password-toggle");
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(input->property("echoMode").toInt(), 0);
  input->forceActiveFocus();
  scene->tap(Qt::Key_Return);
  // One report per typed character. The toggle was used three times in between and must add none,
  // since revealing does not change the text.
  EXPECT_EQ(scene->root()->property("changes").toStringList(), QStringList({"a", "ab"}));
  // Return was pressed twice, but the first press went to the toggle. Only the one in the input
  // submits.
  EXPECT_EQ(scene->root()->property("submits").toStringList(), QStringList({"ab"}));

  // The counter, and typing stops at the maximum.
  QQuickItem* pin = scene->find("pin-input");
  pin->forceActiveFocus();
  // The fifth character is dropped, which leaves "1234" and a counter of "4/4".
  scene->type("12345");
  EXPECT_EQ(pin->property("text").toString(), "1234");
  EXPECT_EQ(test::QuickScene::findUnder(scene->find("pin"), "tvTextFieldCounter")
                ->property("text")
                .toString(),
            "4/4");

  // A disabled field's toggle is disabled too.
  EXPECT_FALSE(scene->find("off-toggle")->isEnabled());
}

}  // namespace
}  // namespace ombrix
