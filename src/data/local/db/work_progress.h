#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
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
//
// Some work tells nothing for a while: SQLite sorts an index's keys, or
// writes a commit's pages, without running a single instruction of the
// statement. `estimateAt` lets another thread (the one that shows the
// progress) move the current step on by the time it has run meanwhile.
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
  void setRowsPerStep(int64_t rows);
  // The current step is done; the next one starts.
  void stepDone();
  // Rows `done` of the current step's `total`.
  void rowsDone(int64_t done, int64_t total);
  // `instructions` more SQLite instructions run for the current step.
  void addWork(int64_t instructions);
  // The share of the plan done so far.
  double fraction() const;
  int stepsDone() const;
  int steps() const { return steps_; }

  // The share of the plan at `now` on the caller's clock, for a caller that
  // asks at a steady pace. While the current step's work tells nothing new,
  // its share moves on from where it stood by the time gone since,
  // `elapsed / (elapsed + expected)` of the way to its end, `expected` being
  // the time the steps took on average since the first call
  // (kFirstStepEstimate before one has ended): it nears the step's end and
  // never reaches it, which only `stepDone` passes. Never smaller than its
  // last answer; what the work tells takes over as soon as it is further.
  // Callable from any thread, beside the work.
  static constexpr std::chrono::milliseconds kFirstStepEstimate{1000};
  double estimateAt(std::chrono::steady_clock::time_point now);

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
  // The value to report now, if any; reported once the lock is let go.
  [[nodiscard]] std::optional<double> tell(bool stepEnded);
  void report(std::optional<double> value);
  // The counted step's share at `rows` of its rows.
  [[nodiscard]] std::optional<double> setCountedShare(double rows);
  double fractionLocked() const;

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

  // The time estimate's own (`estimateAt`), on its caller's clock.
  struct Estimate {
    std::chrono::steady_clock::time_point firstAsked;
    int stepsBefore = 0;                              // done when it was first asked
    int step = -1;                                    // the step it follows
    std::chrono::steady_clock::time_point stepSeen;   // when it saw that step begin
    std::chrono::steady_clock::time_point movedFrom;  // its drift's start, at
    double movedFromShare = 0;                        // this share of the step
    double share = 0;                                 // of the step, 0..1
    double fraction = 0;                              // its last answer
  };
  std::optional<Estimate> estimate_;
  // Guards everything above: the work and an estimating thread share it.
  mutable std::mutex mutex_;
};

}  // namespace ombrix::db
