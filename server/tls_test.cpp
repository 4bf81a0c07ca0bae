// With a certificate and key the server speaks HTTPS only.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <httplib.h>

#include "server/game_server.h"

namespace qm::server {
namespace {

namespace fs = std::filesystem;

// A throw-away self-signed certificate for 127.0.0.1.
void WriteCertificate(const fs::path& cert, const fs::path& key) {
  EVP_PKEY* pkey = EVP_EC_gen("P-256");
  ASSERT_NE(pkey, nullptr);
  X509* x509 = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
  X509_gmtime_adj(X509_getm_notBefore(x509), 0);
  X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
  X509_set_pubkey(x509, pkey);
  X509_NAME* name = X509_get_subject_name(x509);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(x509, name);
  X509_sign(x509, pkey, EVP_sha256());
  FILE* c = std::fopen(cert.c_str(), "wb");
  PEM_write_X509(c, x509);
  std::fclose(c);
  FILE* k = std::fopen(key.c_str(), "wb");
  PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(k);
  X509_free(x509);
  EVP_PKEY_free(pkey);
}

TEST(Tls, ServesHttpsWithTheGivenCertificate) {
  const fs::path dir = fs::temp_directory_path() / ("qm_server_tls_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  WriteCertificate(dir / "cert.pem", dir / "key.pem");
  ServerConfig config;
  config.dataDir = dir / "data";
  config.contentDir = QM_SERVER_CONTENT_DIR;
  config.tlsCertFile = (dir / "cert.pem").string();
  config.tlsKeyFile = (dir / "key.pem").string();
  config.passwordCost = PasswordCost::Minimum();
  config.log = [](std::string_view) {};
  {
    GameServer server(config);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.RootUrl().rfind("https://127.0.0.1:", 0), 0u);
    httplib::SSLClient tls("127.0.0.1", server.Port());
    tls.enable_server_certificate_verification(false);
    const auto health = tls.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    httplib::Client plain("127.0.0.1", server.Port());
    plain.set_read_timeout(2, 0);
    const auto refused = plain.Get("/health");
    EXPECT_TRUE(!refused || refused->status != 200);
  }
  config.tlsKeyFile = (dir / "missing.pem").string();
  EXPECT_THROW(GameServer{config}, std::runtime_error);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qm::server
