/*
 * Turns a held SQL value into the C++ type a reader asks for, by switching on the variant's index.
 * The case numbers follow the order of Storage's alternatives (0 null, 1 integer, 2 real, 3 text,
 * 4 blob) and must move with it. Kinds without a case of their own fall to a default.
 */
#include "data/local/db/sql_value.h"

#include <charconv>

namespace ombrix::db {

int64_t SqlValue::secondsOf(const DateTime& v) {
  const int64_t us = v.microsecondsSinceEpoch();
  // Integer division cuts toward zero, so negative times are rounded away from it: -1 us gives
  // -(1,000,000 / 1,000,000) = -1, where plain division would give 0.
  return us >= 0 ? us / 1'000'000 : -((-us + 999'999) / 1'000'000);
}

int64_t SqlValue::asInt() const {
  switch (v_.index()) {
    case 1:
      return std::get<int64_t>(v_);
    case 2:
      return static_cast<int64_t>(std::get<double>(v_));
    case 3: {
      int64_t out = 0;
      const auto& s = std::get<std::string>(v_);
      // Reads the leading number only: "12abc" gives 12, while text that doesn't start with a
      // number leaves out at 0.
      std::from_chars(s.data(), s.data() + s.size(), out);
      return out;
    }
    default:
      return 0;
  }
}

double SqlValue::asDouble() const {
  switch (v_.index()) {
    case 1:
      return static_cast<double>(std::get<int64_t>(v_));
    case 2:
      return std::get<double>(v_);
    case 3: {
      try {
        return std::stod(std::get<std::string>(v_));
      } catch (...) {
        return 0.0;
      }
    }
    default:
      return 0.0;
  }
}

std::string SqlValue::asText() const {
  switch (v_.index()) {
    case 1:
      return std::to_string(std::get<int64_t>(v_));
    case 2: {
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, std::get<double>(v_));
      return std::string(buf, r.ptr);
    }
    case 3:
      return std::get<std::string>(v_);
    case 4: {
      const auto& b = std::get<Blob>(v_);
      return std::string(b.begin(), b.end());
    }
    default:
      return {};
  }
}

const std::string& SqlValue::textRef() const { return std::get<std::string>(v_); }
const Blob& SqlValue::blobRef() const { return std::get<Blob>(v_); }

std::string SqlValue::debugText() const {
  switch (v_.index()) {
    case 0:
      return "NULL";
    case 3:
      return "'" + std::get<std::string>(v_) + "'";
    case 4:
      return "<blob " + std::to_string(std::get<Blob>(v_).size()) + " bytes>";
    default:
      return asText();
  }
}

}  // namespace ombrix::db
