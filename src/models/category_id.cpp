/*
 * Derives a category's id by hashing a key made of source, type and normalised name. The id
 * depends on each byte of that key, so a change to the namespace, the prefix, the separators or
 * the normalisation gives existing categories new ids.
 */
#include "models/category_id.h"

#include <QString>

#include "base/crypto/digest.h"
#include "base/text/ascii_text.h"
#include "base/text/ecma_regex.h"

namespace ombrix {

namespace {

constexpr std::string_view kUrlNamespace = "6ba7b811-9dad-11d1-80b4-00c04fd430c8";

// Trimmed and lower-cased as ECMAScript does it; plain ASCII takes a fast path.
std::string normalisedName(std::string_view name) {
  if (isAsciiOnly(name)) {
    size_t start = 0;
    size_t end = name.size();
    // The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (start < end && blank(name[start])) ++start;
    while (end > start && blank(name[end - 1])) --end;
    std::string out(name.substr(start, end - start));
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  return ecmaTrim(text).toLower().toStdString();
}

}  // namespace

std::string canonicalCategoryId(std::string_view name, std::string_view sourceId,
                                std::string_view type) {
  std::string key = "ombrix:category:";
  key.append(sourceId);
  key.push_back(':');
  key.append(type);
  key.push_back(':');
  // Only the name is normalised; source and type go in as given. " Action " in source "s1" as
  // "movie" gives the key "ombrix:category:s1:movie:action".
  key.append(normalisedName(name));
  return uuidV5(kUrlNamespace, key);
}

}  // namespace ombrix
