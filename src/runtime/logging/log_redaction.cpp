#include "runtime/logging/log_redaction.h"

#include <array>

#include <QRegularExpression>
#include <QString>

namespace ombrix {

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

struct RedactionPattern {
  QRegularExpression expression;
  QString replacement;  // "\\1" stands for the first capture group
  // The rule can only match text that holds this; skipping early keeps the
  // common line (no credential at all) cheap.
  QString needle;
  Qt::CaseSensitivity needleCase;
};

const std::array<RedactionPattern, 7>& redactionPatterns() {
  static const auto patterns = [] {
    const auto ci = QRegularExpression::CaseInsensitiveOption;
    const auto none = QRegularExpression::NoPatternOption;
    return std::array<RedactionPattern, 7>{{
        {QRegularExpression(S(R"re(Bearer\s+[A-Za-z0-9\-_\.]+)re"), none), S("Bearer [REDACTED]"),
         S("Bearer"), Qt::CaseSensitive},
        {QRegularExpression(S(R"re((username|password)=([^&\s]+))re"), ci),
         S(R"re(\1=[REDACTED])re"), S("="), Qt::CaseSensitive},
        {QRegularExpression(S(R"re("authorization"\s*:\s*"([^"]+)")re"), ci),
         S(R"re("authorization":"[REDACTED]")re"), S("\""), Qt::CaseSensitive},
        {QRegularExpression(S(R"re("(access_token|refresh_token)"\s*:\s*"([^"]+)")re"), ci),
         S(R"re("\1":"[REDACTED]")re"), S("\""), Qt::CaseSensitive},
        {QRegularExpression(S(R"re("(xtreamPassword|xtream_password)"\s*:\s*"([^"]+)")re"), ci),
         S(R"re("\1":"[REDACTED]")re"), S("\""), Qt::CaseSensitive},
        // Recording job maps carry the account's tokens and stream addresses.
        {QRegularExpression(
             S(R"re("(recordingAccessToken|recordingRefreshToken|accountInfoUrl|streamUrl)"\s*:\s*"([^"]+)")re"),
             ci),
         S(R"re("\1":"[REDACTED]")re"), S("\""), Qt::CaseSensitive},
        // Xtream stream paths carry the account in two path segments.
        {QRegularExpression(S(R"re(/(live|movie|series|timeshift)/[^/\s?#"]+/[^/\s?#"]+/)re"), ci),
         S(R"re(/\1/[REDACTED]/[REDACTED]/)re"), S("/"), Qt::CaseSensitive},
    }};
  }();
  return patterns;
}

// Replaces every non-overlapping match, left to right; "\1" in the template is
// the first group's text (empty when it did not take part).
QString applyPattern(const RedactionPattern& p, const QString& input) {
  if (!input.contains(p.needle, p.needleCase)) return input;
  auto it = p.expression.globalMatch(input);
  if (!it.hasNext()) return input;
  QString out;
  out.reserve(input.size());
  qsizetype last = 0;
  while (it.hasNext()) {
    const auto m = it.next();
    out += QStringView(input).mid(last, m.capturedStart() - last);
    const QString group = m.captured(1);
    const QString& tpl = p.replacement;
    for (qsizetype i = 0; i < tpl.size(); ++i) {
      if (tpl[i] == u'\\' && i + 1 < tpl.size() && tpl[i + 1] == u'1') {
        out += group;
        ++i;
      } else {
        out += tpl[i];
      }
    }
    last = m.capturedEnd();
  }
  out += QStringView(input).mid(last);
  return out;
}

}  // namespace

std::string redactLogText(std::string_view text) {
  QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (const auto& p : redactionPatterns()) value = applyPattern(p, value);
  return value.toStdString();
}

nlohmann::ordered_json redactLogData(const nlohmann::ordered_json& value) {
  if (value.is_string()) return redactLogText(value.get_ref<const std::string&>());
  if (value.is_object()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, item] : value.items()) out[key] = redactLogData(item);
    return out;
  }
  if (value.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& item : value) out.push_back(redactLogData(item));
    return out;
  }
  return value;
}

}  // namespace ombrix
