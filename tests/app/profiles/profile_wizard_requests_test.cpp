#include <gtest/gtest.h>

#include "app/profiles/profile_wizard_requests.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;

class ProfileWizardRequests : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // The localizations are one shared instance, so the language is set here rather than left to
    // whichever test ran before.
    AppLocalizations::instance().setLocale({"en", ""});
    signUp("wizard@example.com");
  }

  // The ApiError of a request the stand-in refuses.
  ApiError refusal(const std::string& path, const nlohmann::json& body) {
    // Only an HttpException counts as a refusal; any other exception leaves the helper and fails
    // the test.
    try {
      await(api().post(path, body));
    } catch (const http::HttpException& failure) {
      return ApiError::fromHttpException(failure);
    }
    // Reached only when the post succeeded. ADD_FAILURE is used because a fatal ASSERT cannot
    // stand in a function that returns a value; the error below merely gives the caller something
    // to compare.
    ADD_FAILURE() << path << " was accepted";
    return ApiError(ApiErrorKind::unknown, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  }
};

TEST_F(ProfileWizardRequests, CreationBodiesSendOneSourceChoice) {
  // ordered_json keeps insertion order, so the dumps compared below also fix the order of the
  // members.
  const nlohmann::ordered_json form = {{"name", "Panel"}, {"url", "http://panel.test/a.m3u"}};
  ProfileCreationFields base;
  // The spaces must be trimmed ("  Kid " is sent as "Kid"), and the PIN is typed without being
  // switched on, so the body must carry an empty one.
  base.name = "  Kid ";
  base.avatarId = "ombrix:classic";
  base.pin = "1234";
  struct Case {
    const char* what;
    std::function<void(ProfileCreationFields&)> change;
    nlohmann::ordered_json expected;  // members after "pin"
  };
  // Several cases set rival choices at once to fix which one wins: add-ons beat an existing source
  // and a form, an existing source beats a form, and adding later or pairing sends no source
  // member at all.
  const std::vector<Case> cases = {
      {"PIN off, no source", [](auto&) {}, nlohmann::ordered_json::object()},
      {"add-ons only",
       [&](auto& f) {
         f.extensionsChosen = true;
         f.existingSourceId = "s1";
         f.newSource = form;
       },
       {{"extensions_only", true}}},
      {"existing source",
       [&](auto& f) {
         f.existingSourceId = "s1";
         f.newSource = form;
       },
       {{"source_id", "s1"}}},
      {"new source", [&](auto& f) { f.newSource = form; }, {{"source", form}}},
      {"added later",
       [&](auto& f) {
         f.addLater = true;
         f.newSource = form;
       },
       nlohmann::ordered_json::object()},
      {"pairing",
       [&](auto& f) {
         f.pairingChosen = true;
         f.extensionsChosen = true;
       },
       nlohmann::ordered_json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileCreationFields fields = base;
    c.change(fields);
    nlohmann::ordered_json expected = {{"name", "Kid"},
                                       {"avatar_url", "ombrix:classic"},
                                       {"is_kids", false},
                                       {"kids_age", nullptr},
                                       {"pin", ""}};
    // These keys are new to the object, so they land after "pin", where the body is expected to
    // have them.
    for (const auto& [key, value] : c.expected.items()) expected[key] = value;
    EXPECT_EQ(profileCreationBody(fields, "My profile").dump(), expected.dump());
  }
  // No name is set, so the fallback passed as the second argument becomes the name. With the PIN
  // switched on, "4321" is now sent.
  ProfileCreationFields onboarding;
  onboarding.onboarding = true;
  onboarding.isKids = true;
  onboarding.kidsAge = 6;
  onboarding.pinEnabled = true;
  onboarding.pin = "4321";
  const auto body = profileCreationBody(onboarding, "My profile");
  EXPECT_EQ(body["name"], "My profile");
  EXPECT_EQ(body["kids_age"], 6);
  EXPECT_EQ(body["pin"], "4321");
}

TEST_F(ProfileWizardRequests, RefusedCreationsAndCopiesReadAsTheWizardShowsThem) {
  auto& l10n = AppLocalizations::instance();
  ProfileCreationFields fields;
  fields.name = "First";
  fields.pinEnabled = true;
  fields.pin = "1234";
  fields.newSource = nlohmann::ordered_json{{"name", "Panel"}, {"url", "http://panel.test/a.m3u"}};
  const nlohmann::json first =
      await(api().post("/profiles", profileCreationBody(fields, ""))).json();
  const std::string firstId = first["profile"]["id"].get<std::string>();

  // Only the name changes: the same source form goes out again, and that is what gets refused.
  fields.name = "Second";
  const auto again =
      profileCreateFailure(refusal("/profiles", profileCreationBody(fields, "")), l10n);
  EXPECT_EQ(again.outcome, ProfileCreateFailure::Outcome::sourceAlreadyExists);
  EXPECT_TRUE(again.forgetIdempotencyKey);

  // The copy's refusals, before the limit is reached.
  struct Copy {
    const char* what;
    std::string sourceId;
    std::optional<std::string> sourcePin;
    QString text;
  };
  // The first profile's PIN is 1234, so "9999" fails on the PIN, while the unknown id fails before
  // any PIN matters.
  const std::vector<Copy> copies = {
      {"wrong current PIN", firstId, "9999", l10n.profileDuplicateSourcePinInvalid()},
      {"gone", "no-such-profile", std::nullopt, l10n.profileDuplicateSourceMissing()},
  };
  for (const auto& c : copies) {
    SCOPED_TRACE(c.what);
    const auto error =
        refusal("/profiles/duplicate", profileDuplicationBody(c.sourceId, "Copy", "", c.sourcePin));
    EXPECT_EQ(profileDuplicationFailureText(error, l10n), c.text);
  }
  // A wrong profile PIN must not cost the session: the access token is still cached.
  EXPECT_TRUE(TokenStorage::cachedAccessToken().has_value());

  // With the form left in, the creations below would be refused for the repeated source instead of
  // reaching the limit.
  fields.newSource.reset();
  // "First" and P2 to P6 make six profiles, the refused ones not counting; the seventh creation
  // meets the limit.
  for (int i = 2; i <= 6; ++i) {
    fields.name = "P" + std::to_string(i);
    await(api().post("/profiles", profileCreationBody(fields, "")));
  }
  const auto limit =
      profileCreateFailure(refusal("/profiles", profileCreationBody(fields, "")), l10n);
  EXPECT_EQ(limit.outcome, ProfileCreateFailure::Outcome::profileLimit);
  // The right PIN is sent, so the limit is the only reason left to refuse this copy.
  EXPECT_EQ(profileDuplicationFailureText(
                refusal("/profiles/duplicate", profileDuplicationBody(firstId, "Copy", "", "1234")),
                l10n),
            l10n.profileLimitReached());
}

TEST(ProfileDuplicationPins, TheFirstProblemWins) {
  auto& l10n = AppLocalizations::instance();
  l10n.setLocale({"en", ""});
  struct Case {
    bool sourceHasPin;
    std::string sourcePin, newPin, confirmation;
    std::optional<QString> problem;
  };
  // Both PINs are checked for form before the confirmation is compared: "123" is too short and
  // "12a4" has a letter, yet "4322" against "4321" is a mismatch. A source with a PIN also needs a
  // new one for its copy, while a source without one may leave it empty.
  const std::vector<Case> cases = {
      {false, "", "", "", std::nullopt},
      {false, "", "12a4", "12a4", l10n.profilePinInvalid()},
      {true, "123", "4321", "4321", l10n.profilePinInvalid()},
      {true, "1234", "", "", l10n.profilePinInvalid()},
      {true, "1234", "4321", "4322", l10n.passwordsDoNotMatch()},
      {true, "1234", "4321", "4321", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sourcePin + "/" + c.newPin + "/" + c.confirmation);
    EXPECT_EQ(
        profileDuplicationPinProblem(c.sourceHasPin, c.sourcePin, c.newPin, c.confirmation, l10n),
        c.problem);
  }
}

}  // namespace
}  // namespace ombrix
