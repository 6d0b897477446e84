#include "core/player/native_method_channel.h"

#include <stdexcept>

namespace ombrix {

QCoro::Task<nlohmann::json> DetachedMethodChannel::invokeMethod(std::string method,
                                                                nlohmann::json) {
  throw std::runtime_error("No native side for " + name_ + " (" + method + ")");
  co_return nlohmann::json();
}

}  // namespace ombrix
