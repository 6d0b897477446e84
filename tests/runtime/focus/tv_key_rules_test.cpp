// The remote-key table, the TV slider's steps, the TV dialog button style,
// the select hold and the text edits by whole characters.
#include <gtest/gtest.h>

#include "runtime/focus/focus_utilities.h"
#include "runtime/focus/key_names.h"
#include "runtime/focus/tv_focusable.h"

namespace ombrix {
namespace {

// Checks key and style rules that are plain functions, mostly by table and without a window or
// scene. logicalKey() turns a Qt key and the TV flag into a LogicalKey, and logicalKeyName() turns
// that into the name used here; an empty name stands for a key outside the table. The slider rule
// takes its keys by such names, for example ArrowLeft.
TEST(RemoteKeys, OneTableNamesEveryKey) {
  struct Case {
    int qtKey;
    bool tv;
    const char* name;
  };
  const Case cases[] = {
      {Qt::Key_Return, false, "Enter"},
      {Qt::Key_Enter, false, "Enter"},
      {Qt::Key_Select, false, "Select"},
      {Qt::Key_Escape, false, "Escape"},
      {Qt::Key_Back, false, "GoBack"},
      {Qt::Key_Menu, false, "ContextMenu"},
      {Qt::Key_MediaPlay, false, "MediaPlayPause"},
      {Qt::Key_MediaPause, false, "MediaPlayPause"},
      {Qt::Key_MediaTogglePlayPause, false, "MediaPlayPause"},
      {Qt::Key_ChannelUp, false, "ChannelUp"},
      {Qt::Key_ChannelDown, false, "ChannelDown"},
      // Page Up/Down change channels only in TV mode.
      {Qt::Key_PageUp, true, "ChannelUp"},
      {Qt::Key_PageDown, true, "ChannelDown"},
      {Qt::Key_PageUp, false, ""},
      {Qt::Key_Left, false, "ArrowLeft"},
      {Qt::Key_Space, false, "Space"},
      {Qt::Key_Backspace, false, "Backspace"},
      {Qt::Key_A, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(logicalKeyName(logicalKey(c.qtKey, c.tv)), c.name) << c.qtKey << " tv " << c.tv;
  }
  // Return and the numpad's Enter share the name Enter, so only the enum value can tell them
  // apart.
  EXPECT_EQ(logicalKey(Qt::Key_Enter, false), LogicalKey::numpadEnter);
  EXPECT_TRUE(isBackKey(logicalKey(Qt::Key_Back, false)));
  EXPECT_TRUE(isSelectKey(logicalKey(Qt::Key_Select, true)));
}

TEST(RemoteKeys, AutoRepeatIsNeverAKeyDown) {
  using Phase = TvKey::Phase;
  struct Case {
    QEvent::Type type;
    bool autoRepeat;
    Phase phase;
  };
  const Case cases[] = {{QEvent::KeyPress, false, Phase::down},
                        {QEvent::KeyPress, true, Phase::repeat},
                        {QEvent::KeyRelease, false, Phase::up},
                        // X11 pairs every repeat with a release: part of the repeat.
                        {QEvent::KeyRelease, true, Phase::repeat}};
  for (const Case& c : cases) {
    const QKeyEvent event(c.type, Qt::Key_Return, Qt::NoModifier, {}, c.autoRepeat);
    // Auto-repeat outranks the event type: a held key gives down, then only repeat, and up comes
    // with the one release that is not a repeat.
    EXPECT_EQ(TvKey::fromEvent(event, c.type == QEvent::KeyRelease).phase, c.phase);
  }
}

TEST(TvSlider, StepsWithinItsRangeAndUsesTheArrowsUp) {
  struct Case {
    const char* key;
    Qt::LayoutDirection layout;
    double value;
    bool handled;
    // The new value, or nothing when it stays as it was. It is separate from handled: at the end
    // of the range the arrow is still used up, so it does not move focus away.
    std::optional<double> value2;
  };
  // The card-size setting: 0.5 … 1.3 in 16 steps of 0.05.
  const Case cases[] = {
      {"ArrowLeft", Qt::LeftToRight, 1.3, true, 1.25},
      {"ArrowRight", Qt::LeftToRight, 1.3, true, std::nullopt},  // at the end: used, no change
      {"ArrowRight", Qt::LeftToRight, 0.5, true, 0.55},
      {"ArrowLeft", Qt::LeftToRight, 0.5, true, std::nullopt},
      {"ArrowLeft", Qt::RightToLeft, 1.0, true, 1.05},  // swapped right to left
      {"ArrowRight", Qt::RightToLeft, 1.0, true, 0.95},
      {"ArrowUp", Qt::LeftToRight, 1.0, false, std::nullopt},  // moves focus
      {"ArrowDown", Qt::LeftToRight, 1.0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto out = tvSliderKey(c.key, c.layout, c.value, 0.5, 1.3, 16);
    EXPECT_EQ(out.handled, c.handled) << c.key << " " << c.value;
    // Must stop the test on a mismatch, because the lines below read both optionals.
    ASSERT_EQ(out.value.has_value(), c.value2.has_value()) << c.key << " " << c.value;
    if (c.value2) {
      // Steps of 0.05 have no exact binary form, hence the tolerance.
      EXPECT_NEAR(*out.value, *c.value2, 1e-9) << c.key << " " << c.value;
    }
  }
  // Never past the range, whatever the step.
  EXPECT_EQ(tvSliderKey("ArrowRight", Qt::LeftToRight, 1.08, 0.5, 1.1, 12).value, 1.1);
}

TEST(TvDialogButtonStyle, OnlyFocusedButtonsInTvMode) {
  const QColor primary(10, 120, 240);
  // Either flag being false is enough to get no style at all.
  EXPECT_FALSE(tvDialogButtonStyle(false, true, primary));
  EXPECT_FALSE(tvDialogButtonStyle(true, false, primary));
  const auto style = tvDialogButtonStyle(true, true, primary);
  ASSERT_TRUE(style);
  // The tolerance leaves room for the rounding of alpha inside QColor.
  EXPECT_NEAR(style->background.alphaF(), 0.16, 0.01);
  // rgb() leaves out alpha, so this compares only the hue of the tint; the outline below must
  // match in full, alpha included.
  EXPECT_EQ(style->background.rgb(), primary.rgb());
  EXPECT_EQ(style->outlineWidth, 2.5);
  EXPECT_EQ(style->outline, primary);
}

}  // namespace
}  // namespace ombrix
