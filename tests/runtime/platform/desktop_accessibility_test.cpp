#include "runtime/platform/desktop_accessibility.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(DesktopAccessibility, FollowsTheDesktopAnswers) {
  struct Case {
    std::optional<QString> highContrast;
    std::optional<QString> animations;
    QString gtkTheme;
    DesktopAccessibility expected;
  };
  const Case cases[] = {
      // Nothing readable: the defaults.
      {std::nullopt, std::nullopt, "", {false, false}},
      // gsettings prints the value with a line end.
      {"true\n", "true\n", "", {true, false}},
      {"false\n", "false\n", "", {false, true}},
      // An answer that is not a boolean counts as unreadable.
      {"'yes'\n", "", "", {false, false}},
      // A high-contrast GTK theme turns it on whatever the key says.
      {"false\n", std::nullopt, "HighContrastInverse", {true, false}},
      {std::nullopt, std::nullopt, "Adwaita:dark", {false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(desktopAccessibilityFrom(c.highContrast, c.animations, c.gtkTheme), c.expected)
        << (c.highContrast ? c.highContrast->toStdString() : "none") << " / "
        << (c.animations ? c.animations->toStdString() : "none") << " / "
        << c.gtkTheme.toStdString();
  }
}

}  // namespace
}  // namespace ombrix
