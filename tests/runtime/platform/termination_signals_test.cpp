#include "runtime/platform/termination_signals.h"

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace ombrix {
namespace {

// Runs in a child process: a quit leaves the event-loop state of the test
// process changed for later tests.
TEST(TerminationSignalsDeathTest, TermQuitsTheEventLoopInsteadOfKillingTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        quitOnTerminationSignals();
        std::raise(SIGTERM);
        QCoreApplication::exec();  // left through QCoreApplication::quit()
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "signal 15 received");
}

}  // namespace
}  // namespace ombrix
