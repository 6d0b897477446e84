#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

namespace ombrix {

// How screens and cells that show catalogue data learn that a sync published
// a new catalogue: they register a reload callback under a key of their own.
// A reader notes `generation()` before it loads and, when it differs after
// the load, passes its reload to `checkAfterLoading` so that a publication
// during the load is not missed.
//
// Thread affinity: the UI thread.
class CataloguePublicationRegistry {
 public:
  using Reload = std::function<QCoro::Task<void>()>;

  // Any object's address serves as a key; a key holds one callback.
  void registerCallback(const void* key, Reload callback);
  void unregister(const void* key);
  // Raises the generation and awaits each callback in registration order; a
  // failing callback is logged and the next one runs.
  QCoro::Task<void> publish();
  // Runs `check` without waiting for it; its failure is logged.
  void checkAfterLoading(Reload check);

  int64_t generation() const { return generation_; }

  // "[catalogue-publication] deferred: …" lines; default: the debug output.
  void setDebugPrint(std::function<void(const std::string&)> print) { print_ = std::move(print); }

 private:
  void debug(const std::string& line) const;

  std::vector<std::pair<const void*, Reload>> callbacks_;
  int64_t generation_ = 0;
  std::function<void(const std::string&)> print_;
};

}  // namespace ombrix
