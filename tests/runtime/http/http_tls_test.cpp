/*
 * Checks certificate handling against a loopback TLS server whose certificate names panel.example,
 * localhost and 127.0.0.1. The fixture creates the identity and starts the server with it, and
 * panelRequest builds a request that should pass. Each test then keeps that request or changes one
 * part of it, such as the authority file or the host name.
 */
#include <gtest/gtest.h>

#include "fixtures/test_http_server.h"
#include "fixtures/tls_identity.h"
#include "runtime/http/http_client.h"
#include "runtime/http/http_test_helpers.h"
#include "support/test_support.h"

namespace ombrix::http {
namespace {

using test::Reply;
using test::TestHttpServer;
using testing::expectFailure;

class HttpTls : public ::testing::Test {
 protected:
  static TestHttpServer::Options tlsOptions(const test::TempDir& dir) {
    TestHttpServer::Options options;
    options.tls =
        test::TlsIdentity::create(dir.path(), {"panel.example", "localhost", "127.0.0.1"});
    return options;
  }
  // The order of these members matters: the directory must exist before the identity is created in
  // it, and the server must be running before its port is read.
  test::TempDir dir_;
  TestHttpServer server_{tlsOptions(dir_)};
  HttpClient client_;
  std::string port_ = std::to_string(server_.port());

  HttpRequest panelRequest() {
    HttpRequest request = HttpRequest::get("https://panel.example:" + port_ + "/secure");
    request.resolve = {"panel.example:" + port_ + ":127.0.0.1"};
    request.caFile = dir_ / "ca.pem";
    return request;
  }
};

TEST_F(HttpTls, TrustsThePrivateAuthorityAndSendsTheServerName) {
  server_.on("GET", "/secure", Reply::json({{"tls", true}}));
  const HttpResponse response = test::await(client_.send(panelRequest()));
  EXPECT_EQ(response.json()["tls"], true);
  const auto seen = server_.requests("/secure");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].tls);
  // The name sent in the TLS handshake comes from the URL, not from the address the connection was
  // steered to.
  EXPECT_EQ(seen[0].serverName, "panel.example");
  EXPECT_EQ(seen[0].header("Host"), "panel.example:" + port_);

  // By address: the certificate names 127.0.0.1 too.
  HttpRequest byAddress = HttpRequest::get(server_.url("/secure"));
  byAddress.caFile = dir_ / "ca.pem";
  EXPECT_EQ(test::await(client_.send(byAddress)).status, 200);
}

TEST_F(HttpTls, UnknownAuthorityOrWrongNameIsABadCertificate) {
  server_.on("GET", "/secure", Reply::text("x"));
  HttpRequest untrusted = panelRequest();
  // Without the private authority file, nothing vouches for the server's certificate.
  untrusted.caFile.reset();
  EXPECT_EQ(expectFailure(client_, untrusted).kind(), HttpErrorKind::badCertificate);

  // Here the authority is trusted, but the certificate does not name other.example, so the host
  // name check alone must refuse it.
  HttpRequest wrongName = HttpRequest::get("https://other.example:" + port_ + "/secure");
  wrongName.resolve = {"other.example:" + port_ + ":127.0.0.1"};
  wrongName.caFile = dir_ / "ca.pem";
  EXPECT_EQ(expectFailure(client_, wrongName).kind(), HttpErrorKind::badCertificate);

  // Tests may switch verification off.
  untrusted.verifyTls = false;
  EXPECT_EQ(test::await(client_.send(untrusted)).body, "x");
}

}  // namespace
}  // namespace ombrix::http
