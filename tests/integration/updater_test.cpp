/*
 * Integration tests for the update check and the download-and-install path, run against a loopback
 * https server and minisign keys that the whole suite shares. Each test fills host_ with fixed
 * settings: current version 1.3.0, target linux-x86_64, passive install mode and the test
 * authority. It also swaps the installer runner and the exit request for recorders, so a download
 * is judged by what would have run and by how often the program was asked to close. Manifests and
 * installers are put into the server's folder before each call, and each progress update is kept
 * as its JSON text. TMPDIR points into a test folder, so leftovers() can show whether a failed
 * download left an update folder behind.
 */
#include "updater_ops/updater.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "dispatcher/dispatcher.h"
#include "support/test_env.h"
#include "support/update_fixture.h"

namespace quenlar::updater_ops {
namespace {

using nlohmann::json;
using tests::SigningKey;
using tests::UpdateServer;

// One server and one key for the whole suite; every test puts the files it needs.
class Updates : public ::testing::Test {
 protected:
  // Created once for all tests of the suite and shared through static pointers. other_key_ is a
  // second genuine key, and its signatures must be refused because the configured public key is
  // key_'s.
  static void SetUpTestSuite() {
    server_ = new UpdateServer();
    key_ = new SigningKey();
    other_key_ = new SigningKey();
  }
  // Deleting server_ runs its destructor, which sends SIGTERM to the python process and waits for
  // it, so the server does not outlive the suite.
  static void TearDownTestSuite() {
    delete server_;
    delete key_;
    delete other_key_;
  }

  // The configured endpoint names a file that no test puts. Tests pass their own endpoint, and the
  // one test that relies on the configured endpoint sets it first.
  void SetUp() override {
    host_.settings.endpoint = server_->url("files/never-used.json");
    host_.settings.pubkey = key_->public_key();
    host_.settings.current_version = "1.3.0";
    host_.settings.target = "linux-x86_64";
    host_.settings.install_mode = "passive";
    host_.settings.ca_file = server_->ca_file();
    // The recorder reads the installer's bytes at the moment of the call, so tests can compare
    // them with what was served. It returns success, so the download goes on to ask for the exit.
    host_.run_installer = [this](const std::string& path, const std::vector<std::string>& args) {
      runs_.push_back({path, args, tests::read_all(path)});
      return ok_status();
    };
    // A successful download is expected to ask exactly once, and every failure case expects zero
    // requests.
    host_.request_exit = [this] { ++exit_requests_; };
  }

  // A manifest for `version` whose installer is `installer` (a name in the server's files) signed by
  // `signature`.
  json manifest(const std::string& version, const std::string& url, const std::string& signature) const {
    // The windows entry points at an address that is never fetched, so only the entry for
    // settings.target can make a check or download succeed.
    return {{"version", version},
            {"notes", "Sửa lỗi xuất PDF"},
            {"pub_date", "2026-03-01T08:05:09.250+07:00"},
            {"platforms",
             {{"linux-x86_64", {{"url", url}, {"signature", signature}}},
              {"windows-x86_64", {{"url", "https://example.invalid/x.exe"}, {"signature", "x"}}}}}};
  }

  // Puts a manifest as `name` and gives its address.
  std::string put_manifest(const std::string& name, const json& m) const {
    // Files put into the server's root are reached under the "files/" prefix. Putting the same
    // name again overwrites the earlier manifest, which the loops over m.json rely on.
    server_->put(name, m.dump());
    return server_->url("files/" + name);
  }

  // The signature the release script makes: its trusted comment names the version and the platform.
  static std::string release_signature(const std::string& installer, const std::string& version = "1.4.0",
                                       bool legacy = false) {
    // The trusted comment names the program, the version and the target.
    // TheSignedCommentMustNameTheAnnouncedRelease shows that comments naming another version,
    // platform or program are refused. The default version 1.4.0 matches what release() announces.
    return key_->sign(installer, "Quenlar Studio " + version + " linux-x86_64 setup.run", legacy);
  }

  // Puts an installer and a manifest announcing 1.4.0 for it; gives the manifest's address.
  std::string release(const std::string& installer, const std::string& url_kind = "files",
                      std::string signature = "") const {
    // Each call overwrites setup.run and release.json, so within a loop every case replaces the
    // previous release. url_kind swaps "files" for another leading path such as "nolength",
    // "stall" or "status/500", and the manifest points at setup.run under that path.
    server_->put("setup.run", installer);
    // An empty signature means the genuine release signature of these exact bytes. Callers pass
    // their own to test a wrong key, bad Base64, a legacy form or another comment.
    if (signature.empty()) signature = release_signature(installer);
    return put_manifest("release.json", manifest("1.4.0", server_->url(url_kind + "/setup.run"), signature));
  }

