#include "core/live/live_programme_occasion.h"

#include <algorithm>
#include <initializer_list>

namespace ombrix {

namespace {

bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [text](std::string_view p) { return text.find(p) != std::string_view::npos; });
}

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [text](std::string_view p) { return text.starts_with(p); });
}

// `text` starts with one of `words`, after one of `articles` or without one.
bool opensWithAny(std::string_view text, std::initializer_list<std::string_view> articles,
                  std::initializer_list<std::string_view> words) {
  if (startsWithAny(text, words)) return true;
  return std::any_of(articles.begin(), articles.end(), [&](std::string_view article) {
    return text.starts_with(article) && startsWithAny(text.substr(article.size()), words);
  });
}

// The occasion rules read occasion texts: runs of [a-z0-9] one blank apart.
// On those the word boundaries of the rules' wording are the blanks and the
// ends, so the rules are matched by hand rather than by patterns.

// Whether one of `words` (each opening and ending with a letter or digit)
// stands in `text` as whole words.
bool hasWords(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [text](std::string_view word) {
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
      const size_t end = at + word.size();
      if ((at == 0 || text[at - 1] == ' ') && (end == text.size() || text[end] == ' ')) {
        return true;
      }
    }
    return false;
  });
}

// `title` without a leading article, and as it is.
template <typename Rule>
bool withOrWithoutArticle(std::string_view title, std::initializer_list<std::string_view> articles,
                          Rule rule) {
  for (const std::string_view article : articles) {
    if (title.starts_with(article) && rule(title.substr(article.size()))) return true;
  }
  return rule(title);
}

// "meteo", "weather" or "weather forecast", after "la" or "the" or not,
// alone or followed by "de", "du" or "for".
bool isWeatherTitle(std::string_view title) {
  return withOrWithoutArticle(title, {"la ", "the "}, [](std::string_view rest) {
    for (const std::string_view head : {"meteo", "weather forecast", "weather"}) {
      if (!rest.starts_with(head)) continue;
      const std::string_view tail = rest.substr(head.size());
      if (tail.empty() || tail.starts_with(" de ") || tail.starts_with(" du ") ||
          tail.starts_with(" for ")) {
        return true;
      }
    }
    return false;
  });
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A news bulletin's title, after "le" or "the" or not: "news bulletin",
// "telejournal", "journal televise", or "journal" or "bulletin" alone or
// followed by an hour ("journal de 20 h").
bool isBulletinTitle(std::string_view title) {
  return withOrWithoutArticle(title, {"le ", "the "}, [](std::string_view rest) {
    if (startsWithAny(rest, {"news bulletin", "telejournal", "journal televise"})) return true;
    for (const std::string_view head : {"journal", "bulletin"}) {
      if (!rest.starts_with(head)) continue;
      const std::string_view tail = rest.substr(head.size());
      if (tail.empty()) return true;
      if (tail.front() != ' ') continue;
      for (const std::string_view link : {"de ", "du ", ""}) {
        if (!tail.substr(1).starts_with(link)) continue;
        const std::string_view hour = tail.substr(1 + link.size());
        for (const size_t digits : {2, 1}) {
          if (hour.size() < digits + 2) continue;
          if (!std::all_of(hour.begin(), hour.begin() + static_cast<std::ptrdiff_t>(digits),
                           isDigit)) {
            continue;
          }
          if (hour.substr(digits, 2) == " h" &&
              (hour.size() == digits + 2 || hour[digits + 2] == ' ')) {
            return true;
          }
        }
      }
    }
    return false;
  });
}

}  // namespace

std::string liveOccasionText(std::string_view folded) {
  std::string out;
  out.reserve(folded.size());
  bool gap = false;
  for (const char c : folded) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      if (gap && !out.empty()) out += ' ';
      gap = false;
      out += c;
    } else {
      gap = true;
    }
  }
  return out;
}

int liveProgrammeOccasion(std::string_view foldedTitle, const std::string& category,
                          std::optional<LiveDiscoveryTopic> topic) {
  const std::string title = liveOccasionText(foldedTitle);
  const std::string both = title + " " + category;
  if (category == "repeat") return -2;
  // Each rule's words are looked for only when a part they share is there.
  if (containsAny(both, {"rediff", "rerun", "repeat broadcast", "interprogramme", "interlude",
                         "publicite", "bande annonce", "commercial break"}) &&
      hasWords(both, {"rediffusion", "rediff", "rerun", "repeat broadcast", "interprogramme",
                      "interlude", "publicite", "bande annonce", "commercial break"})) {
    return -2;
  }
  if (opensWithAny(title, {"la ", "the "}, {"meteo", "weather"}) && isWeatherTitle(title)) {
    return -1;
  }
  if (opensWithAny(title, {"le ", "the "},
                   {"news bulletin", "telejournal", "journal", "bulletin"}) &&
      isBulletinTitle(title)) {
    return -1;
  }
  if (topic == LiveDiscoveryTopic::news &&
      hasWords(title, {"journal", "telejournal", "bulletin", "news bulletin"})) {
    return -1;
  }
  if (category == "premiere") return 1;
  if (topic == LiveDiscoveryTopic::sports && hasWords(both, {"final", "live"})) return 1;
  if (containsAny(both,
                  {"final", "semi", "inedit", "premiere", "new episode", "en direct", "live "}) &&
      hasWords(both, {"finale", "semifinal", "semi final", "inedit", "inedite", "inedits",
                      "inedites", "premiere diffusion", "premiere mondiale", "en premiere",
                      "avant premiere", "world premiere", "season premiere", "series premiere",
                      "new episode", "en direct", "live event", "live match", "live concert"})) {
    return 1;
  }
  return 0;
}

}  // namespace ombrix
