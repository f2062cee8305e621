// The reply and progress records, the progress figures, the installer on disk, the held payload and the
// workers' stop and join.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>

#include "../common/temp_dir.h"
#include "updater_ops/installer.h"
#include "updater_ops/updater.h"
#include "updater_ops/workers.h"

namespace quenlar::updater_ops {
namespace {

// to_json emits members in declaration order, and non-ASCII text and escaped quotes pass through
// dump unchanged.
TEST(UpdateRecords, JsonInMemberOrder) {
  EXPECT_EQ(
      to_json(UpdateInfo{true, "1.3.0", "1.4.0", "2026-03-01 8:05:09.0 +07:00:00", "Sửa lỗi \"in\""}).dump(),
      R"({"available":true,"currentVersion":"1.3.0","version":"1.4.0",)"
      R"("date":"2026-03-01 8:05:09.0 +07:00:00","notes":"Sửa lỗi \"in\""})");
  // Empty optional fields serialize as null rather than being omitted.
  EXPECT_EQ(to_json(UpdateInfo{false, "1.3.0", {}, {}, {}}).dump(),
            R"({"available":false,"currentVersion":"1.3.0","version":null,"date":null,"notes":null})");
  // percent is 300 × 100 / 1000 = 30.
  EXPECT_EQ(to_json(downloading_progress(300, 1000)).dump(),
            R"({"stage":"downloading","downloadedBytes":300,"totalBytes":1000,"percent":30})");
  // The installing stage reports zero bytes, a null total and a fixed 100 percent.
  EXPECT_EQ(to_json(installing_progress()).dump(),
            R"({"stage":"installing","downloadedBytes":0,"totalBytes":null,"percent":100})");
}

TEST(UpdateRecords, ProgressFigures) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Example: 999 of 1000 gives 99900 / 1000 = 99, and 1500 of 1000 is capped to 100. A missing or
  // zero total gives no percent instead of a division by zero.
  const struct {
    std::uint64_t downloaded;
    std::optional<std::uint64_t> total;
    std::optional<int> percent;
  } cases[] = {
      {300, 1000, 30},
      {600, 1000, 60},
      {1000, 1000, 100},
      {999, 1000, 99},    // rounds down
      {1500, 1000, 100},  // more than announced stays at 100
      {5, std::nullopt, std::nullopt},
      {5, 0, std::nullopt},  // no length, or 0 announced
      {kMax / 2, kMax, 1},   // checked below
  };
  for (const auto& c : cases) {
    const UpdateProgress p = downloading_progress(c.downloaded, c.total);
    EXPECT_EQ(p.stage, "downloading");
    EXPECT_EQ(p.downloadedBytes, c.downloaded);
    EXPECT_EQ(p.totalBytes, c.total);
    if (c.downloaded == kMax / 2) {
      // downloaded × 100 saturates at the largest value, and that divided by the total is 1.
      EXPECT_EQ(p.percent, std::optional<std::uint8_t>(1));
    } else {
      // percent is an optional uint8, so it is widened to int to compare with the table.
      EXPECT_EQ(p.percent ? std::optional<int>(*p.percent) : std::nullopt, c.percent) << c.downloaded;
    }
  }
}

TEST(Payload, KeepsEveryByteWhileItGrows) {
  Payload p;
  EXPECT_EQ(p.view(), "");
  std::string expected;
  // One byte plus kInitialCapacity - 1 fills the first mapping exactly. The empty piece must
  // change nothing, the 2-byte piece forces a growth, and the large piece forces growth by more
  // than one step.
  for (std::size_t n : {std::size_t{1}, Payload::kInitialCapacity - 1, std::size_t{0}, std::size_t{2},
                        Payload::kInitialCapacity * 3 + 5, std::size_t{7}}) {
    std::string piece(n, '\0');
    // Each byte depends on its absolute offset, so bytes that are duplicated, shifted or lost
    // during a regrowth break the final comparison.
    for (std::size_t i = 0; i < n; ++i) piece[i] = static_cast<char>((expected.size() + i) % 251);
    p.append(piece);
    expected += piece;
    ASSERT_EQ(p.size(), expected.size());
  }
  EXPECT_TRUE(p.view() == expected);
}

// Writing the same name twice must give two distinct folders, each readable only by the owner and
// holding a regular, owner-only executable file.
TEST(Installer, AFreshPrivateFolderAndANewFile) {
  tests::TempDir tmp;
  Payload p;
  p.append("#!/bin/sh\nexit 0\n");
  auto first = write_installer(tmp.path(), "setup.run", p);
  auto second = write_installer(tmp.path(), "setup.run", p);
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_NE(first->folder, second->folder);
  struct stat st {};
  // lstat does not follow links, so a symlink in place of the folder or file would fail the mode
  // and regular-file checks.
  ASSERT_EQ(::lstat(first->folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::lstat(first->path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(tests::read_all(first->path), "#!/bin/sh\nexit 0\n");
  remove_installer(*first);
  // remove_installer deletes the folder along with the file.
  EXPECT_FALSE(tests::exists(first->folder));

  // A parent that does not exist leaves nothing and says why.
  auto missing = write_installer(tmp / "none", "setup.run", p);
  ASSERT_FALSE(missing.ok());
  // The error carries the system's error text for the missing parent.
  EXPECT_NE(missing.error().find("No such file or directory"), std::string::npos);
}

TEST(UpdateWorkers, StopAndJoinEndsRunningJobsAndRefusesNewOnes) {
  // The first job loops until its stop_token is requested, and twenty short jobs finish on their
  // own.
  auto workers = std::make_unique<UpdateWorkers>(UpdateHost{});
  std::promise<void> started;
  std::atomic<bool> saw_stop{false};
  std::atomic<int> finished{0};
  ASSERT_TRUE(workers->start([&](const UpdateHost&, std::stop_token stop) {
    started.set_value();
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    saw_stop = true;
    ++finished;
  }));
  // Jobs that end by themselves are reaped by later starts.
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(workers->start([&](const UpdateHost&, std::stop_token) { ++finished; }));
  // Waiting here makes the stop request reach a job that is already looping.
  started.get_future().wait();
  workers->stop_and_join();
  EXPECT_TRUE(saw_stop);  // joined: the job had ended when stop_and_join returned
  // 1 stopped job plus 20 short ones; all have finished once stop_and_join returns.
  EXPECT_EQ(finished, 21);
  // After stop_and_join, start returns false and the job never runs.
  EXPECT_FALSE(workers->start([&](const UpdateHost&, std::stop_token) { ++finished; }));
  workers.reset();
  // Destroying the workers runs nothing further, so the count stays at 21.
  EXPECT_EQ(finished, 21);
}

}  // namespace
}  // namespace quenlar::updater_ops
