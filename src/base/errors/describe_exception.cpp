/*
 * Rethrows the captured exception so that the catch clauses can sort it by type.
 */
#include "base/errors/describe_exception.h"

namespace ombrix {

std::string describeException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace ombrix
