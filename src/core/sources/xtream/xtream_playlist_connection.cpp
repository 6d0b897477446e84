#include "core/sources/xtream/xtream_playlist_connection.h"

#include <QUrl>
#include <QUrlQuery>

#include <map>

namespace ombrix {

namespace {

std::string withoutTrailingSlash(std::string_view host) {
  std::string out(host);
  if (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

// Splits a raw query into decoded (key, value) pairs ("+" is a space).
std::multimap<std::string, std::string> decodedQuery(const QString& rawQuery) {
  std::multimap<std::string, std::string> out;
  if (rawQuery.isEmpty()) return out;
  for (const QString& pair : rawQuery.split('&', Qt::SkipEmptyParts)) {
    const qsizetype eq = pair.indexOf('=');
    QString key = eq < 0 ? pair : pair.left(eq);
    QString value = eq < 0 ? QString() : pair.mid(eq + 1);
    key.replace('+', ' ');
    value.replace('+', ' ');
    out.emplace(QUrl::fromPercentEncoding(key.toUtf8()).toStdString(),
                QUrl::fromPercentEncoding(value.toUtf8()).toStdString());
  }
  return out;
}

}  // namespace

std::string encodeQueryComponent(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string buildXtreamPlaylistUrl(std::string_view host, std::string_view username,
                                   std::string_view password) {
  return withoutTrailingSlash(host) + "/get.php?username=" + encodeQueryComponent(username) +
         "&password=" + encodeQueryComponent(password) + "&type=m3u_plus";
}

std::string XtreamPlaylistConnection::accountApiUri() const {
  return withoutTrailingSlash(xtreamHost) + "/player_api.php?username=" +
         encodeQueryComponent(username) + "&password=" + encodeQueryComponent(password);
}

std::optional<XtreamPlaylistConnection> XtreamPlaylistConnection::fromUrl(
    std::string_view url, bool requireFullCatalogue) {
  const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())),
                    QUrl::TolerantMode);
  if (!parsed.isValid()) return std::nullopt;
  const QString scheme = parsed.scheme().toLower();
  if (scheme != "http" && scheme != "https") return std::nullopt;
  if (parsed.host().isEmpty() || !parsed.userInfo().isEmpty() || parsed.hasFragment())
    return std::nullopt;
  const QString path = parsed.path(QUrl::FullyEncoded);
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0 || path.mid(slash + 1) != "get.php") return std::nullopt;

  const auto query = decodedQuery(parsed.query(QUrl::FullyEncoded));
  if (query.count("username") != 1 || query.count("password") != 1) return std::nullopt;
  const std::string username = query.find("username")->second;
  const std::string password = query.find("password")->second;
  if (username.empty() || password.empty()) return std::nullopt;
  if (requireFullCatalogue) {
    for (const auto& [key, value] : query) {
      if (key != "username" && key != "password" && key != "type" && key != "output")
        return std::nullopt;
      if (query.count(key) != 1) return std::nullopt;
    }
    const QString name = QString::fromStdString(username);
    if (name.trimmed() != name || name.size() > 255) return std::nullopt;
    if (auto type = query.find("type"); type != query.end()) {
      if (type->second != "m3u" && type->second != "m3u_plus") return std::nullopt;
    }
  }
  std::string base = scheme.toStdString() + "://" + parsed.host(QUrl::FullyEncoded).toStdString();
  if (parsed.host().contains(':')) base = scheme.toStdString() + "://[" +
                                          parsed.host(QUrl::FullyEncoded).toStdString() + "]";
  if (parsed.port() >= 0) base += ":" + std::to_string(parsed.port());
  base += path.left(slash).toStdString();
  return XtreamPlaylistConnection{base, username, password};
}

}  // namespace ombrix
