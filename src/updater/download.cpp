#include "updater/download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>

#include "app/sys.hpp"
#include "log/log.hpp"
#include "log/safe_text.hpp"
#include "updater/sha256.hpp"
#include "updater/updates_folder.hpp"

namespace velk::updater {
namespace {

constexpr auto kTarget = log::target::kUpdater;
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
constexpr std::string_view kSuperseded =
    "Download stopped: a newer download of the same installer replaced it";

// One download at a time per installer file in this process. A newer request
// for a file marks the running download superseded and waits until it has
// stopped (its part file removed) before it touches the file itself; a request
// superseded while it waits gives up at once. So the part file, the installer
// and its sidecar only ever belong to one download.
class DownloadClaim {
 public:
  explicit DownloadClaim(const std::filesystem::path& installer) : key_(installer.string()) {
    std::unique_lock lock(mutex());
    Slot& slot = slots()[key_];
    id_ = ++slot.newest;
    slot.cv.wait(lock, [&] { return !slot.busy || slot.newest != id_; });
    if (slot.newest != id_) return;  // a newer request came while this one waited
    slot.busy = true;
    owner_ = true;
  }
  ~DownloadClaim() {
    if (!owner_) return;
    std::lock_guard lock(mutex());
    Slot& slot = slots()[key_];
    slot.busy = false;
    slot.cv.notify_all();
  }
  DownloadClaim(const DownloadClaim&) = delete;
  DownloadClaim& operator=(const DownloadClaim&) = delete;

  // True once a newer request for the same file has come.
  bool superseded() const {
    std::lock_guard lock(mutex());
    return slots()[key_].newest != id_;
  }

 private:
  struct Slot {
    std::uint64_t newest = 0;  // the id of the latest request
    bool busy = false;         // a download of the file runs
    std::condition_variable cv;
  };
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::map<std::string, Slot>& slots() {
    static std::map<std::string, Slot> s;
    return s;
  }

  std::string key_;
  std::uint64_t id_ = 0;
  bool owner_ = false;
};

// The reply of a download that a newer one of the same file replaced.
std::string stopped_for_newer(const DownloadRequest& request) {
  log::info(kTarget, "[updater] Download of " + log::safe_text(request.file_name) +
                         " stopped: a newer download replaced it");
  return std::string(kSuperseded);
}

// Receives the body into the part file and reports progress.
class PartFile {
 public:
  PartFile(const DownloadContext& context, const DownloadRequest& request, std::filesystem::path path)
      : context_(context), request_(request), path_(std::move(path)), pace_(context.now) {}
  ~PartFile() { close(); }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  std::optional<std::string> begin(std::optional<std::uint64_t> content_length) {
    total_ = content_length.value_or(request_.expected_size);
    if (request_.expected_size > 0) limit_ = request_.expected_size;
    if (content_length && *content_length < limit_) limit_ = *content_length;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) return "Could not create download file: " + os_error_text(errno);
    created_ = true;
    pace_.start();
    return std::nullopt;
  }

  std::optional<std::string> write(const char* data, std::size_t size) {
    if (size > limit_ - downloaded_) {
      close();
      std::error_code ec;
      std::filesystem::remove(path_, ec);
      return "Download interrupted: the server sent more than the " + std::to_string(limit_) +
             " bytes announced; the partial file was deleted";
    }
    for (std::size_t done = 0; done < size;) {
      ssize_t n = ::write(fd_, data + done, size - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return "Could not write download: " + os_error_text(errno);
      }
      done += static_cast<std::size_t>(n);
    }
    downloaded_ += size;
    if (pace_.due()) emit(total_);
    return std::nullopt;
  }

  // The last event, then the file closed so that every byte can be read back.
  Result<void> finish() {
    emit(std::max(total_, downloaded_));
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0)
      return Error{"Could not write download: " + os_error_text(errno)};
    return {};
  }

  // Closes and deletes the part file this download created.
  void discard() {
    close();
    if (!created_) return;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    created_ = false;
  }

  bool opened() const { return fd_ >= 0; }
  std::uint64_t downloaded() const { return downloaded_; }

 private:
  void emit(std::uint64_t total) {
    log::debug(kTarget, "[updater] Download progress",
               {{"downloaded", std::to_string(downloaded_)}, {"total", std::to_string(total)}});
    if (context_.emit_progress)
      context_.emit_progress(download_progress(request_.file_name, downloaded_, total));
  }
  void close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

