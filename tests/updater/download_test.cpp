// The installer download against a local HTTP and HTTPS server.
#include "updater/download.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "log/log.hpp"
#include "support/app_fixture.hpp"
#include "updater/download_server.hpp"
#include "updater/updater_commands.hpp"
#include "updater/updates_folder.hpp"

namespace velk::updater {
namespace {

using namespace std::chrono_literals;
using velk::testing::DownloadServer;
using velk::testing::read_file;
using velk::testing::served_body;
using velk::testing::sha256_hex;
using velk::testing::TempDir;
using velk::testing::write_file;

// The body size in most cases; "body above the expected size" reads 299999 from it, and the https
// URLs spell out size=300000, so the three must agree.
constexpr std::size_t kSize = 300'000;

// Lets cases pass a digest in capitals and check that the download accepts one given that way.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// One server per suite, started in SetUpTestSuite, serves every test, so tests compare
// server_->requests() before and after a call rather than with a fixed count; each test gets its
// own TempDir and event list.
class Download : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new DownloadServer(); }
  static void TearDownTestSuite() { delete server_; }
  // A server that did not start fails every test here with one clear message, not a string of
  // connection errors.
  void SetUp() override { ASSERT_TRUE(server_->ok()) << "the local download server did not start"; }

  struct Event {
    Json payload;
    std::chrono::steady_clock::time_point at;  // by the test's clock
  };

  // scale: how much faster than real time the download's clock runs.
  DownloadContext context(double scale = 1.0) {
    // Each call builds a fresh context whose clock starts at zero scaled time, so pacing in one
    // download never depends on an earlier one.
    DownloadContext c;
    // The directory is created only when the download asks for it, and every request is counted,
    // so tests can prove that refused arguments never reached the disk.
    c.updates_dir = [this]() -> Result<std::filesystem::path> {
      ++updates_dir_calls_;
      std::filesystem::create_directories(updates());
      return updates();
    };
    const auto t0 = std::chrono::steady_clock::now();
    // The download's clock is t0 plus the real time since t0 times scale: with scale 25, 40 ms of
    // real time reads as 1000 ms.
    c.now = [t0, scale] {
      auto real = std::chrono::steady_clock::now() - t0;
      return t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(real * scale);
    };
    // Stamps each event with a copy of the same scaled clock, so gaps between events are measured
    // in the download's own time and compare directly with kProgressInterval.
    c.emit_progress = [this, now = c.now](const Json& p) {
      std::lock_guard lk(mu_);
      events_.push_back({p, now()});
    };
    // Plain http is accepted only from this host, which is why the same server named as localhost
    // is refused below.
    c.fetch.http_host = "127.0.0.1";
    // Trusts the self-signed certificate made for this run; CertificatesAreVerified resets it to
    // show the connection fails without it.
    c.fetch.ca_file = server_->ca_file();
    return c;
  }

  // Returns a copy under the lock, because a download on another thread may still be appending
  // events.
  std::vector<Event> events() {
    std::lock_guard lk(mu_);
    return events_;
  }
  std::filesystem::path updates() const { return dir_ / "updates"; }
  // query must start with '&', since it follows size=N in the same query string.
  std::string file_url(std::size_t size, const std::string& query = "") const {
    return server_->http("/file/VELK.dmg?size=" + std::to_string(size) + query);
  }

  static DownloadServer* server_;
  TempDir dir_;
  // Keeps a proxy set in the environment from taking the requests meant for the local server.
  velk::testing::ScopedEnv env_{"no_proxy", std::string("127.0.0.1,localhost")};
  std::atomic<int> updates_dir_calls_ = 0;  // two downloads may run at once
  std::mutex mu_;
  std::vector<Event> events_;
};

DownloadServer* Download::server_ = nullptr;

