/*
 * Reduces titles to comparison keys, pairs jobs with guide programmes, finds the job that blocks a
 * time span and merges capture gaps. A title is folded, stripped of season and episode marks and
 * collapsed to words; equal keys match, and nearly equal ones are put up for review. Pairing uses
 * those keys unless the caller supplies its own title test. The functions keep no state between
 * calls.
 */
#include "core/recordings/recording_rules.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "base/errors/argument_error.h"
#include "base/text/ecma_space.h"
#include "base/text/search_fold.h"

namespace ombrix {

namespace {

// ---- the ASCII patterns of the title key (no Unicode flag: a word
// character is [A-Za-z0-9_], a digit [0-9])

bool isWord(unsigned char c) { return std::isalnum(c) != 0 || c == '_'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Matches patterns by hand over a borrowed text, which must outlive the scanner. Positions are
// byte offsets and may equal the size, except in `at`, which does no range check.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  bool boundaryBefore(size_t i) const {
    const bool left = i > 0 && isWord(at(i - 1));
    const bool right = i < text_.size() && isWord(at(i));
    return left != right;
  }
  unsigned char at(size_t i) const { return static_cast<unsigned char>(text_[i]); }
  size_t spaces(size_t i) const {
    while (const size_t n = ecmaSpaceAt(text_, i)) i += n;
    return i;
  }
  // The end of a run of digits at `i` that ends on a word boundary, or npos.
  size_t digitsToBoundary(size_t i) const {
    const size_t start = i;
    while (i < text_.size() && isDigit(at(i))) ++i;
    // Giving back digits could not help: a shorter run would end between two digits, which is no
    // boundary. "12a" therefore fails outright.
    if (i == start || !boundaryBefore(i)) return std::string_view::npos;
    return i;
  }
  bool literal(size_t i, char c) const { return i < text_.size() && text_[i] == c; }
  bool word(size_t i, std::string_view w) const { return text_.substr(i, w.size()) == w; }
  size_t size() const { return text_.size(); }

