#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

namespace ombrix {

class Telemetry;
namespace db {
class Connection;
}

// The schema version this build writes and expects (SQLite's user_version).
inline constexpr int kSchemaVersion = 42;

// Brings the file behind the writer connection to the current schema: creation
// of a new file, the upgrade ladder of an older one, the before-open checks and
// the version stamp. Runs synchronously on the writer's worker thread before
// any other statement. The version is written only after every step succeeded,
// so a failed upgrade is repeated from the old version at the next opening.
class SchemaMigrations {
 public:
  SchemaMigrations(db::Connection& connection, Telemetry& telemetry);

  // The whole opening sequence.
  void run();

  void onCreate();
  void onUpgrade(int from);
  void beforeOpen();

  // Column names of a table ("PRAGMA table_info"); empty when it does not exist.
  std::set<std::string> columnNames(const std::string& table);

  // The full-text index over item names and its three triggers.
  static void createFts5(db::Connection& connection);
  // The empty full-text table alone, for a caller that fills it itself.
  static void createFts5Table(db::Connection& connection);
  static void dropFts5(db::Connection& connection);
  static void createFts5Triggers(db::Connection& connection);
  static void dropFts5Triggers(db::Connection& connection);
  // How many bytes of new full-text rows FTS5 buffers in memory before it
  // writes them out as an index segment (the setting is stored with the
  // table). A bulk fill buffers `kFts5BulkHashSize`, which writes and merges
  // far fewer segments, and sets `kFts5DefaultHashSize` back afterwards.
  static constexpr int64_t kFts5DefaultHashSize = 1 << 20;
  static constexpr int64_t kFts5BulkHashSize = 16 << 20;
  static void setFts5HashSize(db::Connection& connection, int64_t bytes);

 private:
  template <typename Action>
  void runDatabasePhase(const std::string& phase, Action action);
  void exec(const std::string& sql);
  // The steps from version 10: the channel tables (to 23), then the rest.
  void upgradeChannelTables(int from);
  void upgradeLaterTables(int from);
  // `spec`'s table whole when the file lacks it, else its `columns` added
  // where missing.
  template <typename Spec>
  void createOrAddColumns(const Spec& spec, std::initializer_list<std::string_view> columns);
  void createAllTables();
  // Every table, index and search table of the current version, analysed.
  void createCurrentSchema();
  void createV10Indexes();
  void createV10ChannelIndexes();
  void createV12Indexes();
  void createV15Indexes();
  void createV31Indexes();
  void createV41Indexes();
  void wipeLegacyTables();
  void rebuildLocalChannels();

  db::Connection& connection_;
  Telemetry& telemetry_;
};

}  // namespace ombrix