// Every case must fail with its exact message and leave no trace: the updates directory is never
// requested or created, the server sees no request and no progress event is emitted.
TEST_F(Download, RefusesBadArgumentsBeforeAnyNetworkOrDiskAccess) {
  const std::string good = sha256_hex(served_body(10));
  struct Case {
    std::string name;
    std::string url;
    std::string sha;
    std::string error;
  };
  const std::string url = file_url(10);
  // One byte over the 128-byte name that the next test accepts.
  const std::string long_name(129, 'a');
  const Case cases[] = {
      {".VELK.dmg", url, good, "Rejected unsafe installer file name: .VELK.dmg"},
      {"a/VELK.dmg", url, good, "Rejected unsafe installer file name: a/VELK.dmg"},
      {"a\\VELK.dmg", url, good, "Rejected unsafe installer file name: a\\VELK.dmg"},
      {"VELK..dmg", url, good, "Rejected unsafe installer file name: VELK..dmg"},
      {long_name, url, good, "Rejected unsafe installer file name: " + long_name},
      {"VELK.dmg", "HTTPS://127.0.0.1/VELK.dmg", good, "Rejected unsafe download URL"},
      {"VELK.dmg", "ftp://127.0.0.1/VELK.dmg", good, "Rejected unsafe download URL"},
      {"VELK.dmg", " " + url, good, "Rejected unsafe download URL"},
      // Plain http only from the configured server's host.
      {"VELK.dmg", server_->http("/file/VELK.dmg?size=10", "localhost"), good,
       "Rejected unsafe download URL"},
      {"VELK.dmg", url, good.substr(1), "Rejected expected SHA-256 digest: it must be 64 hexadecimal digits"},
      {"VELK.dmg", url, "", "Rejected expected SHA-256 digest: it must be 64 hexadecimal digits"},
      {"VELK.dmg", url, std::string(63, 'a') + "z",
       "Rejected expected SHA-256 digest: it must be 64 hexadecimal digits"},
  };
  const int before = server_->requests();
  auto ctx = context();
  for (const auto& c : cases) {
    auto r = download_installer(ctx, {c.name, c.url, c.sha, 10});
    ASSERT_FALSE(r.ok()) << c.name << " " << c.url;
    EXPECT_EQ(r.error(), c.error);
  }
  // Only calls after these cases ran, so it counts updates_dir calls from the whole table.
  EXPECT_EQ(updates_dir_calls_.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(updates()));
  EXPECT_EQ(server_->requests(), before);
  EXPECT_TRUE(events().empty());
}

// What a download leaves in the updates directory.
enum class Left { Nothing, Part, Installer };

// Default left is Nothing, and with prefix false the error must match in full.
struct Outcome {
  std::string reply;    // the installer path on success, else the error
  bool prefix = false;  // the reply only starts with this text
  Left left = Left::Nothing;
};

