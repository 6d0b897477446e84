/*
 * Reduces a catalogue row to a fingerprint of its content, so that two rows can be compared by one
 * short value. A row patch is first copied into plain optional fields, these are written into one
 * delimited text, and the SHA-1 of that text is the result. The order and number format of the
 * fields are part of the hash: changing either changes the hashes of unchanged rows.
 */
#include "data/local/tables/catalogue_content_hash.h"

#include "base/crypto/digest.h"
#include "base/text/number_text.h"

namespace ombrix {

namespace {

// The separator is written even for a null, so later fields keep their position. Null and empty
// text therefore hash alike.
void appendText(std::string& out, const std::optional<std::string>& value) {
  if (value) out += *value;
  out.push_back('|');
}

void appendInt(std::string& out, const std::optional<int64_t>& value) {
  if (value) out += std::to_string(*value);
  out.push_back('|');
}

template <class T>
std::optional<T> columnValue(const Field<T>& field) {
  return field.hasValue() ? std::optional<T>(field.value()) : std::nullopt;
}

}  // namespace

std::string catalogueContentHashFromFields(const CatalogueContentFields& f) {
  std::string text;
  text.reserve(256);
  appendInt(text, f.xtreamId);
  appendText(text, f.rawName);
  appendText(text, f.cleanedName);
  appendText(text, f.searchName);
  appendText(text, f.liveGroupKey);
  appendInt(text, f.year);
  appendText(text, f.quality);
  appendText(text, f.sourcePosterUrl);
  if (f.sourceRating) text += doubleToText(*f.sourceRating);
  text.push_back('|');
  appendText(text, f.tvgId);
  appendText(text, f.streamUrl);
  appendText(text, f.containerExtension);
  // Unlike the other fields, a null here is not left empty: it is written as "0", the same as
  // false.
  text += (f.tvArchive && *f.tvArchive) ? "1|" : "0|";
  appendInt(text, f.tvArchiveDuration);
  if (f.addedAt) {
    // Whole milliseconds (floored), then seconds truncated toward zero.
    const int64_t micros = f.addedAt->microsecondsSinceEpoch();
    // Division truncates toward zero, so negative remainders need one step down: -1500500 µs gives
    // -1501 ms, then -1 s.
    int64_t millis = micros / 1000;
    if (micros % 1000 != 0 && micros < 0) --millis;
    text += std::to_string(millis / 1000);
  }
  return sha1Hex(text);
}

// `contentHash` itself is not among the copied columns, so hashing a row that already carries a
// hash gives the same result.
std::string catalogueContentHash(const LocalChannelsRowPatch& row) {
  CatalogueContentFields f;
  f.addedAt = columnValue(row.addedAt);
  f.cleanedName = columnValue(row.cleanedName);
  f.containerExtension = columnValue(row.containerExtension);
  f.liveGroupKey = columnValue(row.liveGroupKey);
  f.quality = columnValue(row.quality);
  f.rawName = columnValue(row.rawName);
  f.searchName = columnValue(row.searchName);
  f.sourcePosterUrl = columnValue(row.sourcePosterUrl);
  f.sourceRating = columnValue(row.sourceRating);
  f.streamUrl = columnValue(row.streamUrl);
  f.tvArchive = columnValue(row.tvArchive);
  f.tvArchiveDuration = columnValue(row.tvArchiveDuration);
  f.tvgId = columnValue(row.tvgId);
  f.xtreamId = columnValue(row.xtreamId);
  f.year = columnValue(row.year);
  return catalogueContentHashFromFields(f);
}

LocalChannelsRowPatch withCatalogueContentHash(LocalChannelsRowPatch row) {
  row.contentHash = catalogueContentHash(row);
  return row;
}

}  // namespace ombrix
