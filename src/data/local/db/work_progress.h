#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace ombrix::db {

class Connection;

// How far a long piece of database work has come: a plan of steps of equal
// share, each sized by a number of rows. A step with a loop tells its rows
// done (from the share its first statements reached, to its end); a step
// that is one long statement is followed through the work SQLite does for it
// (`Watch`), from which its share is estimated: the estimate grows with every
// stretch of work and nears the step's end without reaching it, which only
// `stepDone` does. Between two counts of a loop, the work done estimates the
// next slice the same way, never past the size of the last one.
//
// `report(fraction)` gets the share of the plan done (0..1, never smaller
// than the one before) on the working thread: at the end of each step and,
// within a step, at most once per `interval`. Used from one thread at a
// time; a plan may go on on another thread once the first has handed over.
class WorkProgress {
 public:
  using Report = std::function<void(double fraction)>;
  // The SQLite instructions a step is taken to cost per row when it tells
  // no rows of its own: its estimate reaches about 63 % there.
  static constexpr int64_t kInstructionsPerRow = 48;
  static constexpr std::chrono::milliseconds kDefaultInterval{250};

  // `steps` of the plan, each sized `rowsPerStep` unless it tells its own.
  WorkProgress(int steps, int64_t rowsPerStep, Report report,
               std::chrono::milliseconds interval = kDefaultInterval);

  // What the steps that tell no rows are sized by from now on.
  void setRowsPerStep(int64_t rows) { rowsPerStep_ = rows > 0 ? rows : 1; }
  // The current step is done; the next one starts.
  void stepDone();
  // Rows `done` of the current step's `total`.
  void rowsDone(int64_t done, int64_t total);
  // `instructions` more SQLite instructions run for the current step.
  void addWork(int64_t instructions);
  // The share of the plan done so far.
  double fraction() const;
  int stepsDone() const { return done_; }
  int steps() const { return steps_; }

  // From now on `connection`'s progress handler tells `progress` the work
  // its statements do (every Watch::kInstructionsPerCall instructions),
  // until `unwatch`; nothing when `progress` is null. The handler never
  // interrupts a statement. One progress at a time per connection.
  static void watch(Connection& connection, WorkProgress* progress);
  static void unwatch(Connection& connection);

  // `watch` while it lives.
  class Watch {
   public:
    static constexpr int kInstructionsPerCall = 4096;
    Watch(Connection& connection, WorkProgress* progress);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

   private:
    Connection& connection_;
    bool installed_ = false;
  };

 private:
  void tell(bool stepEnded);
  // The counted step's share at `rows` of its rows.
  void setCountedShare(double rows);

  int steps_;
  int64_t rowsPerStep_;
  Report report_;
  std::chrono::milliseconds interval_;
  int done_ = 0;
  double stepShare_ = 0;      // of the current step, 0..1
  int64_t stepWork_ = 0;      // instructions of the current step
  bool stepCounted_ = false;  // the current step tells its rows
  double countedFrom_ = 0;    // its share when it began to
  int64_t rows_ = 0;          // the rows it told last, of
  int64_t rowsTotal_ = 0;
  int64_t slice_ = 0;  // the rows its last slice did
  double told_ = 0;
  std::optional<std::chrono::steady_clock::time_point> lastTold_;  // none before the first
};

}  // namespace ombrix::db
