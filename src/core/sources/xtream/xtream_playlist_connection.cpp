#include "core/sources/xtream/xtream_playlist_connection.h"

#include <cctype>

#include <QMap>
#include <QUrl>
#include <QUrlQuery>

namespace ombrix {

std::optional<XtreamPlaylistConnection> XtreamPlaylistConnection::fromUrl(
    std::string_view url, bool requireFullCatalogue) {
  const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())),
                    QUrl::TolerantMode);
  if (!parsed.isValid()) return std::nullopt;
  const QString scheme = parsed.scheme().toLower();
  if ((scheme != u"http" && scheme != u"https") || parsed.host().isEmpty()) return std::nullopt;
  if (!parsed.userInfo().isEmpty() || parsed.hasFragment()) return std::nullopt;

  QStringList segments = parsed.path(QUrl::FullyDecoded).split(u'/');
  if (!segments.isEmpty() && segments.front().isEmpty()) segments.removeFirst();
  if (segments.isEmpty() || segments.back() != u"get.php") return std::nullopt;

  const QUrlQuery query(parsed);
  const auto items = query.queryItems(QUrl::FullyDecoded);
  QStringList usernames;
  QStringList passwords;
  QMap<QString, int> counts;
  for (const auto& [key, value] : items) {
    ++counts[key];
    if (key == u"username") usernames << value;
    if (key == u"password") passwords << value;
  }
  if (usernames.size() != 1 || passwords.size() != 1) return std::nullopt;
  if (usernames.front().isEmpty() || passwords.front().isEmpty()) return std::nullopt;
  if (requireFullCatalogue) {
    for (auto it = counts.begin(); it != counts.end(); ++it) {
      const QString& key = it.key();
      if (key != u"username" && key != u"password" && key != u"type" && key != u"output") {
        return std::nullopt;
      }
      if (it.value() != 1) return std::nullopt;
    }
    const QString& user = usernames.front();
    if (user.trimmed() != user || user.size() > 255) return std::nullopt;
    if (counts.contains(QStringLiteral("type"))) {
      const QString type = query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded);
      if (type != u"m3u" && type != u"m3u_plus") return std::nullopt;
    }
  }

  segments.removeLast();
  QUrl base;
  base.setScheme(parsed.scheme());
  base.setHost(parsed.host());
  if (parsed.port() != -1) base.setPort(parsed.port());
  if (!segments.isEmpty()) base.setPath(u'/' + segments.join(u'/'));
  return XtreamPlaylistConnection{base.toString(QUrl::FullyEncoded).toStdString(),
                                  usernames.front().toStdString(), passwords.front().toStdString()};
}

namespace {

std::string withoutTrailingSlash(std::string_view host) {
  std::string out(host);
  if (!out.empty() && out.back() == '/') out.pop_back();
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
  return withoutTrailingSlash(xtreamHost) +
         "/player_api.php?username=" + encodeQueryComponent(username) +
         "&password=" + encodeQueryComponent(password);
}

}  // namespace ombrix
