/*
 * Builds X.509 certificates with OpenSSL and stores them with their keys as PEM files.
 * make_test_ca writes a self-signed authority; make_server_cert reads that authority back from
 * disk and signs a new certificate with it, so the authority has to be written first. Both take
 * the common fields from new_cert, then set the issuer, add extensions and sign last, since the
 * signature covers everything before it.
 */
#include "support/test_ca.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace test_support {
namespace {

bool add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // X509_add_ext stores a copy, so the extension made here is freed either way; freeing null
    // does nothing.
    const bool ok = ext && X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

X509* new_cert(EVP_PKEY* key, const std::string& common_name, long serial) {
    X509* cert = X509_new();
    if (!cert) return nullptr;
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from an hour ago until 24 hours from now, so a clock slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    // The certificate takes its own reference to the key, so the caller still has to free key.
    X509_set_pubkey(cert, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0);
    return cert;
}

bool write_pem(const std::string& cert_path, X509* cert, const std::string& key_path, EVP_PKEY* key) {
    FILE* cert_file = std::fopen(cert_path.c_str(), "w");
    FILE* key_file = std::fopen(key_path.c_str(), "w");
    // No cipher is given, so the private key is stored unencrypted and read_key needs no password.
    const bool ok = cert_file && key_file && PEM_write_X509(cert_file, cert) == 1 &&
                    PEM_write_PrivateKey(key_file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (cert_file) std::fclose(cert_file);
    if (key_file) std::fclose(key_file);
    return ok;
}

X509* read_cert(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return nullptr;
    X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    return cert;
}

EVP_PKEY* read_key(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return nullptr;
    EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    return key;
}

}  // namespace

bool make_test_ca(const std::string& dir, TestCa* out) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = key ? new_cert(key, "test authority", 1) : nullptr;
    bool ok = cert != nullptr;
    if (ok) {
        // Issuer and subject are the same name, and the key signs its own certificate: this is
        // what makes it a root.
        X509_set_issuer_name(cert, X509_get_subject_name(cert));
        ok = add_extension(cert, cert, NID_basic_constraints, "critical,CA:TRUE") &&
             add_extension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign") &&
             X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        out->cert_path = dir + "/test-ca.crt";
        out->key_path = dir + "/test-ca.key";
        ok = write_pem(out->cert_path, cert, out->key_path, key);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

bool make_server_cert(const TestCa& ca, const std::string& dir, const std::string& dns_name,
                      ServerCert* out) {
    X509* ca_cert = read_cert(ca.cert_path);
    EVP_PKEY* ca_key = read_key(ca.key_path);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = ca_cert && ca_key && key ? new_cert(key, dns_name, 2) : nullptr;
    bool ok = cert != nullptr;
    if (ok) {
        X509_set_issuer_name(cert, X509_get_subject_name(ca_cert));
        const std::string san = "DNS:" + dns_name + ",IP:127.0.0.1";
        ok = add_extension(cert, ca_cert, NID_basic_constraints, "critical,CA:FALSE") &&
             add_extension(cert, ca_cert, NID_subject_alt_name, san.c_str()) &&
             add_extension(cert, ca_cert, NID_ext_key_usage, "serverAuth") &&
             X509_sign(cert, ca_key, EVP_sha256()) > 0;
    }
    if (ok) {
        out->cert_path = dir + "/" + dns_name + ".crt";
        out->key_path = dir + "/" + dns_name + ".key";
        ok = write_pem(out->cert_path, cert, out->key_path, key);
    }
    // Reached on success and failure alike; these functions accept null for whatever was not made.
    X509_free(cert);
    X509_free(ca_cert);
    EVP_PKEY_free(ca_key);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace test_support
