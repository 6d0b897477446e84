// The recordings screen's lists for 2,000 jobs (half of them the current
// profile's, all statuses, some with interruptions) and 100 rules: the card
// lists and their groups, the same with the tabs' card models as a poll
// refreshes them, beside copying and sorting the same jobs alone.
// Target: under 10 ms median.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "app/recordings/recordings_screen_lists.h"
#include "app/recordings/recordings_screen_model.h"
#include "bench_timing.h"

namespace {

using namespace ombrix;
using Json = nlohmann::ordered_json;

constexpr int kJobs = 2000;
constexpr int kRules = 100;

RecordingState seededState() {
  static const char* kStatuses[] = {"scheduled", "recording", "completed", "incomplete",
                                    "stopped",   "missed",    "conflict",  "blocked",
                                    "paused",    "waitingEpg"};
  RecordingState state;
  const int64_t base = 1'772'000'000'000;
  for (int i = 0; i < kJobs; ++i) {
    // 7919 shares no factor with 2,000, so the jobs take 2,000 different hours in shuffled order:
    // job 0 takes hour 0, job 1 hour 1919, job 2 hour 1838. Each lasts 50 minutes and ends before
    // the next hour begins.
    const int64_t start = base + int64_t{(i * 7919) % kJobs} * 3'600'000;
    // The remainders work together: p1 gets the odd jobs and so the statuses recording,
    // incomplete, missed, blocked and waitingEpg, while the deleted jobs (0, 50, 100 and so on)
    // are p2's. Changing one divisor changes what the lists built for p1 hold.
    Json job = {{"id", "j" + std::to_string(i)},
                {"profileId", i % 2 ? "p1" : "p2"},
                {"title", "Programme " + std::to_string(i)},
                {"status", kStatuses[i % 10]},
                {"startMs", start},
                {"endMs", start + 3'000'000},
                {"path", i % 3 ? "/data/recordings/p" + std::to_string(i) + ".ts" : ""},
                {"bytes", int64_t{i} * 1'048'576},
                {"reason", i % 4 ? "" : "connection_lost"},
                {"deleted", i % 50 == 0}};
    if (i % 20 == 3) {
      // Jobs 3, 23, 43 and so on, 100 in all, get one gap of 30 seconds, a minute after their
      // start. The outermost braces are the array's own list; with one pair fewer, the three
      // fields would become three small arrays instead of one object.
      job["interruptions"] = Json::array({{{"startMs", start + 60'000},
                                           {"endMs", start + 90'000},
                                           {"reason", "connection_lost"}}});
    }
    state.jobs.emplace_back(std::move(job));
  }
  for (int i = 0; i < kRules; ++i) {
    // The odd rules are p1's, 50 of them, including paused ones (5, 15) and ones in review (7,
    // 21).
    state.rules.emplace_back(Json{{"id", "r" + std::to_string(i)},
                                  {"profileId", i % 2 ? "p1" : "p2"},
                                  {"title", "Rule " + std::to_string(i)},
                                  {"paused", i % 5 == 0},
                                  {"status", i % 7 ? "active" : "review"}});
  }
  return state;
}

void BM_RecordingsScreenListsOf2000Jobs(benchmark::State& bench) {
  const RecordingState state = seededState();
  const RecordingStrings strings(false);
  for (auto _ : bench) {
    RecordingsScreenLists lists = buildRecordingsScreenLists(state, std::string("p1"), strings);
    // The rule count holds only if paused rules and rules in review stay listed. For the jobs it
    // is enough that neither list is empty.
    if (lists.videos.empty() || lists.planned.empty() || lists.rules.size() != kRules / 2) {
      bench.SkipWithError("unexpected lists");
    }
    benchmark::DoNotOptimize(lists);
  }
}

// What the screen does at every poll with the recorder unchanged: the lists,
// then the tabs' card models, which keep their rows when the ids stay.
void BM_RecordingsScreenPollOf2000Jobs(benchmark::State& bench) {
  const RecordingState state = seededState();
  const RecordingStrings strings(false);
  RecordingJobCardsModel videos({});
  RecordingJobCardsModel planned({});
  RecordingRuleCardsModel rules;
  RecordingsScreenLists first = buildRecordingsScreenLists(state, std::string("p1"), strings);
  // The models are filled once before the timing starts, so the first pass of the loop already
  // meets rows with the same ids and no pass pays for a first fill.
  videos.setCards(first.videos);
  planned.setCards(first.planned);
  rules.setCards(first.rules);
  for (auto _ : bench) {
    // Built anew in each pass from the unchanged state, so the measured time holds both the
    // building of the lists and the update of the three models.
    RecordingsScreenLists lists = buildRecordingsScreenLists(state, std::string("p1"), strings);
    videos.setCards(lists.videos);
    planned.setCards(lists.planned);
    rules.setCards(lists.rules);
    if (videos.count() == 0 || planned.count() == 0) bench.SkipWithError("unexpected lists");
    benchmark::DoNotOptimize(lists);
  }
}

void BM_CopyAndSortOf2000JobsAlone(benchmark::State& bench) {
  const RecordingState state = seededState();
  for (auto _ : bench) {
    // The sort works in place, so each pass needs its own copy; sorting one vector again would
    // measure input already in order.
    std::vector<RecordingJob> jobs = state.jobs;
    std::stable_sort(jobs.begin(), jobs.end(), [](const RecordingJob& a, const RecordingJob& b) {
      // Both starts are looked up by key at each comparison, and that cost is part of this
      // baseline.
      return a.number("startMs") < b.number("startMs");
    });
    benchmark::DoNotOptimize(jobs);
  }
}

BENCHMARK(BM_RecordingsScreenListsOf2000Jobs)->Apply(bench::fiveRunsInMilliseconds);
BENCHMARK(BM_RecordingsScreenPollOf2000Jobs)->Apply(bench::fiveRunsInMilliseconds);
BENCHMARK(BM_CopyAndSortOf2000JobsAlone)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace
int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
