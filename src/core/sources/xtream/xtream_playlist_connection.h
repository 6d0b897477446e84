#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// The Xtream account behind a panel's "get.php" playlist export URL.
struct XtreamPlaylistConnection {
  std::string xtreamHost;  // scheme, host, explicit port, path without "get.php"; no "/" at the end
  std::string username;
  std::string password;

  // The connection of an export URL ("http://h:8080/get.php?username=a&password=b&type=m3u_plus"),
  // or none. With `requireFullCatalogue` only the keys username, password,
  // type (m3u or m3u_plus) and output are allowed, each once, and the user
  // name must be trimmed and at most 255 characters. Never throws.
  static std::optional<XtreamPlaylistConnection> fromUrl(std::string_view url,
                                                         bool requireFullCatalogue = true);

  // The account's player-API address (credentials query-encoded). Holds the
  // password: never log it.
  std::string accountApiUri() const;

  friend bool operator==(const XtreamPlaylistConnection&,
                         const XtreamPlaylistConnection&) = default;
};

// host + "/get.php?username=…&password=…&type=m3u_plus".
std::string buildXtreamPlaylistUrl(std::string_view host, std::string_view username,
                                   std::string_view password);

// Query-component encoding: letters, digits, "-", ".", "_", "~" stay, a space
// becomes "+", everything else is percent-encoded as UTF-8.
std::string encodeQueryComponent(std::string_view text);

}  // namespace ombrix
