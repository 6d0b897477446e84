/*
 * Converts between a count of microseconds since the epoch and calendar fields or ISO text.
 * Building and parsing turn fields into UTC seconds through daysFromCivil, with localWallToUtc
 * taking off the system zone's offset for local times. Reading goes the other way: fields() adds
 * the offset and civilFromDays finds the date. Divisions that may meet negative values use
 * floorDiv and floorMod, so instants before 1970 split like later ones.
 */
#include "base/time/date_time.h"

#include <cstdio>
#include <ctime>

#include "base/errors/errors.h"

namespace ombrix {
namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kSecondsPerDay = 86'400;

// C++ division rounds toward zero, so a quotient with a remainder and operands of opposite sign is
// lowered by one: floorDiv(-1, 1000) is -1, not 0.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// For a positive b the result lies in 0..b-1: floorMod(-1, 1000) is -1 + 1000 = 999.
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (any month/day overflow allowed
// after normalising the month into the year).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y += floorDiv(m - 1, 12);
  m = floorMod(m - 1, 12) + 1;
  // The year is counted from March here, so that a leap day falls at its end and January and
  // February belong to the year before.
  y -= m <= 2;
  const int64_t era = floorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day number of 1970-01-01 in this count. For 2024-03-01, era is 5, yoe 24 and doe
  // 8766, giving 730485 + 8766 - 719468 = 19783.
  return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil: for z = 19783 the shifted day is 739251, era 5, doe 8766, yoe 24 and
// doy 0, which is March 1, 2024.
void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = floorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // The divided terms take out the leap days passed so far; the last one keeps day 146096, the
  // final day of an era, in year 399 rather than 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  if (m <= 2) ++y;
}

int64_t utcSecondsOf(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s) {
  return daysFromCivil(y, mo, d) * kSecondsPerDay + h * 3600 + mi * 60 + s;
}

// Offset of the system zone from UTC at the given UTC second.
int64_t localOffsetAt(int64_t utcSeconds) {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_gmtoff;
}

// UTC second of a local wall-clock time (normalised). Uses the zone rules of
// the system; a time in a DST gap resolves as mktime does.
int64_t localWallToUtc(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s) {
  const int64_t wall = utcSecondsOf(y, mo, d, h, mi, s);
  // Two passes settle on the offset valid at the resulting instant.
  int64_t guess = wall - localOffsetAt(wall);
  // The first guess can use the offset from the wrong side of a clock change. In a zone going from
  // +1 to +2 hours at 01:00 UTC, wall time 01:30 first gets +2 and lands on 23:30 UTC; the offset
  // there is +1, which gives 00:30 UTC.
  guess = wall - localOffsetAt(guess);
  return guess;
}

}  // namespace

struct DateTime::Fields {
  int64_t year;
  int month, day, hour, minute, second, millisecond, microsecond, weekday;
};

DateTime DateTime::fromMicrosecondsSinceEpoch(int64_t micros, bool isUtc) {
  return {micros, isUtc};
}
DateTime DateTime::fromMillisecondsSinceEpoch(int64_t millis, bool isUtc) {
  return {millis * 1000, isUtc};
}
DateTime DateTime::fromSecondsSinceEpoch(int64_t seconds, bool isUtc) {
  return {seconds * kMicrosPerSecond, isUtc};
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, int microsecond) {
  const int64_t secs = utcSecondsOf(year, month, day, hour, minute, second);
  // The sub-second parts are added after the conversion, so they may be negative or exceed 999:
  // millisecond 1500 adds a second and a half.
  return {secs * kMicrosPerSecond + int64_t{millisecond} * 1000 + microsecond, true};
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, int microsecond) {
  const int64_t secs = localWallToUtc(year, month, day, hour, minute, second);
  return {secs * kMicrosPerSecond + int64_t{millisecond} * 1000 + microsecond, false};
}

