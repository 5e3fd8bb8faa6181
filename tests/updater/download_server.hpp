#pragma once
// The local HTTP and HTTPS server of the download tests (download_server.py),
// with a self-signed certificate made for the run, and the body it serves.
#include <curl/curl.h>
#include <openssl/evp.h>
#include <signal.h>
#include <stdio.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/test_env.hpp"

namespace velk::testing {

// The bytes /file/...?seed=S serves: byte i is (i + S) % 251.
inline std::string served_body(std::size_t size, std::size_t seed = 0) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i + seed) % 251);
  return out;
}

inline std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0xf]);
  }
  return out;
}

class DownloadServer {
 public:
  // Starts the server; ok() tells whether it runs.
  DownloadServer() {
    cert_ = (dir_ / "cert.pem").string();
    std::string key = (dir_ / "key.pem").string();
    std::string make_cert =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
        "/CN=localhost "
        "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
        key + "' -out '" + cert_ + "' >/dev/null 2>&1";
    if (std::system(make_cert.c_str()) != 0) return;
    std::string command = "exec python3 '" VELK_SOURCE_DIR "/tests/updater/download_server.py' --cert '" +
                          cert_ + "' --key '" + key + "'";
    pipe_ = ::popen(command.c_str(), "r");
    if (pipe_ == nullptr) return;
    long pid = 0;
    if (std::fscanf(pipe_, "%ld %d %d", &pid, &http_port_, &https_port_) == 3) pid_ = static_cast<pid_t>(pid);
  }
  ~DownloadServer() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    if (pipe_ != nullptr) ::pclose(pipe_);
  }
  DownloadServer(const DownloadServer&) = delete;
  DownloadServer& operator=(const DownloadServer&) = delete;

  bool ok() const { return pid_ > 0; }
  // How many downloads and redirects the server has answered so far.
  int requests() const {
    auto body = get("/requests");
    return body ? std::stoi(*body) : -1;
  }
  // Lets the bodies held under the key (&hold=KEY) go on.
  void release(const std::string& key) const { get("/release?hold=" + key); }
  const std::string& ca_file() const { return cert_; }
  // Addresses of a path on each port, by IP address or by name.
  std::string http(const std::string& path, const char* host = "127.0.0.1") const {
    return "http://" + std::string(host) + ":" + std::to_string(http_port_) + path;
  }
  std::string https(const std::string& path, const char* host = "127.0.0.1") const {
    return "https://" + std::string(host) + ":" + std::to_string(https_port_) + path;
  }

 private:
  // The body of a GET of a path on the plain port, or nullopt.
  std::optional<std::string> get(const std::string& path) const {
    std::string body;
    CURL* c = curl_easy_init();
    std::string url = http(path);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
          static_cast<std::string*>(u)->append(d, s * n);
          return s * n;
        });
    CURLcode rc = curl_easy_perform(c);
    curl_easy_cleanup(c);
    if (rc != CURLE_OK) return std::nullopt;
    return body;
  }

  TempDir dir_;
  std::string cert_;
  FILE* pipe_ = nullptr;
  pid_t pid_ = 0;
  int http_port_ = 0;
  int https_port_ = 0;
};

}  // namespace velk::testing
