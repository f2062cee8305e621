/*
 * Implements the two update commands on top of the manifest, minisign and download helpers. Each
 * command first builds an Updater, whose host pointer ties it to the caller's UpdateHost, then
 * calls check, which fetches the manifest, validates every member it uses and keeps the release
 * only when its version is newer than the program's own. The install command then refuses a
 * signature that is unreadable, made with another key or naming another release, and only after
 * that streams the installer into a Payload and a Verifier together, verifies it, writes it to a
 * private folder, starts it and asks the program to close.
 */
#include "updater_ops/updater.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "common/process.h"
#include "common/scratch_folder.h"
#include "common/unicode_white_space.h"
#include "common/utf8.h"
#include "shell/config.h"
#include "updater_ops/endpoint.h"
#include "updater_ops/http.h"
#include "updater_ops/installer.h"
#include "updater_ops/payload.h"
#include "updater_ops/version.h"

namespace quenlar::updater_ops {

using nlohmann::json;
using nlohmann::ordered_json;

Settings compiled_settings() {
  Settings s;
  s.endpoint = std::string(config::kUpdateEndpoint);
  s.pubkey = std::string(config::kUpdatePubkey);
  s.current_version = std::string(config::kVersion);
  s.target = std::string(config::kUpdateTarget);
  s.install_mode = std::string(config::kInstallMode);
  return s;
}

namespace {

template <typename T>
ordered_json or_null(const std::optional<T>& v) {
  return v ? ordered_json(*v) : ordered_json(nullptr);
}

}  // namespace

ordered_json to_json(const UpdateInfo& info) {
  ordered_json out = ordered_json::object();
  out["available"] = info.available;
  out["currentVersion"] = info.currentVersion;
  out["version"] = or_null(info.version);
  out["date"] = or_null(info.date);
  out["notes"] = or_null(info.notes);
  return out;
}

ordered_json to_json(const UpdateProgress& progress) {
  ordered_json out = ordered_json::object();
  out["stage"] = progress.stage;
  out["downloadedBytes"] = progress.downloadedBytes;
  out["totalBytes"] = or_null(progress.totalBytes);
  out["percent"] =
      progress.percent ? ordered_json(static_cast<unsigned>(*progress.percent)) : ordered_json(nullptr);
  return out;
}

UpdateProgress downloading_progress(std::uint64_t downloaded, std::optional<std::uint64_t> total) {
  UpdateProgress p{"downloading", downloaded, total, std::nullopt};
  // A percent needs an announced, nonzero total, which also keeps the division defined. 512 of
  // 2048 bytes gives 51200 / 2048 = 25; a count past the total, 3000 of 2048, gives 146 and is
  // capped at 100. A count above the maximum divided by 100 saturates instead of overflowing, and
  // the cap still applies.
  if (total && *total != 0) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t scaled = downloaded > kMax / 100 ? kMax : downloaded * 100;
    p.percent = static_cast<std::uint8_t>(std::min<std::uint64_t>(scaled / *total, 100));
  }
  return p;
}

void emit_update_progress(const EventEmitter& emit, const UpdateProgress& progress) {
  if (emit) emit(kProgressEvent, to_json(progress));
}

UpdateProgress installing_progress() {
  return UpdateProgress{"installing", 0, std::nullopt, std::uint8_t{100}};
}

// Stores the address of host, so the host must outlive the returned updater. An endpoint given by
// the caller is normalized and then parsed as https; otherwise the compiled-in endpoint is only
// checked. The key and own version come last, so broken compiled-in settings make every command
// fail here.
Result<Updater> build_updater(const UpdateHost& host, const std::optional<std::string>& endpoint) {
  Updater updater;
  updater.host = &host;
  updater.endpoint = host.settings.endpoint;
  if (endpoint && !unicode::is_blank(*endpoint)) {
    auto normalized = normalize_update_endpoint(*endpoint);
    if (!normalized) return Error{normalized.error()};
    auto https = parse_https_url(*normalized);
    if (!https) return fail("Không thể thiết lập địa chỉ cập nhật: " + https.error());
    // The endpoint kept is the parsed form, not the text the caller gave.
    updater.endpoint = *https;
  } else if (auto https = parse_https_url(updater.endpoint); !https) {
    return fail("Không thể khởi tạo trình kiểm tra cập nhật: " + https.error());
  }
  auto key = parse_public_key(host.settings.pubkey);
  if (!key) return fail("Không thể khởi tạo trình kiểm tra cập nhật: " + key.error());
  updater.key = *key;
  // The parsed version is dropped; the call only proves the text is a version before any request
  // is made.
  if (auto own = parse_semver(host.settings.current_version); !own)
    return fail("Không thể khởi tạo trình kiểm tra cập nhật: " + own.error());
  return updater;
}

