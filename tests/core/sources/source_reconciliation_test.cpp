/*
 * Checks which local sources are purged when the account list no longer names them. Each case
 * builds a reconciliation from callbacks that return canned data and record what was called, runs
 * it to the end and compares the records. A local id unknown to the given list is only a
 * suspicion: a second, fresh request has to confirm it before anything is deleted, and a source
 * held through a valid share is exempt.
 */
#include "core/sources/source_reconciliation.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace ombrix::test {
namespace {

Source listed(const std::string& id) {
  Source s;
  s.id = id;
  return s;
}

// Local ids, the account list the reconciliation is given, and the fresh
// answer of the backend (none: the request fails).
struct Case {
  const char* name;
  std::set<std::string> local;
  std::vector<std::string> accountList;
  // An empty list and no list differ: the first is a successful answer that names no source, the
  // second a failed request, after which nothing may be purged.
  std::optional<std::vector<std::string>> freshAnswer;
  std::vector<std::string> purged;
  int requests;
  // Empty means that the hint must not be written at all, which is not the same as writing false.
  std::optional<bool> hint;
};

TEST(SourceReconciliation, PurgesOnlyWhatAFreshSuccessfulAnswerLacks) {
  FakeClock clock(DateTime::utc(2026, 4, 1));
  SourceShareAccess& access = SourceShareAccess::instance();
  access.reset();
  access.useClock(&clock);
  Source lent = listed("lent");
  // The lease has ten minutes left and the clock is never advanced, so it stays valid through
  // every case.
  lent.share = SourceShareLease{"l", clock.now().add(std::chrono::minutes(10))};
  access.registerSources({lent});

  // Ids in the list or under a valid share cause no request. "late" shows why the second request
  // exists: the given list lacks it, the fresh one has it, and it is kept.
  const std::vector<Case> cases{
      {"nothing local beyond the list", {"a"}, {"a"}, std::vector<std::string>{"a"}, {}, 0, {}},
      {"orphan", {"a", "gone"}, {"a"}, std::vector<std::string>{"a"}, {"gone"}, 1, {}},
      {"listed afresh", {"a", "late"}, {"a"}, std::vector<std::string>{"a", "late"}, {}, 1, {}},
      {"failed request", {"a", "gone"}, {"a"}, std::nullopt, {}, 1, {}},
      {"valid received share", {"lent"}, {}, std::vector<std::string>{}, {}, 0, {}},
      {"empty account", {"gone"}, {}, std::vector<std::string>{}, {"gone"}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> purged;
    int requests = 0;
    std::optional<bool> hint;
    int invalidations = 0;
    SourceReconciliation::Dependencies deps;
    deps.access = &access;
    deps.localSourceIds = [&c]() -> QCoro::Task<std::set<std::string>> { co_return c.local; };
    deps.fetchAccountSources = [&]() -> QCoro::Task<std::vector<Source>> {
      // Counted before the throw, so a failed request still shows up as one request.
      ++requests;
      if (!c.freshAnswer) throw std::runtime_error("backend unreachable");
      std::vector<Source> out;
      for (const auto& id : *c.freshAnswer) out.push_back(listed(id));
      co_return out;
    };
    // The callbacks refer to locals of this loop pass, which is sound because await below finishes
    // the run before they go out of scope.
    deps.purgeSource = [&](std::string id) -> QCoro::Task<void> {
      purged.push_back(id);
      co_return;
    };
    deps.storeHasSourcesHint = [&](bool value) { hint = value; };
    deps.invalidateCatalogue = [&] { ++invalidations; };
    auto reconciliation = std::make_shared<SourceReconciliation>(std::move(deps));
    std::vector<Source> list;
    for (const auto& id : c.accountList) list.push_back(listed(id));
    await(reconciliation->reconcile(list));
    EXPECT_EQ(purged, c.purged);
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(hint, c.hint);
    // The catalogue is invalidated once for a run that purged something, and not at all otherwise.
    EXPECT_EQ(invalidations, c.purged.empty() ? 0 : 1);
  }
  access.reset();
  // The access object is shared by the whole process and would otherwise keep a pointer to the
  // clock on this stack.
  access.useClock(nullptr);
}

}  // namespace
}  // namespace ombrix::test
