// The live home's ranking over 1,500 candidate channels with six programmes
// each (the current one and five more across the evening), built at 19:30
// local time with a profile's favourites, history and stations. Target: one
// snapshot under 5 ms median.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_timing.h"
#include "core/live/live_discovery_snapshot.h"
#include "data/local/repositories/local_epg_repository.h"

namespace ombrix {
namespace {

// Feeds made-up inputs to `buildLiveDiscoverySnapshot`, either to time it or to print what it
// returns. `benchInputs` derives each value from the channel's index, while `generatedInputs`
// draws them from a seeded `Dice`; both fill the same `LiveDiscoveryInputs`, with guide rows keyed
// by source and guide id, and personal data keyed by source and channel id. `main` picks the path:
// `--dump` sends both kinds of input through `dumpSnapshot`, and without it the registered
// benchmarks run. In the generated inputs the order of draws is part of the data, so one draw
// added or removed changes those that follow it.
constexpr int kChannels = 1500;
constexpr int kProgrammes = 6;

// This list and `kTitles` are indexed modulo a literal 12, so both must keep at least twelve
// entries.
const char* const kCategories[] = {"Sport",    "Information", "Film",         "Série",
                                   "Jeunesse", "Musique",     "Documentaire", "Divertissement",
                                   "Magazine", "Météo",       "Téléfilm",     "Jeu"};
const char* const kTitles[] = {
    "Journal de 20 h", "Ligue 1 : le match", "La grande soirée",   "Les enquêtes",
    "Dessins animés",  "Top clips",          "Au cœur de la nuit", "Météo",
    "Le film du soir", "Rediffusion",        "Finale en direct",   "Série inédite"};

LiveDiscoveryInputs benchInputs() {
  LiveDiscoveryInputs in;
  const DateTime now = DateTime::local(2026, 3, 10, 19, 30);
  in.now = now;
  in.profileId = "p1";
  // The grid starts half an hour before `now`: six slots of 45 minutes run from 19:00 to 23:30,
  // and the first, 19:00 to 19:45, is the one on air at 19:30.
  const DateTime first = DateTime::local(2026, 3, 10, 19, 0);
  for (int i = 0; i < kChannels; ++i) {
    auto channel = std::make_shared<Channel>();
    channel->id = "ch" + std::to_string(i);
    channel->sourceId = "s" + std::to_string(i % 5);
    channel->name = "Channel " + std::to_string(i) + " HD";
    channel->type = "live";
    channel->tvgId = "tvg" + std::to_string(i) + ".fr";
    // Neighbours share a group key, for example channels 2 and 3 both get "g1", though they come
    // from different sources.
    channel->liveGroupKey = "g" + std::to_string(i / 2);
    channel->xtreamId = i;
    channel->streamUrl = "http://127.0.0.1/live/" + std::to_string(i) + ".ts";
    LiveDiscoveryCandidate candidate;
    candidate.categoryId = "cat" + std::to_string(i % 60);
    candidate.playbackCategoryId = candidate.categoryId;
    if (i % 7 == 0) candidate.bouquetTopic = LiveDiscoveryTopic::sports;
    candidate.channel = channel;
    const std::string key = LocalEpgRepository::batchKey(channel->sourceId, *channel->tvgId);
    std::vector<EpgProgram>& evening = in.evening[key];
    for (int k = 0; k < kProgrammes; ++k) {
      EpgProgram p;
      p.id = channel->id + ":" + std::to_string(k);
      p.tvgId = *channel->tvgId;
      p.sourceId = channel->sourceId;
      // A show keeps its category from one airing to the next.
      const int show = (i + k) % 12;
      p.title = std::string(kTitles[show]) + " " + std::to_string(i % 97);
      // 5 and 12 have no common factor, so the twelve titles map to twelve different categories.
      // Channel 100 at `k` 0 has show 4, "Dessins animés 3", and category 20 % 12 = 8, "Magazine".
      p.category = kCategories[(show * 5) % 12];
      p.description = "Épisode " + std::to_string(k) +
                      " : une soirée en direct avec les invités de la semaine, des reportages "
                      "et des portraits, présentée depuis le plateau de la chaîne.";
      p.startTime = first.add(std::chrono::minutes(45 * k));
      p.endTime = p.startTime.add(std::chrono::minutes(45));
      // Slots 0 and 3 state whether they are a premiere, true for even channels and false for odd
      // ones; the other slots leave the field untouched. Slots 0 and 4 carry a rating.
      if (k % 3 == 0) p.isPremiere = (i % 2 == 0);
      if (k % 4 == 0) p.starRating = 0.8;
      // The evening list takes a copy before the move below empties `p`; the other way round it
      // would store a moved-from programme. `current` receives the 19:00 and 19:45 slots.
      evening.push_back(p);
      if (k < 2) in.current[key].push_back(std::move(p));
    }
    const LiveChannelPair pair{channel->sourceId, channel->id};
    // Over 1,500 channels these steps give 12 favourites, 30 channels with viewing days, 38 with a
    // last-watched time and 10 stations. Viewing days come out as 1, 3 or 5, for example 1 + 50 %
    // 6 = 3 for channel 50.
    if (i % 125 == 0) in.favorites.insert(pair);
    if (i % 50 == 0) in.viewingDays[pair] = 1 + i % 6;
    if (i % 40 == 0) in.lastWatchedAt[pair] = now.subtract(std::chrono::hours(i % 300));
    if (i % 150 == 0) in.mainstream[pair] = LiveDiscoveryStation{"fr", "tf1", 0};
    in.rawName[pair] = "|FR| " + channel->name;
    if (i % 100 == 0) {
      in.recent.push_back(LiveDiscoveryEntry{
          channel, candidate.categoryId, candidate.playbackCategoryId, std::nullopt, std::nullopt});
    }
    // The candidate is moved last, since the recent entry above still copies its category ids.
    // Both entries share the same `Channel` object.
    in.channels.push_back(std::move(candidate));
  }
  return in;
}

void BM_LiveDiscoverySnapshot(benchmark::State& state) {
  // Built once outside the loop and kept const, so each pass ranks identical data and the cost of
  // making it is not timed.
  const LiveDiscoveryInputs inputs = benchInputs();
  // The label patterns compile on first use, once per process.
  benchmark::DoNotOptimize(buildLiveDiscoverySnapshot(inputs));
  for (auto _ : state) {
    LiveDiscoverySnapshot snapshot = buildLiveDiscoverySnapshot(inputs);
    benchmark::DoNotOptimize(snapshot);
  }
}
// Five repetitions reported as aggregates give the median that the target is stated in.
BENCHMARK(BM_LiveDiscoverySnapshot)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The topic of 1,500 channel names that name none, each read through to
// the station rules: the part of a build that no guide row caches.
void BM_ChannelNameTopics(benchmark::State& state) {
  std::vector<std::string> names;
  names.reserve(kChannels);
  for (int i = 0; i < kChannels; ++i) names.push_back("|FR| Channel " + std::to_string(i) + " HD");
  // One pass covers all 1,500 names, so the reported time is for the whole set and not for one
  // name.
  for (auto _ : state) {
    for (const std::string& name : names) {
      benchmark::DoNotOptimize(liveDiscoveryTopicForChannelName(name));
    }
  }
}
BENCHMARK(BM_ChannelNameTopics)->Unit(benchmark::kMillisecond);

// ---- tile-by-tile dump
//
// `live_discovery_snapshot_bench --dump` prints the rails of the benchmark's
// snapshot and of generated variants (cold and warm profiles, a kids
// profile, separate copies, several times of day, nothing on now), one tile
// a line, so that the output of two builds can be compared with diff.

// A fixed sequence of numbers whatever the library (the engine's output is
// specified; its distributions are not).
class Dice {
 public:
  explicit Dice(uint32_t seed) : engine_(seed) {}
  // `n` must not be zero. The plain remainder replaces a standard distribution, whose results may
  // differ between libraries.
  size_t below(size_t n) { return static_cast<size_t>(engine_() % n); }
  // 0 is never true and 100 always is, yet each call still takes one number from the engine, so
  // changing a percentage does not by itself shift the sequence.
  bool chance(size_t percent) { return below(100) < percent; }
  template <typename T, size_t N>
  const T& pick(const T (&list)[N]) {
    // The length comes from the array's type, so a list can grow without touching the calls, but
    // the same engine number may then select another entry and the dump changes.
    return list[below(N)];
  }

