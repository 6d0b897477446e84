// The application as the run command starts it on an X display without a
// session bus (Xvfb, as a newcomer tries it): once it has quit, nothing it
// started is left running, the session bus it used included.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QUuid>

#include "support/test_support.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A process of this user: its id and program name.
struct Running {
  int pid = 0;
  std::string name;
};

// Every process whose environment holds `marker` (the programs the run
// started, and what they started in turn).
std::vector<Running> processesMarked(const std::string& marker) {
  std::vector<Running> out;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    std::stringstream text;
    text << environ.rdbuf();
    if (text.str().find(marker) == std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    Running process{std::stoi(name), {}};
    std::getline(comm, process.name);
    // A zombie has ended already.
    std::ifstream stat(entry.path() / "stat");
    std::string statLine;
    std::getline(stat, statLine);
    const size_t close = statLine.rfind(')');
    if (close != std::string::npos && statLine.size() > close + 2 && statLine[close + 2] == 'Z')
      continue;
    out.push_back(process);
  }
  return out;
}

std::string describe(const std::vector<Running>& processes) {
  std::string out;
  for (const Running& p : processes) out += p.name + "(" + std::to_string(p.pid) + ") ";
  return out;
}

TEST(AppLaunch, QuittingLeavesNoSessionBusRunning) {
  // An X display is what D-Bus launches a bus for.
  if (test::handOverToXvfb("AppLaunch.QuittingLeavesNoSessionBusRunning", "1280x800x24")) return;
  test::TempDir dir;
  const std::string marker = "OMBRIX_LAUNCH_MARK=" + QUuid::createUuid().toString().toStdString();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  env.remove("QT_QPA_PLATFORM");
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all);
  for (const auto& [name, sub] : {std::pair{"HOME", "home"},
                                  {"XDG_RUNTIME_DIR", "run"},
                                  {"XDG_DATA_HOME", "data"},
                                  {"XDG_CONFIG_HOME", "config"},
                                  {"XDG_CACHE_HOME", "cache"}})
    env.insert(name, QString::fromStdString((dir / sub).string()));
  const size_t equals = marker.find('=');
  env.insert(QString::fromStdString(marker.substr(0, equals)),
             QString::fromStdString(marker.substr(equals + 1)));

  // As scripts/run starts it.
  QProcess run;
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  run.start(QStringLiteral(OMBRIX_SOURCE_DIR "/scripts/launch"),
            {QStringLiteral(OMBRIX_APP_PROGRAM)});
  ASSERT_TRUE(run.waitForStarted());

  // The application has asked the session bus for the secret store once a
  // bus of its run is up (launched for it, or given to it).
  std::optional<int> app;
  ASSERT_TRUE(test::processEventsUntil(
      [&] {
        bool bus = false;
        for (const Running& p : processesMarked(marker)) {
          if (p.name == "ombrix") app = p.pid;
          bus = bus || p.name == "dbus-daemon";
        }
        return app && bus;
      },
      60s))
      << describe(processesMarked(marker));
  // The secure store's probe has had its answer (or its time-out) by then.
  QTest::qWait(2000);

  // Quitting as the window's close does: the termination signal goes
  // through the event loop.
  ::kill(*app, SIGTERM);
  ASSERT_TRUE(run.waitForFinished(30000));
  EXPECT_TRUE(test::processEventsUntil([&] { return processesMarked(marker).empty(); }, 10s))
      << "still running: " << describe(processesMarked(marker));
  for (const Running& p : processesMarked(marker)) ::kill(p.pid, SIGTERM);
}

}  // namespace
}  // namespace ombrix
