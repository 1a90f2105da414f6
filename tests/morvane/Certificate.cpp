/*
 * Makes a P-256 key and a certificate signed with that same key, and writes both as PEM files
 * through OpenSSL. The steps form a chain on one flag: a step runs if those before it succeeded,
 * so a failure at any point ends in one test failure and empty names. The signature covers the
 * contents, so signing comes after the fields and extensions are set.
 */
#include "tests/morvane/Certificate.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace morvane::test {

namespace {

// The function that frees the object is part of the type, so the pointers below need no deleter
// argument.
template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};

using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;

// The certificate is given as both issuer and subject because it signs itself. X509_add_ext stores
// a copy, so the extension is freed here whether or not it was added.
bool AddExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) return false;
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

bool WritePem(const std::string& path, const std::function<int(FILE*)>& write) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = write(file) == 1;
  // The file is closed even after a failed write, and buffered bytes may fail to reach the disk
  // only at this point.
  return std::fclose(file) == 0 && written;
}

}  // namespace

CertificateFiles MakeCertificate(const std::string& folder) {
  const CertificateFiles files{folder + "cert.pem", folder + "key.pem"};
  const Key key(EVP_EC_gen("P-256"));
  const Certificate certificate(X509_new());
  // X.509 counts versions from 0, so 2 means version 3, which extensions require.
  bool made = key && certificate && X509_set_version(certificate.get(), 2) == 1;
  made = made && ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1) == 1;
  made = made && X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600) != nullptr;
  made = made && X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600) != nullptr;
  // Points into the certificate, which keeps ownership.
  X509_NAME* name = certificate ? X509_get_subject_name(certificate.get()) : nullptr;
  made = made && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                            reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                            -1, 0) == 1;
  made = made && X509_set_issuer_name(certificate.get(), name) == 1;
  made = made && X509_set_pubkey(certificate.get(), key.get()) == 1;
  made = made && AddExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
  // The hash is taken over the public key, so the key has to be set before this.
  made = made && AddExtension(certificate.get(), NID_subject_key_identifier, "hash");
  made =
      made && AddExtension(certificate.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  // Returns the signature's length, not 1, on success.
  made = made && X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0;
  made = made && WritePem(files.Certificate,
                          [&](FILE* file) { return PEM_write_X509(file, certificate.get()); });
  made = made && WritePem(files.Key, [&](FILE* file) {
           return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
         });
  if (!made) {
    ADD_FAILURE() << "OpenSSL cannot make a certificate";
    return {};
  }
  return files;
}

}  // namespace morvane::test
