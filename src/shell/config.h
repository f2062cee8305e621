#pragma once
// Everything about the program that the user cannot change, fixed at build time.
#include <string_view>

#include "quenlar_version.h"

#ifndef QUENLAR_UPDATE_PUBKEY
#error "QUENLAR_UPDATE_PUBKEY must be set by the build"
#endif

namespace quenlar::config {

// Identity.
inline constexpr std::string_view kProductName = "Quenlar Studio";
inline constexpr std::string_view kVersion = QUENLAR_VERSION;
inline constexpr std::string_view kIdentifier = "com.brimlet.quenlarstudio";
inline constexpr std::string_view kPackageName = "quenlar-studio";

// The main window, the only one.
inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kWindowTitle = "Quenlar Studio — Soạn Thảo Bộ Hồ Sơ Hợp Đồng";
inline constexpr int kWindowWidth = 1440;
inline constexpr int kWindowHeight = 920;
inline constexpr int kWindowMinWidth = 1024;
inline constexpr int kWindowMinHeight = 660;
inline constexpr bool kWindowResizable = true;
inline constexpr bool kWindowMaximisable = true;
inline constexpr bool kWindowDecorated = true;
inline constexpr bool kWindowFileDrops = false;

// The page's own origin and the policy its responses carry.
inline constexpr std::string_view kScheme = "quenlar";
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