  // Every progress update is kept as its JSON text in the order it arrived. The default stop token
  // never asks to stop.
  Status download(const std::string& endpoint, std::stop_token stop = {}) {
    return download_and_install_update(
        host_, endpoint, [this](const UpdateProgress& p) { events_.push_back(to_json(p).dump()); }, stop);
  }

  // The update folders left in the private temporary folder.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    // The update folders live under TMPDIR in a folder named after the effective user id, for
    // example quenlar-studio-1000 for uid 1000. tmpdir_ points TMPDIR at tmp_, so only this test's
    // folders are listed.
    const std::string dir = tmp_ / ("quenlar-studio-" + std::to_string(::geteuid()));
    // A missing folder gives an empty list, just as a folder with no "update-" entries does.
    if (DIR* d = ::opendir(dir.c_str())) {
      while (const dirent* e = ::readdir(d))
        if (std::string_view(e->d_name).starts_with("update-")) names.push_back(e->d_name);
      ::closedir(d);
    }
    // Names starting with "update-" are the only ones collected; other entries in the folder are
    // ignored.
    return names;
  }

  // One call to the recording run_installer: the path, the arguments, and the file's bytes as read
  // during the call.
  struct Run {
    std::string path;
    std::vector<std::string> args;
    std::string bytes;
  };

