// A program as the run command starts it (scripts/launch) on an X display
// without a session bus (Xvfb, as a newcomer tries it): it has a session bus
// to call, and once it has quit, nothing it started is left running, that
// bus included. The program is a D-Bus client of libdbus, as QtDBus is: left
// to itself it launches a bus for the display that outlives it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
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

TEST(AppLaunch, AProgramsSessionBusEndsWithIt) {
  // An X display is what D-Bus launches a bus for.
  if (test::handOverToXvfb("AppLaunch.AProgramsSessionBusEndsWithIt", "640x480x24")) return;
  test::TempDir dir;
  const std::string marker = "OMBRIX_LAUNCH_MARK=" + QUuid::createUuid().toString().toStdString();
  // No session bus, and no user bus folder to find one in.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  env.remove("XDG_RUNTIME_DIR");
  env.insert("HOME", QString::fromStdString(dir.path().string()));
  const size_t equals = marker.find('=');
  env.insert(QString::fromStdString(marker.substr(0, equals)),
             QString::fromStdString(marker.substr(equals + 1)));

  QProcess run;
  run.setProcessEnvironment(env);
  run.start(QStringLiteral(OMBRIX_SOURCE_DIR "/scripts/launch"),
            {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"});
  ASSERT_TRUE(run.waitForFinished(30000));
  EXPECT_EQ(run.exitCode(), 0) << "the program had no bus: "
                               << run.readAllStandardError().toStdString();
  EXPECT_TRUE(test::processEventsUntil([&] { return processesMarked(marker).empty(); }, 10s))
      << "still running: " << describe(processesMarked(marker));
  for (const Running& p : processesMarked(marker)) ::kill(p.pid, SIGTERM);
}

}  // namespace
}  // namespace ombrix
