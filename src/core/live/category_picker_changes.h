#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/shared_completion.h"

namespace ombrix {

// The writes of one opening of the category picker, keyed by the category's
// local id, or by no key for a bulk write of a whole section. It keeps
// overlapping writes apart:
// - nothing starts while a bulk write runs;
// - a category's write does not start while one for the same category runs;
// - a bulk write starts only when no write at all runs.
// A refused write is dropped, not queued. Writes of different categories
// run side by side.
//
// Shared by the picker and the step that runs after it closed (which waits
// for `settled`); a running write keeps the registry alive.
//
// Thread affinity: the UI thread.
class CategoryPickerChanges : public std::enable_shared_from_this<CategoryPickerChanges> {
 public:
  using Key = std::optional<std::string>;
  using Change = std::function<QCoro::Task<void>()>;

  static std::shared_ptr<CategoryPickerChanges> create();

  // Whether a write under `key` would start now.
  bool admits(const Key& key) const;
  // Starts `change` unless the rules above refuse it, and completes when it
  // has ended: at once and with false when refused, with true when it ran.
  // The key is released before a failure of the change is rethrown.
  QCoro::Task<bool> run(Key key, Change change);
  // Completes when every write running at this moment has ended, however
  // it ended; never throws.
  QCoro::Task<void> settled();

  bool isRunning(const Key& key) const { return pending_.contains(key); }
  bool idle() const { return pending_.empty(); }

 private:
  CategoryPickerChanges() = default;
  std::map<Key, std::shared_ptr<SharedCompletion>> pending_;
};

}  // namespace ombrix
