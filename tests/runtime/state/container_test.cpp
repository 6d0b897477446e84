/*
 * Pins down how a ProviderContainer builds, caches, rebuilds and drops cells, seen from outside
 * through calls such as read, listen, invalidate and exists. Builders count their runs or write to
 * a log, so a test can tell a cached value from a recomputed one and check the order of teardown.
 * A listened cell is brought up to date inside the call that changes it, while an unlistened one
 * waits for its next read. Cases about grace periods take a FakeClock, and cases that hang on the
 * end of the current event call processEvents themselves.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <optional>
#include <string>
#include <vector>

#include "runtime/state/state.h"

namespace ombrix::state {
namespace {

TEST(ProviderContainer, DiamondRecomputesOncePerChange) {
  struct Source : Notifier<int> {
    int build(Ref&) override { return 1; }
    void set(int v) { setState(v); }
  };
  int bBuilds = 0, cBuilds = 0, dBuilds = 0;
  const auto a = NotifierProvider<Source>();
  const auto b = Provider<int>([&](Ref& ref) {
    ++bBuilds;
    return ref.watch(a) * 10;
  });
  const auto c = Provider<int>([&](Ref& ref) {
    ++cBuilds;
    return ref.watch(a) + 1;
  });
  // d reaches a along two paths. With a at 1 it is 10 + 2 = 12, with a at 2 it is 20 + 3 = 23. A
  // rebuild with only one side updated would put 22 or 13 into seen.
  const auto d = Provider<int>([&](Ref& ref) {
    ++dBuilds;
    return ref.watch(b) + ref.watch(c);
  });

  ProviderContainer container;
  std::vector<int> seen;
  // Without the extra argument true the listener hears later changes only, so 12 does not enter
  // seen.
  auto sub = container.listen(d, [&](int v) { seen.push_back(v); });
  EXPECT_EQ(container.read(d), 12);
  EXPECT_EQ(dBuilds, 1);

  container.read(a.notifier()).set(2);
  EXPECT_EQ(seen, std::vector<int>{23});
  EXPECT_EQ(bBuilds, 2);
  EXPECT_EQ(cBuilds, 2);
  EXPECT_EQ(dBuilds, 2);

  // An equal value notifies nobody and rebuilds nothing.
  container.read(a.notifier()).set(2);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(dBuilds, 2);
}

TEST(ProviderContainer, UnchangedIntermediateValueStopsPropagation) {
  struct Source : Notifier<int> {
    int build(Ref&) override { return 1; }
    void set(int v) { setState(v); }
  };
  int parityBuilds = 0, labelBuilds = 0;
  const auto number = NotifierProvider<Source>();
  const auto parity = Provider<bool>([&](Ref& ref) {
    ++parityBuilds;
    return ref.watch(number) % 2 == 0;
  });
  const auto label = Provider<std::string>([&](Ref& ref) {
    ++labelBuilds;
    return std::string(ref.watch(parity) ? "even" : "odd");
  });
  ProviderContainer container;
  auto sub = container.listen(label, [](const std::string&) {});
  // 3 is odd like 1, so parity is computed again, yields the same false, and label is left alone.
  // The 4 below flips it and label builds a second time.
  container.read(number.notifier()).set(3);
  EXPECT_EQ(parityBuilds, 2);
  EXPECT_EQ(labelBuilds, 1);
  container.read(number.notifier()).set(4);
  EXPECT_EQ(labelBuilds, 2);
  EXPECT_EQ(container.read(label), "even");
}

TEST(ProviderContainer, SelectReactsOnlyToTheSelectedPart) {
  struct Pair {
    int a = 0;
    int b = 0;
    bool operator==(const Pair&) const = default;
  };
  struct PairNotifier : Notifier<Pair> {
    Pair build(Ref&) override { return {}; }
    // Each setter carries the other half over from the current state, so one call changes a single
    // field.
    void setA(int v) { setState({v, state().b}); }
    void setB(int v) { setState({state().a, v}); }
  };
  const auto pair = NotifierProvider<PairNotifier>();
  int builds = 0;
  const auto onlyA = Provider<int>([&](Ref& ref) {
    ++builds;
    // Depends on the selector's result and not on the pair: after setB(5) p.a is still 0, so this
    // builder does not run again.
    return ref.watch(pair.select([](const Pair& p) { return p.a; }));
  });
  ProviderContainer container;
  std::vector<int> selectedB;
  auto subA = container.listen(onlyA, [](int) {});
  auto subB = container.listen(pair.select([](const Pair& p) { return p.b; }),
                               [&](int v) { selectedB.push_back(v); });
  container.read(pair.notifier()).setB(5);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(selectedB, std::vector<int>{5});
  // The reverse case: the selection of b is still 5, so its listener is not called a second time.
  container.read(pair.notifier()).setA(7);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(container.read(onlyA), 7);
  EXPECT_EQ(selectedB, std::vector<int>{5});
}

TEST(ProviderContainer, FamilyMembersShareCellsByEqualKey) {
  int builds = 0;
  const auto lengthOf = Provider<size_t>::family<std::string>([&](Ref&, const std::string& key) {
    ++builds;
    return key.size();
  });
  ProviderContainer container;
  EXPECT_EQ(container.read(lengthOf("abc")), 3u);
  // A key put together at run time, a different object with equal content. The cell has to be
  // found by value, so builds stays 1.
  EXPECT_EQ(container.read(lengthOf(std::string("ab") + "c")), 3u);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(container.read(lengthOf("abcd")), 4u);
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(container.exists(lengthOf("abc")));
  // Calling the family with a key only names a cell; it comes into being when it is read, and
  // exists does not create it.
  EXPECT_FALSE(container.exists(lengthOf("zz")));
}

TEST(ProviderContainer, AutoDisposeCellEndsWithItsLastListenerAndReleasesDependencies) {
  std::vector<std::string> log;
  const auto base = Provider<int>(
      [&](Ref& ref) {
        ref.onDispose([&] { log.push_back("base"); });
        return 1;
      },
      autoDispose());
  const auto top = Provider<int>(
      [&](Ref& ref) {
        ref.onDispose([&] { log.push_back("top-first"); });
        ref.onDispose([&] { log.push_back("top-second"); });
        return ref.watch(base) + 1;
      },
      autoDispose());
  ProviderContainer container;
  auto first = container.listen(top, [](int) {});
  auto second = container.listen(top, [](int) {});
  first.close();
  EXPECT_TRUE(container.exists(top));
  second.close();
  EXPECT_FALSE(container.exists(top));
  // base had no listener of its own. The watch by top was all that held it, so it ends along with
  // top.
  EXPECT_FALSE(container.exists(base));
  // Within a cell the disposer registered last runs first, and a dependency ends after the cell
  // that watches it.
  EXPECT_EQ(log, (std::vector<std::string>{"top-second", "top-first", "base"}));
}

TEST(ProviderContainer, KeepAliveCellsSurviveTheirListeners) {
  // Without the autoDispose option a cell stays when its last listener leaves.
  const auto kept = Provider<int>([](Ref&) { return 1; });
  ProviderContainer container;
  {
    auto sub = container.listen(kept, [](int) {});
  }
  EXPECT_TRUE(container.exists(kept));
}

TEST(ProviderContainer, CachedCellLivesForItsGracePeriodAfterTheLastListener) {
  FakeClock clock;
  int builds = 0;
  const auto cached =
      Provider<int>([&](Ref&) { return ++builds; }, autoDispose().cachedFor(cacheForSession));
  // No overrides are given; the clock is passed so that the grace period runs on fake time.
  ProviderContainer container({}, clock);
  {
    auto sub = container.listen(cached, [](int) {});
  }
  clock.advance(std::chrono::seconds(119));
  EXPECT_TRUE(container.exists(cached));
  // A listener coming back within the period cancels the countdown.
  {
    auto sub = container.listen(cached, [](int) {});
  }
  // By now 238 seconds have passed since the first listener left, but only 119 since the second
  // did. The cell is still there only if the countdown began anew.
  clock.advance(std::chrono::seconds(119));
  EXPECT_TRUE(container.exists(cached));
  EXPECT_EQ(builds, 1);
  // Makes it 121 seconds since the last listener left, which is past the period.
  clock.advance(std::chrono::seconds(2));
  EXPECT_FALSE(container.exists(cached));
}

TEST(ProviderContainer, AListenerComingBackResumesAKeptCellAfterTheEvent) {
  FakeClock clock;
  int resumes = 0;
  int actions = 0;
  const auto cached = Provider<int>(
      [&](Ref& ref) {
        // Holds the Ref weakly: a shared pointer inside an action that the Ref itself keeps would
        // form a cycle and keep both alive.
        ref.onResume([&resumes, &actions, weak = ref.weak_from_this()] {
          // actions counts each run, resumes only a run that finds a listener present. The gap
          // between them shows an action that came after the listener had left.
          ++actions;
          if (auto r = weak.lock(); r && r->hasListeners()) ++resumes;
        });
        return 1;
      },
      autoDispose().cachedFor(cacheForSession));
  ProviderContainer container({}, clock);
  auto drain = [] { QCoreApplication::processEvents(); };
  {
    auto first = container.listen(cached, [](int) {});
    auto second = container.listen(cached, [](int) {});
    drain();
  }
  EXPECT_EQ(resumes, 0);  // a first listener, or another beside it, resumes nothing
  {
    auto back = container.listen(cached, [](int) {});
    EXPECT_EQ(resumes, 0);  // not inside the listen call
    drain();
    EXPECT_EQ(resumes, 1);
  }
  // Gone again before the action runs: it finds the cell paused.
  {
    auto brief = container.listen(cached, [](int) {});
  }
  drain();
  EXPECT_EQ(resumes, 1);
  // A rebuild drops the earlier build's action: the new build's alone runs.
  std::optional<ProviderSubscription> again = container.listen(cached, [](int) {});
  // This return counts as well and takes resumes from 1 to 2; the one after the rebuild makes it
  // 3.
  drain();
  container.invalidate(cached);
  EXPECT_EQ(container.read(cached), 1);
  again.reset();
  // Baseline for the next return. Had the action of the first build survived the rebuild, that
  // return would add 2 instead of 1.
  const int ran = actions;
  {
    auto back = container.listen(cached, [](int) {});
    drain();
  }
  EXPECT_EQ(actions, ran + 1);
  EXPECT_EQ(resumes, 3);
}

TEST(ProviderContainer, KeepAliveLinkHoldsAnAutoDisposeCell) {
  std::shared_ptr<KeepAliveLink> link;
  const auto cell = Provider<int>(
      [&](Ref& ref) {
        // Stored outside the builder so that the link stays open after the build and the test can
        // close it when it wants.
        link = std::make_shared<KeepAliveLink>(ref.keepAlive());
        return 1;
      },
      autoDispose());
  ProviderContainer container;
  {
    auto sub = container.listen(cell, [](int) {});
  }
  EXPECT_TRUE(container.exists(cell));
  // No listener is left at this point, so closing the link ends the cell at once, without a turn
  // of the event loop.
  link->close();
  EXPECT_FALSE(container.exists(cell));
}

TEST(ProviderContainer, OverridesReplaceValuesAndBuilders) {
  const auto locale = Provider<std::string>([](Ref&) { return std::string("en"); });
  const auto greeting = Provider<std::string>([&](Ref& ref) {
    return ref.watch(locale) == "fr" ? std::string("Bonjour") : std::string("Hello");
  });
  const auto perKey = Provider<int>::family<int>([](Ref&, int k) { return k; });

  // Reads the same provider without overrides, to show that an override belongs to its container
  // and leaves the provider as it was.
  ProviderContainer plain;
  EXPECT_EQ(plain.read(greeting), "Hello");

  // The replaced greeting still watches locale and sees the overridden value, hence "[fr]". The
  // family override covers key 2 alone, so key 3 goes through the family's builder.
  ProviderContainer overridden(
      {locale.overrideWithValue("fr"), perKey(2).overrideWithValue(20),
       greeting.overrideWith([&](Ref& ref) { return "[" + ref.watch(locale) + "]"; })});
  EXPECT_EQ(overridden.read(greeting), "[fr]");
  EXPECT_EQ(overridden.read(perKey(2)), 20);
  EXPECT_EQ(overridden.read(perKey(3)), 3);
}

TEST(ProviderContainer, InvalidateRebuildsLazilyAndRefreshReadsAnew) {
  int builds = 0;
  const auto counter = Provider<int>([&](Ref&) { return ++builds; });
  ProviderContainer container;
  EXPECT_EQ(container.read(counter), 1);
  // Nobody listens, so this only marks the cell as outdated: builds stays 1 until the next read
  // makes it 2. refresh does both steps in one call and returns 3.
  container.invalidate(counter);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(container.read(counter), 2);
  EXPECT_EQ(container.refresh(counter), 3);

  std::vector<int> seen;
  // previous is a pointer because there may be no earlier value. Here the listener gets 3, left by
  // refresh, together with the rebuilt 4.
  auto sub = container.listen(counter, [&](const int* previous, int next) {
    seen.push_back(previous ? *previous : -1);
    seen.push_back(next);
  });
  container.invalidate(counter);  // listened: rebuilt and notified at once
  EXPECT_EQ(seen, (std::vector<int>{3, 4}));
}

TEST(ProviderContainer, RefreshGroupRebuildsEveryLiveMemberAndNothingElse) {
  const RefreshGroup group("test");
  int memberBuilds = 0;
  int familyBuilds = 0;
  int otherBuilds = 0;
  int unreadBuilds = 0;
  const auto member =
      Provider<int>([&](Ref&) { return ++memberBuilds; }, ProviderOptions{}.refreshedWith(group));
  const auto family =
      Provider<int>::family<std::string>([&](Ref&, const std::string&) { return ++familyBuilds; },
                                         ProviderOptions{}.named("family").refreshedWith(group));
  const auto other = Provider<int>([&](Ref&) { return ++otherBuilds; });
  const auto unread =
      Provider<int>([&](Ref&) { return ++unreadBuilds; }, ProviderOptions{}.refreshedWith(group));
  ProviderContainer container;
  auto listening = container.listen(
      member, [](int) {}, true);
  // Two keys make two cells of one family, so familyBuilds is 2 before the group is invalidated
  // and 4 once both have been read again.
  container.read(family("movie"));
  container.read(family("series"));
  container.read(other);

  container.invalidateGroup(group);
  EXPECT_EQ(memberBuilds, 2);  // listened: rebuilt at once
  EXPECT_EQ(familyBuilds, 2);  // not listened: rebuilt when read
  container.read(family("movie"));
  container.read(family("series"));
  container.read(other);
  EXPECT_EQ(familyBuilds, 4);
  EXPECT_EQ(otherBuilds, 1);
  // unread belongs to the group but was not read, so it has no cell, and invalidating the group
  // must not create one.
  EXPECT_EQ(unreadBuilds, 0);
  EXPECT_FALSE(container.exists(unread));
}

TEST(ProviderContainer, NotifierChangesReachListenersAndWatchers) {
  struct Todos : Notifier<std::vector<std::string>> {
    std::vector<std::string> build(Ref&) override { return {}; }
    void add(std::string t) {
      // Works on a copy, since watchers learn of a change through setState and not from an edit of
      // the list in place.
      auto next = state();
      next.push_back(std::move(t));
      setState(std::move(next));
    }
  };
  const auto todos = NotifierProvider<Todos>();
  const auto count = Provider<size_t>([&](Ref& ref) { return ref.watch(todos).size(); });
  ProviderContainer container;
  std::vector<size_t> counts;
  auto sub = container.listen(
      count, [&](size_t n) { counts.push_back(n); }, true);
  container.read(todos.notifier()).add("a");
  container.read(todos.notifier()).add("b");
  // The 0 comes from the immediate first call, before anything was added.
  EXPECT_EQ(counts, (std::vector<size_t>{0, 1, 2}));
}

TEST(ProviderContainer, NotifierRebuildsWhenItsDependencyChangesAndKeepsItsObject) {
  struct Base : Notifier<int> {
    int build(Ref&) override { return 1; }
    void set(int v) { setState(v); }
  };
  const auto base = NotifierProvider<Base>();
  // A local class cannot use automatic variables of the function around it, so Derived reaches
  // base through a static pointer, which must be set before the first read.
  static const NotifierProvider<Base>* basePtr = nullptr;
  basePtr = &base;
  struct Derived : Notifier<int> {
    int build(Ref& ref) override { return ref.watch(*basePtr) * 2; }
  };
  const auto derived = NotifierProvider<Derived>();
  ProviderContainer container;
  // The address is kept across the rebuild: build runs again on the same object, so references to
  // a notifier stay valid when its dependency changes.
  Derived* first = &container.read(derived.notifier());
  container.read(base.notifier()).set(5);
  EXPECT_EQ(container.read(derived), 10);
  EXPECT_EQ(&container.read(derived.notifier()), first);
}

TEST(ProviderContainer, CycleIsReportedAsStateError) {
  // a has to name b, which is declared after it. The static pointer closes the loop and must be
  // set before the read.
  static const Provider<int>* other = nullptr;
  const auto a = Provider<int>([](Ref& ref) { return ref.watch(*other); });
  const auto b = Provider<int>([&](Ref& ref) { return ref.watch(a); });
  other = &b;
  ProviderContainer container;
  EXPECT_THROW(container.read(a), StateError);
}

TEST(ProviderContainer, BuildErrorIsRethrownToReadersUntilRebuilt) {
  struct Flag : Notifier<bool> {
    bool build(Ref&) override { return true; }
    void set(bool v) { setState(v); }
  };
  const auto failing = NotifierProvider<Flag>();
  const auto guarded = Provider<int>([&](Ref& ref) {
    if (ref.watch(failing)) throw FormatException("bad input");
    return 1;
  });
  ProviderContainer container;
  EXPECT_THROW(container.read(guarded), FormatException);
  // guarded watched failing before it threw, so the dependency counts even though that build
  // failed, and the next read builds again.
  container.read(failing.notifier()).set(false);
  EXPECT_EQ(container.read(guarded), 1);
}

TEST(ProviderContainer, DisposeRunsDisposersAndAwaitsAsyncOnes) {
  std::vector<std::string> log;
  const auto db = Provider<int>([&](Ref& ref) {
    // This disposer does not suspend, so its entry is in the log as soon as dispose returns,
    // before done is awaited.
    ref.onDisposeAsync([&]() -> QCoro::Task<void> {
      log.push_back("closed");
      co_return;
    });
    return 1;
  });
  const auto repo = Provider<int>([&](Ref& ref) {
    ref.onDispose([&] { log.push_back("repo"); });
    return ref.watch(db);
  });
  ProviderContainer container;
  container.read(repo);
  auto done = container.dispose();
  // repo watches db and is therefore torn down first; its disposer runs while db is still open.
  EXPECT_EQ(log, (std::vector<std::string>{"repo", "closed"}));
  EXPECT_THROW(container.read(repo), StateError);
}

TEST(ProviderContainer, AutoDisposeCellReadWithoutListenersEndsAfterTheCurrentEvent) {
  const auto cell = Provider<int>([](Ref&) { return 5; }, autoDispose());
  ProviderContainer container;
  EXPECT_EQ(container.read(cell), 5);
  // No listener held the cell, so its end is left to the event loop: it is still there after the
  // read and gone once events are processed.
  EXPECT_TRUE(container.exists(cell));
  QCoreApplication::processEvents();
  EXPECT_FALSE(container.exists(cell));
}

TEST(ProviderContainer, LateNotifierChangeAfterDisposalIsDropped) {
  struct Late : Notifier<int> {
    int build(Ref&) override { return 0; }
    void finish() { setState(1); }
  };
  const auto cell = NotifierProvider<Late>(autoDispose());
  std::shared_ptr<Late> kept;
  // The factory keeps a second owner of the notifier, so the object outlives its cell and can be
  // called afterwards.
  ProviderContainer other({cell.overrideWith([&] {
    kept = std::make_shared<Late>();
    return kept;
  })});
  {
    auto sub = other.listen(cell, [](int) {});
  }
  EXPECT_FALSE(other.exists(cell));
  // kept holds the object but not the cell, and mounted tells the two apart.
  EXPECT_FALSE(kept->mounted());
  kept->finish();  // a request answering after the screen closed
}

}  // namespace
}  // namespace ombrix::state
