/*
 * Checks the shell's startup pieces from outside. generate_context builds the window, page and
 * permission settings, and initial_window_placement then fits that window to a work area. The
 * failure-line helpers and constants fix the exact text and exit code of each way startup can
 * fail, and invoke_handler passes page commands on to the dispatcher. The start theme is read from
 * the head of the stored workspace so the window opens in the colour the loaded page will show.
 * The last test runs stored_start_theme and storage::load_workspace on the same files as a plain
 * user, so both must agree.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "../../integration/support/test_env.h"
#include "../common/plain_user.h"
#include "quenlar_version.h"
#include "shell/bridge.h"
#include "storage/storage.h"

using namespace quenlar;
using nlohmann::json;

// The context is compared field by field against fixed values. The permitted command count must
// equal the size of the bridge's kPermittedLayerCommands table, so a command added there but not
// carried into the context fails this test.
TEST(Startup, ContextHoldsTheWindowThePermissionsAndThePage) {
  auto context = generate_context();
  ASSERT_TRUE(context) << context.error();
  EXPECT_EQ(context->window_label, "main");
  EXPECT_EQ(context->window_title, "Quenlar Studio — Soạn Thảo Bộ Hồ Sơ Hợp Đồng");
  EXPECT_EQ(std::make_pair(context->width, context->height), std::make_pair(1440, 920));
  EXPECT_EQ(std::make_pair(context->min_width, context->min_height), std::make_pair(1024, 660));
  EXPECT_TRUE(context->resizable && context->maximisable && context->decorated);
  EXPECT_FALSE(context->file_drops);
  EXPECT_EQ(context->page_url, "quenlar://app/");
  EXPECT_EQ(context->version, "1.3.0");
  EXPECT_EQ(context->permitted_layer_commands.size(), std::size(bridge::kPermittedLayerCommands));
  // The embedded assets must include the page's entry document under the exact key "/index.html";
  // any other spelling of the key does not count.
  const auto has_page =
      std::any_of(context->assets.begin(), context->assets.end(),
                  [](const assets::EmbeddedAsset& a) { return std::string_view(a.key) == "/index.html"; });
  EXPECT_TRUE(has_page);
  // rfind with start position 0 only matches at the front, so this checks that script_hash begins
  // with the quoted sha256- prefix.
  EXPECT_EQ(context->script_hash.rfind("'sha256-", 0), 0u);
}

TEST(Startup, TheWindowOpensWithinTheWorkArea) {
  auto context = generate_context();
  ASSERT_TRUE(context) << context.error();
  struct Case {
    int area_width, area_height;
    int width, height;
    bool maximise;
  };
  // Each row gives a work area and the expected size and maximise flag. An area of at least
  // 1440x920 keeps the wanted size and does not maximise. An area smaller in either dimension
  // maximises, and each dimension takes the area's figure, capped at the wanted size and never
  // below the 1024x660 minimum: 1366x1040 gives 1366x920, and 800x600 gives 1024x660. A 0x0 area,
  // meaning none is known, keeps the wanted size.
  const Case cases[] = {
      {1920, 1040, 1440, 920, false},  // room enough: the wanted size
      {1440, 920, 1440, 920, false},   // exactly enough
      {1366, 736, 1366, 736, true},    // the common laptop less its panel
      {1366, 1040, 1366, 920, true},   // too narrow only
      {800, 600, 1024, 660, true},     // never below the minimum
      {0, 0, 1440, 920, false},        // no work area known
  };
  for (const Case& c : cases) {
    const WindowPlacement p = initial_window_placement(*context, c.area_width, c.area_height);
    EXPECT_EQ(std::make_tuple(p.width, p.height, p.maximise), std::make_tuple(c.width, c.height, c.maximise))
        << c.area_width << "x" << c.area_height;
  }
}

// The thread, build and setup lines are compared whole because their exact text is what gets
// printed. The context line is only searched for its phrase, so it may carry more text around it.
TEST(Startup, FailureLinesAreExact) {
  EXPECT_EQ(thread_failure_line("Resource temporarily unavailable (os error 11)"),
            "unable to create thread with 8MiB stack: Resource temporarily unavailable (os error 11)");
  EXPECT_EQ(build_failure_line("x"), "error while running Quenlar Studio: x");
  EXPECT_EQ(setup_failure_line("cannot open display: "), "Failed to setup app: cannot open display: ");
  EXPECT_NE(context_failure_line("boom").find("generated application context failed during creation"),
            std::string::npos);
  // 8388608 is 8 MiB, the stack size the thread failure line names; 101 is the exit status every
  // startup failure ends with.
  EXPECT_EQ(kStartupFailureExitCode, 101);
  EXPECT_EQ(kContextThreadStack, 8388608u);
}

TEST(Startup, HandlerForwardsToTheDispatcher) {
  std::vector<dispatcher::Reply> replies;
  const dispatcher::Responder respond = [&](dispatcher::Reply r) { replies.push_back(std::move(r)); };
  const dispatcher::EventEmitter emit = [](const std::string&, const json&) {};
  // A known command is answered through the responder, and invoke_handler returns true.
  EXPECT_TRUE(invoke_handler("get_app_version", json::object(), respond, emit));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(replies[0].ok);
  EXPECT_EQ(replies[0].value, "1.3.0");
  // The same name with a trailing space is declined: false comes back and no reply is sent. This
  // lets the caller tell an unhandled name apart from one that was answered.
  EXPECT_FALSE(invoke_handler("get_app_version ", json::object(), respond, emit));
  EXPECT_EQ(replies.size(), 1u) << "a declined name is not answered by the handler";
}

TEST(Startup, TheVersionIsThePagePackagesVersion) {
  // CMake's project VERSION is the one source; the page's package must not drift from it.
  std::ifstream in(std::string(QUENLAR_TEST_SOURCE_DIR) + "/package.json");
  ASSERT_TRUE(in.good());
  // Passing false as the third argument makes a parse error yield a discarded value instead of
  // throwing, and is_object then rejects that value.
  const json package = json::parse(in, nullptr, false);
  ASSERT_TRUE(package.is_object() && package.contains("version"));
  EXPECT_EQ(package["version"].get<std::string>(), std::string(QUENLAR_VERSION));
  EXPECT_EQ(generate_context()->version, QUENLAR_VERSION);
}

TEST(Startup, TheStartThemeIsTheWorkspacesTopLevelThemeMember) {
  // images is 20000 characters. The full head is handed over here, so a theme placed after it
  // still counts; the same padding cut to 100 characters ends inside a string and gives light.
  const std::string images(20000, 'A');
  const struct {
    std::string head;
    StartTheme theme;
  } cases[] = {
      {"{\n  \"schemaVersion\": 2,\n  \"theme\": \"dark\",\n  \"settings\": {}\n}", StartTheme::dark},
      {"{\"schemaVersion\":2,\"theme\":\"light\"}", StartTheme::light},
      {"  {\"theme\" : \"dark\"}", StartTheme::dark},
      // A member of the same name deeper down, or a value that merely holds the word, is not the theme.
      {"{\"settings\": {\"theme\": \"dark\"}, \"theme\": \"light\"}", StartTheme::light},
      {"{\"contracts\": [{\"theme\": \"dark\"}], \"x\": 1}", StartTheme::light},
      {"{\"note\": \"\\\"theme\\\": \\\"dark\\\"\", \"theme\": \"dark\"}", StartTheme::dark},
      {"{\"label\": \"theme\", \"other\": \"dark\"}", StartTheme::light},
      {"{\"theme\": \"Dark\"}", StartTheme::light},
      {"{\"theme\": 1}", StartTheme::light},
      // Cut off by the end of what was read, or no workspace at all.
      {"{\"theme\": \"da", StartTheme::light},
      {"{\"signatures\": [\"" + images + "\"], \"theme\": \"dark\"}", StartTheme::dark},
      {"{\"signatures\": [\"" + images.substr(0, 100), StartTheme::light},
      {"", StartTheme::light},
      {"[\"theme\", \"dark\"]", StartTheme::light},
      {"not json \"theme\": \"dark\"", StartTheme::light},
      // A name or a value written with escapes is the same JSON text.
      {R"({"\u0074heme": "dark"})", StartTheme::dark},
      {R"({"theme": "d\u0061rk"})", StartTheme::dark},
      {R"({"schemaVersion": 2, "th\u0065m\u0065": "\u0064\u0061\u0072\u006B"})", StartTheme::dark},
      {R"({"\u0074heme": "light", "theme": "dark"})", StartTheme::light},
      {R"({"settings": {"\u0074heme": "dark"}, "x": 1})", StartTheme::light},
      {R"({"them\u0065s": "dark"})", StartTheme::light},
      {R"({"theme": "dark\u0020"})", StartTheme::light},
      {R"({"theme": "d\u00zzrk"})", StartTheme::light},
  };
  for (const auto& c : cases) EXPECT_EQ(theme_in_workspace_head(c.head), c.theme) << c.head.substr(0, 80);
}

TEST(Startup, TheStartThemeIsReadFromTheStartOfTheWorkspaceFileOrItsBackup) {
  // The folder name carries gtest's random seed, so runs with different seeds do not share files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("start-theme-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto write = [&](const char* name, const std::string& text) { std::ofstream(dir / name) << text; };
  EXPECT_EQ(stored_start_theme(dir.string()), StartTheme::light) << "nothing stored";
  write("workspace.backup.json", "{\"schemaVersion\": 2, \"theme\": \"dark\"}");
  // With no main file, the backup's theme is used.
  EXPECT_EQ(stored_start_theme(dir.string()), StartTheme::dark) << "only the backup";
  write("workspace.json", "{\"schemaVersion\": 2, \"theme\": \"light\"}");
  // Once workspace.json exists it is read first, and its light theme overrides the backup's dark
  // one.
  EXPECT_EQ(stored_start_theme(dir.string()), StartTheme::light) << "the workspace file comes first";
  // A theme beyond the part that is read does not count: the file is not read whole.
  write("workspace.json",
        "{\"signatures\": [\"" + std::string(kThemeHeadBytes, 'A') + "\"], \"theme\": \"dark\"}");
  // The main file's theme lies after kThemeHeadBytes of padding, so the read head stops before
  // reaching it. The result is the light default rather than the backup's dark, which shows the
  // main file is still the one chosen.
  EXPECT_EQ(stored_start_theme(dir.string()), StartTheme::light);
  EXPECT_EQ(theme_background(StartTheme::dark), "#111317");
  EXPECT_EQ(theme_background(StartTheme::light), "#f3f4f6");
  std::filesystem::remove_all(dir);
}

// The start reads the theme from the file that loading then takes, judged in the same order, and never waits:
// a pipe without a writer is passed by at once. Each stored main file lies beside a backup whose theme is
// dark; the theme of what loading gives must be the one the window started in.
TEST(Startup, TheStartThemeIsTheThemeOfTheWorkspaceThatLoadingGives) {
  // The temporary folder sits under plain_user_base so the plain user who runs the cases can reach
  // it. The guard points XDG_DATA_HOME at it, which is where both stored_start_theme's folder and
  // load_workspace look.
  tests::TempDir tmp{tests::plain_user_base()};
  const tests::EnvGuard data_home("XDG_DATA_HOME", tmp / "data");
  const std::string dir = tmp / "data/QuenlarStudio";
  const std::string main = dir + "/workspace.json";
  const std::string elsewhere = tmp / "elsewhere";
  // long_light puts the theme first, so the read head still finds it even though the file runs
  // past kThemeHeadBytes.
  const std::string light = "{\"schemaVersion\": 2, \"theme\": \"light\", \"contracts\": []}";
  const std::string long_light =
      "{\"theme\": \"light\", \"signatures\": [\"" + std::string(kThemeHeadBytes, 'A') + "\"]}";
  const auto write = [](const std::string& path, const std::string& text) { tests::write_all(path, text); };
  const struct {
    const char* what;
    std::function<void()> make;
    StartTheme theme;
  } cases[] = {
      {"a workspace", [&] { write(main, light); }, StartTheme::light},
      {"a workspace longer than what is read", [&] { write(main, long_light); }, StartTheme::light},
      {"no file", [] {}, StartTheme::dark},
      {"blank", [&] { write(main, " \n\t\u00A0"); }, StartTheme::dark},
      {"a folder", [&] { std::filesystem::create_directory(main); }, StartTheme::dark},
      {"a pipe without a writer", [&] { ::mkfifo(main.c_str(), 0600); }, StartTheme::dark},
      {"unreadable",
       [&] {
         // chmod 0 takes away all permission bits. This only prevents reading because the loop
         // runs as a plain user; root would read the file regardless.
         write(main, light);
         ::chmod(main.c_str(), 0);
       },
       StartTheme::dark},
      {"cut off", [&] { write(main, "{\"theme\": \"light\", \"contracts\": ["); }, StartTheme::dark},
      {"not UTF-8", [&] { write(main, "{\"theme\": \"light\", \"x\": \"\xC3\x28\"}"); }, StartTheme::dark},
      {"no workspace", [&] { write(main, "{\"x\": 1}"); }, StartTheme::dark},
      {"a long file that opens no object", [&] { write(main, std::string(kThemeHeadBytes + 10, 'x')); },
       StartTheme::dark},
      {"a link to a workspace",
       [&] {
         write(elsewhere, light);
         // A symlink to a good workspace counts as that workspace for both the start and the load.
         std::filesystem::create_symlink(elsewhere, main);
       },
       StartTheme::light},
      {"a link to a pipe",
       [&] {
         ::mkfifo(elsewhere.c_str(), 0600);
         std::filesystem::create_symlink(elsewhere, main);
       },
       StartTheme::dark},
      {"a link to nothing", [&] { std::filesystem::create_symlink(elsewhere, main); }, StartTheme::dark},
  };
  // as_plain_user runs the lambda as a plain user over the temporary folder and hands back the
  // string it returns. Each mismatch is written as a line, so one comparison at the end reports
  // every failing case together.
  const std::string found = tests::as_plain_user(tmp.path(), [&] {
    std::string out;
    for (const auto& c : cases) {
      // Each case starts from an empty data folder holding only the dark backup. elsewhere is
      // removed so a link case never sees the previous case's target.
      std::filesystem::remove_all(dir);
      std::filesystem::remove(elsewhere);
      std::filesystem::create_directories(dir);
      tests::write_all(dir + "/workspace.backup.json", "{\"schemaVersion\": 2, \"theme\": \"dark\"}");
      c.make();
      // start is the theme the window opens with. shown is the theme of the text loading returns,
      // read the way the page would read it, with light as the default. Each case passes only when
      // both equal its expected theme.
      const StartTheme start = stored_start_theme(dir);
      const auto loaded = storage::load_workspace();
      // A failed load, or one that yields no text, is treated as the empty object, which shows
      // light.
      const auto text = loaded ? loaded->text.value_or("{}") : "{}";
      const StartTheme shown =
          json::parse(text).value("theme", "light") == "dark" ? StartTheme::dark : StartTheme::light;
      const auto name = [](StartTheme t) { return t == StartTheme::dark ? "dark" : "light"; };
      if (start != c.theme || shown != c.theme)
        out += std::string(c.what) + ": starts " + name(start) + ", loads " + name(shown) +
               (loaded ? "" : " (" + loaded.error() + ")") + "\n";
    }
    return out;
  });
  EXPECT_EQ(found, "");
}
