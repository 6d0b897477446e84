/*
 * Runs one select again and again for its listeners. A new listener or a declared change reaches
 * invalidate, which keeps at most one coroutine reading at a time. Its rows go to latest_, from
 * which later listeners are served at once while no run is under way.
 */
#include "data/local/db/query_stream.h"

#include "base/async/async.h"
#include "data/local/db/database.h"

namespace ombrix::db {

QueryStream::QueryStream(Database& db, std::string sql, SqlArgs args,
                         std::vector<std::string> tables)
    : db_(&db), sql_(std::move(sql)), args_(std::move(args)), tables_(std::move(tables)) {}

StreamSubscription QueryStream::listen(OnData onData, OnError onError) {
  const int id = nextId_++;
  listeners_.push_back({id, std::move(onData), std::move(onError)});
  if (latest_ && !running_) {
    listeners_.back().onData(*latest_);
  } else {
    invalidate();
  }
  std::weak_ptr<QueryStream> weak = weak_from_this();
  return StreamSubscription([weak, id] {
    if (auto self = weak.lock()) {
      std::erase_if(self->listeners_, [id](const Listener& l) { return l.id == id; });
    }
  });
}

void QueryStream::deliver(const ResultSet& rows) {
  auto listeners = listeners_;  // a listener may cancel itself while called
  for (auto& l : listeners) l.onData(rows);
}

void QueryStream::deliverError(const std::exception_ptr& e) {
  auto listeners = listeners_;
  for (auto& l : listeners) {
    if (l.onError) l.onError(e);
  }
}

void QueryStream::invalidate() {
  if (!db_ || listeners_.empty()) return;
  // Three changes during one select only set dirty_: its outdated rows or error are dropped and
  // one more select follows.
  if (running_) {
    dirty_ = true;
    return;
  }
  running_ = true;
  // The stream is a parameter, not a capture: the coroutine frame keeps it alive across co_await,
  // while captures would end with the lambda.
  auto run = [](std::shared_ptr<QueryStream> self) -> QCoro::Task<void> {
    do {
      self->dirty_ = false;
      if (!self->db_) break;
      try {
        ResultSet rows = co_await self->db_->select(self->sql_, self->args_);
        if (!self->dirty_) {
          self->latest_ = std::move(rows);
          self->deliver(*self->latest_);
        }
      } catch (...) {
        if (!self->dirty_) self->deliverError(std::current_exception());
      }
    } while (self->dirty_);
    self->running_ = false;
  };
  detach(run(shared_from_this()), "db");
}

}  // namespace ombrix::db
