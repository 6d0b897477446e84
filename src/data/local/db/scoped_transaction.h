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

  ScopedTransaction(ScopedTransaction&& other) noexcept;
  ScopedTransaction& operator=(ScopedTransaction&&) = delete;
  ScopedTransaction(const ScopedTransaction&) = delete;
  ScopedTransaction& operator=(const ScopedTransaction&) = delete;
  ~ScopedTransaction();

  // Throws SqliteException; the transaction is then rolled back when the object ends.
  void commit();
  // Ends the object's hold without committing or rolling back.
  void keepOpen() { open_ = false; }

 private:
  ScopedTransaction(Connection& c, std::string savepoint)
      : c_(&c), savepoint_(std::move(savepoint)) {}
  void rollback() noexcept;

  Connection* c_;
  std::string savepoint_;  // empty: a transaction
  bool open_ = true;
};

// Runs `fn()` inside the savepoint `name` (nested in the connection's open
// transaction, if any) and returns what it returns; a throwing `fn` leaves
// nothing of its writes.
template <typename F>
auto inSavepoint(Connection& c, std::string name, F&& fn) -> std::invoke_result_t<F&> {
  auto savepoint = ScopedTransaction::savepoint(c, std::move(name));
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    fn();
    savepoint.commit();
  } else {
    auto result = fn();
    savepoint.commit();
    return result;
  }
}

}  // namespace ombrix::db
