// The debug log in the whole application: its "Send Logs" uploads the log
// for the current profile, with the engine's own lines among the entries,
// their stream addresses without secrets.
#include <gtest/gtest.h>

#include "app/application_start.h"
#include "app/settings/debug_log_view_model.h"
#include "core/player/native_log_channel.h"
#include "core/player/player_log_bridge.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"
#include "support/app_walk.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

class DebugLogWalk : public test::AppWalk {
 protected:
  void TearDown() override {
    DebugLogViewModel::setDefaultServices({});
    AppWalk::TearDown();
  }
  std::shared_ptr<BackendClient> client;
};

TEST_F(DebugLogWalk, SendLogsUploadsTheLogOfTheCurrentProfile) {
  launch();
  ASSERT_NO_FATAL_FAILURE(signUpAndOnboard("logs@example.com", panel));
  // The services start-up installs, over the walk's backend client.
  client = content()->container().read(backendClientProvider);
  DebugLogViewModel::setDefaultServices(appDebugLogServices(client.get()));
  PlayerLogBridge::instance().start();
  NativeLogChannel::instance().publishEngineLine(
      "info", "cplayer",
      "Playing: http://viewer:hunter2@tv.example/viewer/hunter2/808?token=t0k3n");

  content()->router()->push("/debug");
  ASSERT_TRUE(at("/debug"));
  ASSERT_TRUE(processEventsUntil([&] { return visible("debugSendButton") != nullptr; }));
  // Every status the page shows, kept as it comes: the page closes itself soon
  // after "Sent", sooner than a loaded machine may draw the next frame.
  QPointer<DebugLogViewModel> model;
  for (QQuickItem* item = visible("debugSendButton"); item && !model; item = item->parentItem()) {
    model = qobject_cast<DebugLogViewModel*>(item->property("model").value<QObject*>());
  }
  ASSERT_TRUE(model);
  QStringList statuses;
  QObject::connect(model, &DebugLogViewModel::statusChanged, model,
                   [&] { statuses << model->status(); });
  // Clicked until the page takes it (a loaded machine may still be placing
  // the page under the first click); a send under way takes no second one.
  ASSERT_TRUE(processEventsUntil([&] {
    if (!model->sending() && statuses.isEmpty()) click(visible("debugSendButton"));
    return model->sending() || !statuses.isEmpty();
  }));
  ASSERT_TRUE(processEventsUntil([&] {
    return !statuses.isEmpty() && statuses.last().startsWith("Sent ");
  })) << statuses.join(" | ").toStdString();

  const auto logs = backend->db().query("SELECT body FROM debug_logs", {});
  ASSERT_EQ(logs.size(), 1u);
  const nlohmann::json body = nlohmann::json::parse(logs[0][0].text);
  const Profile profile = test::await(content()->container().read(currentProfileProvider.future()));
  EXPECT_EQ(body["profile_id"], profile.id);
  const std::string entries = body["entries"].dump();
  EXPECT_NE(entries.find("http://[REDACTED]@tv.example/[REDACTED]/[REDACTED]/808?token=[REDACTED]"),
            std::string::npos);
  for (const char* secret : {"hunter2", "t0k3n", "viewer:"}) {
    EXPECT_EQ(entries.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace ombrix
