#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// A panel's "get.php" export URL taken apart: the panel's base URL (scheme,
// host, explicit port, path without "get.php"; no trailing "/"), user name
// and password.
struct XtreamPlaylistConnection {
  std::string xtreamHost;
  std::string username;
  std::string password;

  // The account's player-API address (credentials query-encoded). Holds the
  // password: never log it.
  std::string accountApiUri() const;

  // The connection of an export URL, or none when `url` is not one. With
  // `requireFullCatalogue` only a full-catalogue export is accepted.
  static std::optional<XtreamPlaylistConnection> fromUrl(std::string_view url,
                                                         bool requireFullCatalogue = true);

  bool operator==(const XtreamPlaylistConnection&) const = default;
};

// host + "/get.php?username=…&password=…&type=m3u_plus".
std::string buildXtreamPlaylistUrl(std::string_view host, std::string_view username,
                                   std::string_view password);

// Query-component encoding: letters, digits, "-", ".", "_", "~" stay, a space
// becomes "+", everything else is percent-encoded as UTF-8.
std::string encodeQueryComponent(std::string_view text);

}  // namespace ombrix
