// The settings by the keyboard alone in the whole application: from the
// overview to the sources page, Control+F to the settings search, a query,
// the first hit opened (its row revealed and flashed), and Escape back to
// the search with the query kept.
#include <gtest/gtest.h>

#include "app/kit/settings_target.h"
#include "support/app_walk.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

class SettingsSearchWalk : public test::AppWalk {
 protected:
  SettingsTarget* target(const char* id) const {
    // Loaded pages and delegates have no QObject parent in the tree.
    std::function<SettingsTarget*(QQuickItem*)> under = [&](QQuickItem* item) -> SettingsTarget* {
      if (auto* t = qobject_cast<SettingsTarget*>(item);
          t && t->targetId() == QLatin1String(id) && t->isVisible())
        return t;
      for (QQuickItem* child : item->childItems())
        if (SettingsTarget* found = under(child)) return found;
      return nullptr;
    };
    return under(window->contentItem());
  }
  std::string focusPath() const {
    std::string out;
    for (QQuickItem* at = window->activeFocusItem(); at; at = at->parentItem())
      out +=
          std::string(at->metaObject()->className()) + ":" + at->objectName().toStdString() + " < ";
    return out;
  }
  void chord(int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(window, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(window, &up);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
};

TEST_F(SettingsSearchWalk, ControlFFindsTheGuideRowAndEscapeKeepsTheQuery) {
  launch();
  ASSERT_NO_FATAL_FAILURE(signUpAndOnboard("walker@example.com", panel));

  content()->router()->push("/settings");
  ASSERT_TRUE(at("/settings"));
  ASSERT_TRUE(focusOn("settingsSearchRow")) << focusPath();
  // Down through the categories to the sources.
  tap(Qt::Key_Down);
  ASSERT_TRUE(focusOn("settingsCategory-account"));
  tap(Qt::Key_Down);
  ASSERT_TRUE(focusOn("settingsCategory-sources"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/settings/sources"));
  ASSERT_TRUE(processEventsUntil([&] { return window->activeFocusItem() != nullptr; }));

  chord(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(at("/settings/search"));
  ASSERT_TRUE(focusOn("settingsSearchField-input"));
  type("guide");
  ASSERT_TRUE(processEventsUntil([&] { return visible("settingsHit-source-epg") != nullptr; }));
  // Control+F inside the field stays with the field.
  chord(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(location(), "/settings/search");
  tap(Qt::Key_Down);
  ASSERT_TRUE(focusOn("settingsHit-source-epg"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/settings/sources?setting=source-epg&sourceAction=edit-epg"));
  ASSERT_TRUE(processEventsUntil([&] {
    const SettingsTarget* row = target("source-epg");
    return row && row->highlighted();
  }));

  // The guide action may have opened its sheet over the page: Escape closes
  // it first, then goes back to the search with the query.
  for (int i = 0; i < 3 && location() != "/settings/search"; ++i) {
    tap(Qt::Key_Escape);
    (void)processEventsUntil([&] { return location() == "/settings/search"; }, 2s);
  }
  ASSERT_TRUE(at("/settings/search"));
  QQuickItem* field = visible("settingsSearchField-input");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->property("text").toString(), "guide");
}

}  // namespace
}  // namespace ombrix
