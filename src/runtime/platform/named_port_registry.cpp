/*
 * Keeps a mutex-guarded map from names to ports. A lookup hands out a copy of the port, so sending
 * takes no lock, and a copy goes on working after its name is removed for as long as the receiver
 * lives.
 */
#include "runtime/platform/named_port_registry.h"

#include <QMetaObject>

namespace ombrix {

void NamedPortRegistry::SendPort::send() const {
  QObject* receiver = receiver_.data();
  if (!receiver || !onMessage_) return;
  QMetaObject::invokeMethod(receiver, onMessage_, Qt::QueuedConnection);
}

NamedPortRegistry& NamedPortRegistry::instance() {
  static NamedPortRegistry registry;
  return registry;
}

bool NamedPortRegistry::registerPort(const std::string& name, QObject* receiver,
                                     std::function<void()> onMessage) {
  std::lock_guard lock(mutex_);
  auto it = ports_.find(name);
  // A destroyed receiver leaves a null QPointer, so its name counts as free and the entry is
  // overwritten below.
  if (it != ports_.end() && it->second.receiver_) return false;
  SendPort port;
  port.receiver_ = receiver;
  port.onMessage_ = std::move(onMessage);
  ports_[name] = std::move(port);
  return true;
}

void NamedPortRegistry::removePort(const std::string& name) {
  std::lock_guard lock(mutex_);
  ports_.erase(name);
}

std::optional<NamedPortRegistry::SendPort> NamedPortRegistry::lookup(
    const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = ports_.find(name);
  if (it == ports_.end() || !it->second.receiver_) return std::nullopt;
  return it->second;
}

}  // namespace ombrix