 private:
  std::string_view text_;
};

constexpr size_t npos = std::string_view::npos;

// \bs\s*\d+\s*e\s*\d+\b
size_t seasonEpisodeMark(const Scanner& s, size_t i) {
  // On "s02e05" the scan passes "s", "02" and "e", then returns 6, the offset just after "05".
  // Spaces between the parts are accepted.
  if (!s.literal(i, 's') || !s.boundaryBefore(i)) return npos;
  i = s.spaces(i + 1);
  size_t j = i;
  while (j < s.size() && isDigit(s.at(j))) ++j;
  if (j == i) return npos;
  j = s.spaces(j);
  if (!s.literal(j, 'e')) return npos;
  return s.digitsToBoundary(s.spaces(j + 1));
}

// \b\d+\s*x\s*\d+\b
size_t crossMark(const Scanner& s, size_t i) {
  // `at` needs `i` inside the text, which the loop in `replaceMarks` ensures. "2x05" returns 4.
  if (!isDigit(s.at(i)) || !s.boundaryBefore(i)) return npos;
  size_t j = i;
  while (j < s.size() && isDigit(s.at(j))) ++j;
  j = s.spaces(j);
  if (!s.literal(j, 'x')) return npos;
  return s.digitsToBoundary(s.spaces(j + 1));
}

// \b(?:saison|season|episode|ep)\s*[.:#-]?\s*\d+\b
size_t wordMark(const Scanner& s, size_t i) {
  // A number is required, so "season finale" keeps its word, while "episode: 12" is consumed as a
  // whole.
  if (!s.boundaryBefore(i)) return npos;
  for (std::string_view w : {"saison", "season", "episode", "ep"}) {
    if (!s.word(i, w)) continue;
    size_t j = s.spaces(i + w.size());
    if (j < s.size() && (s.at(j) == '.' || s.at(j) == ':' || s.at(j) == '#' || s.at(j) == '-')) {
      const size_t k = s.digitsToBoundary(s.spaces(j + 1));
      if (k != npos) return k;
    }
    const size_t k = s.digitsToBoundary(j);
    if (k != npos) return k;
  }
  return npos;
}

// Replaces every match of `pattern` (left to right, not overlapping) by one space.
template <typename Pattern>
std::string replaceMarks(std::string text, char first, Pattern pattern) {
  // `first` is a letter the pattern cannot match without, so its absence saves the scan; '\0'
  // turns this shortcut off.
  if (first != '\0' && text.find(first) == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  const Scanner s(text);
  size_t i = 0;
  while (i < text.size()) {
    // Word boundaries are judged in the unchanged `text`, not in `out`. A match takes in at least
    // one digit, so `end` lies beyond `i` and the loop advances.
    const size_t end = pattern(s, i);
    if (end != npos) {
      out += ' ';
      i = end;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool hasDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return isDigit(c); });
}

// The code point at `i` and its byte length; an ill-formed byte reads as
// U+FFFD of length 1.
std::pair<char32_t, size_t> decodeAt(std::string_view text, size_t i) {
  const auto a = static_cast<unsigned char>(text[i]);
  if (a < 0x80) return {a, 1};
  // A continuation byte in leading position gets length 0 and, like a sequence cut off by the end
  // of the text, is read as one bad byte.
  size_t length = a >= 0xF0 ? 4 : a >= 0xE0 ? 3 : a >= 0xC0 ? 2 : 0;
  if (length == 0 || i + length > text.size()) return {0xFFFD, 1};
  // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. For C3 A9 that gives 3, then (3 << 6) | 0x29 = 0xE9.
  char32_t cp = a & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, length};
}

bool isLetterOrNumber(char32_t cp) {
  if (cp < 0x80) return std::isalnum(static_cast<int>(cp)) != 0;
  return QChar::isLetterOrNumber(static_cast<char32_t>(cp));
}

// [^\p{L}\p{N}]+ → " ", then trimmed.
std::string collapseSeparators(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending = false;
  for (size_t i = 0; i < text.size();) {
    const auto [cp, length] = decodeAt(text, i);
    if (isLetterOrNumber(cp)) {
      // The space is written only once another letter or digit follows, so none appears at either
      // end: "--abc: def!" becomes "abc def". Ill-formed bytes decode to U+FFFD and act as
      // separators.
      if (pending && !out.empty()) out += ' ';
      pending = false;
      out.append(text.substr(i, length));
    } else {
      pending = true;
    }
    i += length;
  }
  return out;
}

// Lengths and edits are counted in UTF-16 units, so an accented letter counts once and not as two
// bytes.
std::u16string utf16(std::string_view text) {
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return {reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size())};
}

// Levenshtein distance in a single row. `diagonal` saves the previous row's value to the left
// before it is overwritten. For "news" and "new" the last row is 4, 3, 2, 1, so the distance is 1.
size_t editDistance(const std::u16string& a, const std::u16string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The space keeps the prefix to whole words: "top gear extra" starts with "top gear", "top gears"
// does not.
bool startsWithWords(std::string_view longer, std::string_view shorter) {
  return longer.size() > shorter.size() && longer.substr(0, shorter.size()) == shorter &&
         longer[shorter.size()] == ' ';
}

}  // namespace

// Marks are removed after folding because the patterns are written in lower case, and before
// separators collapse because they rely on punctuation. A folded "show s02e05" yields "show",
// while "area 51" keeps its number. A title made only of marks yields "".
std::string recordingTitleKey(std::string_view title) {
  if (title.empty()) return {};
  std::string text = searchFold(title);
  if (hasDigit(text)) {
    text = replaceMarks(std::move(text), 's', seasonEpisodeMark);
    text = replaceMarks(std::move(text), 'x', crossMark);
    text = replaceMarks(std::move(text), '\0', wordMark);
  }
  return collapseSeparators(text);
}

bool recordingTitleKeyMatches(const std::vector<std::string>& ruleKeys, std::string_view titleKey) {
  // Without this, a title that reduces to nothing would match a rule whose title or alias does
  // too.
  if (titleKey.empty()) return false;
  return std::find(ruleKeys.begin(), ruleKeys.end(), titleKey) != ruleKeys.end();
}

bool recordingTitleMatches(const RecordingRule& rule, std::string_view title) {
  const std::string key = recordingTitleKey(title);
  if (key.empty()) return false;
  if (recordingTitleKey(rule.title()) == key) return true;
  for (const auto& alias : rule.aliases()) {
    if (recordingTitleKey(alias) == key) return true;
  }
  return false;
}