 private:
  std::mt19937 engine_;
};

// The table in `dumpSnapshots` fills these fields by position, so a new or moved field has to be
// matched in each row there.
struct DumpVariant {
  const char* name;
  uint32_t seed;
  DateTime now;
  int channels;
  bool kids;
  bool separate;
  size_t personalPercent;  // of channels that are favourites or watched often
  bool nothingOnNow;
};

// Turns one variant into inputs, the same ones for the same seed and fields. `channels` must be at
// least 2, because both three quarters and half of it are used as divisors; the smallest variant
// has 40.
LiveDiscoveryInputs generatedInputs(const DumpVariant& v) {
  const char* const names[] = {"Channel %",
                               "Eurosport % HD",
                               "beIN Sports News",
                               "beIN Sports %",
                               "CNN",
                               "Nick Jr",
                               "Radio Classique",
                               "RTL 102.5",
                               "Radio-Canada",
                               "France 3 Bretagne",
                               "France 3",
                               "TF1",
                               "France 2",
                               "M6",
                               "BFM TV",
                               "===== SPORTS ==",
                               "XXX Adult %",
                               "Canal+ Sport %",
                               "Cherie 80s",
                               "Gulli",
                               "Arte",
                               "W9",
                               "TMC",
                               "Disney Channel",
                               "MTV Hits",
                               "National Geo %",
                               "Cine+ Frisson",
                               "Série Club",
                               "Матч! Спорт",
                               "KTO",
                               "LCI",
                               "franceinfo",
                               "Paris Première",
                               "Equipe %",
                               "Boomerang"};
  const char* const prefixes[] = {"", "|FR| ", "FR: ", "|BE| ", "UK: ", "|fr| "};
  const char* const titles[] = {"Journal de 20 h",
                                "Le journal",
                                "Ligue 1 : le match",
                                "La grande soirée",
                                "Les enquêtes",
                                "Dessins animés",
                                "Top clips",
                                "Météo",
                                "La météo du soir",
                                "Le film du soir",
                                "Rediffusion",
                                "Finale en direct",
                                "Série inédite",
                                "Off air",
                                "Pas de diffusion",
                                "No EPG",
                                "",
                                "Weather forecast",
                                "Live match",
                                "News bulletin",
                                "Premiere mondiale"};
  const char* const categories[] = {"Sport",   "Information",    "Film",     "Série",    "Jeunesse",
                                    "Musique", "Documentaire",   "Magazine", "Météo",    "Adultes",
                                    "repeat",  "premiere",       "",         "  ",       "News",
                                    "Kids",    "Divertissement", "XXX",      "Religion", "Radio"};
  const int lengths[] = {5, 15, 19, 20, 30, 45, 60, 90, 120, 180};
  Dice dice(v.seed);
  LiveDiscoveryInputs in;
  in.now = v.now;
  in.profileId = v.name;
  in.kidsProfile = v.kids;
  in.separate = v.separate;
  for (int i = 0; i < v.channels; ++i) {
    auto channel = std::make_shared<Channel>();
    // The last quarter of the channels reuses the ids of the first: with 1,500 channels, number
    // 1125 is "ch0" again. The source is drawn separately, so such a channel may repeat an
    // existing source and id pair or only the id.
    channel->id = "ch" + std::to_string(i % (v.channels * 3 / 4));
    channel->sourceId = "s" + std::to_string(dice.below(3));
    std::string name = dice.pick(names);
    // Only the first `%` is replaced, with a number from 0 to 39; names without one stay as they
    // are and recur across channels.
    if (const size_t mark = name.find('%'); mark != std::string::npos) {
      name.replace(mark, 1, std::to_string(dice.below(40)));
    }
    channel->name = name;
    channel->type = "live";
    if (dice.chance(85)) channel->tvgId = "tvg" + std::to_string(dice.below(v.channels)) + ".fr";
    if (dice.chance(80)) channel->liveGroupKey = "g" + std::to_string(dice.below(v.channels / 2));
    // About half the channels get an `xtreamId`, 45 percent a stream address instead, and the
    // remaining 5 percent neither.
    if (dice.chance(50)) {
      channel->xtreamId = static_cast<int64_t>(dice.below(v.channels));
    } else if (dice.chance(90)) {
      channel->streamUrl = "http://127.0.0.1/live/" + std::to_string(dice.below(v.channels));
    }
    if (dice.chance(5)) channel->userRename = "Ma chaîne " + std::to_string(i);
    if (dice.chance(5)) channel->tmdbTitle.base = std::string(dice.pick(titles));
    LiveDiscoveryCandidate candidate;
    candidate.categoryId = "cat" + std::to_string(dice.below(30));
    if (dice.chance(80)) candidate.playbackCategoryId = candidate.categoryId;
    if (dice.chance(15)) {
      candidate.bouquetTopic = kLiveDiscoveryTopics[dice.below(kLiveDiscoveryTopics.size())];
    }
    candidate.channel = channel;
    const LiveChannelPair pair{channel->sourceId, channel->id};
    // The 90 percent draw happens only for channels with a `tvgId`, so about 76 percent reach the
    // guide block.
    if (channel->tvgId && dice.chance(90)) {
      const std::string key = LocalEpgRepository::batchKey(channel->sourceId, *channel->tvgId);
      // Channels that draw the same source and `tvgId` share this key. Their programmes are
      // appended one set after the other, so a list may overlap itself or go back in time. Both
      // lookups also create the entry, which leaves an empty list when no programme follows.
      std::vector<EpgProgram>& evening = in.evening[key];
      std::vector<EpgProgram>& current = in.current[key];
      // The first programme starts up to 149 minutes before `now` and may already be over. With a
      // count of 0 to 9, the schedule can also be empty or stop before `now`.
      DateTime start = v.now.subtract(std::chrono::minutes(dice.below(150)));
      const size_t count = dice.below(10);
      for (size_t k = 0; k < count; ++k) {
        EpgProgram p;
        p.id = channel->sourceId + ":" + channel->id + ":" + std::to_string(k);
        p.tvgId = *channel->tvgId;
        p.sourceId = channel->sourceId;
        p.title = dice.pick(titles);
        if (dice.chance(60)) p.title += " " + std::to_string(dice.below(6));
        if (dice.chance(92)) p.category = dice.pick(categories);
        if (dice.chance(70)) {
          p.description = dice.chance(20) ? p.title
                                          : "Épisode " + std::to_string(k) +
                                                " : une soirée en direct avec les invités.";
        }
        p.startTime = start;
        p.endTime = start.add(std::chrono::minutes(dice.pick(lengths)));
        // A few programmes have no duration. The next start is taken from this end, so without a
        // gap the following programme begins at the same instant.
        if (dice.chance(3)) p.endTime = p.startTime;
        // One programme in ten is followed by a hole: an end at 19:45 puts the next start at
        // 19:55.
        start = p.endTime.add(std::chrono::minutes(dice.chance(10) ? 10 : 0));
        if (dice.chance(20)) p.isPremiere = dice.chance(50);
        if (dice.chance(20)) p.starRating = static_cast<double>(dice.below(11)) / 10.0;
        // Near means within a quarter of an hour on either side, limits excluded. At 19:30 a
        // programme ending at 19:16 or starting at 19:44 counts, while one ending at 19:15 or
        // starting at 19:45 does not.
        const bool nearNow = p.endTime > v.now.subtract(std::chrono::minutes(15)) &&
                             p.startTime < v.now.add(std::chrono::minutes(15));
        if (nearNow && !v.nothingOnNow) current.push_back(p);
        // The draw comes last in the condition, so it is taken only for programmes that pass the
        // first two tests. When several programmes under a key are chosen, the last one remains as
        // the preview.
        if (nearNow && !v.nothingOnNow && dice.chance(20)) in.preview[key] = p;
        evening.push_back(std::move(p));
      }
    }
    // Two separate draws, so a channel may be a favourite, often watched, both or neither. At 0
    // percent both stay empty, but the last-watched times and recent entries below are still
    // filled.
    if (dice.chance(v.personalPercent)) in.favorites.insert(pair);
    if (dice.chance(v.personalPercent)) {
      in.viewingDays[pair] = 1 + static_cast<int>(dice.below(6));
    }
    if (dice.chance(10)) {
      in.lastWatchedAt[pair] = v.now.subtract(std::chrono::hours(dice.below(300)));
    }
    if (dice.chance(8)) {
      const char* const stations[] = {"tf1", "france 2", "m6", "la une", "rtl tvi"};
      const char* const markets[] = {"fr", "be"};
      // Values inside braces are evaluated from left to right, so the three draws keep their order
      // with any compiler. As arguments of an ordinary call they would have no fixed order.
      in.mainstream[pair] = LiveDiscoveryStation{dice.pick(markets), dice.pick(stations),
                                                 static_cast<int>(dice.below(5))};
    }
    if (dice.chance(70)) in.rawName[pair] = dice.pick(prefixes) + channel->name;
    if (dice.chance(3)) {
      // Half of the recent entries keep an empty topic, which the dump prints as "-".
      std::optional<LiveDiscoveryTopic> topic;
      if (dice.chance(50)) topic = kLiveDiscoveryTopics[dice.below(kLiveDiscoveryTopics.size())];
      in.recent.push_back(LiveDiscoveryEntry{channel, candidate.categoryId,
                                             candidate.playbackCategoryId, std::nullopt, topic});
    }
    in.channels.push_back(std::move(candidate));
  }
  return in;
}

void dumpRail(std::ostream& out, const std::string& rail,
              const std::vector<LiveDiscoveryEntry>& entries) {
  out << "  " << rail << " (" << entries.size() << ")\n";
  for (const LiveDiscoveryEntry& e : entries) {
    // Prints identifiers rather than names or titles, for example "s1/ch12 cat=cat3 play=-
    // prog=s1:ch12:0 topic=-", where a dash stands for an absent value. The channel pointer must
    // not be null.
    out << "    " << e.channel->sourceId << '/' << e.channel->id << " cat=" << e.categoryId
        << " play=" << e.playbackCategoryId.value_or("-")
        << " prog=" << (e.programme ? e.programme->id : std::string("-"))
        << " topic=" << (e.topic ? std::to_string(static_cast<int>(*e.topic)) : std::string("-"))
        << '\n';
  }
}

void dumpSnapshot(std::ostream& out, const std::string& name, const LiveDiscoveryInputs& in) {
  const LiveDiscoverySnapshot s = buildLiveDiscoverySnapshot(in);
  // The time is printed in epoch milliseconds but comes from a local date, so two dumps match here
  // only if both ran in the same time zone.
  out << name << " profile=" << s.profileId << " time=" << s.time.millisecondsSinceEpoch() << '\n';
  dumpRail(out, "now", s.now);
  dumpRail(out, "tonight", s.tonight);
  dumpRail(out, "recent", s.recent);
  for (const auto& [topic, entries] : s.groups) {
    // Topics appear as their enum number, so reordering the enum changes these labels even when
    // the rails are the same.
    dumpRail(out, "topic " + std::to_string(static_cast<int>(topic)), entries);
  }
}

int dumpSnapshots() {
  dumpSnapshot(std::cout, "bench", benchInputs());
  const auto at = [](int day, int hour, int minute) {
    return DateTime::local(2026, 3, day, hour, minute);
  };
  // Each row has its own seed and gets its own `Dice`, so adding a variant leaves the output of
  // the others unchanged.
  const DumpVariant variants[] = {
      {"warm-evening", 1, at(10, 19, 30), 1500, false, false, 2, false},
      {"cold-evening", 2, at(10, 19, 30), 1500, false, false, 0, false},
      {"warm-afternoon", 3, at(10, 16, 0), 800, false, false, 3, false},
      {"late-night", 4, at(10, 23, 40), 800, false, false, 2, false},
      {"separate", 5, at(10, 20, 15), 1000, false, true, 2, false},
      {"kids", 6, at(10, 18, 5), 1000, true, false, 2, false},
      {"nothing-on-now", 7, at(10, 21, 0), 600, false, false, 2, true},
      {"nothing-on-now-cold", 8, at(10, 21, 0), 600, false, false, 0, true},
      {"daylight-change", 9, at(29, 1, 30), 600, false, false, 2, false},
      {"small", 10, at(10, 20, 55), 40, false, false, 10, false},
      {"crowded-personal", 11, at(10, 20, 0), 1200, false, false, 30, false},
  };
  for (const DumpVariant& v : variants) dumpSnapshot(std::cout, v.name, generatedInputs(v));
  return 0;
}

}  // namespace
}  // namespace ombrix

int main(int argc, char** argv) {
  // The flag is recognised only as the first argument and in this exact form; in the dump the
  // benchmark library is never started.
  if (argc > 1 && std::string_view(argv[1]) == "--dump") return ombrix::dumpSnapshots();
  return ombrix::bench::runBenchmarks(argc, argv);
}
