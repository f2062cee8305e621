/*
 * Build-time constants for the product's identity, the single main window, the interface build,
 * the page's own origin with its content security policy, and the update facility. Each is inline
 * constexpr, so every file that includes this shares one definition. The build stops unless it
 * defines QUENLAR_UPDATE_PUBKEY, whose text kUpdatePubkey takes as it stands.
 */
#pragma once
// Everything about the program that the user cannot change, fixed at build time.
#include <array>
#include <string_view>

#ifndef QUENLAR_UPDATE_PUBKEY
#error "QUENLAR_UPDATE_PUBKEY must be set by the build"
#endif

namespace quenlar::config {

// Identity.
inline constexpr std::string_view kProductName = "Quenlar Studio";
// This string and the three numbers below state one version, 1.3.0 read as 1, 3 and 0, so a change
// to one needs the others.
inline constexpr std::string_view kVersion = "1.3.0";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 3;
inline constexpr int kVersionPatch = 0;
inline constexpr std::string_view kIdentifier = "com.brimlet.quenlarstudio";
inline constexpr std::string_view kPackageName = "quenlar-studio";
inline constexpr std::string_view kDescription =
    "Quenlar Studio — Phần mềm quản lý và soạn thảo bộ hồ sơ hợp đồng chuẩn Word/PDF";
inline constexpr std::string_view kAuthor = "Trịnh Văn Đông";
inline constexpr std::string_view kCompany = "Brimlet";
inline constexpr std::string_view kLegalNotice = "© 2026 Brimlet. Bảo lưu mọi quyền.";

// The main window, the only one.
inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kWindowTitle = "Quenlar Studio — Soạn Thảo Bộ Hồ Sơ Hợp Đồng";
// The window opens at 1440 by 920 and may shrink to 1024 by 660, so the opening size must stay at
// or above the minimum.
inline constexpr int kWindowWidth = 1440;
inline constexpr int kWindowHeight = 920;
inline constexpr int kWindowMinWidth = 1024;
inline constexpr int kWindowMinHeight = 660;
inline constexpr bool kWindowResizable = true;
inline constexpr bool kWindowMaximisable = true;
inline constexpr bool kWindowDecorated = true;
inline constexpr bool kWindowFileDrops = false;

// Build of the user interface.
inline constexpr std::string_view kFrontendDist = "../dist";
inline constexpr std::string_view kDevServerUrl = "http://localhost:5178/";
// The 5 in the type must change with the list: more names fail to compile, and fewer leave empty
// entries at the end.
inline constexpr std::array<std::string_view, 5> kIconFiles = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.ico", "icons/icon.png"};

// The page's own origin and the policy its responses carry.
inline constexpr std::string_view kScheme = "quenlar";
// This is kScheme followed by "://app/", so a new scheme needs this changed too.
inline constexpr std::string_view kPageOrigin = "quenlar://app/";
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "connect-src 'self'; object-src 'none'; base-uri 'none'";

// Update facility.
inline constexpr std::string_view kUpdateEndpoint = "https://releases.brimlet.example/quenlar/latest.json";
inline constexpr std::string_view kUpdatePubkey = QUENLAR_UPDATE_PUBKEY;
inline constexpr std::string_view kUpdateTarget = "linux-x86_64";
inline constexpr std::string_view kInstallMode = "passive";

}  // namespace quenlar::config
