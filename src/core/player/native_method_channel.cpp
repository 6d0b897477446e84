/*
 * Stands in for a missing native side: outgoing calls fail, while receive passes a message to the
 * installed handler.
 */
#include "core/player/native_method_channel.h"

#include <stdexcept>

namespace ombrix {

QCoro::Task<nlohmann::json> DetachedMethodChannel::invokeMethod(std::string method,
                                                                nlohmann::json) {
  throw std::runtime_error("No native side for " + name_ + " (" + method + ")");
  // Never reached, but it makes this function a coroutine, so the exception surfaces when the task
  // is awaited.
  co_return nlohmann::json();
}

QCoro::Task<nlohmann::json> DetachedMethodChannel::receive(std::string method,
                                                           nlohmann::json arguments) {
  if (!handler_) throw NativeMethodError("UNIMPLEMENTED", "No handler on " + name_);
  Handler handler = handler_;  // the handler may be replaced while it runs
  auto handling = handler(std::move(method), std::move(arguments));
  co_return co_await std::move(handling);
}

}  // namespace ombrix