bool recordingTitleKeysNeedReview(std::string_view ruleKey, std::string_view titleKey,
                                  bool matches) {
  if (matches) return false;
  const std::u16string a = utf16(ruleKey);
  const std::u16string b = utf16(titleKey);
  // With two edits allowed, very short titles would come close to almost anything.
  if (a.size() < 4 || b.size() < 4) return false;
  if (startsWithWords(ruleKey, titleKey) || startsWithWords(titleKey, ruleKey)) return true;
  const size_t difference = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  // The distance is at least the difference in length, so the table need not be filled.
  if (difference > 2) return false;
  return editDistance(a, b) <= 2;
}

bool recordingTitleNeedsReview(const RecordingRule& rule, std::string_view title) {
  return recordingTitleKeysNeedReview(recordingTitleKey(rule.title()), recordingTitleKey(title),
                                      recordingTitleMatches(rule, title));
}

const RecordingJob* RecordingOccurrences::find(std::string_view programmeId) const {
  for (const auto& [id, job] : pairs_) {
    if (id == programmeId) return &job;
  }
  return nullptr;
}

bool RecordingOccurrences::containsJob(std::string_view jobId) const {
  return std::any_of(pairs_.begin(), pairs_.end(),
                     [&](const auto& pair) { return pair.second.id() == jobId; });
}

// Pairs in two rounds: first by programme id or exact start, then by nearest start. Each job and
// each programme is used at most once, so a sure pair from the first round cannot be taken by a
// near one.
RecordingOccurrences matchRecordingOccurrences(const std::vector<RecordingJob>& jobs,
                                               const std::vector<EpgProgram>& programmes,
                                               const RecordingTitleTest& titleMatches) {
  std::vector<std::string> jobKeys;
  std::vector<std::string> programmeKeys;
  // Keys are built once per job and programme here, not once per comparison.
  if (!titleMatches) {
    jobKeys.reserve(jobs.size());
    for (const auto& job : jobs) jobKeys.push_back(recordingTitleKey(job.title()));
    programmeKeys.reserve(programmes.size());
    for (const auto& p : programmes) programmeKeys.push_back(recordingTitleKey(p.title));
  }
  auto matches = [&](size_t j, size_t p) {
    if (titleMatches) return titleMatches(jobs[j], programmes[p]);
    return !jobKeys[j].empty() && jobKeys[j] == programmeKeys[p];
  };

  std::vector<int64_t> jobStarts(jobs.size());
  std::vector<std::string> jobEpgIds(jobs.size());
  for (size_t j = 0; j < jobs.size(); ++j) {
    jobStarts[j] = jobs[j].number("epgStartMs");
    jobEpgIds[j] = jobs[j].epgId();
  }
  std::vector<bool> jobPaired(jobs.size(), false);
  std::vector<bool> programmePaired(programmes.size(), false);
  // The pairs, in the order made: (programme index, job index).
  std::vector<std::pair<size_t, size_t>> made;

  for (size_t p = 0; p < programmes.size(); ++p) {
    const int64_t start = recording::wholeMillis(programmes[p].startTime);
    for (size_t j = 0; j < jobs.size(); ++j) {
      if (jobPaired[j]) continue;
      // The same id or the same start is enough, but the title must agree as well, so an id now
      // carried by another show does not pair.
      if (jobEpgIds[j] != programmes[p].id && jobStarts[j] != start) continue;
      if (!matches(j, p)) continue;
      jobPaired[j] = programmePaired[p] = true;
      made.emplace_back(p, j);
      break;
    }
  }

  struct Candidate {
    int64_t distance;
    size_t job;
    size_t programme;
  };
  std::vector<Candidate> candidates;
  for (size_t j = 0; j < jobs.size(); ++j) {
    if (jobPaired[j]) continue;
    for (size_t p = 0; p < programmes.size(); ++p) {
      if (programmePaired[p]) continue;
      // Whole minutes, truncated: a shift of 30 seconds has distance 0.
      const int64_t minutes =
          (jobStarts[j] - recording::wholeMillis(programmes[p].startTime)) / 60000;
      const int64_t distance = std::llabs(minutes);
      // An airing may move by up to six hours either way and still be followed.
      if (distance > 360 || !matches(j, p)) continue;
      candidates.push_back({distance, j, p});
    }
  }
  // Closest pairs are settled first; the stable sort keeps job order, then programme order, among
  // equals.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  for (const auto& c : candidates) {
    if (jobPaired[c.job] || programmePaired[c.programme]) continue;
    // A job at 20:00 with airings at 19:00 and 21:00 is 60 minutes from both, so neither of the
    // two is chosen.
    const bool tied = std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& o) {
      return o.job == c.job && o.programme != c.programme && o.distance == c.distance;
    });
    if (tied) continue;
    jobPaired[c.job] = programmePaired[c.programme] = true;
    made.emplace_back(c.programme, c.job);
  }

  RecordingOccurrences out;
  for (const auto& [p, j] : made) out.add(programmes[p].id, jobs[j]);
  return out;
}

