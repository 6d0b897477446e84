/*
 * Checks the source form's model without a view: when it hands its data to the callback, which
 * defaults it fills in, when it rejects addresses and how an error leads to its field. start is
 * the turning point: setters called earlier keep their values silently, and start makes the first
 * delivery. An empty optional means that the form cannot be submitted as it stands.
 */
#include "app/sources/source_form_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/test_support.h"

namespace ombrix {
namespace {

// Records every delivery of a form.
struct Deliveries {
  // The callback captures this, so the recorder must stay at its address for as long as the form
  // can deliver.
  explicit Deliveries(SourceFormModel& form) {
    form.setOnChanged([this](const std::optional<SourceFormData>& v) { values.push_back(v); });
  }
  std::vector<std::optional<SourceFormData>> values;
};

TEST(SourceFormModel, StartsAsAnXtreamFormThatDeliversNothing) {
  SourceFormModel form;
  Deliveries seen(form);
  EXPECT_EQ(form.name(), "My IPTV");
  EXPECT_TRUE(form.xtream());
  // The value is kept although nothing is delivered; the "h" at the start of the address below
  // comes from here.
  form.setHost("h");  // before the first delivery: no delivery
  EXPECT_TRUE(seen.values.empty());
  form.start();
  ASSERT_EQ(seen.values.size(), 1u);
  EXPECT_EQ(seen.values[0], std::nullopt);

  form.setUsername("u");
  form.setPassword("p");
  ASSERT_TRUE(seen.values.back());
  EXPECT_EQ(seen.values.back()->url, "h/get.php?username=u&password=p&type=m3u_plus");

  // The other format keeps every text; only the chosen format's fields count.
  form.setXtream(false);
  EXPECT_EQ(seen.values.back(), std::nullopt);
  const size_t count = seen.values.size();
  // Choosing the current format again is no change and must not deliver.
  form.setXtream(false);
  EXPECT_EQ(seen.values.size(), count);
  form.setXtream(true);
  EXPECT_EQ(form.host(), "h");
  EXPECT_TRUE(seen.values.back());
}

TEST(SourceFormModel, AutomaticSyncFillsAnEmptyIntervalOnce) {
  SourceFormModel form;
  form.start();
  form.setAutoSync(true);
  EXPECT_EQ(form.interval(), "7");
  // The "7" is only a filling for an empty field, so once "12" is there, switching automatic sync
  // off and on leaves it alone.
  form.setInterval("12");
  form.setAutoSync(false);
  form.setAutoSync(true);
  EXPECT_EQ(form.interval(), "12");
}

TEST(SourceFormModel, OnboardingChecksAddressesAndNamesTheSource) {
  SourceFormModel form;
  Deliveries seen(form);
  form.setOnboarding(true);
  EXPECT_EQ(form.name(), "My source");
  EXPECT_TRUE(seen.values.empty());
  form.start();
  // All three account fields get a text, so only the rejected address can be holding the data
  // back.
  form.setHost("h:8080");
  form.setUsername("u");
  form.setPassword("p");
  EXPECT_EQ(form.addressError(), "Enter a valid URL");
  EXPECT_EQ(seen.values.back(), std::nullopt);
  form.setEpgUrl("ftp://g");
  EXPECT_EQ(form.epgError(), "Enter a valid URL");

  // The same two inputs outside onboarding give no error, which ties the address check to that
  // mode.
  SourceFormModel plain;
  plain.start();
  plain.setHost("h:8080");
  plain.setEpgUrl("ftp://g");
  EXPECT_EQ(plain.addressError(), "");
  EXPECT_EQ(plain.epgError(), "");
}

TEST(SourceFormModel, AFieldErrorScrollsOnceToItsField) {
  SourceFormModel form;
  QSignalSpy scrolls(&form, &SourceFormModel::scrollToField);
  // An error there before the form is shown is displayed, not scrolled to.
  form.setFieldError(true, "Wrong password");
  form.start();
  ASSERT_TRUE(test::processEventsUntil([] { return true; }));
  EXPECT_EQ(form.passwordError(), "Wrong password");
  EXPECT_EQ(scrolls.count(), 0);

  form.setFieldError(false, "Server not found");
  EXPECT_EQ(form.addressError(), "Server not found");
  // A new error replaces the previous one, so only one field shows an error at a time.
  EXPECT_EQ(form.passwordError(), "");
  ASSERT_TRUE(test::processEventsUntil([&] { return scrolls.count() == 1; }));
  EXPECT_FALSE(scrolls.at(0).at(0).toBool());
  // The same error again must not scroll a second time. The condition of the wait below never
  // holds, so it lasts its full 20 milliseconds and gives a late signal time to arrive.
  form.setFieldError(false, "Server not found");
  (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_EQ(scrolls.count(), 1);
}

}  // namespace
}  // namespace ombrix
