#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

namespace ombrix {

// The error a handler answers a native message with: the platform's error
// code ("UNIMPLEMENTED" for a method it does not know) and a message.
class NativeMethodError : public std::runtime_error {
 public:
  NativeMethodError(std::string code, const std::string& message)
      : std::runtime_error(message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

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
  // Delivers a message to the installed handler in this process, as a native
  // side would; "UNIMPLEMENTED" when no handler is installed.
  QCoro::Task<nlohmann::json> receive(std::string method, nlohmann::json arguments);

 private:
  std::string name_;
  Handler handler_;
};

}  // namespace ombrix
