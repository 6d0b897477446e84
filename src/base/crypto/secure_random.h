#pragma once

#include <cstdint>

namespace ombrix {

// A uniformly drawn integer from 0 to 4294967295 out of the operating
// system's cryptographically secure generator (OpenSSL's RAND_bytes).
// Throws std::runtime_error when the generator cannot deliver.
uint32_t secureRandomUint32();

}  // namespace ombrix