// Each case starts from an empty updates directory and checks both the reply and which of the part
// file, installer and sidecar remain. The https case gives the digest in capitals with a newline;
// an expected size is an upper bound, with 0 meaning none; a cut body with a content length keeps
// its part file, while one without a length passes as complete and fails the digest.
TEST_F(Download, RepliesAndLeavesFilesAsEachResponseDeserves) {
  const std::string body = served_body(kSize);
  const std::string sha = sha256_hex(body);
  // 124 'v' plus ".dmg" is exactly 128 bytes, the longest name accepted.
  const std::string name128 = std::string(124, 'v') + ".dmg";
  struct Case {
    const char* what;
    std::string name;
    std::string url;
    std::string sha;
    std::uint64_t expected_size;
    Outcome want;
    // Long enough that only the two cases that set 1s can time out.
    std::chrono::milliseconds timeout = 600s;
  };
  // An empty reply marks success, since every error case names its message.
  const std::string ok = "";  // success: the reply is the installer's path
  const Case cases[] = {
      {"with content length", "VELK.dmg", file_url(kSize), sha, kSize, {ok, false, Left::Installer}},
      {"without content length",
       "VELK.dmg",
       file_url(kSize, "&nolength=1"),
       sha,
       0,
       {ok, false, Left::Installer}},
      {"https",
       "VELK.dmg",
       server_->https("/file/VELK.dmg?size=300000", "localhost"),
       upper(sha) + "\n",
       kSize,
       {ok, false, Left::Installer}},
      {"a 128-byte name", name128, file_url(kSize), sha, kSize, {ok, false, Left::Installer}},
      {"expected size of exactly 2 GiB",
       "VELK.dmg",
       file_url(kSize),
       sha,
       kMaxInstallerSize,
       {ok, false, Left::Installer}},
      {"slow body in small pieces",
       "VELK.dmg",
       file_url(kSize, "&chunk=50000&delay_ms=30"),
       sha,
       kSize,
       {ok, false, Left::Installer}},
      {"expected size above 2 GiB",
       "VELK.dmg",
       file_url(kSize),
       sha,
       kMaxInstallerSize + 1,
       {"Installer size looks invalid, refusing download"}},
      {"wrong digest",
       "VELK.dmg",
       file_url(kSize),
       sha256_hex("other"),
       kSize,
       {"Downloaded installer failed integrity check (SHA-256 mismatch). Deleted."}},
      {"not found",
       "VELK.dmg",
       file_url(kSize, "&status=404"),
       sha,
       kSize,
       {"Download failed (HTTP 404 Not Found)"}},
      {"server error",
       "VELK.dmg",
       file_url(kSize, "&status=503"),
       sha,
       kSize,
       {"Download failed (HTTP 503 Service Unavailable)"}},
      {"cut off",
       "VELK.dmg",
       file_url(kSize, "&cut=100000"),
       sha,
       kSize,
       {"Download interrupted: Transferred a partial file", true, Left::Part}},
      {"cut off without content length",
       "VELK.dmg",
       file_url(kSize, "&cut=100000&nolength=1"),
       sha,
       kSize,
       {"Downloaded installer failed integrity check (SHA-256 mismatch). Deleted."}},
      {"body above the expected size",
       "VELK.dmg",
       file_url(kSize, "&nolength=1"),
       sha,
       kSize - 1,
       {"Download interrupted: the server sent more than the 299999 bytes announced; the partial file was "
        "deleted"}},
      {"content length above the expected size",
       "VELK.dmg",
       file_url(kSize),
       sha,
       1000,
       {"Download interrupted: the server sent more than the 1000 bytes announced; the partial file was "
        "deleted"}},
      {"headers too late",
       "VELK.dmg",
       file_url(kSize, "&headers_delay_ms=3000"),
       sha,
       kSize,
       {"Download request failed: Timeout was reached", true},
       1s},
      {"body too slow",
       "VELK.dmg",
       file_url(kSize, "&chunk=1000&delay_ms=200"),
       sha,
       kSize,
       {"Download interrupted: Timeout was reached", true, Left::Part},
       1s},
      {"nothing listening",
       "VELK.dmg",
       "http://127.0.0.1:1/VELK.dmg",
       sha,
       kSize,
       {"Download request failed: Couldn't connect to server", true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left, so the file checks below judge this case alone.
    std::filesystem::remove_all(updates());
    auto ctx = context();
    ctx.fetch.timeout = c.timeout;
    auto r = download_installer(ctx, {c.name, c.url, c.sha, c.expected_size});
    const auto installer = updates() / c.name;
    // Empty means success, and the reply must then be the installer's full path.
    if (c.want.reply.empty()) {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(r.value(), installer.string());
    } else {
      ASSERT_FALSE(r.ok());
      if (c.want.prefix) EXPECT_TRUE(r.error().starts_with(c.want.reply)) << r.error();
      else EXPECT_EQ(r.error(), c.want.reply);
    }
    // A part file is left only by Left::Part cases; installer and sidecar appear together or not
    // at all.
    EXPECT_EQ(std::filesystem::exists(installer.string() + ".part"), c.want.left == Left::Part);
    EXPECT_EQ(std::filesystem::exists(installer), c.want.left == Left::Installer);
    EXPECT_EQ(std::filesystem::exists(installer.string() + ".expected_sha256"),
              c.want.left == Left::Installer);
    if (c.want.left == Left::Installer) {
      // EXPECT_TRUE with == keeps a mismatch from printing both 300000-byte bodies.
      EXPECT_TRUE(read_file(installer) == body);
      // The sidecar holds the digest as given minus trailing whitespace, with case kept: for the
      // https case it is upper(sha) without the "\n".
      std::string sidecar = c.sha;
      while (!sidecar.empty() && std::isspace(static_cast<unsigned char>(sidecar.back()))) sidecar.pop_back();
      EXPECT_EQ(read_file(installer.string() + ".expected_sha256"), sidecar);
    }
  }
}

// A directory holding a file stands where the part file or the final installer must go, so
// creating or renaming onto it fails with EISDIR (os error 21), and neither case may leave a
// sidecar behind.
TEST_F(Download, ReportsFilesThatCannotBeWritten) {
  const std::string body = served_body(1000);
  struct Case {
    const char* what;
    std::filesystem::path in_the_way;  // a folder (holding a file) where a file must go
    std::string error;
  };
  const Case cases[] = {
      {"part file", updates() / "VELK.dmg.part",
       "Could not create download file: Is a directory (os error 21)"},
      {"installer", updates() / "VELK.dmg", "Could not finalize download: Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(updates());
    // Builds the directory in the way, with a file inside it, before the download starts.
    write_file(c.in_the_way / "keep", "x");
    auto r = download_installer(context(), {"VELK.dmg", file_url(1000), sha256_hex(body), 1000});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
    EXPECT_FALSE(std::filesystem::exists(updates() / "VELK.dmg.expected_sha256"));
  }
}

TEST_F(Download, ReportsAWriteThatFails) {
  // Files of this process may not grow beyond 4 KiB while the body arrives,
  // so writing the part file fails part way.
  const std::string body = served_body(100'000);
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // SIGXFSZ would end the process by default; ignored, a write past the limit instead fails with
  // EFBIG (os error 27).
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit covers the whole process, so it is lifted right after the call, before any ASSERT
  // could return early and leave it on for later tests.
  auto r = download_installer(context(), {"VELK.dmg", file_url(100'000), sha256_hex(body), 100'000});
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Could not write download: File too large (os error 27)");
  // After this failure the part file stays, incomplete, like the cut-off case; the installer never
  // appears.
  EXPECT_TRUE(std::filesystem::exists(updates() / "VELK.dmg.part"))
      << "kept, incomplete, as after any failure";
  EXPECT_FALSE(std::filesystem::exists(updates() / "VELK.dmg"));
}

// Without the run's certificate authority the TLS handshake must fail, and it fails before any
// part file is created.
TEST_F(Download, CertificatesAreVerified) {
  auto ctx = context();
  ctx.fetch.ca_file.reset();  // the test's own authority is not trusted
  std::string sha = sha256_hex(served_body(10));
  // The localhost name matches the certificate's subjectAltName, so the failure comes from the
  // untrusted issuer, not a name mismatch.
  auto r =
      download_installer(ctx, {"VELK.dmg", server_->https("/file/VELK.dmg?size=10", "localhost"), sha, 10});
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().starts_with("Download request failed: SSL peer certificate")) << r.error();
  EXPECT_FALSE(std::filesystem::exists(updates() / "VELK.dmg.part"));
}

// Allowed: http to https, https to https, and http to http on the configured host. Refused: any
// move down to http, http to another host and other schemes. Refused redirects leave no part file
// behind.
TEST_F(Download, FollowsOnlySafeRedirects) {
  const std::string body = served_body(kSize);
  const std::string sha = sha256_hex(body);
  // Percent-encodes every byte that is not a letter or digit, so ':' becomes %3A and '/' %2F, and
  // the whole target travels as one query value.
  auto redirect = [&](const std::string& base, const std::string& to) {
    std::string encoded;
    for (char ch : to) {
      if (std::isalnum(static_cast<unsigned char>(ch))) encoded += ch;
      else {
        char buf[4];
        // Four bytes fit "%XX" and its terminator.
        std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(ch));
        encoded += buf;
      }
    }
    return base + "/redirect?to=" + encoded;
  };
  const std::string http_file = file_url(kSize);
  const std::string https_file = server_->https("/file/VELK.dmg?size=300000", "localhost");
  const std::string refused = "Download request failed: redirect to an address that is not allowed";
  std::string chain = http_file;
  // Eleven redirect hops wrap the file URL, one more than the download allows.
  for (int i = 0; i < 11; ++i) chain = redirect(server_->http(""), chain);
  struct Case {
    const char* what;
    std::string url;
    std::string error;  // empty: downloaded
  };
  const Case cases[] = {
      {"http to https", redirect(server_->http(""), https_file), ""},
      {"https to https", redirect(server_->https("", "localhost"), https_file), ""},
      {"http to http on the server's host", redirect(server_->http(""), http_file), ""},
      {"https to http", redirect(server_->https("", "localhost"), http_file), refused},
      {"http to http on another host",
       redirect(server_->http(""), server_->http("/file/x?size=1", "localhost")), refused},
      {"to another scheme", redirect(server_->http(""), "ftp://127.0.0.1/VELK.dmg"), refused},
      {"eleven redirects", chain, "Download request failed: Number of redirects hit maximum amount"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(updates());
    const int before = server_->requests();
    auto r = download_installer(context(), {"VELK.dmg", c.url, sha, kSize});
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_TRUE(read_file(updates() / "VELK.dmg") == body);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.error);
      // A refused redirect stops the download before any body is written.
      EXPECT_FALSE(std::filesystem::exists(updates() / "VELK.dmg.part"));
    }
    // Only the https redirect itself is counted; one extra request shows the http target was never
    // fetched.
    if (std::string(c.what) == "https to http") {
      EXPECT_EQ(server_->requests(), before + 1);  // never asked over http
    }
  }
}

// A cached installer whose digest matches is returned without any request or progress event. The
// digest is matched regardless of case and trailing newline, and the expected size above
// kMaxInstallerSize is not checked on reuse.
TEST_F(Download, ReusesACachedCopyThatStillMatches) {
  const std::string body = served_body(1000);
  std::filesystem::create_directories(updates());
  write_file(updates() / "VELK.dmg", body);
  log::Capture cap;
  const int before = server_->requests();
  // Upper-case digest with a trailing newline, and a size above 2 GiB.
  auto r = download_installer(
      context(), {"VELK.dmg", file_url(1000), upper(sha256_hex(body)) + "\n", kMaxInstallerSize + 1});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), (updates() / "VELK.dmg").string());
  EXPECT_EQ(server_->requests(), before);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(cap.with_message("[updater] Reusing cached installer VELK.dmg").size(), 1u);

  // A copy that no longer matches is deleted and downloaded again.
  write_file(updates() / "VELK.dmg", "damaged");
  // The stale part file is larger than the whole body, so the new download must start it afresh
  // rather than append, and it must be gone once the installer is in place.
  write_file(updates() / "VELK.dmg.part", std::string(5000, 'x'));  // left by an earlier failure
  // This time the cached copy is damaged, so it is deleted and downloaded again: one more request
  // and the exact body.
  r = download_installer(context(), {"VELK.dmg", file_url(1000), sha256_hex(body), 1000});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(read_file(updates() / "VELK.dmg") == body);
  EXPECT_EQ(server_->requests(), before + 1);
  EXPECT_EQ(cap.with_message("[updater] Cached copy failed verification, re-downloading").size(), 1u);
  EXPECT_EQ(cap.with_message("[updater] Downloaded + verified VELK.dmg (1000 bytes)").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(updates() / "VELK.dmg.part"));
}