namespace {

HttpRequest base_request(const Settings& s, std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  r.ca_file = s.ca_file;
  r.connect_timeout_s = s.limits.connect_timeout_s;
  return r;
}

// No release is ever numbered longer than this; a longer text is refused before it is parsed or echoed.
constexpr std::size_t kMaxVersionBytes = 64;

// An optional text member: absent and null are none, anything but a text is a fault.
Result<std::optional<std::string>> optional_text(const json& object, const char* key,
                                                 const std::string& where) {
  const auto it = object.find(key);
  // A key set to null reads like an absent key, while an empty text stays present as an empty
  // text.
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return fail(where + "\"" + key + "\" is not a text");
  return std::optional<std::string>(it->get<std::string>());
}

Result<std::string> required_text(const json& object, const char* key, const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    return fail(where + "\"" + key + "\" is missing or not a text");
  return it->get<std::string>();
}

// Reads and validates every member the commands use, before anything is compared.
Result<Release> parse_manifest(const std::string& text, const std::string& target) {
  // Parsed without exceptions: malformed text yields a discarded value, turned into an error here,
  // as is a top-level array or scalar.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("the manifest is not a JSON object");
  const std::string in_manifest = "the manifest's ";
  Release release;
  auto version = required_text(doc, "version", in_manifest);
  if (!version) return Error{version.error()};
  if (version->size() > kMaxVersionBytes)
    return fail(in_manifest + "\"version\" is longer than " + std::to_string(kMaxVersionBytes) + " bytes");
  // Only validates; the result is dropped, and check parses the stored text again, dereferencing
  // it without a test because of this step.
  if (auto parsed = parse_semver(*version); !parsed) return Error{parsed.error()};
  release.version = *version;
  auto notes = optional_text(doc, "notes", in_manifest);
  if (!notes) return Error{notes.error()};
  release.notes = *notes;
  auto date = optional_text(doc, "pub_date", in_manifest);
  if (!date) return Error{date.error()};
  if (*date) {
    auto formatted = format_release_date(**date);
    if (!formatted) return Error{formatted.error()};
    release.date = *formatted;
  }
  const auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object())
    return fail("the manifest has no \"platforms\" object");
  // Only the entry named by the settings' target is read; entries for other platforms are never
  // checked.
  const auto entry = platforms->find(target);
  if (entry == platforms->end() || !entry->is_object())
    return fail("the manifest has no entry for the platform \"" + target + "\"");
  const std::string in_entry = "the \"" + target + "\" entry's ";
  auto url = required_text(*entry, "url", in_entry);
  if (!url) return Error{url.error()};
  auto https = parse_https_url(*url);
  if (!https) return fail(in_entry + "url: " + https.error());
  release.url = *https;
  auto signature = required_text(*entry, "signature", in_entry);
  if (!signature) return Error{signature.error()};
  // The signature stays as text here; only the install command parses it, so a check for updates
  // does not fail on an unreadable signature.
  release.signature = *signature;
  return release;
}

}  // namespace

// Builds the expected prefix from the product name, version and target and accepts it alone or
// followed by a blank. With product P, version 1.2.0 and target t, both "P 1.2.0 t" and "P 1.2.0 t
// setup.run" pass, while "P 1.2.0 tx" and "P 1.2.00 t" fail.
Status check_release_comment(std::string_view comment, std::string_view version, std::string_view target) {
  std::string expected(config::kProductName);
  expected += ' ';
  expected += version;
  expected += ' ';
  expected += target;
  if (comment == expected || comment.starts_with(expected + ' ')) return ok_status();
  return fail("the signature's trusted comment \"" + utf8::shorten(comment) +
              "\" does not name the release \"" + expected + "\"");
}

Result<std::optional<Release>> check(const Updater& updater, std::stop_token stop) {
  const Settings& s = updater.host->settings;
  HttpRequest request = base_request(s, updater.endpoint);
  request.total_timeout_s = s.limits.manifest_timeout_s;
  request.max_bytes = s.limits.manifest_max_bytes;
  request.what = "the manifest";
  auto text = fetch_text(request, stop);
  if (!text) return Error{text.error()};
  auto release = parse_manifest(*text, s.target);
  if (!release) return Error{release.error()};
  auto own = parse_semver(s.current_version);
  if (!own) return Error{own.error()};
  // Equal or lower precedence yields an empty optional, so the current version is never offered
  // again; the dereference of parse_semver relies on parse_manifest having accepted the same text.
  if (compare_precedence(*parse_semver(release->version), *own) <= 0) return std::optional<Release>();
  return std::optional<Release>(std::move(*release));
}