DateTime DateTime::systemNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return {int64_t{ts.tv_sec} * kMicrosPerSecond + ts.tv_nsec / 1000, false};
}

int64_t DateTime::millisecondsSinceEpoch() const { return floorDiv(micros_, 1000); }
int64_t DateTime::secondsSinceEpoch() const { return floorDiv(micros_, kMicrosPerSecond); }

std::chrono::seconds DateTime::timeZoneOffset() const {
  if (utc_) return std::chrono::seconds(0);
  return std::chrono::seconds(localOffsetAt(secondsSinceEpoch()));
}

DateTime::Fields DateTime::fields() const {
  // Flooring keeps sub in 0..999999. For -1 µs in UTC, secs is -1, sub 999999, days -1 and sod
  // 86399, which reads as 1969-12-31 23:59:59.999999.
  int64_t secs = floorDiv(micros_, kMicrosPerSecond);
  const int64_t sub = floorMod(micros_, kMicrosPerSecond);
  // The offset goes in before the split into days, since it can move the date.
  if (!utc_) secs += localOffsetAt(secs);
  const int64_t days = floorDiv(secs, kSecondsPerDay);
  const int64_t sod = floorMod(secs, kSecondsPerDay);
  Fields f{};
  civilFromDays(days, f.year, f.month, f.day);
  f.hour = static_cast<int>(sod / 3600);
  f.minute = static_cast<int>((sod / 60) % 60);
  f.second = static_cast<int>(sod % 60);
  f.millisecond = static_cast<int>(sub / 1000);
  f.microsecond = static_cast<int>(sub % 1000);
  // 1970-01-01 was a Thursday (4).
  f.weekday = static_cast<int>(floorMod(days + 3, 7)) + 1;
  return f;
}

int DateTime::year() const { return static_cast<int>(fields().year); }
int DateTime::month() const { return fields().month; }
int DateTime::day() const { return fields().day; }
int DateTime::hour() const { return fields().hour; }
int DateTime::minute() const { return fields().minute; }
int DateTime::second() const { return fields().second; }
int DateTime::millisecond() const { return fields().millisecond; }
int DateTime::microsecond() const { return fields().microsecond; }
int DateTime::weekday() const { return fields().weekday; }

