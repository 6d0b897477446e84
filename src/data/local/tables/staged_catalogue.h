#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/local/db/result_set.h"
#include "data/local/db/table.h"
#include "data/local/tables/local_channels.h"

namespace ombrix {

namespace db {
class Connection;
}

// A catalogue item staged for publication (the scratch file's `channels`, the
// writer's `_local_sync_channels`): run_id, parser_id (the item's id), the
// columns of `local_channels` in kStagedChannelColumns, then category_order,
// wire_order and content_hash. Names and types are those of `local_channels`.

// The content hash of a staged item that came without one, and the catalogue
// hash of a source published from staged items.
inline constexpr const char* kDirectPublicationMarker = "direct-v1";

// What the provider sends of an item's name and look: a change in one of them
// is a change of the item.
inline constexpr std::array<db::ColumnInfo, 9> kProviderNameColumns = {
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::xtreamId),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::rawName),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::cleanedName),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::searchName),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::liveGroupKey),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::year),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::quality),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::sourcePosterUrl),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::sourceRating),
};

// What the provider sends of an item's stream: a change is a change of the item.
inline constexpr std::array<db::ColumnInfo, 6> kProviderStreamColumns = {
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::tvgId),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::streamUrl),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::containerExtension),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::tvArchive),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::tvArchiveDuration),
    db::columnOf(localChannelsTable, &LocalChannelsRowPatch::addedAt),
};

// The catalogue columns of a staged item, in the order of the staged row.
inline constexpr auto kStagedChannelColumns = db::concatColumns(
    std::array{db::columnOf(localChannelsTable, &LocalChannelsRowPatch::sourceId),
               db::columnOf(localChannelsTable, &LocalChannelsRowPatch::sourceLocalRef),
               db::columnOf(localChannelsTable, &LocalChannelsRowPatch::type)},
    kProviderNameColumns,
    std::array{db::columnOf(localChannelsTable, &LocalChannelsRowPatch::tmdbId),
               db::columnOf(localChannelsTable, &LocalChannelsRowPatch::sourceOrder)},
    kProviderStreamColumns);

// "a,b,c", each name after `prefix` ("s." gives "s.a,s.b,s.c").
std::string columnNameList(std::span<const db::ColumnInfo> columns, std::string_view prefix = {});

// "a=excluded.a,b=excluded.b": the assignments of an upsert that takes the
// incoming values of `columns`.
std::string takeIncomingValues(std::span<const db::ColumnInfo> columns);

// The indexes of a table that a bulk load drops and builds once afterwards
// (the ones declared with CREATE INDEX; unique constraints stay), with their
// planner statistics, which dropping an index deletes.
struct DeferredIndexes {
  std::vector<std::string> sql;
  db::ResultSet stats;
};
// `keep`, when given, is asked for each index's CREATE INDEX text: true keeps
// it (kept up to date by the writes instead).
DeferredIndexes dropSecondaryIndexes(db::Connection& c, const std::string& table,
                                     const std::function<bool(const std::string& sql)>& keep = {});
// Builds them again and puts their statistics back.
void createIndexes(db::Connection& c, const DeferredIndexes& dropped);

// The column definitions of a staged item, "run_id TEXT NOT NULL, parser_id
// TEXT NOT NULL, …, content_hash TEXT", without a key.
std::string stagedChannelColumnDefinitions();

}  // namespace ombrix
