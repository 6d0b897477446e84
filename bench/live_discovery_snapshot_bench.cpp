// The live home's ranking over 1,500 candidate channels with six programmes
// each (the current one and five more across the evening), built at 19:30
// local time with a profile's favourites, history and stations. Target: one
// snapshot under 5 ms median.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/live/live_discovery_snapshot.h"
#include "data/local/repositories/local_epg_repository.h"

namespace ombrix {
namespace {

constexpr int kChannels = 1500;
constexpr int kProgrammes = 6;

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
  const DateTime first = DateTime::local(2026, 3, 10, 19, 0);
  for (int i = 0; i < kChannels; ++i) {
    auto channel = std::make_shared<Channel>();
    channel->id = "ch" + std::to_string(i);
    channel->sourceId = "s" + std::to_string(i % 5);
    channel->name = "Channel " + std::to_string(i) + " HD";
    channel->type = "live";
    channel->tvgId = "tvg" + std::to_string(i) + ".fr";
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
      p.category = kCategories[(show * 5) % 12];
      p.description = "Épisode " + std::to_string(k) +
                      " : une soirée en direct avec les invités de la semaine, des reportages "
                      "et des portraits, présentée depuis le plateau de la chaîne.";
      p.startTime = first.add(std::chrono::minutes(45 * k));
      p.endTime = p.startTime.add(std::chrono::minutes(45));
      if (k % 3 == 0) p.isPremiere = (i % 2 == 0);
      if (k % 4 == 0) p.starRating = 0.8;
      evening.push_back(p);
      if (k < 2) in.current[key].push_back(std::move(p));
    }
    const LiveChannelPair pair{channel->sourceId, channel->id};
    if (i % 125 == 0) in.favorites.insert(pair);
    if (i % 50 == 0) in.viewingDays[pair] = 1 + i % 6;
    if (i % 40 == 0) in.lastWatchedAt[pair] = now.subtract(std::chrono::hours(i % 300));
    if (i % 150 == 0) in.mainstream[pair] = LiveDiscoveryStation{"fr", "tf1", 0};
    in.rawName[pair] = "|FR| " + channel->name;
    if (i % 100 == 0) {
      in.recent.push_back(LiveDiscoveryEntry{
          channel, candidate.categoryId, candidate.playbackCategoryId, std::nullopt, std::nullopt});
    }
    in.channels.push_back(std::move(candidate));
  }
  return in;
}

void BM_LiveDiscoverySnapshot(benchmark::State& state) {
  const LiveDiscoveryInputs inputs = benchInputs();
  // The label patterns compile on first use, once per process.
  benchmark::DoNotOptimize(buildLiveDiscoverySnapshot(inputs));
  for (auto _ : state) {
    LiveDiscoverySnapshot snapshot = buildLiveDiscoverySnapshot(inputs);
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_LiveDiscoverySnapshot)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The topic of 1,500 channel names that name none, each read through to
// the station rules: the part of a build that no guide row caches.
void BM_ChannelNameTopics(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < kChannels; ++i) names.push_back("|FR| Channel " + std::to_string(i) + " HD");
  for (auto _ : state) {
    for (const std::string& name : names) {
      benchmark::DoNotOptimize(liveDiscoveryTopicForChannelName(name));
    }
  }
}
BENCHMARK(BM_ChannelNameTopics)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrix

BENCHMARK_MAIN();