  // These are set in SetUpTestSuite and are null outside the suite's lifetime.
  static UpdateServer* server_;
  static SigningKey* key_;
  static SigningKey* other_key_;
  // tmp_ must be declared before tmpdir_. It is then built before the guard reads its path, and
  // destroyed after the guard has restored TMPDIR.
  tests::TempDir tmp_;
  tests::EnvGuard tmpdir_{"TMPDIR", tmp_.path()};
  UpdateHost host_;
  std::vector<Run> runs_;
  // Reset by hand in tests that download more than once within a single test.
  int exit_requests_ = 0;
  std::vector<std::string> events_;
};
// Static members need one definition outside the class; they stay null until SetUpTestSuite runs.
UpdateServer* Updates::server_ = nullptr;
SigningKey* Updates::key_ = nullptr;
SigningKey* Updates::other_key_ = nullptr;

// The expected text of a downloading event for done bytes out of total, built with the same
// functions the code under test uses. total is nullopt when the server announces no length.
std::string progress(std::uint64_t done, std::optional<std::uint64_t> total) {
  return to_json(downloading_progress(done, total)).dump();
}
// The last event of a download that got all its bytes. It is sent even when verification then
// fails, as the tampered-file case shows.
const std::string kInstalling =
    R"({"stage":"installing","downloadedBytes":0,"totalBytes":null,"percent":100})";

TEST_F(Updates, CheckComparesTheAnnouncedVersion) {
  // Semantic-version order: 1.10.0 is newer than 1.3.0 because parts compare as numbers, and a
  // pre-release of 1.4.0 is newer too. A pre-release of 1.3.0 is older, and build metadata does
  // not count, so 1.3.0+build.7 is equal rather than newer.
  const struct {
    const char* version;
    bool available;
  } cases[] = {{"1.3.1", true},       {"1.10.0", true},         {"1.4.0-beta.1", true}, {"1.3.0", false},
               {"1.3.0-rc.1", false}, {"1.3.0+build.7", false}, {"1.2.99", false}};
  // Every case overwrites m.json. The check succeeds with the placeholder signature "sig", so
  // check_for_update does not verify it.
  for (const auto& c : cases) {
    const std::string url =
        put_manifest("m.json", manifest(c.version, server_->url("files/setup.run"), "sig"));
    auto info = check_for_update(host_, url, {});
    ASSERT_TRUE(info.ok()) << c.version << ": " << info.error();
    EXPECT_EQ(info->available, c.available) << c.version;
  }
  // The exact reply, both ways.
  const std::string newer =
      put_manifest("m.json", manifest("1.10.0", server_->url("files/setup.run"), "sig"));
  // The reply gives the date reformatted rather than as the manifest's text.
  EXPECT_EQ(to_json(*check_for_update(host_, newer, {})).dump(),
            R"({"available":true,"currentVersion":"1.3.0","version":"1.10.0",)"
            R"("date":"2026-03-01 8:05:09.25 +07:00:00","notes":"Sửa lỗi xuất PDF"})");
  const std::string same = put_manifest("m.json", manifest("1.3.0", server_->url("files/setup.run"), "sig"));
  // When nothing is newer, version, date and notes are null even though the manifest carries them.
  EXPECT_EQ(to_json(*check_for_update(host_, same, {})).dump(),
            R"({"available":false,"currentVersion":"1.3.0","version":null,"date":null,"notes":null})");
  // Without notes and date.
  json bare = manifest("1.4.0", server_->url("files/setup.run"), "sig");
  // A missing notes field and a null pub_date are both accepted and give null, unlike a notes
  // value of the wrong type (the "bad notes" case in CheckFailures).
  bare.erase("notes");
  bare["pub_date"] = nullptr;
  EXPECT_EQ(to_json(*check_for_update(host_, put_manifest("m.json", bare), {})).dump(),
            R"({"available":true,"currentVersion":"1.3.0","version":"1.4.0","date":null,"notes":null})");
}

TEST_F(Updates, TheEndpointBecomesTheManifestsAddress) {
  server_->put("latest.json", manifest("1.4.0", server_->url("files/setup.run"), "sig").dump());
  const std::string host = "127.0.0.1:" + std::to_string(server_->port());
  // Each form resolves to files/latest.json. Surrounding spaces and doubled slashes are dropped, a
  // folder address gets latest.json appended, and a backslash or missing or extra slashes after
  // "https:" are tolerated. Dot segments are resolved, so /./x/../files/ becomes /files/.
  for (const std::string& given : {"  " + server_->url("files") + "//  ", server_->url("files/latest.json"),
                                   "https:" + host + "\\files", "https:///" + host + "/./x/../files/"}) {
    auto info = check_for_update(host_, given, {});
    ASSERT_TRUE(info.ok()) << given << ": " << info.error();
    EXPECT_TRUE(info->available);
  }
  // Blank or absent: the configured endpoint.
  host_.settings.endpoint = server_->url("files/latest.json");
  // An absent endpoint and one made only of whitespace both fall back to settings.endpoint.
  for (const std::optional<std::string>& none :
       {std::optional<std::string>(), std::optional<std::string>(" \t")}) {
    auto info = check_for_update(host_, none, {});
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_TRUE(info->available);
  }
}

TEST_F(Updates, CheckFailures) {
  const std::string installer = server_->url("files/setup.run");
  json no_entry = manifest("1.4.0", installer, "sig");
  no_entry["platforms"].erase("linux-x86_64");
  json no_signature = manifest("1.4.0", installer, "sig");
  no_signature["platforms"]["linux-x86_64"].erase("signature");
  json bad_date = manifest("1.4.0", installer, "sig");
  bad_date["pub_date"] = "2026-02-30T00:00:00Z";
  json bad_notes = manifest("1.4.0", installer, "sig");
  bad_notes["notes"] = 7;
  // A manifest that is a valid manifest except for its status.
  server_->put("good.json", manifest("1.4.0", installer, "sig").dump());
  // One byte over the 1048576-byte limit. The "nolength" case serves the same file without an
  // announced length, so the limit must hold while the body is read as well.
  server_->put("big.json", std::string((1u << 20) + 1, ' '));
  const std::string http_base = "http://127.0.0.1:" + std::to_string(server_->port());

  // A check failure starts with this prefix. A bad scheme or an address that cannot be parsed
  // fails earlier, with the different texts in the last three cases.
  const std::string check_failed = "Không thể kiểm tra bản cập nhật từ Cloudflare: ";
  const struct {
    const char* label;
    std::string endpoint;
    std::string error;  // the whole text, or its start when it ends in "…"
  } cases[] = {
      {"404 body", server_->url("status/404/good.json"),
       check_failed + "the server answered with HTTP status 404"},
      {"500", server_->url("status/500/good.json"),
       check_failed + "the server answered with HTTP status 500"},
      {"not JSON", (server_->put("x.json", "<html>"), server_->url("files/x.json")),
       check_failed + "the manifest is not a JSON object"},
      {"no entry", put_manifest("m1.json", no_entry),
       check_failed + "the manifest has no entry for the platform \"linux-x86_64\""},
      {"no signature", put_manifest("m2.json", no_signature),
       check_failed + "the \"linux-x86_64\" entry's \"signature\" is missing or not a text"},
      {"http installer", put_manifest("m3.json", manifest("1.4.0", http_base + "/files/setup.run", "sig")),
       check_failed + "the \"linux-x86_64\" entry's url: \"" + http_base +
           "/files/setup.run\" is not an https address"},
      {"bad version", put_manifest("m4.json", manifest("1.4", installer, "sig")),
       check_failed + "\"1.4\" is not a semantic version: expected MAJOR.MINOR.PATCH"},
      {"bad date", put_manifest("m5.json", bad_date),
       check_failed + "\"2026-02-30T00:00:00Z\" is not an RFC 3339 date: day out of range"},
      {"bad notes", put_manifest("m6.json", bad_notes),
       check_failed + "the manifest's \"notes\" is not a text"},
      {"oversize", server_->url("files/big.json"),
       check_failed + "the manifest is larger than 1048576 bytes"},
      {"oversize without length", server_->url("nolength/big.json"),
       check_failed + "the manifest is larger than 1048576 bytes"},
      {"redirect to http", server_->url("redirect-http/files/good.json"), check_failed + "…"},
      {"http endpoint", http_base + "/files/good.json",
       "Không thể thiết lập địa chỉ cập nhật: \"" + http_base + "/files/good.json\" is not an https address"},
      {"ftp endpoint", "ftp://127.0.0.1/x.json",
       "Đường dẫn cập nhật phải bắt đầu bằng https:// hoặc http://"},
      {"no scheme", "127.0.0.1/q",
       "Đường dẫn cập nhật không hợp lệ (127.0.0.1/q/latest.json): missing-scheme-non-relative-URL"},
  };
  for (const auto& c : cases) {
    auto info = check_for_update(host_, c.endpoint, {});
    ASSERT_FALSE(info.ok()) << c.label;
    // A trailing "…" takes three bytes in UTF-8 and marks an expected start only. It is cut off,
    // and the error must begin with the rest (rfind at position 0).
    if (c.error.ends_with("…")) {
      EXPECT_EQ(info.error().rfind(c.error.substr(0, c.error.size() - 3), 0), 0u)
          << c.label << ": " << info.error();
    } else {
      EXPECT_EQ(info.error(), c.error) << c.label;
    }
  }
  // A redirect within https is followed.
  auto redirected = check_for_update(host_, server_->url("redirect/files/good.json"), {});
  // Unlike the redirect to http above, a redirect that stays on https is followed and gives a
  // normal reply.
  ASSERT_TRUE(redirected.ok()) << redirected.error();
  EXPECT_TRUE(redirected->available);
}

TEST_F(Updates, OnlyTheConfiguredAuthorityIsTrusted) {
  const std::string url = put_manifest("m.json", manifest("1.4.0", server_->url("files/setup.run"), "sig"));
  host_.settings.ca_file.clear();  // the system's authorities do not know the test server
  auto info = check_for_update(host_, url, {});
  ASSERT_FALSE(info.ok());
  EXPECT_NE(info.error().find("certificate"), std::string::npos) << info.error();
  // Nor can the environment bring the test authority in.
  tests::EnvGuard file("SSL_CERT_FILE", server_->ca_file()), dir("SSL_CERT_DIR", tmp_.path()),
      bundle("CURL_CA_BUNDLE", server_->ca_file());
  // SSL_CERT_FILE, SSL_CERT_DIR and CURL_CA_BUNDLE all name the test authority here. The check
  // still fails on the certificate, so these variables add no trust.
  info = check_for_update(host_, url, {});
  ASSERT_FALSE(info.ok());
  EXPECT_NE(info.error().find("certificate"), std::string::npos) << info.error();
}

TEST_F(Updates, CompiledInSettingsThatCannotBeUsed) {
  // Valid Base64 that is not a usable public key. The failure is reported with the set-up prefix
  // and a message about the public key.
  host_.settings.pubkey = "bm90IGEga2V5";
  const std::string url = put_manifest("m.json", manifest("1.4.0", server_->url("files/setup.run"), "sig"));
  auto info = check_for_update(host_, url, {});
  ASSERT_FALSE(info.ok());
  EXPECT_EQ(info.error().rfind("Không thể khởi tạo trình kiểm tra cập nhật: the public key", 0), 0u)
      << info.error();
}

TEST_F(Updates, ManifestTimeLimit) {
  server_->put("slow.json", manifest("1.4.0", server_->url("files/setup.run"), "sig").dump());
  // With a two-second limit and the "stall" path, the check has to fail with "timed out" instead
  // of waiting out a longer default.
  host_.settings.limits.manifest_timeout_s = 2;
  auto info = check_for_update(host_, server_->url("stall/slow.json"), {});
  ASSERT_FALSE(info.ok());
  EXPECT_NE(info.error().find("timed out"), std::string::npos) << info.error();
}

TEST_F(Updates, DownloadVerifiesWritesStartsAndAsksToClose) {
  std::string installer = "#!/bin/sh\necho \"$@\"\n";
  // Padding with '#' keeps the file a valid shell script and brings it to 3145745 bytes. Several
  // progress updates are expected, and the final count must equal this odd size exactly.
  installer.resize(3 * 1024 * 1024 + 17, '#');
  // With and without an announced length, and once with a signature in the legacy form.
  for (const auto& [kind, legacy] :
       {std::pair{"files", false}, std::pair{"nolength", false}, std::pair{"files", true}}) {
    SCOPED_TRACE(std::string(kind) + (legacy ? " legacy" : ""));
    // The fixture stays the same across the three rounds, so the recorders are emptied before each
    // one.
    runs_.clear();
    events_.clear();
    exit_requests_ = 0;
    // The legacy round signs with minisign's -l form but keeps the release's trusted comment.
    const Status status = download(release(installer, kind, release_signature(installer, "1.4.0", legacy)));
    ASSERT_TRUE(status.ok()) << status.error();
    ASSERT_EQ(runs_.size(), 1u);
    // install_mode "passive" reaches the installer as the single argument --passive.
    EXPECT_EQ(runs_[0].args, (std::vector<std::string>{"--passive"}));
    EXPECT_EQ(runs_[0].bytes, installer);
    EXPECT_EQ(exit_requests_, 1);
    // Progress: once per piece, growing, then "installing" last.
    ASSERT_GE(events_.size(), 3u);
    EXPECT_EQ(events_.back(), kInstalling);
    // Only the "files" path announces a length. Under "nolength" every downloading event is
    // expected with a null total.
    const bool announced = std::string(kind) == "files";
    std::uint64_t last = 0;
    // Every event but the last is a downloading event whose byte count strictly grows. The last
    // such count must equal the full size.
    for (std::size_t i = 0; i + 1 < events_.size(); ++i) {
      const json e = json::parse(events_[i]);
      const std::uint64_t done = e["downloadedBytes"];
      EXPECT_GT(done, last);
      last = done;
      EXPECT_EQ(events_[i],
                progress(done, announced ? std::optional<std::uint64_t>(installer.size()) : std::nullopt));
    }
    EXPECT_EQ(last, installer.size());
  }
}

TEST_F(Updates, DownloadFailures) {
  const std::string installer = "#!/bin/sh\nexit 0\n" + std::string(300 * 1024, 'x');
  std::string tampered = installer;
  // Index 20 falls in the 'x' padding, because the script header is 17 bytes. The length stays the
  // same, so only the signature can reveal the change.
  tampered[20] = 'y';
  const std::string good_signature = release_signature(installer);
  const std::string failed = "Lỗi khi tải hoặc cài đặt bản cập nhật: ";

  const struct {
    const char* label;
    std::function<std::string()> endpoint;  // puts the files, gives the manifest address
    std::string error;                      // start of the text
    bool events;                            // whether the download began
  } cases[] = {
      {"tampered file",
       [&] {
         // The manifest is signed for the good bytes, and then setup.run is overwritten with the
         // tampered copy, so the signature no longer fits what is served.
         const std::string url = release(installer, "files", good_signature);
         server_->put("setup.run", tampered);
         return url;
       },
       failed + "the signature does not match the downloaded file", true},
      {"wrong key",
       [&] {
         // The right comment but the other key, so only the key differs. This case expects no
         // events, so it is refused before the download starts.
         return release(installer, "files",
                        other_key_->sign(installer, "Quenlar Studio 1.4.0 linux-x86_64 setup.run"));
       },
       failed + "the signature was made with another key", false},
      {"bad Base64", [&] { return release(installer, "files", "not*base64"); },
       failed + "the signature is not valid Base64", false},
      {"500", [&] { return release(installer, "status/500"); },
       failed + "the server answered with HTTP status 500", false},
      {"installer redirected to http", [&] { return release(installer, "redirect-http/files"); }, failed,
       false},
  };
  for (const auto& c : cases) {
    events_.clear();
    const Status status = download(c.endpoint());
    ASSERT_FALSE(status.ok()) << c.label;
    EXPECT_EQ(status.error().rfind(c.error, 0), 0u) << c.label << ": " << status.error();
    EXPECT_TRUE(runs_.empty()) << c.label;
    EXPECT_EQ(exit_requests_, 0) << c.label;
    // Each failure must leave no update folder behind, whether it happened before or after the
    // bytes arrived.
    EXPECT_TRUE(leftovers().empty()) << c.label;
    // Only the tampered file arrives in full. Its events end with the full-size downloading event
    // and then "installing", so the signature is checked after the download; the other cases fail
    // before any event.
    if (c.events) {
      ASSERT_FALSE(events_.empty()) << c.label;
      EXPECT_EQ(events_.back(), kInstalling) << c.label;
      EXPECT_EQ(events_[events_.size() - 2], progress(installer.size(), installer.size())) << c.label;
    } else {
      EXPECT_TRUE(events_.empty()) << c.label;
    }
  }
}

TEST_F(Updates, NothingNewerMeansNoDownload) {
  // 1.3.0+build.7 equals the current 1.3.0, so nothing is downloaded. The signature "x" is never
  // looked at, since the error is the up-to-date message.
  const std::string url =
      put_manifest("m.json", manifest("1.3.0+build.7", server_->url("files/setup.run"), "x"));
  const Status status = download(url);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Bạn đang sử dụng phiên bản mới nhất.");
  EXPECT_TRUE(events_.empty());
  // A check that fails here has its own text.
  const Status unreachable = download(server_->url("status/404/m.json"));
  // A failed check inside a download has its own prefix, different from check_for_update's "check
  // failed" text.
  EXPECT_EQ(unreachable.error(),
            "Không thể kết nối máy chủ cập nhật Cloudflare: the server answered with HTTP status 404");
}

TEST_F(Updates, DownloadLimits) {
  const std::string installer(200 * 1024, 'z');
  const struct {
    const char* label;
    const char* kind;
    std::function<void(Limits&)> limit;
    std::string error;
  } cases[] = {
      {"oversize", "files", [](Limits& l) { l.installer_max_bytes = 100 * 1024; },
       "the installer is larger than 102400 bytes"},
      {"oversize without length", "nolength", [](Limits& l) { l.installer_max_bytes = 100 * 1024; },
       "the installer is larger than 102400 bytes"},
      {"stalled body", "stall",
       [](Limits& l) {
         // A transfer slower than 1024 bytes per second for 2 seconds is ended, which the "stall"
         // path triggers.
         l.low_speed_bytes_per_s = 1024;
         l.low_speed_time_s = 2;
       },
       "Operation too slow"},
  };
  for (const auto& c : cases) {
    // Limits go back to their defaults each round, so one case's limit does not carry into the
    // next.
    host_.settings.limits = Limits{};
    c.limit(host_.settings.limits);
    const Status status = download(release(installer, c.kind));
    ASSERT_FALSE(status.ok()) << c.label;
    EXPECT_EQ(status.error().rfind("Lỗi khi tải hoặc cài đặt bản cập nhật: " + c.error, 0), 0u)
        << c.label << ": " << status.error();
    EXPECT_TRUE(runs_.empty());
  }
}

TEST_F(Updates, AStopRequestEndsTheDownloadAndLeavesNothing) {
  const std::string url = release(std::string(64 * 1024, 'q'), "stall");
  std::stop_source stop;
  std::thread stopper([&] {
    // The stop comes after 700 ms, long before the stall would end by itself, so the error text
    // can only come from the stop request.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    stop.request_stop();
  });
  const Status status = download(url, stop.get_token());
  // Joined before any assertion, so the thread is finished before `stop` can go out of scope on an
  // early return.
  stopper.join();
  ASSERT_FALSE(status.ok());
  // Ended by the stop request, not by the stall's own one-minute limit.
  EXPECT_EQ(status.error(), "Lỗi khi tải hoặc cài đặt bản cập nhật: the program is closing");
  EXPECT_TRUE(runs_.empty());
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(Updates, AnInstallerThatCannotStartIsRemoved) {
  host_.run_installer = [](const std::string&, const std::vector<std::string>&) {
    // The runner reports a failure. The downloaded installer must then be removed, and no exit is
    // requested.
    return Status(fail("Exec format error"));
  };
  const Status status = download(release("#!/bin/sh\n"));
  EXPECT_EQ(status.error(),
            "Lỗi khi tải hoặc cài đặt bản cập nhật: the installer could not be started: Exec format error");
  EXPECT_TRUE(leftovers().empty());
  EXPECT_EQ(exit_requests_, 0);
}

TEST_F(Updates, TheRealRunnerStartsTheInstallerWithItsArgument) {
  const std::string marker = tmp_ / "ran";
  host_.run_installer = nullptr;  // the program's own: started detached
  // The script writes its own path ($0) and its arguments, each followed by '|', into the marker.
  // This shows the name the installer was saved under and the argument it was given.
  const Status status = download(release("#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > '" + marker + "'\n"));
  ASSERT_TRUE(status.ok()) << status.error();
  // The real runner starts the installer detached, so the test polls for up to 100 × 50 ms, or
  // five seconds, for the marker to appear.
  for (int i = 0; i < 100 && !tests::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string seen = tests::read_all(marker);
  // The saved file name carries the announced version, which gives quenlar-studio-setup-1.4.0.run.
  EXPECT_NE(seen.find("/quenlar-studio-setup-1.4.0.run|--passive|"), std::string::npos) << seen;
  EXPECT_EQ(exit_requests_, 1);
}

}  // namespace
}  // namespace quenlar::updater_ops

// The two commands through the dispatcher, as the page's calls reach them: answered from a worker thread of
// the workers given, with the progress as ordered events.
namespace quenlar::updater_ops {
namespace {

TEST_F(Updates, CommandsAnswerFromAWorkerThroughTheDispatcher) {
  const std::string installer = "#!/bin/sh\n" + std::string(100 * 1024, '#');
  const std::string endpoint = release(installer);
  // Commands given &workers are answered off the calling thread while the workers run; after
  // stop_and_join they are answered on the calling thread.
  UpdateWorkers workers(host_);
  std::mutex lock;
  std::vector<std::string> seen;  // events and the answer, in the order they came
  // Dispatches one command, waits up to 60 s for its reply and returns the envelope. from_worker
  // says whether the reply must come from a thread other than the caller's.
  const auto call = [&](const char* cmd, bool from_worker = true) {
    std::promise<std::pair<std::thread::id, std::string>> answered;
    const bool handled = dispatcher::dispatch_command(
        cmd, {{"endpointUrl", endpoint}},
        [&](dispatcher::Reply r) {
          // The answering thread's id is sent along with the envelope, so the caller can check
          // which thread answered.
          answered.set_value({std::this_thread::get_id(), r.envelope()});
        },
        [&](const std::string& name, const nlohmann::ordered_json& payload) {
          // Events come from a worker thread, so pushes into seen are made under the lock.
          std::lock_guard guard(lock);
          seen.push_back(name + " " + payload.dump());
        },
        &workers);
    EXPECT_TRUE(handled);
    auto future = answered.get_future();
    EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    auto [thread, envelope] = future.get();
    EXPECT_EQ(thread != std::this_thread::get_id(), from_worker) << cmd;
    return envelope;
  };

  EXPECT_EQ(call("check_for_update"),
            R"({"ok":true,"value":{"available":true,"currentVersion":"1.3.0","version":"1.4.0",)"
            R"("date":"2026-03-01 8:05:09.25 +07:00:00","notes":"Sửa lỗi xuất PDF"}})");
  // A check sends no events; only the download reports progress.
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(call("download_and_install_update"), R"({"ok":true,"value":null})");
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front().rfind("update-download-progress {\"stage\":\"downloading\",\"downloadedBytes\":", 0),
            0u);
  EXPECT_EQ(seen.back(), "update-download-progress " + kInstalling);
  EXPECT_EQ(seen[seen.size() - 2],
            "update-download-progress " + progress(installer.size(), installer.size()));
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(exit_requests_, 1);

