/*
 * Checks how a microsecond date-time value is written, parsed and converted between UTC and local
 * time. The fixture switches the process to the Paris zone for each test and restores the earlier
 * setting afterwards, so the local results don't depend on the machine.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "base/errors/errors.h"
#include "base/time/date_time.h"

using ombrix::DateTime;

namespace {

// Local-zone assertions run in a zone with an offset and DST.
class DateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "Europe/Paris", 1);
    // The C library reads TZ again here; without the call the old zone could stay in use.
    tzset();
  }
  void TearDown() override {
    // Empty stands for a variable that wasn't set, so it is removed instead of being set to an
    // empty text.
    if (saved_.empty())
      unsetenv("TZ");
    else
      setenv("TZ", saved_.c_str(), 1);
    tzset();
  }
  std::string saved_;
};

TEST_F(DateTimeTest, WritesMillisecondsOrMicrosecondsAndZoneMarker) {
  // The fraction has three digits, or six once the microsecond part isn't zero. Years are padded
  // to four digits, and beyond 9999 they take a sign and six digits. Only UTC values end in Z. One
  // microsecond before the epoch falls in the last second of 1969.
  struct Case {
    DateTime value;
    const char* text;
  } cases[] = {
      {DateTime::utc(2024, 3, 1, 10, 20, 30), "2024-03-01T10:20:30.000Z"},
      {DateTime::utc(2024, 3, 1, 10, 20, 30, 123), "2024-03-01T10:20:30.123Z"},
      {DateTime::utc(2024, 3, 1, 10, 20, 30, 123, 456), "2024-03-01T10:20:30.123456Z"},
      {DateTime::utc(999, 1, 2), "0999-01-02T00:00:00.000Z"},
      {DateTime::utc(12345, 1, 1), "+012345-01-01T00:00:00.000Z"},
      {DateTime::local(2024, 7, 1, 12), "2024-07-01T12:00:00.000"},
      {DateTime::fromMicrosecondsSinceEpoch(-1, true), "1969-12-31T23:59:59.999999Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.toIso8601String(), c.text);
}

TEST_F(DateTimeTest, RoundTripsMicrosecondsAndFlag) {
  const DateTime utc = DateTime::utc(2025, 11, 30, 23, 59, 59, 123, 456);
  EXPECT_EQ(DateTime::parse(utc.toIso8601String()), utc);
  EXPECT_TRUE(DateTime::parse(utc.toIso8601String()).isUtc());
  // Half an hour before the Paris clocks jump forward that night, with a microsecond part small
  // enough to need padding: 7 is written as 000007.
  const DateTime local = DateTime::local(2025, 3, 30, 1, 30, 0, 0, 7);
  EXPECT_EQ(DateTime::parse(local.toIso8601String()), local);
  EXPECT_FALSE(DateTime::parse(local.toIso8601String()).isUtc());
}

TEST_F(DateTimeTest, ParsesOffsetsAndBasicForms) {
  // The offset is subtracted: 10:20:30 at +02:00 is 08:20:30 UTC.
  const DateTime expected = DateTime::utc(2024, 3, 1, 8, 20, 30);
  EXPECT_EQ(DateTime::parse("2024-03-01T10:20:30+02:00"), expected);
  EXPECT_EQ(DateTime::parse("2024-03-01T10:20:30+0200"), expected);
  EXPECT_EQ(DateTime::parse("20240301T082030Z"), expected);
  EXPECT_EQ(DateTime::parse("2024-03-01 08:20:30Z"), expected);
  // The seventh fraction digit is cut off: .1234567 gives 123 milliseconds and 456 microseconds.
  EXPECT_EQ(DateTime::parse("2024-03-01T08:20:30.1234567Z").microsecond(), 456);
  // A date without a time means midnight in the local zone, not in UTC.
  EXPECT_EQ(DateTime::parse("2024-03-01").hour(), 0);
  EXPECT_FALSE(DateTime::parse("2024-03-01").isUtc());
}

TEST_F(DateTimeTest, RejectsMalformedText) {
  for (const char* bad : {"", "2024", "2024-13-01", "2024-03-01T", "2024-03-01T10:20:30Q",
                          "not a date", "2024-03-01T10:20:30.Z"}) {
    // Both entry points must reject the same texts, one with an empty result and the other by
    // throwing.
    EXPECT_FALSE(DateTime::tryParse(bad).has_value()) << bad;
    EXPECT_THROW(DateTime::parse(bad), ombrix::FormatException) << bad;
  }
}

TEST_F(DateTimeTest, LocalFieldsFollowTheZone) {
  // 2024-07-01 10:00 UTC is 12:00 in Paris (CEST), 2024-01-01 10:00 UTC is 11:00 (CET).
  EXPECT_EQ(DateTime::utc(2024, 7, 1, 10).toLocal().hour(), 12);
  EXPECT_EQ(DateTime::utc(2024, 1, 1, 10).toLocal().hour(), 11);
  EXPECT_EQ(DateTime::local(2024, 7, 1, 12).toUtc().hour(), 10);
  EXPECT_EQ(DateTime::utc(2024, 1, 1).weekday(), 1);  // a Monday
  // Rounds down and not towards zero: -1.5 milliseconds becomes -2.
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1500, true).millisecondsSinceEpoch(), -2);
}

}  // namespace
