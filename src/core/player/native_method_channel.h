#pragma once

#include <functional>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

namespace ombrix {

// A named two-way message channel to a native side of the platform (a
// native player window, system controls). Arguments and answers are JSON
// values (null: absent).
//
// Thread affinity: the UI thread; the handler runs there too.
class NativeMethodChannel {
 public:
  // Answers one message from the native side.
  using Handler =
      std::function<QCoro::Task<nlohmann::json>(std::string method, nlohmann::json arguments)>;

  virtual ~NativeMethodChannel() = default;
  virtual const std::string& name() const = 0;
  // Sends a message; throws when the native side fails or is missing.
  virtual QCoro::Task<nlohmann::json> invokeMethod(std::string method,
                                                   nlohmann::json arguments) = 0;
  virtual void setMethodCallHandler(Handler handler) = 0;
};

// The channel of a platform without that native side (desktop Linux): no
// message ever arrives and every call fails.
class DetachedMethodChannel final : public NativeMethodChannel {
 public:
  explicit DetachedMethodChannel(std::string name) : name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  QCoro::Task<nlohmann::json> invokeMethod(std::string method, nlohmann::json arguments) override;
  void setMethodCallHandler(Handler handler) override { handler_ = std::move(handler); }

 private:
  std::string name_;
  Handler handler_;
};

}  // namespace ombrix