  // Once the owner stops its workers, a new call is answered at once.
  workers.stop_and_join();
  // After the workers have stopped, the call is answered at once on the calling thread with a
  // closing error instead of being queued.
  EXPECT_EQ(call("check_for_update", false), R"({"ok":false,"error":"the program is closing"})");
}

TEST_F(Updates, TheSignedCommentMustNameTheAnnouncedRelease) {
  const std::string installer = "#!/bin/sh\nexit 0\n" + std::string(64 * 1024, 'o');
  const std::string failed = "Lỗi khi tải hoặc cài đặt bản cập nhật: ";
  const std::string names_other = failed + "the signature's trusted comment \"";
  // The signature of an older release, genuine but offered under a newer version, and the like.
  const struct {
    const char* label;
    std::string signature;
    std::string error;  // start of the text
  } cases[] = {
      {"older release", release_signature(installer, "1.0.0"),
       names_other + "Quenlar Studio 1.0.0 linux-x86_64"},
      {"a release whose version only begins alike", release_signature(installer, "1.4.0.1"), names_other},
      {"another platform", key_->sign(installer, "Quenlar Studio 1.4.0 windows-x86_64 setup.run"),
       names_other},
      {"another program", key_->sign(installer, "Other Studio 1.4.0 linux-x86_64 setup.run"), names_other},
      {"no release named", key_->sign(installer, "timestamp:1 file:setup"), names_other},
  };
  // Every case is refused on its trusted comment alone: no events, no run, no folder.
  for (const auto& c : cases) {
    events_.clear();
    const Status status = download(release(installer, "files", c.signature));
    ASSERT_FALSE(status.ok()) << c.label;
    EXPECT_EQ(status.error().rfind(c.error, 0), 0u) << c.label << ": " << status.error();
    EXPECT_TRUE(events_.empty()) << c.label << ": refused before the download";
    EXPECT_TRUE(runs_.empty()) << c.label;
    EXPECT_TRUE(leftovers().empty()) << c.label;
  }
  // A comment edited after signing is refused as well, before the download.
  std::string edited = base64::decode_strict(release_signature(installer, "1.0.0")).value();
  const std::string older = "Quenlar Studio 1.0.0", newer = "Quenlar Studio 1.4.0";
  ASSERT_NE(edited.find(older), std::string::npos);
  edited.replace(edited.find(older), older.size(), newer);
  const Status status = download(release(installer, "files", base64::encode(edited)));
  EXPECT_EQ(status.error(), failed + "the trusted comment does not match its signature");
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(runs_.empty());
  // The comment of the announced release is accepted, the file name after it being free.
  ASSERT_TRUE(
      download(release(installer, "files", key_->sign(installer, "Quenlar Studio 1.4.0 linux-x86_64"))).ok());
  // A comment that ends after the target, without a file name, is accepted and the installer runs.
  EXPECT_EQ(runs_.size(), 1u);
}

TEST_F(Updates, AnOverlongVersionIsRefusedAtTheCheckAndManifestTextsAreCut) {
  const std::string installer = server_->url("files/setup.run");
  const std::string check_failed = "Không thể kiểm tra bản cập nhật từ Cloudflare: ";
  const std::string long_version = "1.4.0-" + std::string(59, 'a');  // 65 bytes, a valid version otherwise
  const std::string long_url = "http://127.0.0.1/" + std::string(5000, 'u');
  const struct {
    const char* label;
    json manifest;
    std::string error;
  } cases[] = {
      {"65-byte version", manifest(long_version, installer, "sig"),
       check_failed + "the manifest's \"version\" is longer than 64 bytes"},
      {"long bad date",
       [&] {
         json m = manifest("1.4.0", installer, "sig");
         // A 5000-byte date must come back cut to 120 bytes followed by "…", as the expected start
         // shows.
         m["pub_date"] = std::string(5000, 'd');
         return m;
       }(),
       check_failed + "\"" + std::string(120, 'd') + "…\" is not an RFC 3339 date: …"},
      {"long http url", manifest("1.4.0", long_url, "sig"),
       check_failed + "the \"linux-x86_64\" entry's url: \"" + long_url.substr(0, 120) +
           "…\" is not an https address"},
  };
  for (const auto& c : cases) {
    const std::string url = put_manifest("m.json", c.manifest);
    auto info = check_for_update(host_, url, {});
    ASSERT_FALSE(info.ok()) << c.label;
    if (c.error.ends_with("…")) {
      EXPECT_EQ(info.error().rfind(c.error.substr(0, c.error.size() - 3), 0), 0u)
          << c.label << ": " << info.error();
    } else {
      EXPECT_EQ(info.error(), c.error) << c.label;
    }
    // However long the manifest's value, quoted values are cut at 120 bytes, which keeps each
    // whole error under 400 bytes.
    EXPECT_LT(info.error().size(), 400u) << c.label;
  }
  // 64 bytes are still a version.
  const std::string version64 = "1.4.0-" + std::string(58, 'a');
  auto info = check_for_update(host_, put_manifest("m.json", manifest(version64, installer, "sig")), {});
  ASSERT_TRUE(info.ok()) << info.error();
  EXPECT_EQ(info->version, version64);
}

}  // namespace
}  // namespace quenlar::updater_ops
