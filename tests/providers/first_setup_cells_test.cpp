/*
 * Checks how the record of a first setup follows the sign-in, the selected profile and the import,
 * with no backend or database. The fixture overrides the providers with functions that read its
 * own fields, so a test changes a field and invalidates the provider to make the change felt. The
 * notifier gets a callback that records what it is asked to store and can be made to fail. Tests
 * then compare the whole record, or the providers derived from it, after each step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "providers/first_setup_cells.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// Container whose sign-in state and selected profile the test sets.
struct FirstSetupFixture {
  SetupSignIn signIn{SetupSignInStatus::authenticated, "owner-1"};
  std::optional<std::string> selected = "p1";
  // What the notifier asked to store, in order; an entry without a value is the request to clear
  // the pending record.
  std::vector<std::optional<PendingProfileCustomization>> stored;
  bool storeFails = false;
  // Declared last and so destroyed first, while the fields its overrides read through this are
  // still there.
  std::unique_ptr<state::ProviderContainer> container;

  FirstSetupFixture() {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(setupSignInProvider.overrideWith([this](state::Ref&) { return signIn; }));
    overrides.push_back(
        firstSetupSelectedProfileProvider.overrideWith([this](state::Ref&) { return selected; }));
    overrides.push_back(firstSetupProvider.overrideWith([this] {
      return std::make_shared<FirstSetupNotifier>(
          [this](std::optional<PendingProfileCustomization> p) -> QCoro::Task<void> {
            // Recorded before the failure is thrown, so a failed attempt is counted as well.
            stored.push_back(p);
            if (storeFails) throw std::runtime_error("store failed");
            co_return;
          });
    }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  FirstSetupNotifier& setup() { return container->read(firstSetupProvider.notifier()); }
  std::optional<FirstSetup> value() { return container->read(firstSetupProvider); }
  // The new state counts only once the provider is invalidated; the read then has it computed
  // before the test looks at the record.
  void changeSignIn(SetupSignIn next) {
    signIn = std::move(next);
    container->invalidate(setupSignInProvider);
    container->read(setupSignInProvider);
  }
};

TEST(FirstSetup, SignOutOrAnotherAccountEmptiesIt) {
  FirstSetupFixture f;
  f.setup().begin("owner-1");
  EXPECT_EQ(f.value(), (FirstSetup{.ownerId = "owner-1"}));
  EXPECT_TRUE(f.container->read(currentFirstSetupProvider));

  f.changeSignIn({SetupSignInStatus::loading, std::nullopt});
  EXPECT_TRUE(f.value());  // nothing happens while loading
  // While loading, the record itself is kept but no longer offered as the current one, as the
  // owner is not known.
  EXPECT_FALSE(f.container->read(currentFirstSetupProvider));

  f.changeSignIn({SetupSignInStatus::authenticated, "owner-1"});
  EXPECT_TRUE(f.value());
  f.changeSignIn({SetupSignInStatus::authenticated, "owner-2"});
  EXPECT_FALSE(f.value());

  // The change of account emptied the record, so a new one is begun; otherwise the sign-out would
  // have nothing to empty.
  f.changeSignIn({SetupSignInStatus::authenticated, "owner-1"});
  f.setup().begin("owner-1");
  f.changeSignIn({SetupSignInStatus::signedOut, std::nullopt});
  EXPECT_FALSE(f.value());
}

TEST(FirstSetup, OwnerChecks) {
  FirstSetupFixture f;
  // Set directly, without invalidating, because the provider has not been read yet in this test.
  f.signIn = {SetupSignInStatus::signedOut, std::nullopt};
  f.setup().completeProfile(false, true, "p1");
  EXPECT_FALSE(f.value());
  // Without a signed-in owner no record is made and the store is not even asked.
  test::await(f.setup().beginProfileCustomization(true, "p1"));
  EXPECT_FALSE(f.value());
  EXPECT_TRUE(f.stored.empty());

  f.changeSignIn({SetupSignInStatus::authenticated, "owner-1"});
  f.setup().begin("someone-else");
  // The record is built anew from the signed-in owner.
  f.setup().completeProfile(false, true, "p1");
  EXPECT_EQ(f.value(),
            (FirstSetup{.ownerId = "owner-1", .profileId = "p1", .importPending = true}));
}

TEST(FirstSetup, ImportIsVisibleOnlyForTheSelectedProfile) {
  FirstSetupFixture f;
  f.setup().completeProfile(false, true, "p1");
  EXPECT_TRUE(f.container->read(firstSetupImportProvider));
  // The record still belongs to p1 with its import pending; only the selection moves, and that
  // alone hides the import.
  f.selected = "p2";
  f.container->invalidate(firstSetupSelectedProfileProvider);
  EXPECT_FALSE(f.container->read(firstSetupImportProvider));
}

TEST(FirstSetup, CustomisationStoresAndClosesThePendingRecord) {
  FirstSetupFixture f;
  // Closing without an open customisation touches nothing.
  test::await(f.setup().finishProfileCustomization());
  EXPECT_TRUE(f.stored.empty());

  f.storeFails = true;  // failures of the start-up cache are ignored
  test::await(f.setup().beginProfileCustomization(true, "p1"));
  f.storeFails = false;
  EXPECT_EQ(f.value(), (FirstSetup{.ownerId = "owner-1",
                                   .profileId = "p1",
                                   .importPending = true,
                                   .customizing = true,
                                   .importAfterCustomization = true}));
  // The store failed, yet the record above is complete: the attempt was made once and its failure
  // did not reach the caller.
  ASSERT_EQ(f.stored.size(), 1u);
  EXPECT_EQ(f.stored[0], (PendingProfileCustomization{"owner-1", "p1", true}));

  // The import ends while the customisation is open: it stays open.
  const FirstSetup current = *f.value();
  f.setup().completeImport(current);
  EXPECT_TRUE(f.value()->customizing);
  EXPECT_FALSE(f.value()->importPending);
  EXPECT_FALSE(f.value()->importAfterCustomization);
  // A late completion of an older record changes nothing.
  f.setup().completeImport(current);
  EXPECT_TRUE(f.value()->customizing);

  test::await(f.setup().finishProfileCustomization());
  ASSERT_EQ(f.stored.size(), 2u);
  // Closing stores an empty value, which clears the pending record; the setup itself stays, with
  // its profile.
  EXPECT_EQ(f.stored[1], std::nullopt);
  EXPECT_FALSE(f.value()->customizing);
  EXPECT_EQ(f.value()->profileId, "p1");
}

TEST(FirstSetup, LibraryProgressDisplay) {
  EXPECT_EQ(libraryProgressDisplay(1.4).value, 1.0);
  EXPECT_EQ(libraryProgressDisplay(1.4).percent, 100);
  // 0.255 is 25.5 percent and is rounded to 26, where cutting off would give 25. Above, 1.4 is
  // held to 1.0 before the percentage is taken, so it shows 100 and not 140.
  EXPECT_EQ(libraryProgressDisplay(0.255).percent, 26);
  // Unknown progress stays unknown in both fields and is not shown as zero.
  EXPECT_FALSE(libraryProgressDisplay(std::nullopt).value);
  EXPECT_FALSE(libraryProgressDisplay(std::nullopt).percent);
}

}  // namespace
}  // namespace ombrix
