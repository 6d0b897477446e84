// The texts of a list of 1,000 rows in each language: every row shows one
// plural message (its episode count) and one message with a text (its "see
// all" line), both built on each call. Target: under 10 ms a list (median).
// The baseline builds the same texts parsing each pattern anew on every call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <unicode/msgfmt.h>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

// Registers two benchmarks for each message table, one calling the app's localisation object and
// one driving ICU's MessageFormat directly. Both look up the same localisation and walk the same
// shared titles, so their times differ by how the texts are formatted. The row number doubles as
// the episode count, which takes the plural message through the values 0 to 999.
constexpr int kRows = 1000;

// The list is built on the first call and shared by later ones, "Category 0" to "Category 999".
// Callers look up the list before their timed loop.
const std::vector<QString>& titles() {
  static const std::vector<QString> names = [] {
    std::vector<QString> out;
    for (int i = 0; i < kRows; ++i) out.push_back(QStringLiteral("Category %1").arg(i));
    return out;
  }();
  return names;
}

// The table argument is an index into kMessageTables and must be below kMessageTableCount, as the
// loop in main keeps it.
void listRowTexts(benchmark::State& state, int table) {
  const auto l10n = lookupAppLocalizations(AppLocale::parse(kMessageTables[table].localeName));
  const auto& names = titles();
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row) {
      benchmark::DoNotOptimize(l10n->seasonEpisodeCount(row));
      benchmark::DoNotOptimize(l10n->seeAllCategory(names[row]));
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The same texts, each pattern parsed on every call.
void listRowTextsParsedEachCall(benchmark::State& state, int table) {
  const auto l10n = lookupAppLocalizations(AppLocale::parse(kMessageTables[table].localeName));
  const icu::Locale locale(kMessageTables[table].localeName);
  const auto pattern = [&](MessageId id) {
    const QString text = l10n->catalogue().text(static_cast<int>(id));
    // This constructor copies the UTF-16 units, so the pattern outlives the local QString it was
    // read from.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
  };
  const icu::UnicodeString episodes = pattern(MessageId::seasonEpisodeCount);
  const icu::UnicodeString seeAll = pattern(MessageId::seeAllCategory);
  // Names and values pair up by position: row 12 passes the number 12 as count and the text "12"
  // as count__digits.
  const icu::UnicodeString countNames[] = {u"count", u"count__digits"};
  const icu::UnicodeString titleName[] = {u"title"};
  const auto& names = titles();
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row) {
      // ICU calls do nothing once the status holds a failure, so the one check at the end of the
      // row covers both messages.
      UErrorCode status = U_ZERO_ERROR;
      icu::UnicodeString out;
      const icu::Formattable count[] = {
          icu::Formattable(static_cast<int64_t>(row)),
          icu::Formattable(icu::UnicodeString(QString::number(row).toStdString().c_str()))};
      // Constructing the MessageFormat is what parses the pattern; the temporary is dropped after
      // one use, so nothing carries over to the next row.
      icu::MessageFormat(episodes, locale, status).format(countNames, count, 2, out, status);
      benchmark::DoNotOptimize(out);
      const QString& name = names[row];
      const icu::Formattable title[] = {icu::Formattable(icu::UnicodeString(
          reinterpret_cast<const UChar*>(name.utf16()), static_cast<int32_t>(name.size())))};
      icu::UnicodeString line;
      icu::MessageFormat(seeAll, locale, status).format(titleName, title, 1, line, status);
      benchmark::DoNotOptimize(line);
      if (U_FAILURE(status)) state.SkipWithError(u_errorName(status));
    }
  }
  // Counts rows, not messages: each row builds two texts.
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace
}  // namespace ombrix

int main(int argc, char** argv) {
  using namespace ombrix;
  for (int t = 0; t < kMessageTableCount; ++t) {
    const std::string name = kMessageTables[t].localeName;
    // The lambda captures the index by value because it runs after this loop has ended. The five
    // repetitions give the library a median to report.
    benchmark::RegisterBenchmark(("ListRowTexts/" + name).c_str(),
                                 [t](benchmark::State& s) { listRowTexts(s, t); })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark(("ListRowTextsParsedEachCall/" + name).c_str(),
                                 [t](benchmark::State& s) { listRowTextsParsedEachCall(s, t); })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
  }
  // Initialize reads the command-line flags, such as the name filter, so it has to come before the
  // run.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