std::string DateTime::toIso8601String() const {
  const Fields f = fields();
  // Written by hand: this runs for every stored time, and snprintf's
  // format parsing was most of its cost.
  std::string out;
  out.reserve(32);
  // Collects digits lowest first, pads with zeros up to width, then writes them in reverse. The
  // value must not be negative, which is why a negative year is negated before the call.
  const auto digits = [&out](int64_t value, int width) {
    char buf[20];
    int n = 0;
    do {
      buf[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) out.push_back('0');
    while (n > 0) out.push_back(buf[--n]);
  };
  if (f.year >= 0 && f.year <= 9999) {
    digits(f.year, 4);
  } else {
    out.push_back(f.year < 0 ? '-' : '+');
    digits(f.year < 0 ? -f.year : f.year, 6);
  }
  out.push_back('-');
  digits(f.month, 2);
  out.push_back('-');
  digits(f.day, 2);
  out.push_back('T');
  digits(f.hour, 2);
  out.push_back(':');
  digits(f.minute, 2);
  out.push_back(':');
  digits(f.second, 2);
  out.push_back('.');
  digits(f.millisecond, 3);
  if (f.microsecond != 0) digits(f.microsecond, 3);
  if (utc_) out.push_back('Z');
  return out;
}

namespace {

// Reading position over the text. accept and digits move i only when they succeed, so a failed try
// can be followed by another.
struct Cursor {
  std::string_view s;
  size_t i = 0;
  bool atEnd() const { return i >= s.size(); }
  char peek() const { return atEnd() ? '\0' : s[i]; }
  bool accept(char c) {
    if (peek() == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool digits(size_t n, int64_t& out) {
    if (i + n > s.size()) return false;
    int64_t v = 0;
    for (size_t k = 0; k < n; ++k) {
      const char c = s[i + k];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    i += n;
    out = v;
    return true;
  }
  size_t countDigits() const {
    size_t n = 0;
    while (i + n < s.size() && s[i + n] >= '0' && s[i + n] <= '9') ++n;
    return n;
  }
};

std::optional<DateTime> parseIso(std::string_view text) {
  Cursor c{text};
  int sign = 1;
  if (c.accept('-'))
    sign = -1;
  else
    c.accept('+');
  const size_t yearDigits = c.countDigits();
  int64_t year = 0;
  // Basic form "20240301" has 8 digits in a row; extended has 4..6 then '-'.
  const bool basic = yearDigits == 8 || yearDigits > 8;
  int64_t month = 0, day = 0;
  if (basic) {
    if (yearDigits != 8 || !c.digits(4, year) || !c.digits(2, month) || !c.digits(2, day))
      return std::nullopt;
  } else {
    if (yearDigits < 4 || yearDigits > 6 || !c.digits(yearDigits, year)) return std::nullopt;
    if (!c.accept('-') || !c.digits(2, month) || !c.accept('-') || !c.digits(2, day))
      return std::nullopt;
  }
  year *= sign;
  int64_t hour = 0, minute = 0, second = 0, micro = 0;
  bool hasZone = false;
  int64_t offsetSeconds = 0;
  if (!c.atEnd()) {
    if (!(c.accept('T') || c.accept('t') || c.accept(' '))) return std::nullopt;
    if (!c.digits(2, hour)) return std::nullopt;
    c.accept(':');
    // Minutes and seconds are optional, each taken only when two digits follow. A lone digit stays
    // unread and fails the end check below.
    if (c.countDigits() >= 2) {
      c.digits(2, minute);
      c.accept(':');
      if (c.countDigits() >= 2) {
        c.digits(2, second);
        if (c.accept('.') || c.accept(',')) {
          const size_t n = c.countDigits();
          if (n == 0) return std::nullopt;
          int64_t frac = 0;
          // Digits past the sixth are passed over and short fractions are scaled up: .5 becomes
          // 500000.
          for (size_t k = 0; k < n; ++k) {
            if (k < 6) frac = frac * 10 + (text[c.i + k] - '0');
          }
          for (size_t k = n; k < 6; ++k) frac *= 10;
          c.i += n;
          micro = frac;
        }
      }
    }
    c.accept(' ');
    if (c.accept('Z') || c.accept('z')) {
      hasZone = true;
    } else if (c.peek() == '+' || c.peek() == '-') {
      const int zs = c.peek() == '-' ? -1 : 1;
      ++c.i;
      int64_t oh = 0, om = 0;
      if (!c.digits(2, oh)) return std::nullopt;
      c.accept(':');
      if (c.countDigits() >= 2) c.digits(2, om);
      hasZone = true;
      offsetSeconds = zs * (oh * 3600 + om * 60);
    }
    if (!c.atEnd()) return std::nullopt;
  }
  // Hour 24 passes and rolls over: 2024-03-01T24:00 is midnight at the start of March 2.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 59)
    return std::nullopt;
  int64_t secs;
  if (hasZone) {
    // The offset is how far the written time is ahead of UTC, so it is subtracted: 10:00+02:00 is
    // 08:00 UTC.
    secs = utcSecondsOf(year, month, day, hour, minute, second) - offsetSeconds;
  } else {
    secs = localWallToUtc(year, month, day, hour, minute, second);
  }
  return DateTime::fromMicrosecondsSinceEpoch(secs * kMicrosPerSecond + micro, hasZone);
}

}  // namespace

std::optional<DateTime> DateTime::tryParse(std::string_view text) { return parseIso(text); }

DateTime DateTime::parse(std::string_view text) {
  if (auto v = parseIso(text)) return *v;
  throw FormatException("Invalid date format: " + std::string(text));
}

}  // namespace ombrix