Result<UpdateInfo> check_for_update(const UpdateHost& host, const std::optional<std::string>& endpoint,
                                    std::stop_token stop) {
  UpdateInfo info;
  info.currentVersion = host.settings.current_version;
  auto updater = build_updater(host, endpoint);
  if (!updater) return Error{updater.error()};
  auto release = check(*updater, stop);
  // Errors from build_updater pass through with their own prefix; only the fetch and validation
  // errors of check get this one.
  if (!release) return fail("Không thể kiểm tra bản cập nhật từ Cloudflare: " + release.error());
  if (!*release) return info;
  info.available = true;
  info.version = (*release)->version;
  info.date = (*release)->date;
  info.notes = (*release)->notes;
  return info;
}

Status download_and_install_update(const UpdateHost& host, const std::optional<std::string>& endpoint,
                                   const ProgressSink& progress, std::stop_token stop) {
  auto updater = build_updater(host, endpoint);
  if (!updater) return Error{updater.error()};
  // The manifest is fetched again here rather than taken from an earlier check, so the release
  // installed is the one the server announces now.
  auto checked = check(*updater, stop);
  if (!checked) return fail("Không thể kết nối máy chủ cập nhật Cloudflare: " + checked.error());
  // Being up to date is reported as a failure whose text is meant for the user.
  if (!*checked) return fail("Bạn đang sử dụng phiên bản mới nhất.");
  const Release& release = **checked;
  const auto failed = [](const std::string& reason) {
    return fail("Lỗi khi tải hoặc cài đặt bản cập nhật: " + reason);
  };

  // A signature that cannot be read or names another key can never verify: refused before the download.
  auto signature = parse_signature(release.signature);
  if (!signature) return failed(signature.error());
  if (auto same = check_key_id(updater->key, *signature); !same) return failed(same.error());
  // The signed comment names the release the installer was made for, so a signed older installer cannot be
  // offered under a newer version.
  if (auto trusted = verify_trusted_comment(updater->key, *signature); !trusted)
    return failed(trusted.error());
  if (auto named = check_release_comment(signature->trusted_comment, release.version, host.settings.target);
      !named)
    return failed(named.error());

  const Settings& s = host.settings;
  HttpRequest request = base_request(s, release.url);
  // No total timeout is set for the installer; the low-speed pair and installer_max_bytes bound it
  // instead.
  request.low_speed_bytes_per_s = s.limits.low_speed_bytes_per_s;
  request.low_speed_time_s = s.limits.low_speed_time_s;
  request.max_bytes = s.limits.installer_max_bytes;
  request.what = "the installer";
  Payload payload;
  // The verifier keeps references to the key and signature, which live until this function
  // returns, past every use of it.
  Verifier verifier(updater->key, *signature);
  std::atomic<std::uint64_t> downloaded{0};
  const PieceHandler on_piece = [&](std::string_view piece, std::optional<std::uint64_t> announced,
                                    std::string&) {
    // Each piece goes to the payload and to the verifier in the same order, so finish later sees
    // exactly the bytes that were digested; append throws std::bad_alloc when no address space is
    // left.
    payload.append(piece);
    verifier.update(piece);
    // fetch_add returns the count before this piece, so adding the piece size gives the new total:
    // pieces of 1000 and 500 bytes report 1000 and then 1500.
    const std::uint64_t so_far = downloaded.fetch_add(piece.size()) + piece.size();
    if (progress) progress(downloading_progress(so_far, announced));
    return true;
  };
  if (auto fetched = fetch(request, on_piece, stop); !fetched) return failed(fetched.error());
  // The installing record is sent as soon as the last piece is in, before verification, which can
  // still fail.
  if (progress) progress(installing_progress());

  if (auto verified = verifier.finish(payload); !verified) return failed(verified.error());
  if (stop.stop_requested()) return failed("the program is closing");

  auto parent = scratch::private_folder();
  if (!parent) return failed("the installer's folder could not be created: " + parent.error());
  auto written = write_installer(*parent, "quenlar-studio-setup-" + release.version + ".run", payload);
  if (!written) return failed(written.error());
  const std::vector<std::string> args = {"--" + s.install_mode};
  // The host's runner is used when set; otherwise the installer's path and the arguments form the
  // argv of a detached process.
  const Status started = host.run_installer ? host.run_installer(written->path, args) : [&] {
    std::vector<std::string> argv = {written->path};
    argv.insert(argv.end(), args.begin(), args.end());
    return process::start_detached(argv);
  }();
  if (!started) {
    // A written but unstarted installer is removed, and the program keeps running.
    remove_installer(*written);
    return failed("the installer could not be started: " + started.error());
  }
  if (host.request_exit) host.request_exit();
  return ok_status();
}

}  // namespace quenlar::updater_ops
