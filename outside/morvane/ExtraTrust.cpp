#include "outside/morvane/ExtraTrust.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <vector>

#include "platform/Exception.h"

namespace morvane {

struct ExtraTrust::Certificates {
  std::vector<X509*> List;
  ~Certificates() {
    for (X509* certificate : List) X509_free(certificate);
  }
};

namespace {

// libcurl's hook into each new TLS context (its OpenSSL back end): the
// certificates join the context's store, next to the system's. A certificate
// the store holds already is no error.
CURLcode AddToContext(CURL*, void* context, void* certificates) {
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
  for (X509* certificate : *static_cast<const std::vector<X509*>*>(certificates)) {
    X509_STORE_add_cert(store, certificate);
  }
  ERR_clear_error();
  return CURLE_OK;
}

}  // namespace

ExtraTrust::ExtraTrust(const std::string& pemFile) : FCertificates(new Certificates) {
  const auto fail = [&] {
    ERR_clear_error();
    throw pictaro::Exception(pictaro::Format("Cannot read certificates from %s", pemFile.c_str()));
  };
  FILE* file = std::fopen(pemFile.c_str(), "rb");
  if (!file) fail();
  while (X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr)) {
    FCertificates->List.push_back(certificate);
  }
  std::fclose(file);
  ERR_clear_error();
  if (FCertificates->List.empty()) fail();
}

ExtraTrust::~ExtraTrust() = default;

void ExtraTrust::ApplyTo(CURL* easy) const {
  // A libcurl built without OpenSSL refuses the hook: that fails the start of
  // the transfer rather than leaving the certificates out silently.
  const auto set = [easy](CURLoption option, auto value) {
    const CURLcode code = curl_easy_setopt(easy, option, value);
    if (code != CURLE_OK) {
      throw pictaro::Exception(pictaro::Format("libcurl: %s", curl_easy_strerror(code)));
    }
  };
  set(CURLOPT_SSL_CTX_FUNCTION, &AddToContext);
  set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&FCertificates->List));
}

}  // namespace morvane