// In each case the sidecar is rewritten to the digest as given, capitals kept and the newline
// dropped, whatever it held before, and read_expected_hash reads back the same text.
TEST_F(Download, AReusedCopyHasItsSidecarWrittenAgain) {
  // The launch refuses an installer without a recorded digest, so a copy
  // reused without one could never be installed.
  const std::string body = served_body(1000);
  const std::string expected = upper(sha256_hex(body));
  struct Case {
    const char* what;
    std::optional<std::string> sidecar;  // before the reuse; nullopt: none
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"empty", ""},
      {"of another installer", sha256_hex("other")},
      {"already right", expected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(updates());
    std::filesystem::create_directories(updates());
    write_file(updates() / "VELK.dmg", body);
    // With nullopt no sidecar is written, so the "missing" case starts without one.
    if (c.sidecar) write_file(updates() / "VELK.dmg.expected_sha256", *c.sidecar);
    const int before = server_->requests();
    auto r = download_installer(context(), {"VELK.dmg", file_url(1000), expected + "\n", 1000});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(server_->requests(), before) << "reused, not downloaded";
    EXPECT_EQ(read_file(updates() / "VELK.dmg.expected_sha256"), expected);
    EXPECT_EQ(read_expected_hash(updates(), "VELK.dmg"), expected);
  }

  // A copy that fails verification goes with its sidecar: when the new
  // download fails, nothing vouches for a file that is not there.
  std::filesystem::remove_all(updates());
  // The damaged copy is verified and fails; the 503 download then fails too, and both the copy and
  // its sidecar must be gone.
  std::filesystem::create_directories(updates());
  write_file(updates() / "VELK.dmg", "damaged");
  write_file(updates() / "VELK.dmg.expected_sha256", expected);
  auto r = download_installer(context(), {"VELK.dmg", file_url(1000, "&status=503"), expected, 1000});
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(std::filesystem::exists(updates() / "VELK.dmg"));
  EXPECT_FALSE(std::filesystem::exists(updates() / "VELK.dmg.expected_sha256"));
}

