// The sync progress views' rules: the gate's cover, the first import's
// page, the recap rows and recovery buttons, the stage rows and quotation,
// the background toast and the settings block.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/sync/boot_sync_gate_model.h"
#include "app/sync/sync_progress_views.h"
#include "app/sync/sync_stage_presentation.h"
#include "core/sync/sync_error_texts.h"
#include "runtime/l10n/app_localizations.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"
#include "sync_views_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::foreground;
using test::result;
using C = BootSyncCover;

const AppLocalizations& l10n() { return AppLocalizations::instance(); }

// A first setup with its import pending. customizing means the customisation is still open;
// afterCustomization marks an import that follows it, which changes what a queued import shows.
FirstSetup setup(bool customizing = false, bool afterCustomization = false) {
  FirstSetup s;
  s.ownerId = "acc";
  s.profileId = "p1";
  s.importPending = true;
  s.customizing = customizing;
  s.importAfterCustomization = afterCustomization;
  return s;
}

TEST(BootSyncGateCover, ByStateAndFirstSetup) {
  // visible is true here too, so the background flag alone is what keeps the cover off in the
  // cases below.
  BootSyncRunning background = foreground(true);
  background.background = true;
  const BootSyncRecap recap{{result("s1", "A", BootSyncOutcome::error, "boom")}};
  struct Case {
    const char* what;
    BootSyncGateInputs in;
    C cover;
  };
  // The inputs are the state, two first setups and the queued flag. The flag counts for an import
  // after customisation: over a background gate it turns none into firstImportQueued, while a
  // plain import with the flag set and an idle gate stays uncovered. An open customisation wins
  // over a recap and over a visible gate, the latter even with the second setup empty. A pending
  // import swaps blank for its progress page and the recap for the recovery page.
  const Case cases[] = {
      {"idle", {BootSyncIdle{}, {}, {}, false}, C::none},
      {"foreground before 400 ms: blank", {foreground(false), {}, {}, false}, C::blank},
      {"foreground visible: stage view", {foreground(true), {}, {}, false}, C::running},
      {"background never covers", {background, {}, {}, false}, C::none},
      {"recap", {recap, {}, {}, false}, C::recap},
      {"done", {BootSyncDone{}, {}, {}, false}, C::none},
      {"background done", {BootSyncBackgroundDone{}, {}, {}, false}, C::none},
      {"first import running, not yet visible",
       {foreground(false), setup(), setup(), false},
       C::firstImportProgress},
      {"recap during a pending import: recovery",
       {recap, setup(), setup(), false},
       C::firstImportRecovery},
      {"customisation open: nothing, whatever the state",
       {recap, setup(true), setup(true), true},
       C::none},
      {"customisation open over a running gate",
       {foreground(true), setup(true), {}, false},
       C::none},
      {"customisation import queued behind a background gate",
       {background, setup(false, true), setup(false, true), true},
       C::firstImportQueued},
      {"import of a customisation not queued",
       {background, setup(false, true), setup(false, true), false},
       C::none},
      {"plain import queued: by the state", {BootSyncIdle{}, setup(), setup(), true}, C::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bootSyncGateCover(c.in), c.cover);
  }
}

