#pragma once
// A certificate authority made for one test, and a server certificate it signs, as PEM files:
// clients trust the authority alone (engine::net::set_extra_ca_file), so nothing but this test's
// server passes verification.
#include <string>

namespace test_support {

struct TestCa {
    std::string cert_path;  // the authority's certificate: the file a client trusts
    std::string key_path;
};

struct ServerCert {
    std::string cert_path;
    std::string key_path;
};

// Writes a new authority (P-256) under `dir`. False when OpenSSL fails.
bool make_test_ca(const std::string& dir, TestCa* out);
// Writes a certificate for `dns_name` and 127.0.0.1, signed by `ca`, and its key under `dir`.
bool make_server_cert(const TestCa& ca, const std::string& dir, const std::string& dns_name, ServerCert* out);

}  // namespace test_support
