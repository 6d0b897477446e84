#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/services/service_section_services.h"
#include "backend/routes.h"
#include "providers/profile_cells.h"
#include "providers/trakt_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/platform/clipboard.h"
#include "support/backend_fixture.h"

namespace ombrix::test {

// The outside services' views over the stand-in backend on a fake clock: an
// account with profiles "Ada" and "Bo" (Ada current), a lifecycle of their
// own, an in-memory clipboard and the snack bar's messages.
class ServicesViewTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    userId = signUp("services-views@example.com");
    profileA = standin::insertProfile(backend->db(), userId, {{"name", "Ada"}}, 1000);
    profileB = standin::insertProfile(backend->db(), userId, {{"name", "Bo"}}, 1000);
    currentId = profileA;
    webHost = backend->baseUrl().substr(0, backend->baseUrl().size() - 4);
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{
            standinClientOverride(&clock), traktWebHostProvider.overrideWithValue(webHost),
            currentProfileProvider.overrideWith([this](state::Ref&) -> QCoro::Task<Profile> {
              co_return Profile{.id = currentId, .name = "Viewer"};
            })},
        clock);
    services.container = container.get();
    services.lifecycle = &lifecycle;
    services.dialog = {&clipboard, [this](const QUrl& url) { opened.push_back(url); }};
    services.notify = [this](const QString& message) { notices.push_back(message); };
  }
  void TearDown() override {
    // Every request of the container's client answered (the sign-up is the
    // one made without it) before the client goes.
    EXPECT_TRUE(
        processEventsUntil([&] { return answers->count("/") + 1 == backend->calls().size(); }));
    await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  void switchProfile(const std::string& id) {
    currentId = id;
    container->invalidate(currentProfileProvider);
  }
  // Answers received so far for requests whose path holds `part`.
  size_t answered(const std::string& part) const { return answers->count(part); }
  void link(const std::string& service, const nlohmann::json& state) {
    standin::setTrackingLink(backend->db(), service, userId, profileA, state);
  }

  FakeClock clock;
  std::string userId, profileA, profileB, currentId, webHost;
  std::unique_ptr<state::ProviderContainer> container;
  AppLifecycleTracker lifecycle;
  MemoryClipboard clipboard;
  std::vector<QUrl> opened;
  std::vector<QString> notices;
  ServiceSectionServices services;
};

}  // namespace ombrix::test