// Returns the overlapping slot holder with the lowest `createdMs`; on equal values the one listed
// first wins. An end not after the start throws before any job is examined.
std::optional<RecordingJob> recordingConflict(const std::vector<RecordingJob>& jobs, DateTime start,
                                              DateTime end) {
  if (!end.isAfter(start)) throw ArgumentError("end", "invalid_recording_interval");
  const int64_t startMs = recording::wholeMillis(start);
  const int64_t endMs = recording::wholeMillis(end);
  const RecordingJob* first = nullptr;
  for (const auto& job : jobs) {
    if (!job.reservesSlot()) continue;
    // Spans are half-open: a job ending at 21:00 does not conflict with one starting at 21:00.
    if (job.number("startMs") >= endMs || job.number("endMs") <= startMs) continue;
    if (!first || job.number("createdMs") < first->number("createdMs")) first = &job;
  }
  if (!first) return std::nullopt;
  return *first;
}

// Entries that are not objects, lack a numeric start or end, or do not end after they start are
// skipped, so one bad entry does not lose the others.
std::vector<RecordingInterruption> recordingInterruptions(const nlohmann::ordered_json& entries) {
  std::vector<RecordingInterruption> gaps;
  if (!entries.is_array()) return gaps;
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;
    const auto start = entry.find("startMs");
    const auto end = entry.find("endMs");
    if (start == entry.end() || end == entry.end() || !start->is_number() || !end->is_number()) {
      continue;
    }
    const auto startMs = static_cast<int64_t>(start->get<double>());
    const auto endMs = static_cast<int64_t>(end->get<double>());
    if (end->get<double>() <= start->get<double>()) continue;
    RecordingInterruption gap{startMs, endMs, {}};
    if (const auto reason = entry.find("reason");
        reason != entry.end() && reason->is_string() && !reason->get<std::string>().empty()) {
      gap.reasons.push_back(reason->get<std::string>());
    }
    gaps.push_back(std::move(gap));
  }
  // Merging compares a gap only with the last merged one, which works only in start order.
  std::stable_sort(gaps.begin(), gaps.end(),
                   [](const auto& a, const auto& b) { return a.startMs < b.startMs; });
  std::vector<RecordingInterruption> merged;
  for (auto& gap : gaps) {
    // A gap that starts exactly where the last one ends stays separate.
    if (merged.empty() || gap.startMs >= merged.back().endMs) {
      merged.push_back(std::move(gap));
      continue;
    }
    auto& last = merged.back();
    // The later gap may lie inside the earlier one: 0 to 10 followed by 5 to 8 must still end at
    // 10.
    last.endMs = std::max(last.endMs, gap.endMs);
    for (auto& reason : gap.reasons) {
      if (std::find(last.reasons.begin(), last.reasons.end(), reason) == last.reasons.end()) {
        last.reasons.push_back(std::move(reason));
      }
    }
    if (auto it = std::find(last.reasons.begin(), last.reasons.end(), "late_start");
        it != last.reasons.end()) {
      // Moves "late_start" to the front and keeps the others in order: a, b, late_start becomes
      // late_start, a, b.
      std::rotate(last.reasons.begin(), it, it + 1);
    }
  }
  return merged;
}

}  // namespace ombrix
