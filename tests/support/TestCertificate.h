/*
 * Writes a key and a matching certificate as PEM files into a given folder by running openssl, and
 * returns their two paths.
 */
#pragma once
// A throwaway self-signed certificate, by default for 127.0.0.1 and localhost, made with openssl; it is
// its own authority.

#include "tests/support/RunProgram.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace testsupport {

struct TestCertificate {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

inline TestCertificate makeTestCertificate(const std::filesystem::path& folder, const std::string& name = "test",
    const std::string& names = "DNS:localhost,IP:127.0.0.1")
{
    TestCertificate made { folder / (name + "-cert.pem"), folder / (name + "-key.pem") };
    // -nodes leaves the key without a passphrase, so a server can load it unattended. openssl does
    // not create the folder, so it must exist beforehand.
    auto run = runProgram({ "/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
        "/CN=localhost", "-addext", "subjectAltName=" + names, "-keyout", made.key.string(), "-out",
        made.certificate.string() });
    if (run.exitCode != 0)
        throw std::runtime_error("openssl could not make a test certificate: " + run.output);
    return made;
}

}
