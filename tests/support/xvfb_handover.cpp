/*
 * Lets a test that needs a display rerun itself in a child process under Xvfb, then turns the
 * child's exit code and output into expectations of the current test.
 */
#include "support/xvfb_handover.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace ombrix::test {

bool handOverToXvfb(const char* name, const char* screen) {
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) return false;
  // GTEST_SKIP returns from the function it stands in without a value, so it needs a void lambda
  // here; the caller still has to return true itself.
  auto skip = [](const char* why) { GTEST_SKIP() << why; };
  if (qEnvironmentVariableIsSet("OMBRIX_UNDER_XVFB")) {
    skip("no display under Xvfb");
    return true;
  }
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  if (xvfb.isEmpty()) {
    skip("needs a display with OpenGL, and xvfb-run is missing");
    return true;
  }
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  // This mark stops a child that still comes up offscreen from starting a further child.
  env.insert("OMBRIX_UNDER_XVFB", "1");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(xvfb, {"-a", "-s", QString("-screen 0 ") + screen,
                     QCoreApplication::applicationFilePath(), QString("--gtest_filter=") + name});
  // However loaded the machine, the child's run is waited for (within the
  // test's own ctest deadline).
  EXPECT_TRUE(child.waitForFinished(600000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // A skipped test also exits with 0, so the skip has to be found in the output.
  EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
  return true;
}

}  // namespace ombrix::test
