// Messages: the toaster of the application content and the window's
// standard snack bar, with time moved by hand.
#include <gtest/gtest.h>

#include "app/kit/snack_bar_host.h"
#include "app/kit/toaster.h"
#include "base/async/clock.h"

namespace ombrix {
namespace {

using std::chrono::milliseconds;

// Everything but the action keeps its default, so tests using this also exercise the default
// duration.
SnackBarOptions withAction(std::function<void()> onPressed, QString label = "Undo") {
  SnackBarOptions options;
  options.action = SnackBarAction{std::move(label), std::move(onPressed)};
  return options;
}

TEST(Messages, WithoutAMessengerNothingShowsOrHidesEvenWithHideCurrent) {
  FakeClock clock;
  Toaster toaster(clock);
  SnackBarHost host(clock);
  // With a toaster alive the message becomes a toast even though a host is passed; the host stays
  // hidden.
  showSnackBarOn(&host, "first");
  ASSERT_EQ(toaster.toasts()->count(), 1);

  SnackBarOptions hide;
  hide.hideCurrent = true;
  // A null messenger ends the call before `hideCurrent` has any effect: "first" must survive and
  // "second" must not appear.
  showSnackBarOn(nullptr, "second", hide);
  EXPECT_EQ(toaster.toasts()->count(), 1);
  EXPECT_FALSE(host.shown());
}

TEST(Messages, OutsideTheContentAnActionMessageIsAStandardSnackBarThatStillTimesOut) {
  FakeClock clock;
  // A precondition for the whole test: a mounted toaster would take the messages and the host
  // would show nothing.
  ASSERT_EQ(Toaster::mounted(), nullptr);
  SnackBarHost host(clock);
  int pressed = 0;
  SnackBarOptions options = withAction([&] { ++pressed; });
  options.icon = "*";
  showSnackBarOn(&host, "Saved", options);
  EXPECT_TRUE(host.shown());
  EXPECT_EQ(host.message(), "Saved");
  EXPECT_EQ(host.actionLabel(), "Undo");
  // No duration was set, so the default of 4000 ms applies, action or not. The bar is still there
  // at 3999 and gone one millisecond later.
  clock.advance(milliseconds(3999));
  EXPECT_TRUE(host.shown());
  clock.advance(milliseconds(1));
  EXPECT_FALSE(host.shown());
  EXPECT_EQ(pressed, 0);

  // Its action hides it first, then runs.
  bool shownWhenRun = true;
  // The callback reads the host's state while it runs. `shownWhenRun` starts as true, so the test
  // fails if the action is not called at all.
  showSnackBarOn(&host, "Saved", withAction([&] { shownWhenRun = host.shown(); }));
  host.pressAction();
  EXPECT_FALSE(shownWhenRun);
  EXPECT_FALSE(host.shown());
}

TEST(Messages, QuickMessagesStackAsToastsAndHideCurrentRemovesOnlyTheLast) {
  FakeClock clock;
  SnackBarHost host(clock);
  Toaster toaster(clock);
  ASSERT_EQ(Toaster::mounted(), &toaster);
  // Called on the host directly, this passes the toaster by and gives a standard bar that must be
  // gone by the check below.
  host.show("a standard one from before");

  SnackBarOptions shortOne;
  shortOne.duration = milliseconds(1000);
  showSnackBarOn(&host, "one", shortOne);
  showSnackBarOn(&host, "two");
  ASSERT_EQ(toaster.toasts()->count(), 2);
  const QModelIndex first = toaster.toasts()->index(0);
  EXPECT_EQ(first.data(ToastListModel::TitleRole).toString(), "one");
  EXPECT_EQ(toaster.toasts()->index(1).data(ToastListModel::TitleRole).toString(), "two");

  // Only the latest toast, "two", is removed; "one" keeps its place and its running timer.
  ToastMessenger::hideCurrentToast(&host);
  ASSERT_EQ(toaster.toasts()->count(), 1);
  EXPECT_EQ(toaster.toasts()->index(0).data(ToastListModel::TitleRole).toString(), "one");
  EXPECT_FALSE(host.shown());
  // Dismissing the gone toast again does nothing.
  ToastMessenger::hideCurrentToast(&host);
  EXPECT_EQ(toaster.toasts()->count(), 1);

  // Each toast leaves after its own duration.
  clock.advance(milliseconds(1000));
  EXPECT_EQ(toaster.toasts()->count(), 0);
}

TEST(Messages, HideCurrentReplacesTheToastShowingNow) {
  FakeClock clock;
  SnackBarHost host(clock);
  Toaster toaster(clock);
  showSnackBarOn(&host, "a");
  SnackBarOptions options;
  options.hideCurrent = true;
  options.icon = "i";
  showSnackBarOn(&host, "b", options);
  ASSERT_EQ(toaster.toasts()->count(), 1);
  const QModelIndex shown = toaster.toasts()->index(0);
  EXPECT_EQ(shown.data(ToastListModel::TitleRole).toString(), "b");
  EXPECT_EQ(shown.data(ToastListModel::IconRole).toString(), "i");
  EXPECT_EQ(shown.data(ToastListModel::ActionLabelRole).toString(), "");
}

TEST(Messages, AToastsActionDismissesItThenRuns) {
  FakeClock clock;
  SnackBarHost host(clock);
  Toaster toaster(clock);
  // -1 cannot be a row count, so it tells an action that did not run from one that ran with the
  // list already empty.
  int countWhenRun = -1;
  int runs = 0;
  showSnackBarOn(&host, "Removed", withAction([&] {
    countWhenRun = toaster.toasts()->count();
    ++runs;
  }));
  // The id is read before the press, because the row that holds it is gone afterwards.
  const int id = toaster.toasts()->index(0).data(ToastListModel::ToastIdRole).toInt();
  EXPECT_EQ(toaster.toasts()->index(0).data(ToastListModel::ActionLabelRole).toString(), "Undo");
  toaster.pressAction(id);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(countWhenRun, 0);
  // Pressed twice (a late click): nothing more.
  toaster.pressAction(id);
  EXPECT_EQ(runs, 1);
  // Its timer is gone with it.
  clock.advance(milliseconds(5000));
  EXPECT_EQ(runs, 1);
}

TEST(Messages, AGoneToasterHandsMessagesBackToTheMessenger) {
  FakeClock clock;
  SnackBarHost host(clock);
  {
    // The inner scope ends the toaster's life while the host lives on, so the next message has to
    // find its way without it.
    Toaster toaster(clock);
    showSnackBarOn(&host, "inside");
    EXPECT_FALSE(host.shown());
  }
  EXPECT_EQ(Toaster::mounted(), nullptr);
  showSnackBarOn(&host, "outside");
  EXPECT_TRUE(host.shown());
  EXPECT_EQ(host.message(), "outside");
  // The handle of the destroyed toaster's toast is harmless.
  ToastMessenger::hideCurrentToast(&host);
  // The call still acts on the messenger: the bar with "outside" was showing and is now hidden.
  EXPECT_FALSE(host.shown());
}

}  // namespace
}  // namespace ombrix