TEST(BootSyncGateCover, FirstImportPageByPhase) {
  struct Case {
    const char* what;
    std::string phase;
    std::optional<int64_t> processed, knownTotal, totalUnits;
    std::optional<double> downloadFraction;
    std::optional<std::string> bytes;
    QString message;
    QString detail;
    std::optional<double> progress;
  };
  // The bar takes the download fraction if there is one, so 0.7 is shown and not 1 / 4. Otherwise
  // the known total goes before the total units: 50 / 100 gives 0.5, and without the known total
  // 50 / 200 gives 0.25. A total of 0 gives no bar instead of a division by zero. Bytes become the
  // detail while downloading; in the phase "matching" the "x" is dropped and the text falls back
  // to connecting.
  const Case cases[] = {
      {"connecting", "connecting", {}, {}, {}, {}, {}, l10n().syncStageStepConnecting(), "", {}},
      {"parsing without a known total",
       "parsing",
       50,
       {},
       200,
       {},
       {},
       l10n().syncStageStepAnalysing(),
       "",
       0.25},
      {"parsing with a known total",
       "parsing",
       50,
       100,
       200,
       {},
       {},
       l10n().syncStageStepAnalysing(),
       "",
       0.5},
      {"downloading with a fraction and bytes",
       "downloading",
       1,
       {},
       4,
       0.7,
       "3 MB",
       l10n().syncStageStepDownloading(),
       "3 MB",
       0.7},
      {"storing_live, total 0",
       "storing_live",
       5,
       {},
       0,
       {},
       {},
       l10n().syncStageStepStoring(),
       "",
       {}},
      {"pushing",
       "pushing_user_catalog",
       {},
       {},
       {},
       {},
       {},
       l10n().syncStageStepRecommending(),
       "",
       {}},
      {"cleanup", "cleanup", {}, {}, {}, {}, {}, l10n().syncStageStepOptimising(), "", {}},
      {"unknown", "matching", {}, {}, {}, {}, "x", l10n().syncStageStepConnecting(), "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BootSyncRunning r = foreground(true, c.phase);
    r.processed = c.processed;
    r.knownTotal = c.knownTotal;
    r.totalUnits = c.totalUnits;
    r.downloadFraction = c.downloadFraction;
    r.byteMessage = c.bytes;
    const FirstImportProgressPage page = firstImportProgressPage(r, l10n());
    EXPECT_EQ(page.message, c.message);
    EXPECT_EQ(page.detail, c.detail);
    // Compared as optionals: an empty one equals only another empty one, so a page with no bar
    // cannot pass as one at 0.0. Exact equality works since 0.25 and 0.5 are exact in binary and
    // 0.7 is passed through.
    EXPECT_EQ(page.progress, c.progress);
  }
  EXPECT_EQ(firstImportQueuedPage(l10n()).message, "Connecting to provider");
  EXPECT_FALSE(firstImportQueuedPage(l10n()).progress);
}

TEST(SyncResultRows, OutcomeLabelsAndDetails) {
  // Carries a message and an exception at once. The exception must win; if the message did, the
  // row would read "raw".
  BootSyncResult withError = result("s4", "D", BootSyncOutcome::error, "raw");
  withError.error = std::make_exception_ptr(std::runtime_error("Exception: connection refused"));
  struct Case {
    const char* what;
    BootSyncResult result;
    BootSyncGateModel::Tone tone;
    QString secondLine;
  };
  using enum BootSyncGateModel::Tone;
  // The outcome decides first: success and timeout have fixed texts, and the timeout's own message
  // is dropped. An error shows its exception, else its message, else "Failed"; an empty message
  // counts as none. A received share shows "Failed" even with "HTTP 500" at hand. A bare message
  // is formatted like an exception with that text, hence the runtime_error in the expected value.
  const Case cases[] = {
      {"success", result("s1", "A", BootSyncOutcome::success), Success, "Up to date"},
      {"timeout hides its message", result("s2", "B", BootSyncOutcome::timeout, "took 180 s"),
       Danger, "Timed out"},
      {"error without a message", result("s3", "C", BootSyncOutcome::error), Danger, "Failed"},
      {"error with an empty message", result("s3", "C", BootSyncOutcome::error, ""), Danger,
       "Failed"},
      {"received share hides the error",
       result("s5", "E", BootSyncOutcome::error, "HTTP 500", true), Danger, "Failed"},
      {"the failure object is formatted", withError, Danger,
       QString::fromStdString(formatSyncErrorMessage(withError.error, "en"))},
      {"a message alone is formatted", result("s6", "F", BootSyncOutcome::error, "Exception: nope"),
       Danger,
       QString::fromStdString(formatSyncErrorMessage(std::runtime_error("Exception: nope"), "en"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SyncResultRow row = syncResultRow(c.result, l10n());
    EXPECT_EQ(row.name, QString::fromStdString(c.result.sourceName));
    EXPECT_EQ(row.tone, c.tone);
    EXPECT_EQ(row.secondLine, c.secondLine);
  }
  EXPECT_NE(syncResultRow(withError, l10n()).secondLine, "raw");
}

TEST(SyncResultRows, RecoveryButtons) {
  using A = FirstImportRecoveryActions;
  auto actions = [](std::vector<BootSyncResult> failures) {
    const A a = firstImportRecoveryActions(failures);
    return std::pair{a.retry, a.editSource};
  };
  // Retry needs a failure. Editing also needs a source id: a failure with the id "" offers retry
  // alone, and s1 listed after it does not bring the edit button back.
  EXPECT_EQ(actions({}), std::pair(false, false));
  EXPECT_EQ(actions({result("", "?", BootSyncOutcome::error)}), std::pair(true, false));
  EXPECT_EQ(actions({result("s1", "A", BootSyncOutcome::error)}), std::pair(true, true));
  EXPECT_EQ(
      actions({result("", "?", BootSyncOutcome::error), result("s1", "A", BootSyncOutcome::error)}),
      std::pair(true, false));
}

TEST(SyncStageRows, SubLinesByStage) {
  auto step = [](SyncStageStep s, std::optional<int64_t> processed, std::optional<int64_t> total,
                 std::optional<std::string> sub = {}, std::optional<std::string> bytes = {}) {
    SyncStageStepState state;
    state.step = s;
    state.status = SyncStepStatus::active;
    state.processed = processed;
    state.total = total;
    state.subLabel = sub;
    state.byteMessage = bytes;
    return state;
  };
  using St = SyncStageStep;
  struct Case {
    const char* what;
    SyncStageStepState state;
    QString line;
  };
  // Bytes take the place of the counts: 3000 of 12000 with "8.2 MB" reads "Series · 8.2 MB".
  // Counts need a total above 0, so 1 of 0 leaves "Live TV" and 40 of 0 leaves nothing. A
  // sub-label without a display name, here "radio", is left out, but its bytes still show.
  const Case cases[] = {
      {"series with counts", step(St::downloading, 3000, 12000, "series"),
       QString::fromUtf8("Series · 3000 / 12000")},
      {"series with bytes", step(St::downloading, 3000, 12000, "series", "8.2 MB"),
       QString::fromUtf8("Series · 8.2 MB")},
      {"films alone", step(St::downloading, {}, {}, "films"), "Films"},
      {"live alone", step(St::downloading, 1, 0, "live"), "Live TV"},
      {"playlist bytes", step(St::downloading, {}, {}, "playlist", "1 MB"),
       QString::fromUtf8("Playlist · 1 MB")},
      {"other sub-label, no counts: none", step(St::downloading, {}, {}, "radio"), ""},
      {"other sub-label with bytes", step(St::downloading, {}, {}, "radio", "2 MB"), "2 MB"},
      {"analysing counts", step(St::analysing, 40, 200), "40 / 200"},
      {"storing without a total", step(St::storing, 40, 0), ""},
      {"optimising, no counts", step(St::optimising, {}, {}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(syncStageSubLine(c.state, l10n()), c.line);
  }
}

TEST(SyncStageRows, RowsShowSubLineAndBarOnlyWhileActive) {
  BootSyncRunning r = foreground(true, "parsing");
  // More processed than the total: 12000 / 10000 is 1.2. The bar is capped at 1.0 while the text
  // keeps the raw counts.
  r.processed = 12000;
  r.totalUnits = 10000;
  SyncStageRows rows;
  rows.setSteps(SyncStageModel::fromBootSync(r).steps);
  auto at = [&](int row, SyncStageRows::Role role) { return rows.data(rows.index(row), role); };
  // Downloading is done and keeps its counts, but shows no sub-line or bar.
  EXPECT_EQ(at(1, SyncStageRows::StatusRole).toInt(),
            static_cast<int>(SyncStageRows::Status::Done));
  EXPECT_TRUE(at(1, SyncStageRows::SubLineRole).toString().isEmpty());
  EXPECT_FALSE(at(1, SyncStageRows::ShowsBarRole).toBool());
  EXPECT_EQ(at(1, SyncStageRows::GlyphRole).toString(),
            syncStageGlyph({.status = SyncStepStatus::done}));
  // The active one: the counts and a full bar.
  EXPECT_EQ(at(2, SyncStageRows::SubLineRole).toString(), "12000 / 10000");
  EXPECT_TRUE(at(2, SyncStageRows::DeterminateRole).toBool());
  EXPECT_DOUBLE_EQ(at(2, SyncStageRows::FractionRole).toDouble(), 1.0);
  EXPECT_EQ(at(2, SyncStageRows::LabelRole).toString(), "Analysing catalogue");
  // Without counts: an indeterminate bar.
  rows.setSteps(SyncStageModel::fromBootSync(foreground(true, "cleanup")).steps);
  // The same rows object was filled again, so the counts of the earlier steps must not linger. Row
  // 5 shows a bar yet is not determinate: the two roles are separate, and a view has to read both.
  EXPECT_TRUE(at(5, SyncStageRows::ShowsBarRole).toBool());
  EXPECT_FALSE(at(5, SyncStageRows::DeterminateRole).toBool());
  // The rows enter 60 ms apart.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(at(i, SyncStageRows::EntranceDelayRole).toInt(), i * 60);
}

TEST(SyncStageView, SourceIndicatorAndCancel) {
  FakeClock clock;
  int cancelled = 0;
  SyncStageViewModel view(clock, {}, [&] { ++cancelled; });
  BootSyncRunning r = foreground(true);
  r.canCancel = false;
  view.setModel(SyncStageModel::fromBootSync(r));
  EXPECT_FALSE(view.showsSourceIndicator());
  EXPECT_TRUE(view.sourceDots().isEmpty());
  EXPECT_FALSE(view.canCancel());
  // cancel itself checks canCancel. Hiding the button is not the sole guard, so a call that comes
  // anyway does not reach the callback.
  view.cancel();
  EXPECT_EQ(cancelled, 0);
  // The index counts from 1: with 3 of 5, dots 1 and 2 are done, 3 is current, 4 and 5 are
  // pending, and the label reads 3/5.
  r.currentIndex = 3;
  r.totalSources = 5;
  r.canCancel = true;
  view.setModel(SyncStageModel::fromBootSync(r));
  EXPECT_TRUE(view.showsSourceIndicator());
  EXPECT_EQ(view.sourceLabel(), QString::fromUtf8("Source 3/5 · Home IPTV"));
  using enum SyncStageViewModel::SourceDot;
  auto n = [](SyncStageViewModel::SourceDot dot) { return static_cast<int>(dot); };
  EXPECT_EQ(view.sourceDots(), (QList<int>{n(Done), n(Done), n(Current), n(Pending), n(Pending)}));
  EXPECT_TRUE(view.canCancel());
  view.cancel();
  EXPECT_EQ(cancelled, 1);
  // Without a cancel action there is no button even when the gate allows it.
  SyncStageViewModel noAction(clock, {}, {});
  noAction.setModel(SyncStageModel::fromBootSync(r));
  EXPECT_FALSE(noAction.canCancel());
}

TEST(CinemaQuoteRotation, EveryQuotationOnceEverySixSecondsThenTheOrderRepeats) {
  FakeClock clock;
  const std::vector<int> drawn = {5, 2, 11, 0, 7, 1, 9, 3, 10, 4, 8, 6};
  int draws = 0;
  CinemaQuoteRotation rotation(clock, [&](int count) {
    ++draws;
    EXPECT_EQ(count, 12);
    return drawn;
  });
  std::vector<int> seen = {rotation.current()};
  EXPECT_EQ(rotation.quote(), l10n().syncStageQuote5());
  EXPECT_EQ(rotation.author(), l10n().syncStageQuote5Author());
  clock.advance(6000ms);  // the first tick
  // Each pass starts at a tick, with the fade-out under way. The change comes 600 ms later, and
  // 600 + 5400 = 6000 ms brings the next tick. The old quotation has to stay until the fade ends,
  // so current() is compared with the last one seen before the clock moves. Starting at 1 gives 24
  // entries together with the first one, which is two full rounds.
  for (int i = 1; i < 24; ++i) {
    EXPECT_FALSE(rotation.shown());  // fading out, still the old quotation
    EXPECT_EQ(rotation.current(), seen.back());
    clock.advance(600ms);
    EXPECT_TRUE(rotation.shown());
    seen.push_back(rotation.current());
    clock.advance(5400ms);  // the next tick, 6 s after the previous one
  }
  // The loop went through two rounds of 12, so a new draw for the second round would show here.
  EXPECT_EQ(draws, 1);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], drawn[i % 12]) << i;
}

TEST(CinemaQuoteRotation, ARandomOrderHoldsEachQuotationOnce) {
  FakeClock clock;
  CinemaQuoteRotation rotation(clock, CinemaQuoteRotation::randomShuffle());
  std::vector<int> sorted = rotation.order();
  // Sorting removes the random order, so the check holds whatever was drawn: a repeat or a gap
  // would differ from 0 to 11.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // A broken order falls back to 0..11.
  CinemaQuoteRotation broken(clock, [](int) { return std::vector<int>{1, 1}; });
  EXPECT_EQ(broken.order().front(), 0);
  EXPECT_EQ(broken.order().size(), 12u);
}

}  // namespace
}  // namespace ombrix

namespace ombrix {
namespace {

BootSyncRunning backgroundGate(std::string phase = "downloading") {
  BootSyncRunning r = test::foreground(false, std::move(phase));
  r.background = true;
  return r;
}

TEST(AutomaticSyncProgressToast, FollowsOneBackgroundGate) {
  FakeClock clock;
  AutomaticSyncProgressToastModel toast(clock);
  BootSyncRunning running = backgroundGate();
  running.processed = 30;
  running.totalUnits = 120;
  toast.handle(running);
  ASSERT_TRUE(toast.showing());
  EXPECT_EQ(toast.title(), "Home IPTV");
  EXPECT_EQ(toast.subtitle(), "Downloading content");
  EXPECT_DOUBLE_EQ(toast.progress().toDouble(), 0.25);
  running.downloadFraction = 0.6;
  toast.handle(running);
  EXPECT_DOUBLE_EQ(toast.progress().toDouble(), 0.6);

  // A failed source: "Sync failed" for 3 s.
  toast.handle(BootSyncBackgroundDone{{test::result("s1", "A", BootSyncOutcome::success),
                                       test::result("s2", "B", BootSyncOutcome::timeout)}});
  // One timeout among two results is enough for the failed text. The progress is 1.0 all the same,
  // so a full ring does not mean success; failed() and complete() tell the two apart.
  EXPECT_EQ(toast.title(), "Synchronization");
  EXPECT_EQ(toast.subtitle(), "Sync failed");
  EXPECT_TRUE(toast.failed());
  EXPECT_FALSE(toast.complete());
  EXPECT_DOUBLE_EQ(toast.progress().toDouble(), 1.0);
  clock.advance(2999ms);
  EXPECT_TRUE(toast.showing());
  clock.advance(1ms);
  EXPECT_FALSE(toast.showing());

  // Every source synced: "Sync complete".
  toast.handle(backgroundGate("parsing"));
  EXPECT_EQ(toast.subtitle(), "Analysing catalogue");
  EXPECT_FALSE(toast.progress().isValid());  // no counts: an indeterminate ring
  toast.handle(BootSyncBackgroundDone{{test::result("s1", "A", BootSyncOutcome::success)}});
  EXPECT_EQ(toast.subtitle(), "Sync complete");
  EXPECT_TRUE(toast.complete());
}

TEST(AutomaticSyncProgressToast, ShowsNothingItDidNotSeeRunningOrWhileBlocked) {
  FakeClock clock;
  AutomaticSyncProgressToastModel toast(clock);
  // An end without its start.
  toast.handle(BootSyncBackgroundDone{{test::result("s1", "A", BootSyncOutcome::success)}});
  EXPECT_FALSE(toast.showing());
  // A foreground gate or the recap in between cancels everything.
  toast.handle(backgroundGate());
  toast.handle(test::foreground(true));
  EXPECT_FALSE(toast.showing());
  // The foreground gate must also make the toast forget the gate it followed; otherwise this end
  // would be taken for that gate's and shown.
  toast.handle(BootSyncBackgroundDone{});
  EXPECT_FALSE(toast.showing());
  toast.handle(backgroundGate());
  toast.handle(BootSyncRecap{});
  EXPECT_FALSE(toast.showing());
  // Not enabled (a blocking view or a page where the host shows nothing).
  toast.handle(backgroundGate());
  toast.setEnabled(false);
  EXPECT_FALSE(toast.showing());
  // No further state is handled between the two calls, so the model has kept the running gate
  // while disabled and shows it again.
  toast.setEnabled(true);
  EXPECT_TRUE(toast.showing());
  // The hide timer of an end is cancelled by a new gate.
  toast.handle(BootSyncBackgroundDone{});
  toast.handle(backgroundGate("cleanup"));
  // Longer than the 3 s hide delay, so a timer left over from the end would have hidden the new
  // gate by now.
  clock.advance(5s);
  EXPECT_TRUE(toast.showing());
  EXPECT_EQ(toast.subtitle(), "Optimising database");
}

TEST(SyncProgressCard, PercentageAndFinishedIcon) {
  // The percentage is cut, not rounded: 0.425 is 42.5 and gives 42, and 0.999 gives 99, so a sync
  // just short of its end does not read 100%. The flag puts the sign for approximately in front.
  EXPECT_EQ(syncCardPercentText(0.425, true), QString::fromUtf8("\u224842%"));
  EXPECT_EQ(syncCardPercentText(0.425, false), "42%");
  EXPECT_EQ(syncCardPercentText(0.999, false), "99%");
  EXPECT_EQ(syncCardPercentText(1.0, false), "100%");
  SyncProgressCardFigures card;
  EXPECT_FALSE(card.determinate());
  EXPECT_EQ(card.accent(), SyncProgressCardFigures::Accent::Primary);
  card.setProgress(0.3);
  EXPECT_TRUE(card.determinate());
  card.setFailed(true);
  EXPECT_EQ(card.accent(), SyncProgressCardFigures::Accent::Error);
  EXPECT_EQ(card.subtitleLines(), 4);
  EXPECT_EQ(card.glyph(), syncStageGlyph({.status = SyncStepStatus::error}));
  card.setComplete(true);  // complete wins for the icon
  EXPECT_EQ(card.glyph(), syncStageGlyph({.status = SyncStepStatus::done}));
}

// The progress toast's sizes: 260 wide with a 36 slot and 12 from the
// corner on the desktop; 288, 40 and 24 in TV mode.
TEST(SyncProgressCard, TvModeSizes) {
  const QByteArray qml = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Sync
Item {
    SyncProgressToastFrame {
        anchors.fill: parent
        shown: true
        SyncProgressCard { objectName: "card"; title: "Living room"; subtitle: "Films"; progress: 0.4 }
    }
}
)";
  struct Case {
    bool tv;
    double width, slot, margin;
  };
  for (const Case c : {Case{false, 260, 36, 12}, Case{true, 288, 40, 24}}) {
    // Set before the engine and scene are made, so the QML is loaded in the mode under test.
    // Engine and scene are new for each case, so the second does not reuse items sized for the
    // first.
    test::TvModeOverride tv(c.tv);
    test::QmlEngine engine;
    test::QuickScene scene(
        engine, qml,
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/sync/ToastScene.qml")),
        1280, 720);
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    scene.frame();
    QQuickItem* card = scene.find("card");
    ASSERT_TRUE(card);
    EXPECT_DOUBLE_EQ(card->width(), c.width) << c.tv;
    EXPECT_DOUBLE_EQ(scene.find("syncCardRing")->width(), c.slot) << c.tv;
    // The card's own rectangle moved into scene coordinates, as its x and y count from its parent.
    // At 1280 wide the right edge is expected at 1268 on the desktop and at 1256 in TV mode.
    const QRectF box = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    EXPECT_DOUBLE_EQ(box.top(), c.margin) << c.tv;
    EXPECT_DOUBLE_EQ(1280 - box.right(), c.margin) << c.tv;
  }
}

TEST(SyncProgressView, StepLabelAndBarByPhase) {
  struct Case {
    std::optional<std::string> phase;
    std::optional<int64_t> current, total;
    int step;
    QString label;
    std::optional<double> fraction;
    QString counts;
  };
  // Four steps cover the phases: none, matching and server_processing are step 1, downloading and
  // parsing 2, storing_live 3, categories and cleanup 4. The fraction needs a total above 0. A
  // missing current counts as 0, so with a total of 10 it gives 0.0 and "0 / 10", while 5 without
  // a total gives no bar and no text. 300 of 100 is capped at 1.0 with the text left as it is.
  const Case cases[] = {
      {"categories", 0, 0, 4, "Finishing up", {}, ""},
      {"parsing", 30, 120, 2, "Analysing the catalogue", 0.25, "30 / 120"},
      {"matching", {}, {}, 1, "Connecting to your provider", {}, ""},
      {"server_processing", 1, 2, 1, "Connecting to your provider", 0.5, "1 / 2"},
      {"downloading", 5, {}, 2, "Analysing the catalogue", {}, ""},
      {"storing_live", 300, 100, 3, "Saving channels", 1.0, "300 / 100"},
      {"cleanup", {}, 10, 4, "Finishing up", 0.0, "0 / 10"},
      {{}, {}, {}, 1, "Connecting to your provider", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase.value_or("none"));
    const SyncProgressViewContent content =
        syncProgressViewContent(c.phase, c.current, c.total, l10n());
    EXPECT_EQ(content.step, c.step);
    EXPECT_EQ(content.stepIndicator, QString("Step %1/4").arg(c.step));
    EXPECT_EQ(content.stepLabel, c.label);
    EXPECT_EQ(content.fraction, c.fraction);
    EXPECT_EQ(content.countsText, c.counts);
  }
  // The same figures through the view model, which takes phase, current and total from the
  // source's fields: 30 of 120 again gives 0.25.
  Source source;
  source.syncPhase = "parsing";
  source.syncCurrent = 30;
  source.syncTotal = 120;
  SyncProgressViewModel model;
  model.setSource(source);
  EXPECT_EQ(model.countsText(), "30 / 120");
  EXPECT_DOUBLE_EQ(model.fraction(), 0.25);
}

}  // namespace
}  // namespace ombrix
