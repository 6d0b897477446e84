/*
 * Assigns a live topic to channel names, category labels and divider rows, and recognises
 * mainstream stations together with their market and rank. Input is folded first, then split into
 * words or blank-separated text, and looked up in the constant word tables. Those tables are
 * turned into hash maps and sets on first use and only read afterwards. Cheap byte checks run
 * ahead of the regular expressions, so a pattern is consulted only where it could match. Dividers
 * and adult labels are ruled out before a topic or station is returned, and competing topics are
 * settled by fixed precedence or give no result.
 */
#include "core/live/live_discovery_topics.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/text/ecma_regex.h"
#include "base/text/search_fold.h"
#include "models/rules/display_name_rules.h"

namespace ombrix {

namespace {

using Topic = LiveDiscoveryTopic;
using TopicMask = uint16_t;

// Each word alternative of adultLabel() contains one of these stems: "adultes" holds "adult",
// "erotique" holds "eroti". A new word in that pattern needs its stem here, or isAdultFolded()
// rejects the text before the pattern runs.
constexpr std::array<std::string_view, 4> kAdultStems = {"adult", "xxx", "porn", "eroti"};

// A topic's bit is its enum position, so sports is 0x2 and radio 0x1000. The 16-bit mask has room
// for positions 0 to 15; a longer enum needs a wider TopicMask.
TopicMask bit(Topic t) { return static_cast<TopicMask>(1U << static_cast<unsigned>(t)); }

// Letters and digits of every script make words; any other run separates them.
const QRegularExpression& labelSeparator() {
  static const QRegularExpression re = [] {
    QRegularExpression r(QStringLiteral("[^\\p{L}\\p{N}]+"),
                         QRegularExpression::UseUnicodePropertiesOption);
    r.optimize();
    return r;
  }();
  return re;
}

// A trailing audio tag: "(DD 5.1)", "(DD+ 7.1)".
const QRegularExpression& audioSuffix() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("\\s*\\(DD\\+?\\s+\\d\\.\\d\\)\\s*$"), true);
  return re;
}

// Recognises "radio canada" and "radio-canada", where the word radio belongs to a broadcaster's
// name and must not by itself make the channel a radio station.
const QRegularExpression& radioCanada() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("\\bradio(?:\\s|-)+canada\\b"));
  return re;
}

// A leading market tag between bars ("|fr|").
const QRegularExpression& stationMarket() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("^\\s*\\|?([a-z]{2})\\|"));
  return re;
}

// A leading market code and a colon ("fr:").
const QRegularExpression& colonMarket() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("^\\s*([a-z]{2})\\s*:"));
  return re;
}

// A radio brand followed by one of its thematic editions ("cherie 80s").
const QRegularExpression& radioEdition() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral(
      "^(\\w+) (?:[5-9]0(?:'?s)?|2000|acoustic|frenchy|jazzy|hits?|rnb|party|dance|nouveautes|"
      "zen|top 2000)\\b"));
  return re;
}

// Two forms count: at least two symbols followed by a line character ("★★ ─ Sports"), or at least
// three line characters at both ends ("=== Sports ==="). "★★ Sports" and "-- Sports --" match
// neither.
const QRegularExpression& dividerBorder() {
  static const QRegularExpression re = ecmaRegex(
      QString::fromUtf8("^\\s*(?:[•●★☆◆◇♣♦✦✪✰]{2,}\\s*[-─━]+|[-─━=]{3,}.*[-─━=]{3,}\\s*$)"));
  return re;
}

// Runs on folded text, so the words carry no accents. The word boundaries keep "adulthood" out,
// while "+18", "18+" and "18 +" all match.
const QRegularExpression& adultLabel() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral(
      "\\b(?:adult|adults|adulte|adultes|xxx|porn|porno|pornography|pornographie|erotica|"
      "erotique|adults only)\\b|\\+\\s*18\\b|\\b18\\s*\\+"));
  return re;
}

