#pragma once

#include <string>
#include <type_traits>

namespace ombrix::db {

class Connection;

// A transaction ("BEGIN IMMEDIATE" or "BEGIN") or a named savepoint on one
// connection, rolled back when the object ends still open, so that a failure
// unwinding through it leaves nothing half-written. `commit` ends it
// ("COMMIT" or "RELEASE"); `keepOpen` leaves a transaction open for a later
// statement on the same connection to commit or roll back. Used on the
// connection's own thread; the connection must outlive it. A failing
// rollback is swallowed: the caller sees the failure that caused it.
class ScopedTransaction {
 public:
  enum class Mode { immediate, deferred };
  // Throws SqliteException when the transaction cannot begin.
  [[nodiscard]] static ScopedTransaction begin(Connection& c, Mode mode = Mode::immediate);
  // A savepoint nests inside the connection's open transaction (or opens one).
  [[nodiscard]] static ScopedTransaction savepoint(Connection& c, std::string name);
  // The savepoint of one bulk step of a transaction's owner; none inside a
  // whole transaction (Connection::inWholeTransaction), whose rollback
  // already undoes the step: a savepoint there would keep a copy of every
  // page the step changes in memory until it is released.
  [[nodiscard]] static ScopedTransaction step(Connection& c, std::string name);

  ScopedTransaction(ScopedTransaction&& other) noexcept;
  ScopedTransaction& operator=(ScopedTransaction&&) = delete;
  ScopedTransaction(const ScopedTransaction&) = delete;
  ScopedTransaction& operator=(const ScopedTransaction&) = delete;
  ~ScopedTransaction();

  // Throws SqliteException; the transaction is then rolled back when the object ends.
  // Does nothing for a step that opened no savepoint.
  void commit();
  // Ends the object's hold without committing or rolling back.
  void keepOpen() { open_ = false; }

 private:
  ScopedTransaction(Connection& c, std::string savepoint, bool open = true)
      : c_(&c), savepoint_(std::move(savepoint)), open_(open) {}
  void rollback() noexcept;

  Connection* c_;
  std::string savepoint_;  // empty: a transaction
  bool open_ = true;
};

namespace detail {
template <typename F>
auto runIn(ScopedTransaction scope, F&& fn) -> std::invoke_result_t<F&> {
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    fn();
    scope.commit();
  } else {
    auto result = fn();
    scope.commit();
    return result;
  }
}
}  // namespace detail

// Runs `fn()` inside the savepoint `name` (nested in the connection's open
// transaction, if any) and returns what it returns; a throwing `fn` leaves
// nothing of its writes.
template <typename F>
auto inSavepoint(Connection& c, std::string name, F&& fn) -> std::invoke_result_t<F&> {
  return detail::runIn(ScopedTransaction::savepoint(c, std::move(name)), std::forward<F>(fn));
}

// The same for one bulk step of a transaction's owner (ScopedTransaction::step).
template <typename F>
auto inStep(Connection& c, std::string name, F&& fn) -> std::invoke_result_t<F&> {
  return detail::runIn(ScopedTransaction::step(c, std::move(name)), std::forward<F>(fn));
}

}  // namespace ombrix::db
