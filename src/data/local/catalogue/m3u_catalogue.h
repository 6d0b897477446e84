#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/crypto/digest.h"
#include "base/io/large_page_allocator.h"
#include "base/text/text_arena.h"
#include "data/local/catalogue/parsed_catalogue.h"
#include "data/local/tables/local_categories.h"
#include "data/local/tables/local_channels.h"
#include "models/catalogue_content_type.h"
#include "models/m3u/m3u_playlist.h"

namespace ombrix {

class M3uCatalogue;

// One catalogue item of an M3U playlist, in the few bytes it needs: its texts
// view its playlist entry, the playlist's decoded buffer or its catalogue's
// arena, and the columns an M3U row never sets are not stored. A row exists only inside its
// M3uCatalogue, which owns every text it views: it cannot be copied out, and
// readers get it by const reference.
class M3uCatalogueRow {
 public:
  M3uCatalogueRow(M3uCatalogueRow&&) noexcept = default;
  M3uCatalogueRow& operator=(M3uCatalogueRow&&) noexcept = default;
  M3uCatalogueRow(const M3uCatalogueRow&) = delete;
  M3uCatalogueRow& operator=(const M3uCatalogueRow&) = delete;

  // The playlist entry the row comes from; its texts are the row's name as
  // written, quality, logo, guide id and stream URL.
  const M3uEntry* entry = nullptr;
  std::string_view id;
  std::string_view sourceLocalRef;
  std::string_view cleanedName;
  std::string_view searchName;  // also the live group key of a live row
  // The content hash in its 20 bytes (its text: contentDigest.hex()).
  Sha1Digest contentDigest;
  // The narrow types keep a row at 112 bytes: a playlist holds far fewer
  // than 2^31 items, and a year or an archive window fits 32 bits.
  int32_t sourceOrder = 0;
  int32_t tvArchiveDuration = 0;
  uint32_t category = 0;  // index into the catalogue's categories
  int32_t year = 0;       // 0: none
  bool tvArchive = false;

  CatalogueContentType type() const { return entry->type; }
  std::string_view rawName() const { return entry->rawName.empty() ? entry->name : entry->rawName; }
  std::string_view quality() const { return entry->quality; }
  std::string_view sourcePosterUrl() const { return entry->tvgLogo; }  // empty: none
  std::string_view tvgId() const { return entry->tvgId; }              // empty: none
  std::string_view streamUrl() const { return entry->url; }
  bool isLive() const { return type() == CatalogueContentType::live; }

 private:
  friend class M3uCatalogue;
  M3uCatalogueRow() = default;
};

// The catalogue rows of one M3U playlist and everything their texts view:
// the playlist (its decoded buffer), an arena for the texts made per row
// (ids, folded names, hashes). Move-only; moving keeps every view valid.
// No two rows share a key (type and source reference): the builder emits each
// key once, and rows are only ever removed afterwards.
class M3uCatalogue {
 public:
  M3uCatalogue() = default;
  M3uCatalogue(M3uCatalogue&&) noexcept = default;
  M3uCatalogue& operator=(M3uCatalogue&&) noexcept = default;
  M3uCatalogue(const M3uCatalogue&) = delete;
  M3uCatalogue& operator=(const M3uCatalogue&) = delete;

  const std::string& sourceId() const { return sourceId_; }
  using Rows = LargePageVector<M3uCatalogueRow>;
  const Rows& rows() const { return rows_; }
  size_t size() const { return rows_.size(); }
  const std::vector<LocalCategoriesRowPatch>& categories() const { return categories_; }
  // The category id of a row.
  const std::string& categoryIdOf(const M3uCatalogueRow& row) const {
    return categories_[row.category].id.value();
  }

  // The row as a patch of `local_channels`, the values the write stores.
  LocalChannelsRowPatch patchOf(const M3uCatalogueRow& row) const;
  // Every row as a patch, with the categories and links: the catalogue in the
  // form the Xtream road gives.
  ParsedCatalogue toParsed() const;

  // Rows produced per type, and items the playlist held per type.
  int64_t moviesCount = 0;
  int64_t seriesCount = 0;
  int64_t liveCount = 0;
  int64_t providerMoviesCount = 0;
  int64_t providerSeriesCount = 0;
  int64_t providerLiveCount = 0;

  // ---- Building (the builder and the catalogue's own steps) ----
  // An empty catalogue of `sourceId` that owns `playlist` (its rows may view
  // the playlist's texts).
  M3uCatalogue(std::string sourceId, M3uPlaylist playlist);
  const M3uPlaylist& playlist() const { return playlist_; }
  // A text of the catalogue's own, valid as long as the catalogue.
  std::string_view keep(std::string_view text) { return text_.keep(text); }
  // A new row at the end; its texts must be the playlist's or kept here.
  M3uCatalogueRow& addRow();
  void reserveRows(size_t rows) { rows_.reserve(rows); }
  // The index of a new category.
  uint32_t addCategory(LocalCategoriesRowPatch category);
  // Marks a live row as archived for `days` and refreshes its content hash.
  void setArchive(size_t row, int64_t days);
  // Drops the rows whose category is in `hiddenCategoryIds`; answers how many.
  int64_t dropHidden(const std::set<std::string>& hiddenCategoryIds);
  // The content hash of a row's values.
  static Sha1Digest contentHashOf(const M3uCatalogueRow& row);

 private:
  std::string sourceId_;
  M3uPlaylist playlist_;
  TextArena text_;
  Rows rows_;  // filled once: large pages spare a page fault per 4 KiB
  std::vector<LocalCategoriesRowPatch> categories_;
};

}  // namespace ombrix