// Anchored at both ends and written with single blanks, so hyphens and apostrophes must be turned
// into blanks before matching. Plain "france 3" does not match, because a region has to follow.
const QRegularExpression& france3Region() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral(
      "^france 3 (?:regions?|alsace|aquitaine|auvergne|basse normandie|bourgogne|bretagne|"
      "centre val de loire|champagne ardenne|corse|cote d azur|franche comte|haute normandie|"
      "languedoc roussillon|limousin|lorraine|midi pyrenees|nord pas de calais|"
      "paris ile de france|pays de la loire|picardie|poitou charentes|provence alpes|"
      "rhone alpes|alpes|occitanie|nouvelle aquitaine|normandie|hauts de france|grand est)$"));
  return re;
}

QString qtext(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Guards the hand-written paths: one byte is one character only when no byte reaches 0x80.
bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The underscore is left out on purpose of agreement with labelSeparator(), which treats it as a
// separator too.
bool isAsciiWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The words of an ASCII text: the same runs the separator pattern leaves.
std::vector<std::string> asciiWords(std::string_view text) {
  std::vector<std::string> out;
  out.reserve(8);
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !isAsciiWordChar(text[i])) ++i;
    const size_t begin = i;
    while (i < text.size() && isAsciiWordChar(text[i])) ++i;
    if (i > begin) out.emplace_back(text.substr(begin, i - begin));
  }
  return out;
}

// ASCII text is split by hand and other text by the Unicode pattern. Both drop empty pieces, so
// "|fr| tf1" gives "fr" and "tf1".
std::vector<std::string> wordsOf(std::string_view folded) {
  if (isAscii(folded)) return asciiWords(folded);
  std::vector<std::string> out;
  const QStringList parts = qtext(folded).split(labelSeparator(), Qt::SkipEmptyParts);
  out.reserve(static_cast<size_t>(parts.size()));
  for (const QString& part : parts) out.push_back(part.toStdString());
  return out;
}

// The folded text with every separator run made one blank, trimmed.
std::string blankSeparated(std::string_view folded) {
  if (isAscii(folded)) {
    std::string out;
    for (const std::string& word : asciiWords(folded)) {
      if (!out.empty()) out += ' ';
      out += word;
    }
    return out;
  }
  QString text = qtext(folded);
  text.replace(labelSeparator(), QStringLiteral(" "));
  return text.trimmed().toStdString();
}

