// Recording rules against a large guide: one rule reconciled with a 7-day
// guide of 1,000 programmes on its channel (50 airings of the followed title)
// over the in-memory recorder, beside reading that guide alone; and title keys
// of 100,000 guide titles, beside folding them alone.
#include <benchmark/benchmark.h>

#include "base/text/search_fold.h"
#include "bench_timing.h"
#include "core/recordings/recording_rules.h"
#include "support/recording_world.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

constexpr int kProgrammes = 1000;
// 1000 / 50 gives 20, and seedGuide puts the followed title at indexes 19, 39 and so on up to 999,
// which makes the 50 airings. The job checks below compare with a literal 50, so they have to
// change with this line.
constexpr int kEvery = kProgrammes / 50;  // one airing of the title in 20
// 1,000 programmes spread over 7 days: about 10 minutes each.
constexpr int kMinutes = 7 * 24 * 60 / kProgrammes;

void seedGuide(test::RecordingWorld& world) {
  std::vector<std::tuple<std::string, std::string, int, int>> rows;
  for (int i = 0; i < kProgrammes; ++i) {
    const bool followed = i % kEvery == kEvery - 1;
    // A slot is 10080 / 1000 = 10 whole minutes, so the starts run from 1 to 9991 and the last
    // number of a row is 9. The episode number is the index, so no two airings share a full title:
    // S02E19, then S02E39.
    rows.emplace_back("g" + std::to_string(i),
                      followed ? "Le Journal (S02E" + std::to_string(i) + ")"
                               : "Programme numéro " + std::to_string(i) + " : la suite",
                      i * kMinutes + 1, kMinutes - 1);
  }
  world.airings(rows);
}

void BM_GuideReadOf7DaysAlone(benchmark::State& state) {
  test::RecordingWorld world;
  seedGuide(world);
  // Read once, so that the passes all ask for the same window around this moment.
  const DateTime now = world.clock.now();
  for (auto _ : state) {
    auto rows = runToEnd(world.guide->getProgramsForChannel(
        test::RecordingWorld::kSource, test::RecordingWorld::kTvg,
        now.subtract(std::chrono::hours(12)), now.add(std::chrono::days(7))));
    // One programme fewer than seeded is still accepted: 999 rows pass, 998 fail the run.
    if (rows.size() < kProgrammes - 1) state.SkipWithError("short guide");
    benchmark::DoNotOptimize(rows);
  }
}

void BM_ReconcileOneRuleFirstPlan(benchmark::State& state) {
  test::RecordingWorld world;
  seedGuide(world);
  for (auto _ : state) {
    state.PauseTiming();
    // Reconciling leaves its jobs in the recorder, so a pass that kept the last recorder would
    // measure what BM_ReconcileOneRuleAgain measures. A new one, holding the rule and no jobs,
    // goes behind the bridge before the timing resumes.
    auto recorder = std::make_shared<InMemoryRecorder>();
    recorder->putRule(world.rule("r1", "Le journal"));
    auto deps = world.dependencies();
    deps.bridge = std::make_shared<RecordingBridge>(recorder);
    auto notifier = RecordingNotifier::create(deps);
    state.ResumeTiming();
    runToEnd(notifier->reconcile());
    // The rule says "Le journal" and the guide "Le Journal (S02E19)", so 50 jobs come out only if
    // neither the capital nor the episode mark hinders the match.
    if (recorder->jobMaps().size() != 50) state.SkipWithError("not 50 jobs");
    notifier->dispose();
  }
}

void BM_ReconcileOneRuleAgain(benchmark::State& state) {
  test::RecordingWorld world;
  seedGuide(world);
  world.recorder->putRule(world.rule("r1", "Le journal"));
  // Plans the 50 jobs before the timing starts, so the loop measures a reconcile that finds them
  // in place. A later pass that planned an airing twice would raise the count and fail.
  runToEnd(world.notifier->reconcile());
  for (auto _ : state) {
    runToEnd(world.notifier->reconcile());
    if (world.recorder->jobMaps().size() != 50) state.SkipWithError("not 50 jobs");
  }
}

std::vector<std::string> guideTitles() {
  const std::vector<std::string> shapes = {"Le Journal de 20h (S02E15)",
                                           "Épisode 3 : L'été en pente douce",
                                           "News at Ten",
                                           "Questions pour un champion - saison 12 ep. 4",
                                           "Das Erste: Tagesschau 1x02",
                                           "Fußball: Bundesliga Live"};
  std::vector<std::string> titles;
  titles.reserve(100000);
  for (int i = 0; i < 100000; ++i) {
    // 6 and 97 share no factor, so the titles repeat only after 582 indexes; index 97 gives the
    // second shape with the number 0.
    titles.push_back(shapes[i % shapes.size()] + " " + std::to_string(i % 97));
  }
  return titles;
}

void BM_TitleKeyOf100kTitles(benchmark::State& state) {
  const std::vector<std::string> titles = guideTitles();
  for (auto _ : state) {
    // The summed lengths go to DoNotOptimize, so the compiler cannot drop calls whose results are
    // otherwise unused.
    size_t total = 0;
    for (const auto& title : titles) total += recordingTitleKey(title).size();
    benchmark::DoNotOptimize(total);
  }
}

void BM_SearchFoldOf100kTitlesAlone(benchmark::State& state) {
  const std::vector<std::string> titles = guideTitles();
  for (auto _ : state) {
    size_t total = 0;
    for (const auto& title : titles) total += searchFold(title).size();
    benchmark::DoNotOptimize(total);
  }
}

BENCHMARK(BM_GuideReadOf7DaysAlone)->Apply(bench::fiveRunsInMilliseconds);
BENCHMARK(BM_ReconcileOneRuleFirstPlan)->Apply(bench::fiveRunsInMilliseconds);
BENCHMARK(BM_ReconcileOneRuleAgain)->Apply(bench::fiveRunsInMilliseconds);
BENCHMARK(BM_TitleKeyOf100kTitles)->Apply(bench::fiveRunsInMilliseconds);
BENCHMARK(BM_SearchFoldOf100kTitlesAlone)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace
int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
