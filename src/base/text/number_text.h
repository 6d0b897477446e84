#pragma once

#include <string>

namespace ombrix {

// A double as decimal text that reads back to the same value: whole numbers
// keep a ".0" fraction ("7.0", "2020.0"), others take the shortest form
// ("7.5", "0.1"), very large or small magnitudes an exponent ("1e+21").
std::string doubleToText(double value);

}  // namespace ombrix