bool containsWord(const std::vector<std::string>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Compares whole words: "tv 5" has a TV word, "tv5" has none.
bool hasTvWord(const std::vector<std::string>& words) {
  return containsWord(words, "tv") || containsWord(words, "television");
}

bool listed(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// An unknown market gives an empty span, in which listed() finds nothing, so callers need no
// separate check for it.
std::span<const std::string_view> namesOf(std::span<const LiveDiscoveryMarketNames> table,
                                          std::string_view market) {
  for (const auto& entry : table) {
    if (entry.market == market) return entry.names;
  }
  return {};
}

// The keys are views into the program's constant tables, so they stay valid for the whole run.
// emplace keeps the first entry, so an alias listed under two topics belongs to the one that comes
// first in the table.
const std::unordered_map<std::string_view, Topic>& aliasTopics() {
  static const auto table = [] {
    std::unordered_map<std::string_view, Topic> map;
    for (const auto& list : liveDiscoveryChannelAliases()) {
      for (std::string_view alias : list.aliases) map.emplace(alias, list.topic);
    }
    return map;
  }();
  return table;
}

// The first words of the aliases of more than one word: a phrase can only
// be one of those when its first word is listed here.
const std::unordered_set<std::string_view>& aliasOpeningWords() {
  static const auto words = [] {
    std::unordered_set<std::string_view> set;
    for (const auto& list : liveDiscoveryChannelAliases()) {
      for (std::string_view alias : list.aliases) {
        if (const size_t blank = alias.find(' '); blank != std::string_view::npos) {
          set.insert(alias.substr(0, blank));
        }
      }
    }
    return set;
  }();
  return words;
}

std::optional<Topic> aliasTopic(std::string_view phrase) {
  const auto& table = aliasTopics();
  const auto it = table.find(phrase);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// Unlike an alias, a label word may stand for several topics: map[word] starts at 0 and gathers a
// bit from each list that holds the word.
const std::unordered_map<std::string_view, TopicMask>& labelWordTopics() {
  static const auto table = [] {
    std::unordered_map<std::string_view, TopicMask> map;
    for (const auto& list : liveDiscoveryLabelKeywords()) {
      for (std::string_view word : list.words) map[word] |= bit(list.topic);
    }
    return map;
  }();
  return table;
}

// The names of all markets together, for a quick first test. A hit does not yet say that the
// station belongs to the market in question.
const std::unordered_set<std::string_view>& mainstreamNames() {
  static const auto names = [] {
    std::unordered_set<std::string_view> set;
    for (const auto& market : liveDiscoveryMainstreamStations()) {
      for (std::string_view name : market.names) set.insert(name);
    }
    return set;
  }();
  return names;
}

// The inverse of bit() for a mask with exactly one bit: 0x4 has two trailing zeros and gives
// movies. An empty mask and one with several bits both give none.
std::optional<Topic> singleTopic(TopicMask mask) {
  if (std::popcount(mask) != 1) return std::nullopt;
  return static_cast<Topic>(std::countr_zero(mask));
}

// The display name without a trailing audio tag, cleaned and folded.
std::string cleanedFolded(std::string_view name) {
  // The audio tag contains an opening parenthesis, so a name without one can skip the pattern.
  if (name.find('(') == std::string_view::npos) return searchFold(cleanDisplayName(name));
  QString text = qtext(name);
  text.remove(audioSuffix());
  return searchFold(cleanDisplayName(text.toStdString()));
}

std::optional<std::string> group1(const QRegularExpression& re, const QString& text) {
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).toStdString();
}

bool isAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool isAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Where the ASCII white space that opens `text` ends.
size_t afterAsciiBlanks(std::string_view text, size_t from = 0) {
  while (from < text.size() && isAsciiBlank(text[from])) ++from;
  // Equals text.size() when nothing but blanks remains, so callers compare it with the size before
  // reading a character.
  return from;
}

// The code of a leading market tag between bars ("|fr|", "fr|") of a
// folded text. Read by hand; only white space outside ASCII, which the
// pattern's wider blank takes, leaves the text to the pattern.
std::optional<std::string> barMarket(std::string_view folded) {
  size_t at = afterAsciiBlanks(folded);
  if (at < folded.size() && static_cast<unsigned char>(folded[at]) >= 0x80) {
    return group1(stationMarket(), qtext(folded));
  }
  // The opening bar is optional. For "|fr| tf1" the index moves to 1, "fr" is read at 1 and 2, and
  // the closing bar is found at 3.
  if (at < folded.size() && folded[at] == '|') ++at;
  if (at + 2 < folded.size() && isAsciiLower(folded[at]) && isAsciiLower(folded[at + 1]) &&
      folded[at + 2] == '|') {
    return std::string(folded.substr(at, 2));
  }
  return std::nullopt;
}

// The code of a leading market code and colon ("fr:") of a folded text, read
// the same way.
std::optional<std::string> colonMarketCode(std::string_view folded) {
  const size_t at = afterAsciiBlanks(folded);
  if (at < folded.size() && static_cast<unsigned char>(folded[at]) >= 0x80) {
    return group1(colonMarket(), qtext(folded));
  }
  if (at + 1 >= folded.size() || !isAsciiLower(folded[at]) || !isAsciiLower(folded[at + 1])) {
    return std::nullopt;
  }
  // Blanks may stand between code and colon: in "fr : tf1" the search starts at 2 and finds the
  // colon at 3.
  const size_t colon = afterAsciiBlanks(folded, at + 2);
  if (colon < folded.size() && static_cast<unsigned char>(folded[colon]) >= 0x80) {
    return group1(colonMarket(), qtext(folded));
  }
  if (colon < folded.size() && folded[colon] == ':') return std::string(folded.substr(at, 2));
  return std::nullopt;
}

// A bar tag takes precedence over a colon tag, and "uk" becomes "gb" so that both spellings give
// one code. Other two-letter codes are returned as read, without a check that a table knows them.
std::optional<std::string> providerMarket(std::string_view text) {
  const std::string lowered = searchFold(text);
  std::optional<std::string> code;
  if (lowered.find('|') != std::string::npos) code = barMarket(lowered);
  if (!code && lowered.find(':') != std::string::npos) code = colonMarketCode(lowered);
  if (code && *code == "uk") return std::string("gb");
  return code;
}

// The radio topic of a station whose name carries no topic word.
bool radioStationOfMarket(const std::string& folded, const std::vector<std::string>& words,
                          const std::string& cleaned) {
  // Only a bar tag opens this route; a name marked "fr:" does not reach the market's radio lists.
  if (hasTvWord(words) || folded.find('|') == std::string::npos) return false;
  const std::optional<std::string> market = barMarket(folded);
  if (!market) return false;
  if (listed(namesOf(liveDiscoveryRadioStations(), *market), cleaned)) return true;
  // The pattern's brand is the name's first word: only a listed one can match.
  const auto brands = namesOf(liveDiscoveryRadioBrands(), *market);
  // Without a blank, find() returns npos and substr() takes the whole name.
  const std::string_view firstWord = std::string_view(cleaned).substr(0, cleaned.find(' '));
  if (!listed(brands, firstWord)) return false;
  // A listed brand alone is not enough here: "cherie 80s" passes through its edition "80s", while
  // "cherie" followed by an unknown word does not.
  const std::optional<std::string> brand = group1(radioEdition(), qtext(cleaned));
  return brand && listed(brands, *brand);
}

// The fallback for names in which no alias gave a topic. Exact station names are tried first, then
// the radio lists of the tagged market, and last the France 3 regions.
std::optional<Topic> stationTopic(std::string_view name, const std::string& folded,
                                  const std::vector<std::string>& words) {
  const std::string cleaned = cleanedFolded(name);
  if (listed(liveDiscoveryGeneralistStations(), cleaned)) return Topic::generalist;
  if (listed(liveDiscoveryUnmarkedRadioStations(), cleaned)) return Topic::radio;
  if (radioStationOfMarket(folded, words, cleaned)) return Topic::radio;
  if (cleaned.starts_with("france 3 ")) {
    QString spaced = qtext(cleaned);
    spaced.replace(labelSeparator(), QStringLiteral(" "));
    if (france3Region().match(spaced).hasMatch()) return Topic::regional;
  }
  return std::nullopt;
}

// `count` words from `from` joined by blanks, written into `out`.
std::string_view joined(const std::vector<std::string>& words, size_t from, size_t count,
                        std::string& out) {
  out = words[from];
  for (size_t k = 1; k < count; ++k) {
    out += ' ';
    out += words[from + k];
  }
  // The view points into `out`, so it holds only until the next call rewrites that buffer. The
  // caller also has to make sure that from + count stays within the words.
  return out;
}

}  // namespace

bool isLiveDiscoveryChannelDivider(std::string_view name) {
  // A divider opens with white space, a line or a symbol; an ASCII letter,
  // digit or other mark rules it out before the pattern runs.
  if (name.empty()) return false;
  // The cast matters where char is signed: the lead byte of a symbol such as "★" would otherwise
  // be negative and be rejected as a small ASCII value.
  const auto first = static_cast<unsigned char>(name.front());
  if (first < 0x80 && first != '-' && first != '=' && first != ' ' &&
      !(first >= '\t' && first <= '\r')) {
    return false;
  }
  return dividerBorder().match(qtext(name)).hasMatch();
}

namespace {

// Takes text that is already folded, so the channel name rules can reuse their own folded copy.
bool isAdultFolded(const std::string& folded) {
  // Every alternative of the pattern holds one of these words, and those
  // naming an age hold a "+" too.
  const bool candidate =
      std::any_of(
          kAdultStems.begin(), kAdultStems.end(),
          [&folded](std::string_view stem) { return folded.find(stem) != std::string::npos; }) ||
      (folded.find("18") != std::string::npos && folded.find('+') != std::string::npos);
  return candidate && adultLabel().match(qtext(folded)).hasMatch();
}

}  // namespace

// An absent label is not adult.
bool isAdultLiveDiscoveryLabel(std::optional<std::string_view> label) {
  return label && isAdultFolded(searchFold(*label));
}

// Collects the distinct topics the words name, then narrows them down in a fixed order. The order
// matters: radio is set aside before topics are counted, and the station tables are asked only
// when nothing else was found.
std::optional<LiveDiscoveryTopic> liveDiscoveryTopicForChannelName(std::string_view name) {
  if (isLiveDiscoveryChannelDivider(name)) return std::nullopt;
  const std::string folded = searchFold(name);
  if (isAdultFolded(folded)) return std::nullopt;
  const std::vector<std::string> words = wordsOf(folded);
  std::vector<Topic> found;
  std::string phrase;
  // Keeps the topics distinct, so that found.size() counts topics rather than matching words.
  const auto add = [&found](Topic t) {
    if (std::find(found.begin(), found.end(), t) == found.end()) found.push_back(t);
  };
  const auto& openings = aliasOpeningWords();
  // The longest alias wins: three words, then two, then one. Matched words are skipped as a group,
  // so a word inside a phrase cannot add a second topic of its own.
  for (size_t i = 0; i < words.size();) {
    const bool opensPhrase = i + 1 < words.size() && openings.contains(words[i]);
    if (opensPhrase && i + 2 < words.size()) {
      if (const auto t = aliasTopic(joined(words, i, 3, phrase))) {
        add(*t);
        i += 3;
        continue;
      }
    }
    if (opensPhrase) {
      if (const auto t = aliasTopic(joined(words, i, 2, phrase))) {
        add(*t);
        i += 2;
        continue;
      }
    }
    std::optional<Topic> single = aliasTopic(words[i]);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // A word unknown as written is retried without its trailing digits, so "eurosport2" is looked
    // up as "eurosport". Words made of digits alone are left out, since nothing would remain.
    if (!single && !words[i].empty() && digit(words[i].back()) &&
        !std::all_of(words[i].begin(), words[i].end(), digit)) {
      std::string_view stripped = words[i];
      while (!stripped.empty() && digit(stripped.back())) stripped.remove_suffix(1);
      if (!stripped.empty()) single = aliasTopic(stripped);
    }
    if (single) add(*single);
    ++i;
  }
  const auto radio = std::find(found.begin(), found.end(), Topic::radio);
  const bool hadRadio = radio != found.end();
  // Radio yields to a single other topic: radio with music gives music. It serves as the fallback
  // when no topic or several remain, so radio with music and news gives radio.
  if (hadRadio) found.erase(radio);
  // A TV word or the name Radio-Canada takes that fallback away, and the result then depends on
  // the other topics or the station tables.
  const bool strongRadio = hadRadio && !hasTvWord(words) &&
                           (folded.find("canada") == std::string::npos ||
                            !radioCanada().match(qtext(folded)).hasMatch());
  if (std::find(found.begin(), found.end(), Topic::kids) != found.end()) {
    std::erase(found, Topic::animation);
  }
  // Sports with news counts as sports. The test needs exactly these two, so a third topic other
  // than radio, or animation next to kids, leaves the name ambiguous.
  if (found.size() == 2 && std::find(found.begin(), found.end(), Topic::sports) != found.end() &&
      std::find(found.begin(), found.end(), Topic::news) != found.end()) {
    return Topic::sports;
  }
  if (found.size() == 1) return found.front();
  if (strongRadio) return Topic::radio;
  if (found.empty()) return stationTopic(name, folded, words);
  return std::nullopt;
}

std::optional<LiveDiscoveryTopic> liveDiscoveryTopicForLabel(
    std::optional<std::string_view> label) {
  if (!label || isAdultLiveDiscoveryLabel(label)) return std::nullopt;
  const std::string text = blankSeparated(searchFold(*label));
  // These phrases must be the whole label, because the table below knows single words only.
  if (text == "art de vivre" || text == "style de vie" || text == "magazine de l art de vivre") {
    return Topic::lifestyle;
  }
  const auto& table = labelWordTopics();
  TopicMask mask = 0;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find(' ', begin);
    if (end == std::string::npos) end = text.size();
    if (end > begin) {
      const auto it = table.find(std::string_view(text).substr(begin, end - begin));
      if (it != table.end()) mask |= it->second;
    }
    begin = end + 1;
  }
  // Radio gives way to any other topic, and animation to kids: kids with animation is 0x2040 and
  // becomes 0x40. Sports with news has no such rule here, so that label gives none.
  if (std::popcount(mask) > 1) mask &= static_cast<TopicMask>(~bit(Topic::radio));
  if (mask & bit(Topic::kids)) mask &= static_cast<TopicMask>(~bit(Topic::animation));
  return singleTopic(mask);
}