  const DownloadContext& context_;
  const DownloadRequest& request_;
  std::filesystem::path path_;
  ProgressPace pace_;
  int fd_ = -1;
  bool created_ = false;
  std::uint64_t total_ = 0;
  std::uint64_t limit_ = kNoLimit;
  std::uint64_t downloaded_ = 0;
};

// A copy left by an earlier download: true when its digest still matches, and
// its sidecar is written again (an earlier write may have failed, and the
// launch refuses an installer without one). A copy that cannot be verified is
// deleted with its sidecar.
bool reuse_cached(const std::filesystem::path& dir, const std::filesystem::path& installer,
                  const DownloadRequest& request) {
  std::error_code ec;
  if (!std::filesystem::exists(installer, ec)) return false;
  auto digest = sha256_of(installer);
  if (digest && digest_matches(request.expected_sha256, digest.value())) {
    remember_expected_hash(dir, request.file_name, request.expected_sha256);
    log::info(kTarget, "[updater] Reusing cached installer " + log::safe_text(request.file_name));
    return true;
  }
  log::warn(kTarget, "[updater] Cached copy failed verification, re-downloading");
  std::filesystem::remove(installer, ec);
  std::filesystem::remove(dir / (request.file_name + std::string(kSidecarSuffix)), ec);
  return false;
}

}  // namespace

Result<std::string> download_installer(const DownloadContext& context, const DownloadRequest& request) {
  if (auto valid = validate_file_name(request.file_name); !valid) return Error{valid.error()};
  const std::string_view url = request.url;
  if (!url.starts_with("http://") && !url.starts_with("https://"))
    return Error{"Rejected unsafe download URL"};
  auto address = allowed_address(url, context.fetch.http_host);
  if (!address) return Error{"Rejected unsafe download URL"};
  if (!is_sha256_hex(request.expected_sha256))
    return Error{"Rejected expected SHA-256 digest: it must be 64 hexadecimal digits"};

  auto dir = context.updates_dir();
  if (!dir) return Error{dir.error()};
  const auto installer = dir.value() / request.file_name;
  DownloadClaim claim(installer);
  if (claim.superseded()) return Error{stopped_for_newer(request)};
  if (reuse_cached(dir.value(), installer, request)) return utf8_lossy(installer.string());

  if (request.expected_size > kMaxInstallerSize)
    return Error{"Installer size looks invalid, refusing download"};
  log::info(kTarget, "[updater] Downloading " + log::safe_text(request.file_name) + " from " +
                         log::safe_text(request.url));

  auto part_path = installer;
  part_path += std::string(kPartSuffix);
  PartFile part(context, request, part_path);
  // A superseded download stops where it is and deletes its own part file.
  auto stop_if_superseded = [&]() -> std::optional<std::string> {
    if (!claim.superseded()) return std::nullopt;
    part.discard();
    return stopped_for_newer(request);
  };
  FetchSink sink{[&](std::optional<std::uint64_t> length) {
                   if (auto stop = stop_if_superseded()) return stop;
                   return part.begin(length);
                 },
                 [&](const char* data, std::size_t size) {
                   if (auto stop = stop_if_superseded()) return stop;
                   return part.write(data, size);
                 },
                 stop_if_superseded};
  if (auto fetched = fetch(*address, context.fetch, sink); !fetched) return Error{fetched.error()};
  if (!part.opened()) return Error{"Could not create download file: the response had no body"};
  if (auto stop = stop_if_superseded()) return Error{*stop};
  if (auto finished = part.finish(); !finished) return Error{finished.error()};

  auto digest = sha256_of(part_path);
  if (!digest) return Error{digest.error()};
  if (auto stop = stop_if_superseded()) return Error{*stop};
  if (!digest_matches(request.expected_sha256, digest.value())) {
    std::error_code ec;
    std::filesystem::remove(part_path, ec);
    log::warn(kTarget, "[updater] SHA-256 mismatch for " + log::safe_text(request.file_name));
    return Error{"Downloaded installer failed integrity check (SHA-256 mismatch). Deleted."};
  }
  std::error_code ec;
  std::filesystem::rename(part_path, installer, ec);
  if (ec) return Error{"Could not finalize download: " + os_error_text(ec.value())};
  remember_expected_hash(dir.value(), request.file_name, request.expected_sha256);
  log::info(kTarget, "[updater] Downloaded + verified " + log::safe_text(request.file_name) + " (" +
                         std::to_string(part.downloaded()) + " bytes)");
  return utf8_lossy(installer.string());
}

}  // namespace velk::updater
