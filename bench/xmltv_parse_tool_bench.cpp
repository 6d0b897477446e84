// The guide reader as a process of its own (ombrix-xmltv-parse, every
// programme kept), over generated guides of 250, 2,000 and 4,000 channels ×
// 7 days (≈ 100 programmes of ≈ 480 bytes per channel and day, as the large
// public guides): the time from start to exit, and the process's peak RSS.
// Time should grow with the guide, the peak should not.
//
// OMBRIX_XMLTV_PARSE_BEFORE=PATH adds the same runs of another build of the
// tool (e.g. one from main), so that two builds are compared in one run.
//
// The peak comes from GNU time (`time -f %M`), which runs the tool as a child
// of its own small process: the peak the kernel reports for a child started
// from this process directly would include this process's, since it counts
// the memory the child had before exec.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "xmltv_guide_gen.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kGnuTime = "/usr/bin/time";

const fs::path& scratchDir() {
  static const fs::path dir = [] {
    fs::path d =
        fs::temp_directory_path() / ("ombrix-bench-xmltv-tool-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

struct Guide {
  std::string path;
  ombrix::bench::GuideStats stats;
};

const Guide& guideOf(int channels) {
  static std::map<int, Guide> guides;
  Guide& g = guides[channels];
  if (g.path.empty()) {
    g.path = (scratchDir() / ("guide-" + std::to_string(channels) + ".xml")).string();
    g.stats = ombrix::bench::writeGuide(g.path, channels, 7, 1'704'067'200);  // 2024-01-01
  }
  return g;
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The number after `"key":` in the tool's JSON line, or -1.
long long jsonNumber(const std::string& line, const std::string& key) {
  const auto at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  return std::atoll(line.c_str() + at + key.size() + 3);
}

struct Run {
  int status = -1;
  double seconds = 0;
  double peakMiB = 0;
  long long items = -1;
};

Run runTool(const std::string& program, const std::string& guide) {
  const std::string out = (scratchDir() / "out.json").string();
  const std::string peak = (scratchDir() / "peak.txt").string();
  std::vector<std::string> args = {kGnuTime, "-f", "%M", "-o", peak, program, guide};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, kGnuTime, &actions, nullptr, argv.data(), environ) == 0) {
    waitpid(pid, &run.status, 0);
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  run.peakMiB = static_cast<double>(std::atoll(readText(peak).c_str())) / 1024.0;
  run.items = jsonNumber(readText(out), "items");
  return run;
}

void runGuide(benchmark::State& state, const std::string& program, int channels) {
  if (access(kGnuTime, X_OK) != 0) {
    state.SkipWithError("GNU time (/usr/bin/time) is needed for the peak of the tool");
    return;
  }
  const Guide& g = guideOf(channels);
  double peak = 0;
  for (auto _ : state) {
    const Run run = runTool(program, g.path);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      state.SkipWithError("the tool failed");
      return;
    }
    if (run.items != static_cast<long long>(g.stats.programmes)) {
      state.SkipWithError("programme count differs");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakMiB);
  }
  state.counters["peak_rss_MiB"] = peak;
  state.counters["programmes"] = static_cast<double>(g.stats.programmes);
  state.counters["guide_MB"] = static_cast<double>(g.stats.bytes) / 1e6;
  state.counters["ns_per_programme"] = benchmark::Counter(
      static_cast<double>(g.stats.programmes) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g.stats.bytes));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> programs = {
      {"this_build", OMBRIX_XMLTV_PARSE_PROGRAM}};
  if (const char* before = std::getenv("OMBRIX_XMLTV_PARSE_BEFORE"); before && *before) {
    programs.emplace_back("before", before);
  }
  for (const int channels : {250, 2000, 4000}) {
    for (const auto& labelled : programs) {
      const std::string program = labelled.second;
      benchmark::RegisterBenchmark(
          ("XmltvParseTool/" + labelled.first + "/channels:" + std::to_string(channels)).c_str(),
          [program, channels](benchmark::State& state) { runGuide(state, program, channels); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3)
          ->UseManualTime();
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(scratchDir(), ignored);
  return 0;
}
