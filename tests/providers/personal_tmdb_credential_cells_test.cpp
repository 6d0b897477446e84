// The personal TMDB credential: saving through TMDB's test and the backend's
// mirror, removing, and the start-up reconciliation of the device's and the
// backend's copies.
#include <gtest/gtest.h>

#include "core/api/auth_state.h"
#include "providers/auth_cells.h"
#include "support/personal_tmdb_world.h"

namespace ombrix {
namespace {

using test::TmdbStandIn;

class PersonalTmdbCredentialCell : public test::PersonalTmdbWorld {};

TEST_F(PersonalTmdbCredentialCell, ABearerEntryIsTestedStoredAndMirroredWithoutItsPrefix) {
  // The first read builds the cell while both sides are empty, so what follows is the effect of
  // the save alone.
  EXPECT_EQ(credential(), std::nullopt);
  // The entry has outer spaces and a lower-case scheme. What is stored and mirrored is the bare
  // token, and the request gets its own "Bearer " in front.
  test::await(notifier().setCredential(std::string("  bearer ") + TmdbStandIn::kReadToken + "  "));

  const auto tests = tmdbTests();
  ASSERT_EQ(tests.size(), 1u);
  EXPECT_EQ(tests[0].header("Authorization"), std::string("Bearer ") + TmdbStandIn::kReadToken);
  // A token goes in the header alone; an empty value here means the query did not carry it as
  // well.
  EXPECT_EQ(tests[0].param("api_key"), "");
  EXPECT_EQ(credential(), TmdbStandIn::kReadToken);
  EXPECT_EQ(deviceCredential(), TmdbStandIn::kReadToken);
  // The marker records that the device and the backend agree, so it is expected after a mirror
  // call that succeeded.
  EXPECT_EQ(deviceMarker(), "true");
  EXPECT_EQ(backendCopy(), TmdbStandIn::kReadToken);
}

TEST_F(PersonalTmdbCredentialCell, AnApiKeyTravelsAsAQueryValueWithoutAnAuthorisationHeader) {
  test::await(notifier().setCredential(TmdbStandIn::kApiKey));
  const auto tests = tmdbTests();
  ASSERT_EQ(tests.size(), 1u);
  EXPECT_EQ(tests[0].param("api_key"), TmdbStandIn::kApiKey);
  // The form of the entry selects the channel: a key goes into the query and leaves the header
  // empty, the reverse of a bearer token.
  EXPECT_EQ(tests[0].header("Authorization"), "");
  EXPECT_EQ(credential(), TmdbStandIn::kApiKey);
}

TEST_F(PersonalTmdbCredentialCell, ARefusedCredentialStoresNothingAndNeverReachesTheBackend) {
  // An entry is refused either through the fault or through its own text. The first row sends a
  // key that is otherwise accepted and relies on the fault; the other two send unknown values with
  // no fault set.
  struct Case {
    const char* name;
    TmdbStandIn::Fault fault;
    std::string entry;
  };
  const std::vector<Case> cases = {
      {"success false", TmdbStandIn::Fault::unsuccessfulAuthentication, TmdbStandIn::kApiKey},
      {"401 for an unknown key", TmdbStandIn::Fault::none, "00000000000000000000000000000000"},
      {"401 for an unknown token", TmdbStandIn::Fault::none, "Bearer not.a.token"},
  };
  EXPECT_EQ(credential(), std::nullopt);
  // Building the cell may call the mirror by itself, so the count is taken after the first read
  // and later counts are compared with it.
  const size_t afterBuild = mirrorCalls();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tmdb.fault = c.fault;
    EXPECT_THROW(test::await(notifier().setCredential(c.entry)), PersonalTmdbCredentialException);
    // An unchanged count shows that TMDB's refusal ends the save before the mirror is tried.
    EXPECT_EQ(mirrorCalls(), afterBuild);
    EXPECT_EQ(deviceCredential(), std::nullopt);
    EXPECT_EQ(backendCopy(), std::nullopt);
    EXPECT_EQ(credential(), std::nullopt);
  }
}

TEST_F(PersonalTmdbCredentialCell, ABackendWithoutTheMirrorKeepsTheCredentialOnTheDeviceOnly) {
  // The switch is set before the first read, so start-up also meets a backend that lacks the
  // resource.
  standin::setTmdbApiKeyResourceUnsupported(backend->db(), true);
  EXPECT_EQ(credential(), std::nullopt);
  test::await(notifier().setCredential(TmdbStandIn::kApiKey));
  // The upload is tried once, and its being unsupported does not fail the save, unlike the 500 in
  // the failing-mirror test.
  EXPECT_EQ(backend->count("PUT", kMirror), 1u);
  EXPECT_EQ(credential(), TmdbStandIn::kApiKey);
  EXPECT_EQ(deviceCredential(), TmdbStandIn::kApiKey);
  // With no marker, a later start can tell this credential was not mirrored and may upload it
  // then.
  EXPECT_EQ(deviceMarker(), std::nullopt);

  // Removing it there too is the device's alone.
  test::await(notifier().setCredential(""));
  EXPECT_EQ(credential(), std::nullopt);
  EXPECT_EQ(deviceCredential(), std::nullopt);
  EXPECT_EQ(deviceMarker(), std::nullopt);
}

TEST_F(PersonalTmdbCredentialCell, AFailingMirrorChangesNothingOnTheDevice) {
  // Device, marker and backend start in agreement, so start-up has nothing to change and any later
  // difference comes from the failed calls.
  seedDevice(TmdbStandIn::kApiKey, true);
  seedBackend(TmdbStandIn::kApiKey);
  EXPECT_EQ(credential(), TmdbStandIn::kApiKey);
  // PUT and DELETE fail separately because replacing a credential uses the first and removing it
  // uses the second.
  backend->script("PUT", kMirror, standin::Fault{.status = 500});
  backend->script("DELETE", kMirror, standin::Fault{.status = 503});
  // TMDB accepts this token, so the exception comes from the mirror step. The old key must
  // survive, which requires the device to be written after the backend has agreed.
  EXPECT_THROW(test::await(notifier().setCredential(TmdbStandIn::kReadToken)),
               PersonalTmdbCredentialException);
  EXPECT_THROW(test::await(notifier().setCredential("")), PersonalTmdbCredentialException);
  EXPECT_EQ(credential(), TmdbStandIn::kApiKey);
  EXPECT_EQ(deviceCredential(), TmdbStandIn::kApiKey);
  EXPECT_EQ(backendCopy(), TmdbStandIn::kApiKey);
}

TEST_F(PersonalTmdbCredentialCell, ABlankEntryRemovesTheCredentialLikeRemove) {
  // The last two entries hold nothing but the scheme word, so they are as blank as the first two
  // once it is stripped.
  for (const char* entry : {"", "   ", " Bearer  ", "bearer"}) {
    SCOPED_TRACE(entry);
    // Each round saves a key first; otherwise the removal would pass with nothing to remove.
    test::await(notifier().setCredential(TmdbStandIn::kApiKey));
    ASSERT_EQ(backendCopy(), TmdbStandIn::kApiKey);
    // The save above made its own test request, so the baseline is read after it.
    const size_t testsBefore = tmdbTests().size();
    test::await(notifier().setCredential(entry));
    EXPECT_EQ(tmdbTests().size(), testsBefore) << "nothing to test";
    EXPECT_EQ(credential(), std::nullopt);
    EXPECT_EQ(backendCopy(), std::nullopt);
    EXPECT_EQ(deviceCredential(), std::nullopt);
    EXPECT_EQ(deviceMarker(), "true") << "in step with the backend";
  }
}

TEST_F(PersonalTmdbCredentialCell, StartUpReconcilesTheDeviceWithTheBackend) {
  // device, marker, backendCopy and backendFails set the scene. used is the value the cell must
  // give, and the three After fields are what both sides must hold once it has been read.
  struct Case {
    const char* name;
    std::optional<std::string> device;
    bool marker;
    std::optional<std::string> backendCopy;
    bool backendFails;
    std::optional<std::string> used;
    std::optional<std::string> deviceAfter;
    std::optional<std::string> backendAfter;
    std::optional<std::string> markerAfter;
  };
  const std::string key = TmdbStandIn::kApiKey;
  const std::string token = TmdbStandIn::kReadToken;
  // When the backend answers with a copy, that copy wins: a token on the device and a key on the
  // backend end as the key on both. When it answers with none, the marker decides: with it the
  // credential was removed elsewhere and is dropped, without it the credential was not yet
  // mirrored and is uploaded. When the backend fails, nothing changes on either side.
  const std::vector<Case> cases = {
      {"backend copy, empty device: stored and used", std::nullopt, false, key, false, key, key,
       key, "true"},
      {"backend copy wins over the device's", token, true, key, false, key, key, key, "true"},
      {"removed elsewhere: the device forgets it", key, true, std::nullopt, false, std::nullopt,
       std::nullopt, std::nullopt, "true"},
      {"never mirrored: uploaded and kept", key, false, std::nullopt, false, key, key, key, "true"},
      {"nothing anywhere", std::nullopt, false, std::nullopt, false, std::nullopt, std::nullopt,
       std::nullopt, "true"},
      {"backend failing: the device's copy as it is", key, true, std::nullopt, true, key, key,
       std::nullopt, "true"},
      {"backend failing, no marker: nothing uploaded", key, false, token, true, key, key, token,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reconciliation belongs to building the cell, so each row drops the previous container before
    // its own data is laid out. The first row has none to dispose.
    if (container) test::await(container->dispose());
    container.reset();
    // Both entries are cleared so that a row without a copy or a marker does not inherit the
    // previous row's.
    test::await(secure().deleteKey(PersonalTmdbCredentialStore::kCredentialKey));
    test::await(secure().deleteKey(PersonalTmdbCredentialStore::kServerCopyKey));
    // A 503 left over from a failing row would otherwise decide the next one.
    backend->clearScripts();
    seedDevice(c.device, c.marker);
    seedBackend(c.backendCopy);
    if (c.backendFails) backend->script("GET", kMirror, standin::Fault{.status = 503});
    // This read starts the reconciliation, so it has to come before the three checks of what was
    // stored.
    EXPECT_EQ(credential(), c.used);
    EXPECT_EQ(deviceCredential(), c.deviceAfter);
    EXPECT_EQ(backendCopy(), c.backendAfter);
    EXPECT_EQ(deviceMarker(), c.markerAfter);
  }
  EXPECT_TRUE(tmdbTests().empty()) << "a restored credential is not tested again";
}

TEST_F(PersonalTmdbCredentialCell, TheNextAccountStartsFromItsOwnBackendCopy) {
  // The first account's credential never reached its backend (it had no
  // mirror then): left on the device, the next account would upload it.
  standin::setTmdbApiKeyResourceUnsupported(backend->db(), true);
  // This leaves a key on the device with no marker, the same state as the "never mirrored" row of
  // the start-up table.
  test::await(notifier().setCredential(TmdbStandIn::kApiKey));
  ASSERT_EQ(deviceCredential(), TmdbStandIn::kApiKey);
  ASSERT_EQ(deviceMarker(), std::nullopt);
  // With the mirror available again, an upload to the second account would succeed and be noticed,
  // so the final check means something.
  standin::setTmdbApiKeyResourceUnsupported(backend->db(), false);
  const test::RegisteredAccount other = test::registerAccount(backend->baseUrl(), "b@example.com");

  // Sign-in as the application wires it: the device entries go before the
  // next account's copy is read.
  state::ProviderContainer& c = cells();
  // The hooks capture the container by reference, so it has to be alive when sign-in runs them.
  AuthSessionHooks::instance().clearPersonalTmdbCredentials = [&c] {
    return clearPersonalTmdbCredentials(c);
  };
  // Were the cell rebuilt before the entries were cleared, it would find an unmarked key and an
  // empty backend copy, and would upload the first account's key to the second.
  AuthSessionHooks::instance().invalidateAccountCells = [&c] {
    c.invalidate(personalTmdbCredentialProvider);
  };
  // The credential is in use while the account changes.
  state::ProviderSubscription watching = c.listen(
      personalTmdbCredentialProvider, [](const state::AsyncValue<std::optional<std::string>>&) {});
  // The subscription above keeps the cell listened to, so the invalidation acts on a cell in use
  // rather than an idle one.
  test::await(c.read(authProvider.notifier()).login("b@example.com", "correct horse"));
  ASSERT_EQ(c.read(authProvider).status, AuthStatus::authenticated);

  EXPECT_EQ(credential(), std::nullopt);
  EXPECT_EQ(deviceCredential(), std::nullopt);
  // Reading the second account's row in the database catches an upload that the cell's own value
  // would not reveal.
  EXPECT_EQ(standin::storedTmdbApiKey(backend->db(), other.userId), std::nullopt);
}

}  // namespace
}  // namespace ombrix
