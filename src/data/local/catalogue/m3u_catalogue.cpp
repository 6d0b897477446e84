#include "data/local/catalogue/m3u_catalogue.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/crypto/digest.h"

namespace ombrix {

// A row stays small: 300,000 of them are one large playlist.
static_assert(sizeof(M3uCatalogueRow) <= 112);

namespace {

// The text of one content hash, in a buffer of the stack while it fits (a
// row's text nearly always does).
class HashText {
 public:
  void add(std::string_view text) {
    // An absent field is an empty view whose data may be null: nothing to
    // copy (memcpy must not see a null source, even for no bytes).
    if (text.empty()) return;
    if (!spilled_ && size_ + text.size() <= sizeof buffer_) [[likely]] {
      std::memcpy(buffer_ + size_, text.data(), text.size());
      size_ += text.size();
      return;
    }
    spill(text);
  }
  void add(char c) {
    if (!spilled_ && size_ < sizeof buffer_) [[likely]] {
      buffer_[size_++] = c;
      return;
    }
    spill(std::string_view(&c, 1));
  }
  void addField(std::string_view text) {
    add(text);
    add('|');
  }
  // A small number in decimal.
  void addNumber(int64_t value) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    add(std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  std::string_view view() const { return spilled_ ? long_ : std::string_view(buffer_, size_); }

 private:
  [[gnu::noinline]] void spill(std::string_view text) {
    if (!spilled_) long_.assign(buffer_, size_);
    spilled_ = true;
    long_.append(text);
  }

  char buffer_[1024];
  size_t size_ = 0;
  bool spilled_ = false;
  std::string long_;
};

}  // namespace

M3uCatalogue::M3uCatalogue(std::string sourceId, M3uPlaylist playlist)
    : sourceId_(std::move(sourceId)), playlist_(std::move(playlist)) {}

M3uCatalogueRow& M3uCatalogue::addRow() { return rows_.emplace_back(M3uCatalogueRow()); }

uint32_t M3uCatalogue::addCategory(LocalCategoriesRowPatch category) {
  categories_.push_back(std::move(category));
  return static_cast<uint32_t>(categories_.size() - 1);
}

Sha1Digest M3uCatalogue::contentHashOf(const M3uCatalogueRow& row) {
  // The text of the content hash of `local_channels` rows, for the columns an
  // M3U row sets (the others are null and give empty values).
  HashText text;
  text.add('|');  // xtream id
  text.addField(row.rawName());
  text.addField(row.cleanedName);
  text.addField(row.searchName);
  text.addField(row.isLive() ? row.searchName : std::string_view());
  if (row.year) text.addNumber(row.year);
  text.add('|');
  text.addField(row.quality());
  text.addField(row.sourcePosterUrl());
  text.add('|');  // rating
  text.addField(row.tvgId());
  text.addField(row.streamUrl());
  text.add('|');  // container
  text.add(row.tvArchive ? "1|" : "0|");
  text.addNumber(row.tvArchiveDuration);
  text.add('|');  // then the added-at time, always null here
  return sha1Digest(text.view());
}

void M3uCatalogue::setArchive(size_t index, int64_t days) {
  M3uCatalogueRow& row = rows_[index];
  row.tvArchive = true;
  row.tvArchiveDuration = static_cast<int32_t>(days);
  row.contentDigest = contentHashOf(row);
}

int64_t M3uCatalogue::dropHidden(const std::set<std::string>& hiddenCategoryIds) {
  if (hiddenCategoryIds.empty()) return 0;
  std::vector<bool> hidden(categories_.size());
  bool any = false;
  for (size_t i = 0; i < categories_.size(); ++i) {
    hidden[i] = hiddenCategoryIds.count(categories_[i].id.value()) > 0;
    any = any || hidden[i];
  }
  if (!any) return 0;
  const size_t before = rows_.size();
  std::erase_if(rows_, [&](const M3uCatalogueRow& row) {
    if (!hidden[row.category]) return false;
    if (row.type() == CatalogueContentType::movie) {
      --moviesCount;
    } else if (row.type() == CatalogueContentType::series) {
      --seriesCount;
    } else {
      --liveCount;
    }
    return true;
  });
  return static_cast<int64_t>(before - rows_.size());
}

LocalChannelsRowPatch M3uCatalogue::patchOf(const M3uCatalogueRow& r) const {
  LocalChannelsRowPatch row;
  row.id = std::string(r.id);
  row.sourceId = sourceId_;
  row.sourceLocalRef = std::string(r.sourceLocalRef);
  row.type = std::string(toName(r.type()));
  row.rawName = std::string(r.rawName());
  row.cleanedName = std::string(r.cleanedName);
  row.sourceOrder = r.sourceOrder;
  if (r.isLive()) row.liveGroupKey = std::string(r.searchName);
  row.searchName = std::string(r.searchName);
  if (r.year) row.year = int64_t{r.year};
  row.quality = std::string(r.quality());
  if (!r.sourcePosterUrl().empty()) row.sourcePosterUrl = std::string(r.sourcePosterUrl());
  if (!r.tvgId().empty()) row.tvgId = std::string(r.tvgId());
  row.streamUrl = std::string(r.streamUrl());
  row.tvArchive = r.tvArchive;
  row.tvArchiveDuration = int64_t{r.tvArchiveDuration};
  row.contentHash = std::string(r.contentDigest.hex().view());
  return row;
}

ParsedCatalogue M3uCatalogue::toParsed() const {
  ParsedCatalogue out;
  out.channels.reserve(rows_.size());
  out.links.reserve(rows_.size());
  for (const auto& row : rows_) {
    out.channels.push_back(patchOf(row));
    out.links.push_back(
        LocalChannelCategoriesRowPatch::insert(std::string(row.id), categoryIdOf(row)));
  }
  out.categories = categories_;
  out.moviesCount = moviesCount;
  out.seriesCount = seriesCount;
  out.liveCount = liveCount;
  out.providerMoviesCount = providerMoviesCount;
  out.providerSeriesCount = providerSeriesCount;
  out.providerLiveCount = providerLiveCount;
  return out;
}

}  // namespace ombrix
