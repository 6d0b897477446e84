// The desktop key rule of the focusable wrapper.
#include <gtest/gtest.h>

#include "runtime/focus/tv_focusable.h"

namespace ombrix {
namespace {

using Name = TvKey::Name;
using Phase = TvKey::Phase;
using Action = TvKeyOutcome::Action;

// Runs tvFocusableKey() over a table of keys, phases and available actions, and compares both
// parts of the outcome. Everything the rule depends on is passed in, so the rows are independent
// and may stand in any order. In every row a key that is not handled comes with the action none,
// and a handled one with select or longPress.
TEST(TvFocusableKeys, DesktopRule) {
  struct Case {
    const char* what;
    TvKey key;
    // Which actions the wrapped item offers. They change the result for the same key: Space goes
    // unhandled without a long press, but selects when there is one.
    bool hasSelect, hasLongPress;
    bool handled;
    Action action;
  };
  // The third value in a key is Shift, given only for the F10 rows, where it decides between a
  // long press and nothing.
  const Case cases[] = {
      {"Enter activates on key-down",
       {Name::enter, Phase::down},
       true,
       false,
       true,
       Action::select},
      {"numpad Enter", {Name::numpadEnter, Phase::down}, true, false, true, Action::select},
      {"Select", {Name::select, Phase::down}, true, true, true, Action::select},
      {"a held Enter activates once",
       {Name::enter, Phase::repeat},
       true,
       false,
       false,
       Action::none},
      {"releases do nothing", {Name::enter, Phase::up}, true, true, false, Action::none},
      {"Space without a long press", {Name::space, Phase::down}, true, false, false, Action::none},
      {"Space with a long press", {Name::space, Phase::down}, true, true, true, Action::select},
      {"ContextMenu", {Name::contextMenu, Phase::down}, true, true, true, Action::longPress},
      {"Shift+F10", {Name::f10, Phase::down, true}, true, true, true, Action::longPress},
      {"F10 alone", {Name::f10, Phase::down, false}, true, true, false, Action::none},
      {"ContextMenu without a long press",
       {Name::contextMenu, Phase::down},
       true,
       false,
       false,
       Action::none},
      {"a long press needs no select action",
       {Name::contextMenu, Phase::down},
       false,
       true,
       true,
       Action::longPress},
      {"Enter without a select action",
       {Name::enter, Phase::down},
       false,
       true,
       false,
       Action::none},
      {"other keys go on (arrows move focus)",
       {Name::other, Phase::down},
       true,
       true,
       false,
       Action::none},
  };
  for (const Case& c : cases) {
    const TvKeyOutcome outcome = tvFocusableKey(c.key, c.hasSelect, c.hasLongPress);
    EXPECT_EQ(outcome.handled, c.handled) << c.what;
    EXPECT_EQ(outcome.action, c.action) << c.what;
  }
}

}  // namespace
}  // namespace ombrix
