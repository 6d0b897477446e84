#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/local/db/result_set.h"
#include "data/local/db/sql_value.h"

namespace ombrix::db {

class Database;

// Ends a stream listener when destroyed (or when `cancel` is called).
class StreamSubscription {
 public:
  StreamSubscription() = default;
  explicit StreamSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  StreamSubscription(StreamSubscription&& o) noexcept : cancel_(std::move(o.cancel_)) {
    o.cancel_ = nullptr;
  }
  StreamSubscription& operator=(StreamSubscription&& o) noexcept {
    if (this != &o) {
      cancel();
      cancel_ = std::move(o.cancel_);
      o.cancel_ = nullptr;
    }
    return *this;
  }
  ~StreamSubscription() { cancel(); }
  void cancel() {
    if (cancel_) std::exchange(cancel_, nullptr)();
  }

 private:
  std::function<void()> cancel_;
};

// A select that re-runs whenever a write declares one of its tables. Rows are
// delivered on the database's thread: first when the first listener arrives,
// then after every change (changes during a run are folded into one re-run).
// A failing run is delivered to the error callbacks; the stream stays open.
class QueryStream : public std::enable_shared_from_this<QueryStream> {
 public:
  using OnData = std::function<void(const ResultSet&)>;
  using OnError = std::function<void(std::exception_ptr)>;

  QueryStream(Database& db, std::string sql, SqlArgs args, std::vector<std::string> tables);

  StreamSubscription listen(OnData onData, OnError onError = {});
  const std::vector<std::string>& tables() const { return tables_; }
  // The last rows delivered, if any.
  const std::optional<ResultSet>& latest() const { return latest_; }

 private:
  friend class Database;
  struct Listener {
    int id;
    OnData onData;
    OnError onError;
  };
  void invalidate();
  void detachFromDatabase() { db_ = nullptr; }
  void deliver(const ResultSet& rows);
  void deliverError(const std::exception_ptr& e);

  Database* db_;
  std::string sql_;
  SqlArgs args_;
  std::vector<std::string> tables_;
  std::vector<Listener> listeners_;
  int nextId_ = 0;
  bool running_ = false;
  bool dirty_ = false;
  std::optional<ResultSet> latest_;
};

}  // namespace ombrix::db
