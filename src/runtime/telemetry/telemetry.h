#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// The crash reporter as the rest of the program sees it. Every call returns at
// once, never fails, and may be made from any thread.
class Telemetry {
 public:
  using Data = std::map<std::string, std::string>;
  using Contexts = std::map<std::string, Data>;

  virtual ~Telemetry() = default;

  // A breadcrumb at level info, stamped with the current time in UTC.
  virtual void breadcrumb(const std::string& category, const std::string& message,
                          const Data& data = {}) = 0;
  // Reports `error` (its text and type); a hint is attached as the entry "note".
  virtual void captureException(const std::string& errorText, const std::string& stackTrace,
                                const std::optional<std::string>& hint = std::nullopt,
                                const Data& tags = {}, const Contexts& contexts = {}) = 0;

  // Sets the user of every later report to a record holding only this id;
  // none clears it.
  virtual void setUser(const std::optional<std::string>& userId) { (void)userId; }

  // The process-wide reporter that does nothing; used until a real one is set up.
  static Telemetry& none();

  // The process-wide reporter: `none()` until start-up installs the crash
  // reporter (after the first frame). `install(nullptr)` restores `none()`.
  // The installed object must outlive its installation.
  static Telemetry& instance();
  static void install(Telemetry* telemetry);
};

// Keeps every call in memory; for tests.
class RecordingTelemetry final : public Telemetry {
 public:
  struct Breadcrumb {
    std::string category;
    std::string message;
    Data data;
  };
  struct CapturedException {
    std::string errorText;
    std::optional<std::string> hint;
    Data tags;
    Contexts contexts;
  };

  void breadcrumb(const std::string& category, const std::string& message,
                  const Data& data = {}) override;
  void captureException(const std::string& errorText, const std::string& stackTrace,
                        const std::optional<std::string>& hint = std::nullopt,
                        const Data& tags = {}, const Contexts& contexts = {}) override;
  void setUser(const std::optional<std::string>& userId) override;

  std::vector<Breadcrumb> breadcrumbs() const;
  std::optional<std::string> user() const;
  std::vector<CapturedException> exceptions() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Breadcrumb> breadcrumbs_;
  std::vector<CapturedException> exceptions_;
  std::optional<std::string> user_;
};

}  // namespace ombrix
