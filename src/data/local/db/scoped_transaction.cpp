/*
 * Opens a transaction or savepoint as SQL text, with open_ deciding whether the destructor rolls
 * back and an empty savepoint_ choosing COMMIT over RELEASE.
 */
#include "data/local/db/scoped_transaction.h"

#include <utility>

#include "data/local/db/connection.h"

namespace ombrix::db {

ScopedTransaction ScopedTransaction::begin(Connection& c, Mode mode) {
  c.executeScript(mode == Mode::immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  return ScopedTransaction(c, {});
}

ScopedTransaction ScopedTransaction::savepoint(Connection& c, std::string name) {
  c.executeScript("SAVEPOINT " + name);
  return ScopedTransaction(c, std::move(name));
}

ScopedTransaction ScopedTransaction::step(Connection& c, std::string name) {
  if (c.inWholeTransaction()) return ScopedTransaction(c, std::move(name), false);
  return savepoint(c, std::move(name));
}

ScopedTransaction::ScopedTransaction(ScopedTransaction&& other) noexcept
    : c_(other.c_),
      savepoint_(std::move(other.savepoint_)),
      open_(std::exchange(other.open_, false)) {}

ScopedTransaction::~ScopedTransaction() {
  if (open_) rollback();
}

void ScopedTransaction::commit() {
  if (!open_) return;
  c_->executeScript(savepoint_.empty() ? std::string("COMMIT") : "RELEASE " + savepoint_);
  // Reached only when the statement succeeded; after a throw open_ stays true and the destructor
  // rolls back.
  open_ = false;
}

void ScopedTransaction::rollback() noexcept {
  open_ = false;
  try {
    if (!savepoint_.empty()) {
      // ROLLBACK TO undoes the writes but leaves the savepoint on SQLite's stack; RELEASE removes
      // it.
      c_->executeScript("ROLLBACK TO " + savepoint_ + "; RELEASE " + savepoint_ + ";");
    } else if (c_->inTransaction()) {
      // SQLite may already have ended the transaction itself after some errors, such as a full
      // disk.
      c_->executeScript("ROLLBACK");
    }
  } catch (...) {
  }
}

}  // namespace ombrix::db