// Each case starts the first download on a thread, waits until its part file holds the bytes of
// c.started, runs the second to completion, then releases the first's body. The first must then
// fail with the "stopped" error and log once, and the installer and sidecar must be the second's.
TEST_F(Download, ANewerDownloadOfTheSameFileReplacesTheRunningOne) {
  // The first download is still under way (held by the server part way, or
  // receiving slowly) when a second one of the same file, with other
  // content, starts. The first stops and deletes its own part file; the
  // second ends with its own installer and sidecar, which the first never
  // touches again, even once the server lets its body go on.
  const std::string first_body = served_body(kSize);
  const std::string second_body = served_body(kSize, 7);
  const std::string stopped = "Download stopped: a newer download of the same installer replaced it";
  struct Case {
    const char* what;
    std::string hold;  // the server holds the first body under this key
    std::string query;
    // For the slow case this is one 2000-byte piece, enough to show the body has begun.
    std::uintmax_t started;  // bytes in the part file once the first is under way
  };
  const Case cases[] = {
      {"held part way", "held", "&hold_at=100000", 100'000},
      {"receiving slowly", "slow", "&hold_at=290000&chunk=2000&delay_ms=200", 2'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(updates());
    log::Capture cap;
    const auto part = updates() / "VELK.dmg.part";
    // Written by the thread and read only after join, which orders the two.
    std::optional<Result<std::string>> first;
    std::thread running([&] {
      first = download_installer(context(), {"VELK.dmg", file_url(kSize, "&hold=" + c.hold + c.query),
                                             sha256_hex(first_body), kSize});
    });
    // Until the first has written what the server sent so far.
    for (int i = 0; i < 6000; ++i) {
      std::error_code ec;
      // file_size reports uintmax_t(-1) on error, which passes the size test, so !ec is needed
      // while the part file does not exist yet; 6000 tries of 10 ms bound the wait at about a
      // minute.
      if (std::filesystem::file_size(part, ec) >= c.started && !ec) break;
      std::this_thread::sleep_for(10ms);
    }
    auto second = download_installer(
        context(), {"VELK.dmg", file_url(kSize, "&seed=7"), sha256_hex(second_body), kSize});
    // Release comes after the second download has finished, so the first resumes only once it has
    // been replaced.
    server_->release(c.hold);
    running.join();

    ASSERT_TRUE(second.ok()) << second.error();
    ASSERT_TRUE(first.has_value());
    ASSERT_FALSE(first->ok());
    EXPECT_EQ(first->error(), stopped);
    EXPECT_EQ(second.value(), (updates() / "VELK.dmg").string());
    EXPECT_TRUE(read_file(updates() / "VELK.dmg") == second_body);
    EXPECT_EQ(read_file(updates() / "VELK.dmg.expected_sha256"), sha256_hex(second_body));
    EXPECT_FALSE(std::filesystem::exists(part));
    EXPECT_EQ(cap.with_message("[updater] Download of VELK.dmg stopped: a newer download replaced it").size(),
              1u);
    EXPECT_EQ(cap.with_message("[updater] Downloaded + verified VELK.dmg (300000 bytes)").size(), 1u);
  }
}

// The body arrives within one pacing interval, so only the final event appears, with downloaded
// and total both the body size, even when no size was expected or announced.
TEST_F(Download, AShortDownloadReportsOnlyTheFinalProgress) {
  const std::string body = served_body(kSize);
  for (const char* query : {"", "&nolength=1"}) {
    SCOPED_TRACE(query);
    std::filesystem::remove_all(updates());
    {
      std::lock_guard lk(mu_);
      events_.clear();
    }
    // An expected size of 0 means none was announced, and it is accepted.
    auto r = download_installer(context(), {"VELK.dmg", file_url(kSize, query), sha256_hex(body), 0});
    ASSERT_TRUE(r.ok()) << r.error();
    auto ev = events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].payload, download_progress("VELK.dmg", kSize, kSize));
  }
}

