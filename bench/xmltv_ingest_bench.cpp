// Guide ingestion: parse a generated 2,000-channel × 7-day guide (≈ 200k
// programmes, ≈ 100 MB of XML), plain and gzip, with the parse worker's
// reader; and parse and store it through the worker into a fresh database
// (batches of 1000 acknowledged after each write, one transaction).
// Peak RSS is the process high-water mark over the timed part.
#include <benchmark/benchmark.h>

#include <archive.h>
#include <archive_entry.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QEventLoop>

#include "bench_support.h"
#include "bench_timing.h"
#include "core/epg/epg_container.h"
#include "core/epg/xmltv_parser.h"
#include "core/epg/xmltv_reader.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_epg_refresh_writer.h"
#include "xmltv_guide_gen.h"

namespace {

using ombrix::bench::runToEnd;

using namespace ombrix;

// On Linux, writing 5 to clear_refs sets the process's peak resident size back to its current
// size. The temporary stream is closed at the end of the statement, so the reset has happened on
// return.
void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Reads the peak from the VmHWM line, which the kernel gives in kB: "VmHWM: 204800 kB" becomes 200
// MiB. The number parser skips the leading blanks and stops at the unit. Without such a line the
// result is 0.
double peakRssMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

std::filesystem::path benchDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "ombrix-bench-xmltv";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Packs `from` into the gzip file `to` with libarchive's writer.
void gzipFile(const std::string& from, const std::string& to) {
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  // The raw format adds no archive structure, so the output is a plain gzip stream of the one
  // file. It takes a single regular-file entry, hence the file type set below.
  archive_write_set_format_raw(a);
  archive_write_open_filename(a, to.c_str());
  archive_entry* entry = archive_entry_new();
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_size(entry, static_cast<la_int64_t>(std::filesystem::file_size(from)));
  archive_write_header(a, entry);
  std::ifstream in(from, std::ios::binary);
  std::vector<char> chunk(1 << 20);
  // The last read usually falls short and puts the stream in a failed state, but gcount() still
  // tells how much arrived, so the tail is written before the loop ends.
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (in.gcount() > 0) archive_write_data(a, chunk.data(), static_cast<size_t>(in.gcount()));
  }
  archive_entry_free(entry);
  archive_write_close(a);
  archive_write_free(a);
}

// A generated guide on disk. For the gzip form, bytes still means the size of the XML, not of the
// packed file.
struct Guide {
  std::string path;
  uint64_t programmes = 0;
  uint64_t bytes = 0;
};

// Makes the plain guide on first use and the packed one only when asked for. Callers fetch it
// before their timed loop, so neither generating nor packing is measured.
const Guide& guide(bool gzip) {
  static const Guide plain = [] {
    Guide g;
    g.path = (benchDir() / "guide.xml").string();
    const auto stats = bench::writeGuide(g.path, 2000, 7, 1'704'067'200);  // 2024-01-01
    g.programmes = stats.programmes;
    g.bytes = stats.bytes;
    return g;
  }();
  if (!gzip) return plain;
  static const Guide packed = [] {
    // Copying the plain guide keeps its programme and byte counts, so the throughput of both forms
    // is per byte of XML and can be compared.
    Guide g = plain;
    g.path = (benchDir() / "guide.xml.gz").string();
    gzipFile(plain.path, g.path);
    return g;
  }();
  return packed;
}

// The window from 1900 to 2200 takes in the whole guide, so the row count can be held against the
// generator's.
XmltvReadOptions allOf() {
  XmltvReadOptions o;
  o.sourceId = "bench";
  o.windowStart = DateTime::utc(1900, 1, 1);
  o.windowEnd = DateTime::utc(2200, 1, 1);
  return o;
}

void BM_XmltvParse(benchmark::State& state) {
  const Guide& g = guide(state.range(0) != 0);
  uint64_t rows = 0;
  // Reset after guide() has returned, so that memory used to generate the guide does not set the
  // peak.
  resetPeakRss();
  for (auto _ : state) {
    auto input = EpgByteStream::fromFile(g.path);
    XmltvReader reader(*input, allOf());
    LocalEpgProgramsRowPatch row;
    // Starts again for each pass, so the check after the loop compares a single pass with the
    // guide.
    rows = 0;
    for (;;) {
      const auto item = reader.next(row);
      if (item == XmltvReader::Item::end) break;
      // Items that are neither a row nor the end are passed over without being counted.
      if (item == XmltvReader::Item::row) ++rows;
    }
  }
  if (rows != g.programmes) state.SkipWithError("programme count differs");
  state.counters["programmes"] = static_cast<double>(rows);
  state.counters["xml_MB"] = static_cast<double>(g.bytes) / 1e6;
  state.counters["peak_rss_MiB"] = peakRssMiB();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g.bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows));
}
BENCHMARK(BM_XmltvParse)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("gzip")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Parses the guide as a stream and stores its batches through one writer, returning the programme
// count. The path is taken by value because a coroutine may outlive its caller's argument. The
// lambda refers to the writer in this coroutine's frame, which lasts until atomically() has
// finished.
QCoro::Task<int64_t> parseAndStore(AppDatabase& db, std::string path) {
  LocalEpgRefreshWriter writer(db, "bench");
  std::function<QCoro::Task<int64_t>()> import = [&writer, path]() -> QCoro::Task<int64_t> {
    auto stream = XmltvParser::parseStreaming(XmltvInput{std::filesystem::path(path)}, "bench",
                                              DateTime::utc(1900, 1, 1), DateTime::utc(2200, 1, 1),
                                              std::nullopt, std::nullopt);
    int64_t count = 0;
    while (auto batch = co_await stream->next()) {
      // A parse error arrives inside a batch and is thrown again here, so it leaves the import as
      // an exception and no later batch is stored.
      if (batch->error) std::rethrow_exception(batch->error);
      // Assigned, not added up: the batch carries a running total, and the last one is the result.
      count = batch->programmeCount;
      // The rows are moved out before the batch is acknowledged, and the write then works from
      // this local vector.
      std::vector<LocalEpgProgramsRowPatch> rows = std::move(batch->programmes);
      batch->acknowledge();
      co_await writer.upsertBatch(std::move(rows));
    }
    co_return count;
  };
  co_return co_await writer.atomically<int64_t>(std::move(import));
}

void BM_XmltvParseAndStore(benchmark::State& state) {
  const Guide& g = guide(state.range(0) != 0);
  int64_t stored = 0;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Removed before opening, so that an iteration never stores into rows left by an earlier one.
    std::filesystem::remove_all(benchDir() / "db");
    AppDatabaseOptions o;
    o.documentsDirectory = benchDir() / "db";
    auto db = std::make_unique<AppDatabase>(o);
    // A trivial query gets the database open and ready while the timer is paused, so that only
    // parsing and storing are timed.
    runToEnd(db->select("SELECT 1"));
    resetPeakRss();
    state.ResumeTiming();
    stored = runToEnd(parseAndStore(*db, g.path));
    state.PauseTiming();
    // Read before the database closes, so the peak covers the import alone.
    peak = peakRssMiB();
    runToEnd(db->close());
    // The timer must be running again when the iteration ends, as the library stops it itself
    // after the last one.
    state.ResumeTiming();
  }
  // A lost or doubled programme makes the run an error, so its speed is not reported as a result.
  if (static_cast<uint64_t>(stored) != g.programmes) state.SkipWithError("programme count differs");
  state.counters["peak_rss_MiB"] = peak;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g.bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * g.programmes));
}
BENCHMARK(BM_XmltvParseAndStore)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("gzip")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
