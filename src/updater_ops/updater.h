#pragma once
// The two update commands: check_for_update asks the update server whether a newer version exists;
// download_and_install_update fetches the installer, verifies its minisign signature against the compiled-in
// key, writes it to a fresh private folder, starts it and asks the program to close.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "updater_ops/minisign.h"

namespace quenlar::updater_ops {

struct Limits {
  long connect_timeout_s = 15;
  long manifest_timeout_s = 60;
  std::uint64_t manifest_max_bytes = 1u << 20;
  long low_speed_bytes_per_s = 1024;  // the download ends when slower than this …
  long low_speed_time_s = 60;         // … for this long
  std::uint64_t installer_max_bytes = 1ull << 30;
};

struct Settings {
  std::string endpoint;         // the compiled-in manifest address
  std::string pubkey;           // Base64 of the minisign public key text
  std::string current_version;  // the program's own version
  std::string target;           // the platform entry of the manifest
  std::string install_mode;     // handed to the installer as "--<mode>"
  std::string ca_file;          // test set-up only; empty in the program: the system's authorities
  Limits limits;
};

// The settings compiled into the program; nothing of them is read at run time.
Settings compiled_settings();

// Starts the verified installer with its arguments, without waiting for it.
using InstallerRunner = std::function<Status(const std::string& path, const std::vector<std::string>& args)>;

// What the update commands use of the program around them.
struct UpdateHost {
  Settings settings = compiled_settings();
  InstallerRunner run_installer;       // empty: started detached in a session of its own
  std::function<void()> request_exit;  // asks the program to close through its normal close path
};

struct UpdateInfo {
  bool available = false;
  std::string currentVersion;
  std::optional<std::string> version;
  std::optional<std::string> date;
  std::optional<std::string> notes;
};

struct UpdateProgress {
  std::string stage;  // "downloading" or "installing"
  std::uint64_t downloadedBytes = 0;
  std::optional<std::uint64_t> totalBytes;
  std::optional<std::uint8_t> percent;
};

nlohmann::ordered_json to_json(const UpdateInfo& info);
nlohmann::ordered_json to_json(const UpdateProgress& progress);

// The "downloading" record after a piece: `downloaded` bytes so far of `total` announced.
UpdateProgress downloading_progress(std::uint64_t downloaded, std::optional<std::uint64_t> total);
// The record sent once the last piece has arrived.
UpdateProgress installing_progress();

inline constexpr const char* kProgressEvent = "update-download-progress";

// Receives every progress record; failures to deliver are the receiver's own business.
using ProgressSink = std::function<void(const UpdateProgress&)>;

// Sends a named event with a JSON payload to the page; may be called from any thread.
using EventEmitter = std::function<void(const std::string& name, const nlohmann::ordered_json& payload)>;

// Sends the record as the event "update-download-progress", its members in their order.
void emit_update_progress(const EventEmitter& emit, const UpdateProgress& progress);

// An updater made from the settings and one manifest address.
struct Updater {
  const UpdateHost* host = nullptr;
  std::string endpoint;
  PublicKey key;
};

// The manifest entries the commands use, validated.
struct Release {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;  // already in UpdateInfo's form
  std::string url;
  std::string signature;  // Base64 of the signature text
};

// An updater for the endpoint given (trimmed; blank or none: the compiled-in one). Fails with the texts of
// normalize_update_endpoint, "Không thể thiết lập địa chỉ cập nhật: …" for an address that is not https and
// "Không thể khởi tạo trình kiểm tra cập nhật: …" when the compiled-in settings cannot be used.
Result<Updater> build_updater(const UpdateHost& host, const std::optional<std::string>& endpoint);

// The trusted comment of an installer's signature must name the release it was made for, as the release
// script writes it: "<product> <version> <target>", then optionally a blank and anything (the file's name).
Status check_release_comment(std::string_view comment, std::string_view version, std::string_view target);

// Fetches and validates the manifest; the release when it announces a version newer than the program's own.
// Fails with an English reason.
Result<std::optional<Release>> check(const Updater& updater, std::stop_token stop);

Result<UpdateInfo> check_for_update(const UpdateHost& host, const std::optional<std::string>& endpoint,
                                    std::stop_token stop);

// Answers only when something failed or the program goes on running; on success the installer has been
// started and the program asked to close.
Status download_and_install_update(const UpdateHost& host, const std::optional<std::string>& endpoint,
                                   const ProgressSink& progress, std::stop_token stop);

}  // namespace quenlar::updater_ops
