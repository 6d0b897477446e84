// The personal TMDB credential's normalisation, its test against TMDB and
// its two secure-storage entries.
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/tmdb/personal_tmdb_credential_store.h"
#include "core/tmdb/personal_tmdb_credential_validator.h"
#include "fixtures/tmdb_stand_in.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;
using test::Reply;
using test::TmdbStandIn;

// The pairs below trace the order of the steps: outer whitespace goes first, then one "bearer" in
// whatever case, then the whitespace behind it.
TEST(PersonalTmdbCredentialNormalisation, TrimsAndDropsOneLeadingBearer) {
  // "Bearer Bearer abc" loses one prefix and keeps the second. "Bearerabc" stays whole because no
  // whitespace ends the word, and "abc def" keeps its inner space. An entry that is just the
  // prefix, or just blanks, becomes the empty string.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  bearer abc.def  ", "abc.def"},
      {"Bearer\t\tabc.def", "abc.def"},
      {"BEARER abc", "abc"},
      {"Bearer Bearer abc", "Bearer abc"},
      {"Bearerabc", "Bearerabc"},
      {"\n0123456789abcdef0123456789ABCDEF\r\n", "0123456789abcdef0123456789ABCDEF"},
      {"abc def", "abc def"},
      {"", ""},
      {"   ", ""},
      {" Bearer   ", ""},
      {"bearer", ""},
  };
  for (const auto& [entry, expected] : cases) {
    EXPECT_EQ(normalizePersonalTmdbCredential(entry), expected) << "\"" << entry << "\"";
  }
}

class TmdbCredentialValidation : public ::testing::Test {
 protected:
  // Replaces the API host alone; the other hosts keep their defaults.
  PersonalTmdbHosts at(const std::string& origin) const {
    PersonalTmdbHosts hosts;
    hosts.api = origin;
    return hosts;
  }
  // Catches a single exception type, so each false also proves that the refusal arrived as
  // PersonalTmdbCredentialException. Another exception would escape and fail the test.
  bool accepted(const std::string& credential, const std::string& origin) {
    try {
      await(makeTmdbCredentialValidator(at(origin))->validate(credential));
      return true;
    } catch (const PersonalTmdbCredentialException&) {
      return false;
    }
  }
  TmdbStandIn tmdb;
  // A host that answers the authentication test its own way.
  test::TestHttpServer odd;
};

TEST_F(TmdbCredentialValidation, OnlyTmdbsSuccessAcceptsTheCredential) {
  EXPECT_TRUE(accepted(TmdbStandIn::kApiKey, tmdb.origin()));
  EXPECT_TRUE(accepted(TmdbStandIn::kReadToken, tmdb.origin()));
  EXPECT_FALSE(accepted("ffffffffffffffffffffffffffffffff", tmdb.origin())) << "401";
  EXPECT_FALSE(accepted("some.other.token", tmdb.origin())) << "401";
  // The fault stays set until the next assignment. The key is one that was accepted above, so a
  // refusal from here on comes from the fault.
  tmdb.fault = TmdbStandIn::Fault::unsuccessfulAuthentication;
  EXPECT_FALSE(accepted(TmdbStandIn::kApiKey, tmdb.origin())) << "success false";
  tmdb.fault = TmdbStandIn::Fault::rateLimited;
  EXPECT_FALSE(accepted(TmdbStandIn::kApiKey, tmdb.origin())) << "429";

  struct Case {
    const char* name;
    Reply reply;
  };
  const std::vector<Case> cases = {
      {"not JSON", Reply::text("success: true")},
      {"success as a text", Reply::json({{"success", "true"}})},
      {"an array", Reply::json(nlohmann::json::array({true}))},
      {"no success", Reply::json({{"status_code", 1}})},
      {"a server error", Reply::json({{"success", true}}, 500)},
      // A redirect is not followed, even to TMDB itself.
      {"a redirect",
       Reply::redirect(tmdb.origin() + "/3/authentication?api_key=" + TmdbStandIn::kApiKey)},
  };
  for (const Case& c : cases) {
    // The path is registered anew in each round, and the loop relies on the newest reply being the
    // one served.
    odd.on("GET", "/3/authentication", c.reply);
    EXPECT_FALSE(accepted(TmdbStandIn::kApiKey, odd.baseUrl())) << c.name;
  }
  // Six calls of accepted() above went to tmdb.origin(). Following the redirect, which carries a
  // valid key, would have made a seventh request.
  EXPECT_EQ(tmdb.server.requests("/3/authentication").size(), 6u) << "the redirect went nowhere";
  // Nothing listens there.
  odd.stop();
  // A failed connection must surface as the same credential exception, not as a raw network error.
  EXPECT_FALSE(accepted(TmdbStandIn::kApiKey, odd.baseUrl())) << "no network";
}

TEST(PersonalTmdbCredentialStorageEntries, TheMarkerCountsOnlyWhenItReadsTrue) {
  auto secure = std::make_shared<InMemorySecureStorage>();
  const PersonalTmdbCredentialStorage storage(secure);
  EXPECT_EQ(await(storage.read()), std::nullopt);
  EXPECT_FALSE(await(storage.hasServerCopy()));
  await(storage.write("abc.def"));
  await(storage.markServerCopy());
  EXPECT_EQ(await(storage.read()), "abc.def");
  EXPECT_TRUE(await(storage.hasServerCopy()));
  // Pins the raw key and value, because a renamed key would lose the marker of existing
  // installations.
  EXPECT_EQ(secure->values().at("personal_tmdb_credential_server_copy"), "true");
  // Writes past the credential storage to plant a value that markServerCopy() does not produce.
  await(secure->write("personal_tmdb_credential_server_copy", "yes"));
  EXPECT_FALSE(await(storage.hasServerCopy()));
  await(storage.clear());
  // The whole map is empty, so clear() removed the marker as well as the credential.
  EXPECT_TRUE(secure->values().empty());

  secure->failWith("locked");
  // A storage failure must reach the caller; nullopt would look like a credential that was never
  // saved.
  EXPECT_ANY_THROW(await(storage.read()));
  // Construction accepts a null storage, and the StateError comes with the first read.
  const PersonalTmdbCredentialStorage without(nullptr);
  EXPECT_THROW(await(without.read()), StateError);
}

}  // namespace
}  // namespace ombrix
