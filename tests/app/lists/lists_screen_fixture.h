/*
 * Gives the list screen tests a set of services whose effects are recorded in plain members
 * instead of reaching a real app. services() wires the view models to the fixture's container, and
 * its callbacks append to the visits, messages and plays that tests read afterwards. newList and
 * addEntry fill the backend's database directly, and waitFor runs the event loop until the models
 * have caught up.
 */
#pragma once

// The list screens' view models over the stand-in backend: the lists
// fixture's account and profiles, with the routes, messages and clipboard
// of the screens recorded.

#include <any>
#include <string>
#include <vector>

#include "app/lists/list_screen_services.h"
#include "core/lists/lists_fixture.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix::test {

class ListScreensTest : public ListsTest {
 protected:
  struct Visit {
    std::string how;  // "push" or "go"
    std::string route;
    std::string title;  // the text payload, if any
  };

  // The callbacks hold `this` and the container is a raw pointer, so the result must not be used
  // after the fixture is gone.
  ListScreenServices services() {
    ListScreenServices s;
    s.catalogue.container = container.get();
    s.catalogue.languageCode = "en";
    s.catalogue.tv = PlatformUtils::isTVCached();
    s.catalogue.push = [this](const std::string& route, RouteExtraMap) {
      visits.push_back({"push", route, {}});
    };
    s.catalogue.openLive = [this](const Channel& channel, std::vector<Channel> channels,
                                  std::string, std::optional<std::string>) {
      played.push_back(channel.id);
      zapping = std::move(channels);
    };
    s.push = [this](const std::string& route, std::any payload) { record("push", route, payload); };
    s.go = [this](const std::string& route, std::any payload) { record("go", route, payload); };
    s.pop = [this] {
      ++pops;
      return canPop;
    };
    s.clipboard = &clipboard;
    s.showMessage = [this](const QString& text) { messages.push_back(text.toStdString()); };
    return s;
  }
  void record(const std::string& how, const std::string& route, const std::any& payload) {
    // The pointer form of any_cast gives null for an empty payload or another type, so such a
    // visit is recorded with an empty title.
    const auto* title = std::any_cast<std::string>(&payload);
    visits.push_back({how, route, title ? *title : std::string()});
  }
  std::string newList(const std::string& name, bool readOnly = false) {
    return standin::insertCustomList(backend->db(), owner, ana, name, readOnly);
  }
  void addEntry(const std::string& list, const std::string& key, const nlohmann::json& body) {
    standin::insertCustomListItem(backend->db(), list, key, body);
  }
  // A timeout ends only this helper, not the calling test, so callers still need their own ASSERT
  // before indexing into results.
  template <typename Condition>
  void waitFor(Condition condition, const char* what) {
    ASSERT_TRUE(processEventsUntil(condition)) << what;
  }

  std::vector<Visit> visits;
  std::vector<std::string> messages;
  std::vector<std::string> played;
  std::vector<Channel> zapping;
  MemoryClipboard clipboard;
  int pops = 0;
  bool canPop = true;
};

}  // namespace ombrix::test