// Total comes from the content length or, without one, the expected size, and is 0 when neither
// exists. Downloaded grows in every event but stays below the size until the last one, which
// always reports size of size.
TEST_F(Download, ProgressIsPacedByTheClock) {
  // Ten pieces 40 ms apart; the download's clock runs 25 times faster, so a
  // second passes between pieces and nearly every piece is reported.
  const std::size_t size = 10 * 20'000;
  const std::string sha = sha256_hex(served_body(size));
  struct Case {
    const char* query;
    std::uint64_t expected_size;
    std::uint64_t total;  // in every event but the last
  };
  const Case cases[] = {
      {"&chunk=20000&delay_ms=40", size, size},
      {"&chunk=20000&delay_ms=40&nolength=1", size, size},
      {"&chunk=20000&delay_ms=40&nolength=1", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.query) + " expected " + std::to_string(c.expected_size));
    std::filesystem::remove_all(updates());
    {
      std::lock_guard lk(mu_);
      events_.clear();
    }
    auto r = download_installer(context(25.0), {"VELK.dmg", file_url(size, c.query), sha, c.expected_size});
    ASSERT_TRUE(r.ok()) << r.error();
    auto ev = events();
    // At most ten piece events plus the final one, and at least four.
    ASSERT_GE(ev.size(), 4u);
    ASSERT_LE(ev.size(), 11u);
    std::uint64_t last = 0;
    // Stops before the last event, which is checked on its own below.
    for (std::size_t i = 0; i + 1 < ev.size(); ++i) {
      EXPECT_EQ(ev[i].payload["file_name"], "VELK.dmg");
      EXPECT_EQ(ev[i].payload["total"], c.total);
      std::uint64_t downloaded = ev[i].payload["downloaded"];
      EXPECT_GT(downloaded, last);
      EXPECT_LT(downloaded, size);
      last = downloaded;
      if (i > 0) {
        // Both stamps come from the scaled clock, so the gap is in the download's time.
        EXPECT_GE(ev[i].at - ev[i - 1].at, kProgressInterval);
      }
    }
    EXPECT_EQ(ev.back().payload, download_progress("VELK.dmg", size, size));
  }
  // The same download by the real clock: less than 250 ms between pieces, so
  // far fewer reports.
  std::filesystem::remove_all(updates());
  {
    std::lock_guard lk(mu_);
    events_.clear();
  }
  // By the real clock ten pieces 40 ms apart span about 400 ms, so only one or two pieces pass the
  // 250 ms pacing before the final event.
  auto r = download_installer(context(), {"VELK.dmg", file_url(size, "&chunk=20000&delay_ms=40"), sha, size});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_LE(events().size(), 3u);
}

