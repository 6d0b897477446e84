/*
 * Declares the encoding, digest and password helpers, all free functions that work on byte
 * strings.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix::standin {

std::string base64UrlEncode(std::string_view bytes);
// None when the text holds a character outside the unpadded URL-safe alphabet.
std::optional<std::string> base64UrlDecode(std::string_view text);
std::string hmacSha256(std::string_view key, std::string_view data);
std::string sha256Hex(std::string_view data);
std::string randomHex(size_t bytes);
bool constantTimeEquals(std::string_view a, std::string_view b);

// "pbkdf2_sha256$<iterations>$<salt hex>$<hash hex>".
std::string hashPassword(std::string_view password, int iterations);
// False, not an exception, when `stored` is malformed.
bool verifyPassword(std::string_view password, const std::string& stored);

}  // namespace ombrix::standin
