// The device-code dialog's state: which body shows, when "Continue to" and
// Retry appear, what the copy and browser buttons do, and which verification
// addresses reach the browser.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/services/service_connection_dialog_model.h"
#include "app/services/verification_address.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/url_launcher.h"

namespace ombrix::test {
namespace {

using Body = ServiceConnectionDialogModel::Body;

// One line of the table below: the content handed to present(), and the body and buttons it must
// lead to. The content's values are given by position: requesting, error text, code, page address.
struct DialogCase {
  const char* name;
  ServiceDialogContent content;
  Body body;
  bool continueShown;
  bool retryShown;
};

TEST(ServiceConnectionDialog, BodyContinueAndRetryFollowTheFlowsState) {
  const QString code = QStringLiteral("AB12-CD34");
  const QString url = QStringLiteral("https://simkl.example/pin");
  // The cases fix an order of precedence: requesting beats an error, an error beats a code, and a
  // code beats nothing. "Continue to" needs the code body and an address as well, so a code
  // without a page shows no button, and a failure hides it even when code and address are both
  // there.
  const std::vector<DialogCase> cases = {
      {"requesting", {true, {}, {}, {}}, Body::loading, false, false},
      {"requesting again over an old failure",
       {true, QStringLiteral("x"), {}, {}},
       Body::loading,
       false,
       false},
      {"code with its page", {false, {}, code, url}, Body::code, true, false},
      {"code without a page", {false, {}, code, {}}, Body::code, false, false},
      {"failure beside a code",
       {false, QStringLiteral("Failed to connect"), code, url},
       Body::error,
       false,
       true},
      {"nothing yet", {false, {}, {}, {}}, Body::empty, false, false},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dialog for each case, so no result depends on what was presented before.
    ServiceConnectionDialogModel dialog(QStringLiteral("SIMKL"), QStringLiteral("Connect SIMKL"));
    dialog.present(c.content);
    EXPECT_EQ(dialog.body(), c.body);
    EXPECT_EQ(dialog.showsContinue(), c.continueShown);
    EXPECT_EQ(dialog.showsRetry(), c.retryShown);
  }
}

TEST(ServiceConnectionDialog, TextsNameTheService) {
  ServiceConnectionDialogModel dialog(QStringLiteral("Trakt.tv"),
                                      QStringLiteral("Connect Trakt.tv"));
  // An ftp address would not be opened, yet it serves here because the texts repeat the address as
  // given without judging it. The browser is never asked in this test.
  dialog.present({false, {}, QStringLiteral("ABCD"), QStringLiteral("ftp://x")});
  EXPECT_EQ(dialog.instructionText(),
            QStringLiteral("Copy this code, then authorize Ombrix on Trakt.tv."));
  EXPECT_EQ(dialog.continueText(), QStringLiteral("Continue to Trakt.tv"));
  EXPECT_EQ(dialog.copyLabel(), QStringLiteral("Copy"));
  EXPECT_EQ(dialog.browserFailedText(),
            QStringLiteral("Couldn\u2019t open the browser. Try again or open ftp://x on another "
                           "device."));
}

TEST(ServiceConnectionDialog, ContinueCopiesTheCodeThenOpensOnlyWebAddresses) {
  struct OpenCase {
    const char* address;
    bool opened;
  };
  const std::vector<OpenCase> cases = {
      {"https://trakt.tv/activate/ABCD", true},
      {"http://127.0.0.1:8080/activate/ABCD", true},
      {"  https://simkl.com/pin  ", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https:///no-host", false},
      {"/activate/ABCD", false},
      {"ombrix://activate", false},
      {"", false},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.address);
    // The rule is checked both on its own and through the dialog with the same expectation, so the
    // dialog cannot drift away from it.
    EXPECT_EQ(isOpenableVerificationAddress(QString::fromUtf8(c.address)), c.opened);
    MemoryClipboard clipboard;
    std::vector<QUrl> opened;
    // The launcher only records the address, so no browser starts during the test.
    ServiceConnectionDialogModel dialog(
        QStringLiteral("SIMKL"), QStringLiteral("Connect SIMKL"),
        {&clipboard, [&](const QUrl& url) { opened.push_back(url); }});
    dialog.present({false, {}, QStringLiteral("ABCD"), QString::fromUtf8(c.address)});
    dialog.openBrowser();
    EXPECT_EQ(clipboard.text(), QStringLiteral("ABCD"));
    EXPECT_TRUE(dialog.copied());
    EXPECT_EQ(dialog.copyLabel(), QStringLiteral("Code copied to clipboard"));
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
    EXPECT_EQ(dialog.browserFailed(), !c.opened);
    // The launcher has returned by now, or was never called, so no opening is left in progress.
    EXPECT_FALSE(dialog.opening());
  }
}

TEST(ServiceConnectionDialog, ABrowserThatDoesNotStartShowsTheAddressUntilANewCode) {
  MemoryClipboard clipboard;
  bool openingDuringLaunch = false;
  // The launcher needs the dialog, but is itself an argument to the dialog's constructor. This
  // pointer bridges the gap and must be set before openBrowser(), the first call that runs the
  // launcher.
  ServiceConnectionDialogModel* self = nullptr;
  ServiceConnectionDialogModel dialog(QStringLiteral("Seenr"), QStringLiteral("Connect Seenr"),
                                      {&clipboard, [&](const QUrl&) {
                                         openingDuringLaunch = self->opening();
                                         // The exception stays inside openBrowser(), which turns
                                         // it into browserFailed(); if it escaped, the checks
                                         // below would not be reached.
                                         throw UrlLaunchError("xdg-open did not start");
                                       }});
  self = &dialog;
  dialog.present({false, {}, QStringLiteral("ONE"), QStringLiteral("https://seenr.example/a")});
  dialog.openBrowser();
  EXPECT_TRUE(openingDuringLaunch) << "Continue to is disabled while the opening runs";
  EXPECT_FALSE(dialog.opening());
  EXPECT_TRUE(dialog.browserFailed());
  // Copying comes before the launch, so a failed launch does not undo it.
  EXPECT_TRUE(dialog.copied());

  // The same code again keeps the flags; a new code (after Retry) clears them.
  dialog.present({false, {}, QStringLiteral("ONE"), QStringLiteral("https://seenr.example/a")});
  EXPECT_TRUE(dialog.browserFailed());
  // The requesting state in between is what a retry looks like from here. Only the end result is
  // checked, so the test does not say which of the two calls clears the flags.
  dialog.present({true, {}, {}, {}});
  dialog.present({false, {}, QStringLiteral("TWO"), QStringLiteral("https://seenr.example/b")});
  EXPECT_FALSE(dialog.browserFailed());
  EXPECT_FALSE(dialog.copied());
}

TEST(ServiceConnectionDialog, RetryRunsOnlyWhileAFailureShows) {
  int retries = 0;
  ServiceConnectionDialogModel dialog(QStringLiteral("SIMKL"), QStringLiteral("Connect SIMKL"));
  dialog.setRetryAction([&] { ++retries; });
  // There is a code but no error text, so the Retry button is hidden. Calling retry() anyway shows
  // that the model guards the action itself and does not rely on the button being absent.
  dialog.present({false, {}, QStringLiteral("ABCD"), {}});
  dialog.retry();
  EXPECT_EQ(retries, 0);
  // The error text alone makes the difference; the code is the same as before.
  dialog.present({false, QStringLiteral("Failed"), QStringLiteral("ABCD"), {}});
  dialog.retry();
  EXPECT_EQ(retries, 1);
}

}  // namespace
}  // namespace ombrix::test
