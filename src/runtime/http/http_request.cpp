/*
 * Builds requests and the URLs they are sent to. The setters return the same object so calls can
 * be chained; json, form and bytes write the same body field, so the last call wins.
 * HttpClient::prepared tests for an absolute URL first, then appends the query.
 */
#include "runtime/http/http_request.h"

namespace ombrix::http {

HttpRequest HttpRequest::get(std::string url, QueryParams query) {
  HttpRequest r;
  r.url = std::move(url);
  r.query = std::move(query);
  return r;
}

HttpRequest HttpRequest::post(std::string url, HttpBody body) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.body = std::move(body);
  return r;
}

HttpRequest& HttpRequest::header(std::string name, std::string value) {
  headers.set(std::move(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::json(nlohmann::json value) {
  body = std::move(value);
  return *this;
}

HttpRequest& HttpRequest::form(FormFields fields) {
  body = std::move(fields);
  return *this;
}

HttpRequest& HttpRequest::bytes(std::string data, std::string contentType) {
  body = RawBody{std::move(data), std::move(contentType)};
  return *this;
}

bool HttpRequest::extraFlag(const std::string& key) const {
  auto it = extras.find(key);
  // A missing key or a non-boolean value, such as 1 or "true", counts as false instead of
  // throwing.
  return it != extras.end() && it->second.is_boolean() && it->second.get<bool>();
}

bool HttpRequest::isAccepted(int status) const {
  if (validateStatus) return validateStatus(status);
  return status >= 200 && status < 300;
}

std::string encodeQuery(const QueryParams& params) {
  std::string out;
  for (const auto& [k, v] : params) {
    if (!out.empty()) out.push_back('&');
    out += percentEncode(k);
    out.push_back('=');
    out += percentEncode(v);
  }
  return out;
}

std::string appendQuery(std::string url, const QueryParams& params) {
  if (params.empty()) return url;
  std::string fragment;
  // The fragment is cut off first so that parameters land before it: b=2 added to "/p?a=1#top"
  // gives "/p?a=1&b=2#top".
  if (auto hash = url.find('#'); hash != std::string::npos) {
    fragment = url.substr(hash);
    url.resize(hash);
  }
  const auto q = url.find('?');
  if (q == std::string::npos) {
    url.push_back('?');
  } else if (q + 1 != url.size() && url.back() != '&') {
    url.push_back('&');
  }
  url += encodeQuery(params);
  return url + fragment;
}

bool isAbsoluteUrl(std::string_view url) {
  auto startsWithNoCase = [&](std::string_view prefix) {
    return url.size() >= prefix.size() &&
           HttpHeaders::sameName(url.substr(0, prefix.size()), prefix);
  };
  // Other schemes count as relative, so HttpClient::prepared puts the base address in front of
  // them.
  return startsWithNoCase("http://") || startsWithNoCase("https://");
}

}  // namespace ombrix::http