// The command as the interface calls it: arguments, the configured server's
// host, the updates directory in the cache directory and the events.
class DownloadCommand : public velk::testing::AppFixture {
 protected:
  static void SetUpTestSuite() { server_ = new DownloadServer(); }
  static void TearDownTestSuite() { delete server_; }
  // Points a platform at home/cache and builds an app over it, so the command resolves its updates
  // directory under that cache.
  DownloadCommand()
      : platform_with_cache_(home_.config_dir(), home_.path() / "cache"),
        app_with_cache_(platform_with_cache_, runtime_) {}
  void SetUp() override {
    ASSERT_TRUE(server_->ok());
    app_setup(app_with_cache_, std::nullopt);
  }
  static DownloadServer* server_;
  velk::testing::ScopedEnv proxy_{"no_proxy", std::string("127.0.0.1,localhost")};
  HeadlessPlatform platform_with_cache_;
  App app_with_cache_;
};
DownloadServer* DownloadCommand::server_ = nullptr;

// The command takes camelCase arguments, downloads into cache/updates and emits one
// UPDATE_DOWNLOAD_PROGRESS event, equal to download_progress for the full size.
TEST_F(DownloadCommand, DownloadsIntoTheCacheDirectoryAndEmitsProgress) {
  const std::string body = served_body(5000);
  auto reply = invoke_and_wait(app_with_cache_, "download_update",
                               {{"fileName", "VELK.dmg"},
                                {"downloadUrl", server_->http("/file/VELK.dmg?size=5000")},
                                {"expectedSha256", sha256_hex(body)},
                                {"expectedSize", 5000},
                                {"client_id", "c1"}});
  ASSERT_TRUE(reply.ok) << reply.error;
  const auto installer = home_.path() / "cache" / "updates" / "VELK.dmg";
  EXPECT_EQ(reply.value, installer.string());
  EXPECT_TRUE(read_file(installer) == body);
  auto events = platform_with_cache_.events_named("UPDATE_DOWNLOAD_PROGRESS");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, download_progress("VELK.dmg", 5000, 5000));

  // Plain http from a host other than the configured server's is refused.
  reply = invoke_and_wait(app_with_cache_, "download_update",
                          {{"fileName", "VELK.dmg"},
                           {"downloadUrl", server_->http("/file/VELK.dmg?size=5000", "localhost")},
                           {"expectedSha256", sha256_hex(body)},
                           {"expectedSize", 5000}});
  // The configured host is the server's IP address, so the same server under the localhost name is
  // refused before any request.
  EXPECT_EQ(reply.error, "Rejected unsafe download URL");
}

// invoke is not given app_with_cache_; the call fails while resolving the cache directory, before
// the well-formed digest or the unresolvable URL is used.
TEST_F(DownloadCommand, WithoutACacheDirectory) {
  auto reply = invoke("download_update", {{"fileName", "VELK.dmg"},
                                          {"downloadUrl", "https://example.invalid/VELK.dmg"},
                                          {"expectedSha256", std::string(64, 'a')},
                                          {"expectedSize", 1}});
  EXPECT_EQ(reply.error, "Could not resolve cache dir: the platform names no cache directory");
}

}  // namespace
}  // namespace velk::updater
