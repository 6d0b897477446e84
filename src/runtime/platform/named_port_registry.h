#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

namespace ombrix {

// The process-wide registry of named message ports between workers: a
// worker registers a receiving port under a name, another looks it up and
// sends it an empty message, delivered on the receiver's thread.
//
// Thread affinity: every call may come from any thread.
class NamedPortRegistry {
 public:
  // A port found by name: `send` queues one message to its receiver (nothing
  // when the receiver has gone).
  class SendPort {
   public:
    void send() const;

   private:
    friend class NamedPortRegistry;
    QPointer<QObject> receiver_;
    std::function<void()> onMessage_;
  };

  static NamedPortRegistry& instance();

  // Registers `onMessage`, run on `receiver`'s thread while it lives. False
  // (nothing changes) when the name is taken.
  bool registerPort(const std::string& name, QObject* receiver, std::function<void()> onMessage);
  void removePort(const std::string& name);
  std::optional<SendPort> lookup(const std::string& name) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, SendPort> ports_;
};

}  // namespace ombrix