std::optional<LiveDiscoveryTopic> liveDiscoveryTopicForDivider(std::string_view name) {
  if (!isLiveDiscoveryChannelDivider(name) || isAdultLiveDiscoveryLabel(name)) return std::nullopt;
  const std::string text = blankSeparated(searchFold(name));
  // The added blanks let a search for " jazz " match whole words at either end of the text as
  // well.
  const std::string padded = " " + text + " ";
  const auto has = [&padded](std::string_view part) {
    return padded.find(part) != std::string::npos;
  };
  // These phrases are tested before the label rules and so override whatever topic the single
  // words would give.
  if (has(" style de vie ") || has(" voyages gastro ")) return Topic::lifestyle;
  if (has(" tele realite ")) return Topic::entertainment;
  if (has(" decouverte ")) return Topic::documentaries;
  if (has(" jazz ")) return Topic::music;
  if (has(" outre mer ")) return Topic::regional;
  if (const auto topic = liveDiscoveryTopicForLabel(text)) return topic;
  // Tested last, so "comedie" decides only when the label rules reach no single topic.
  if (has(" comedie ")) return Topic::entertainment;
  return std::nullopt;
}

std::optional<LiveDiscoveryStation> liveDiscoveryMainstreamStation(
    std::string_view rawName, std::optional<std::string_view> categoryName,
    std::optional<std::string_view> cleanedName) {
  const std::string name = cleanedName ? searchFold(*cleanedName) : cleanedFolded(rawName);
  // Looks the name up before any market is worked out, so a name listed nowhere ends here.
  if (!mainstreamNames().contains(name)) return std::nullopt;
  if (isLiveDiscoveryChannelDivider(rawName) || isAdultLiveDiscoveryLabel(rawName)) {
    return std::nullopt;
  }
  // The tag in the channel's own name outranks the category, which is read only when that tag is
  // missing.
  std::optional<std::string> market = providerMarket(rawName);
  if (!market && categoryName) {
    market = providerMarket(*categoryName);
    if (!market) {
      const std::string padded = " " + blankSeparated(searchFold(*categoryName)) + " ";
      std::vector<std::string_view> candidates;
      // Each market is added at most once, even when the category holds several of its country
      // names.
      for (const auto& entry : liveDiscoveryMarketCountries()) {
        const bool named = std::any_of(entry.names.begin(), entry.names.end(), [&](auto country) {
          return padded.find(" " + std::string(country) + " ") != std::string::npos;
        });
        if (named) candidates.push_back(entry.market);
      }
      // Two markets leave the choice open, and the function ends without trying the default
      // market. With no country named, the default is still consulted.
      if (candidates.size() > 1) return std::nullopt;
      if (candidates.size() == 1) market = std::string(candidates.front());
    }
  }
  if (!market) {
    if (const auto fallback = liveDiscoveryDefaultMarket(name)) market = std::string(*fallback);
  }
  if (!market) return std::nullopt;
  const auto names = namesOf(liveDiscoveryMainstreamStations(), *market);
  const auto it = std::find(names.begin(), names.end(), name);
  // The name may be known in another market only; a tag for this one then gives no station.
  if (it == names.end()) return std::nullopt;
  return LiveDiscoveryStation{*market, name, static_cast<int>(it - names.begin())};
}

}  // namespace ombrix
