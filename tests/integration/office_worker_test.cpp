/*
 * Exercises the long-lived office conversion process (WarmWorker) and the conversion runner that
 * uses it, against real LibreOffice and against small shell programs written by the tests. Each
 * WarmWorker test builds options from the build-time program and folder, converts a set of
 * generated documents, and checks per-document reasons, PDFs, process ids, start counts and what
 * remains in the worker's folder. The on_document_sent hook is the tests' window into the worker:
 * it is called with the worker's pid and the document index, and tests use it to kill workers
 * mid-job or to hold two workers until both have a document. The runner tests then check that a
 * worker, a helper and further helpers share a set with each document converted once, and that
 * crashes, hangs, refusals and a missing library still give the same results as one-shot runs. The
 * last test checks that documents with external picture links are refused, and that LibreOffice
 * itself never fetches them.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/file_uri.h"
#include "common/process.h"
#include "office/office_profile.h"
#include "office/office_runner.h"
#include "office/warm_worker.h"
#include "office/word_package.h"
#include "support/docx_fixture.h"
#include "support/private_home.h"
#include "support/test_env.h"

using namespace quenlar;
using namespace std::chrono_literals;
using office::WorkerJob;

namespace {

// The shared worker folder is made before use because the worker expects it to exist. Tests that
// need a fresh profile replace `folder` with one of their own.
office::WarmWorkerOptions worker_options() {
  std::filesystem::create_directories(QUENLAR_OFFICE_WORKER_FOLDER);
  office::WarmWorkerOptions options;
  options.program = QUENLAR_OFFICE_WORKER;
  options.folder = QUENLAR_OFFICE_WORKER_FOLDER;
  return options;
}

// Document k of a set: k × 40 paragraphs of contract text, so that the set runs from one page to several.
void write_document(const std::string& path, int k) {
  std::vector<std::string> paragraphs;
  for (int p = 0; p < 40 * k; ++p) {
    paragraphs.push_back("Điều " + std::to_string(p + 1) +
                         ". Bên A và Bên B thống nhất các nội dung của văn bản số " + std::to_string(k) +
                         ", kèm theo bảng khối lượng, đơn giá và tiến độ thực hiện.");
  }
  tests::write_docx(path, paragraphs);
}

// The stems contain a space ("doc 1" to "doc N"), so paths with spaces are exercised. jobs[i] is
// document i + 1, so a higher index means a bigger file.
std::vector<WorkerJob> make_set(const tests::TempDir& dir, int count, const std::string& prefix = "doc") {
  std::vector<WorkerJob> jobs;
  for (int k = 1; k <= count; ++k) {
    const std::string stem = dir / (prefix + " " + std::to_string(k));
    write_document(stem + ".docx", k);
    jobs.push_back({stem + ".docx", stem + ".pdf"});
  }
  return jobs;
}

// Reads the number after "Pages:". The offset 6 skips that label, and stoi skips the spaces before
// the digits. The result is -1 when pdfinfo fails or prints no such line.
int page_count(const std::string& pdf) {
  auto info = process::run({"pdfinfo", pdf});
  if (!info || info->exit_code != 0) return -1;
  const std::size_t at = info->out.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info->out.substr(at + 6));
}

// A PDF is recognised only by its first five bytes; a shorter file gives a shorter substring and
// false.
bool is_pdf(const std::string& path) { return tests::read_all(path).substr(0, 5) == "%PDF-"; }

// The fields of a stat line after the process or thread name: the state is the 3rd field of the line.
std::vector<std::string> stat_fields(const std::string& path) {
  const std::string stat = tests::read_all(path);
  std::vector<std::string> fields;
  // Searching from the last ')' skips the name field, which may itself contain spaces or
  // parentheses. fields[0] is then the state, the 3rd field of the line, and fields[i] is field i
  // + 3.
  std::size_t at = stat.rfind(')');
  if (at == std::string::npos) return fields;
  for (std::size_t next; (next = stat.find_first_not_of(' ', at + 1)) != std::string::npos;) {
    // A last field with no space after it makes find return npos; min clamps that to the string's
    // end.
    at = std::min(stat.find(' ', next), stat.size());
    fields.push_back(stat.substr(next, at - next));
  }
  return fields;
}

struct ThreadUse {
  // -100 is outside the nice range, so a value never read from a stat line cannot pass for a real
  // one.
  int nice = -100;
  long ticks = 0;  // processor time so far, user and system
};

// Every thread of a process, by thread id.
std::map<pid_t, ThreadUse> threads_of(pid_t pid) {
  std::map<pid_t, ThreadUse> threads;
  std::error_code ec;
  // The error_code overload keeps a process that has already gone from throwing; the loop then
  // simply finds no tasks.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    const auto fields = stat_fields((task.path() / "stat").string());
    if (fields.size() < 17) continue;  // ended meanwhile
    // fields[16] is field 19 of the stat line, the nice value. fields[11] and fields[12] are
    // fields 14 and 15, user and system ticks. Threads whose line is too short are skipped.
    threads[pid_t(std::stol(task.path().filename().string()))] = {
        std::stoi(fields[16]), std::stol(fields[11]) + std::stol(fields[12])};
  }
  return threads;
}

}  // namespace

TEST(WarmWorker, ConvertsASetWithTheOneShotRunnersPageCountsAndStaysLoaded) {
  tests::TempDir dir;
  const auto jobs = make_set(dir, 10);
  office::WarmWorker worker(worker_options());
  auto reasons = worker.convert(jobs, 5min);
  ASSERT_TRUE(reasons.ok()) << reasons.error();
  // A vector of N empty strings is the expected answer, because an empty reason means that
  // document converted.
  EXPECT_EQ(*reasons, std::vector<std::string>(jobs.size()));
  const pid_t first = worker.pid();
  EXPECT_NE(first, 0);
  // LibreOffice in the worker allocates with the allocator the office environment names, where there is one.
  for (const auto& [name, value] : office::office_environment()) {
    if (name == "LD_PRELOAD") {
      EXPECT_NE(tests::read_all("/proc/" + std::to_string(first) + "/maps").find(value), std::string::npos)
          << value;
    }
  }

  std::vector<output_files::ConversionPair> one_shot;
  // The one-shot run writes to separate ".one-shot.pdf" files, so the worker's PDFs are compared
  // rather than overwritten.
  for (const auto& job : jobs) one_shot.push_back({job.docx, job.pdf + ".one-shot.pdf"});
  ASSERT_TRUE(office::run_office_conversion(one_shot).ok());
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    ASSERT_TRUE(is_pdf(jobs[k].pdf)) << jobs[k].pdf;
    EXPECT_EQ(page_count(jobs[k].pdf), page_count(one_shot[k].pdf)) << jobs[k].docx;
  }
  EXPECT_GT(page_count(jobs.back().pdf), 1);

  // The next job goes to the same, already loaded worker.
  std::filesystem::remove(jobs[0].pdf);
  // The first PDF was removed just before, so is_pdf afterwards proves the second job really wrote
  // it, and the unchanged pid shows no restart.
  reasons = worker.convert({jobs[0]}, 5min);
  ASSERT_TRUE(reasons.ok()) << reasons.error();
  EXPECT_TRUE(is_pdf(jobs[0].pdf));
  EXPECT_EQ(worker.pid(), first);
}

// LibreOffice tests its drawing back end at the first start of each new version and keeps a log of it in the
// profile; a start the program makes is never taken for such a first start (it costs seconds every time).
TEST(WarmWorker, StartsWithoutTheOfficeProgramsFirstStartDrawingTests) {
  // A private folder gives a new profile, as on a first start, so the absence of the drawing-test
  // log is meaningful.
  tests::TempDir dir;
  auto options = worker_options();
  options.folder = dir / "worker";
  std::filesystem::create_directories(options.folder);
  office::WarmWorker worker(options);
  const auto jobs = make_set(dir, 1);
  auto reasons = worker.convert(jobs, 5min);
  ASSERT_TRUE(reasons.ok()) << reasons.error();
  EXPECT_TRUE(is_pdf(jobs[0].pdf));
  ASSERT_TRUE(std::filesystem::is_directory(dir / "worker/profile/user"));
  EXPECT_FALSE(std::filesystem::exists(dir / "worker/profile/user/GraphicsRenderTests.log"));
}

TEST(WarmWorker, ADocumentThatFailsFailsAloneWithItsReasonAndTheWorkerStays) {
  tests::TempDir dir;
  write_document(dir / "good 1.docx", 1);
  write_document(dir / "good 2.docx", 2);
  tests::write_all(dir / "random.docx", std::string("\x01\x02\xff\xfe not a package", 19));
  tests::write_all(dir / "text.docx", "Hợp đồng kinh tế số 12\n");
  // The six jobs cover a good file, random bytes, plain text, a missing file, an output path that
  // is an existing folder, and a second good file. The reasons list has one entry per job, in
  // order.
  const std::vector<WorkerJob> jobs = {
      {dir / "good 1.docx", dir / "good 1.pdf"}, {dir / "random.docx", dir / "random.pdf"},
      {dir / "text.docx", dir / "text.pdf"},     {dir / "missing.docx", dir / "missing.pdf"},
      {dir / "good 2.docx", dir.path()},  // a folder is in the way
      {dir / "good 2.docx", dir / "good 2.pdf"}};
  office::WarmWorker worker(worker_options());
  auto reasons = worker.convert(jobs, 5min);
  ASSERT_TRUE(reasons.ok()) << reasons.error();
  ASSERT_EQ(reasons->size(), jobs.size());
  const pid_t pid = worker.pid();
  EXPECT_EQ((*reasons)[0], "");
  // Unreadable input and a missing file all report kNotLoaded. An output the worker cannot write
  // reports a reason starting with "Error:".
  EXPECT_EQ((*reasons)[1], office::kNotLoaded);
  EXPECT_EQ((*reasons)[2], office::kNotLoaded);
  EXPECT_EQ((*reasons)[3], office::kNotLoaded);
  EXPECT_EQ((*reasons)[4].substr(0, 6), "Error:") << (*reasons)[4];
  EXPECT_EQ((*reasons)[5], "");
  EXPECT_TRUE(is_pdf(jobs[0].pdf));
  EXPECT_TRUE(is_pdf(jobs[5].pdf));
  for (std::size_t k : {1, 2, 3}) EXPECT_FALSE(std::filesystem::exists(jobs[k].pdf)) << jobs[k].pdf;

  // After the failures the same process takes the next job, so a bad document does not end the
  // worker.
  reasons = worker.convert({jobs[0]}, 5min);
  ASSERT_TRUE(reasons.ok()) << reasons.error();
  EXPECT_EQ(worker.pid(), pid);
}

TEST(WarmWorker, AWorkerKilledMidJobIsEndedAndTheNextJobStartsAFreshOne) {
  tests::TempDir dir;
  const auto jobs = make_set(dir, 3);
  auto options = worker_options();
  pid_t killed = 0;
  // The killed == 0 guard makes the hook kill only once. The second convert reaches index 1 again
  // and must not lose its worker.
  options.on_document_sent = [&killed](pid_t pid, std::size_t index) {
    if (index == 1 && killed == 0) {
      killed = pid;
      ::kill(pid, SIGKILL);
    }
  };
  office::WarmWorker worker(options);
  auto reasons = worker.convert(jobs, 5min);
  ASSERT_FALSE(reasons.ok());
  EXPECT_EQ(reasons.error(), "the office worker ended");
  ASSERT_NE(killed, 0);
  EXPECT_TRUE(tests::process_ended(killed));
  // After the crash the worker reports no process but stays available, so the next convert starts
  // a new one instead of refusing.
  EXPECT_EQ(worker.pid(), 0);
  EXPECT_TRUE(worker.available());

  reasons = worker.convert(jobs, 5min);
  ASSERT_TRUE(reasons.ok()) << reasons.error();
  EXPECT_EQ(*reasons, std::vector<std::string>(jobs.size()));
  EXPECT_NE(worker.pid(), killed);
  for (const auto& job : jobs) EXPECT_TRUE(is_pdf(job.pdf)) << job.pdf;
}

TEST(WarmWorker, AWorkerThatEndedWhileIdleIsReplacedBeforeTheNextJob) {
  tests::TempDir dir;
  const auto jobs = make_set(dir, 2);
  auto options = worker_options();
  std::vector<pid_t> served_by;
  options.on_document_sent = [&served_by](pid_t pid, std::size_t) { served_by.push_back(pid); };
  office::WarmWorker worker(options);
  ASSERT_TRUE(worker.convert({jobs[0]}, 5min).ok());
  const pid_t first = worker.pid();
  ::kill(first, SIGKILL);
  // Wholly ended, every thread of it, as a worker that died a while before the next job is.
  ASSERT_TRUE(tests::eventually([&] {
    siginfo_t info{};
    // WNOWAIT observes the exit without reaping the child, leaving the reaping to the worker,
    // which must still notice the death itself before the next job.
    return ::waitid(P_PID, id_t(first), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == first;
  }));

  auto reasons = worker.convert({jobs[1]}, 5min);
  ASSERT_TRUE(reasons.ok()) << reasons.error();
  EXPECT_EQ(*reasons, std::vector<std::string>{""});
  EXPECT_TRUE(is_pdf(jobs[1].pdf));
  ASSERT_EQ(served_by.size(), 2u);
  EXPECT_EQ(served_by[0], first);
  // The hook records which process each document went to. The second document must have gone to a
  // different process than the killed one.
  EXPECT_NE(served_by[1], first);
}

TEST(WarmWorker, AWorkerThatNeverAnswersIsEndedWithItsGroupAtTheTimeLimit) {
  tests::TempDir dir;
  write_document(dir / "a.docx", 1);
  // Ready at once, then silent for good, with a child of its own in its process group.
  tests::write_program(dir.path(), "hung-worker",
                       "echo start >> '" + (dir / "starts") + "'\necho ready\nsleep 300 &\necho $! > '" +
                           (dir / "child") + "'\nread line\nsleep 300\n");
  auto options = worker_options();
  options.program = dir / "hung-worker";
  // document_limit bounds the wait for one document's answer. The script answers "ready" and then
  // never answers a document, so the limit is what ends it.
  options.document_limit = 500ms;
  office::WarmWorker worker(options);
  auto reasons = worker.convert({{dir / "a.docx", dir / "a.pdf"}}, 5min);
  ASSERT_FALSE(reasons.ok());
  EXPECT_EQ(reasons.error(), "the office worker did not answer within its time limit");
  EXPECT_EQ(worker.pid(), 0);
  const pid_t child = std::stoi(tests::read_all(dir / "child"));
  // The background sleep shares the worker's process group, so its ending shows the whole group
  // was signalled, not only the worker.
  EXPECT_TRUE(tests::eventually([&] { return tests::process_ended(child); }));

  // The job's own time limit bounds the wait as well; a hang is not a failed start, so the next job tries
  // again.
  options.document_limit = 10min;
  office::WarmWorker bounded(options);
  // Here only the job's 400 ms bounds the wait. A hang leaves the worker available, so the second
  // convert starts it again. The starts file then holds three lines: one from the first worker and
  // two from this one.
  reasons = bounded.convert({{dir / "a.docx", dir / "a.pdf"}}, 400ms);
  ASSERT_FALSE(reasons.ok());
  EXPECT_TRUE(bounded.available());
  reasons = bounded.convert({{dir / "a.docx", dir / "a.pdf"}}, 400ms);
  ASSERT_FALSE(reasons.ok());
  EXPECT_EQ(tests::read_all(dir / "starts"), "start\nstart\nstart\n");
}

TEST(WarmWorker, AWorkerThatCannotLoadLibreOfficeTurnsOffForGood) {
  tests::TempDir dir;
  write_document(dir / "a.docx", 1);
  // A `soffice` on PATH whose folder holds no LibreOffice library.
  tests::write_program(dir.path(), "soffice", "exec /usr/bin/soffice \"$@\"\n");
  tests::EnvGuard path("PATH", dir.path() + ":/usr/bin:/bin");
  ASSERT_EQ(office::office_program_folder(), dir.path());
  office::WarmWorker worker(worker_options());
  auto reasons = worker.convert({{dir / "a.docx", dir / "a.pdf"}}, 5min);
  ASSERT_FALSE(reasons.ok());
  EXPECT_EQ(reasons.error(), "the office worker could not start: no LibreOffice library in " + dir.path());
  // Finding no library turns the worker off for good. The next convert is refused with "is off"
  // and never starts a process, and no PDF is written.
  EXPECT_FALSE(worker.available());
  reasons = worker.convert({{dir / "a.docx", dir / "a.pdf"}}, 5min);
  EXPECT_EQ(reasons.error(), "the office worker is off");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.pdf"));
}

TEST(WarmWorker, AProfileThatLibreOfficeWillNotStartWithIsMadeAfreshOnce) {
  tests::TempDir dir;
  write_document(dir / "a.docx", 1);
  // Stand-ins that record each start: one that refuses an existing profile as damaged and else makes it and
  // answers every job, one that finds no library to load.
  const std::string record = "echo start >> '" + (dir / "starts") + "'\n";
  tests::write_program(
      dir.path(), "picky-worker",
      record +
          "profile=${4#file://}\nif [ -d \"$profile\" ]; then echo 'error damaged'; exit 1; fi\n"
          "mkdir \"$profile\"\necho ready\nwhile read line; do echo ok; done\n");
  tests::write_program(dir.path(), "libraryless-worker",
                       record + "echo 'error no LibreOffice library in /x'\n");
  auto options = worker_options();
  options.folder = dir / "worker";
  std::filesystem::create_directories(dir / "worker/profile");
  tests::write_all(dir / "worker/profile/old", "x");

  options.program = dir / "libraryless-worker";
  office::WarmWorker libraryless(options);
  EXPECT_FALSE(libraryless.convert({{dir / "a.docx", dir / "a.pdf"}}, 5min).ok());
  libraryless.shutdown();
  // A start that fails for lack of a library leaves the existing profile alone and counts as one
  // start.
  EXPECT_EQ(tests::read_all(dir / "starts"), "start\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "worker/profile/old")) << "the profile was not to blame";

  options.program = dir / "picky-worker";
  office::WarmWorker picky(options);
  auto reasons = picky.convert({{dir / "a.docx", dir / "a.pdf"}}, 5min);
  ASSERT_TRUE(reasons.ok()) << reasons.error();
  EXPECT_EQ(*reasons, std::vector<std::string>{""});
  // The starts file accumulates: the libraryless start, then two picky starts. The first refuses
  // the old profile; the second succeeds after the worker removed it, which the gone "old" file
  // confirms.
  EXPECT_EQ(tests::read_all(dir / "starts"), "start\nstart\nstart\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "worker/profile/old"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "worker/profile"));
}

TEST(WarmWorker, WhatEndedRunsLeftBehindIsSweptAndAFailedStartLeavesNothing) {
  tests::TempDir dir;
  const std::string folder = dir / "worker";
  // A process id that is surely free: a child that has ended and been reaped.
  const pid_t gone = ::fork();
  if (gone == 0) _exit(0);
  ::waitpid(gone, nullptr, 0);
  // getppid is the test's parent, which is alive for the whole test, so its entries must survive
  // the sweep.
  const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
  for (const std::string& name :
       std::vector<std::string>{"tmp-" + dead, "profile-" + dead, "tmp-" + alive, "profile-" + alive,
                                "profile", "tmp-x1", "notes-" + dead}) {
    std::filesystem::create_directories(folder + "/" + name);
  }
  tests::write_program(dir.path(), "failing-worker", "echo 'error no LibreOffice library in /x'\n");
  auto options = worker_options();
  options.folder = folder;
  options.program = dir / "failing-worker";
  office::WarmWorker worker(options);
  EXPECT_FALSE(worker.convert({{dir / "a.docx", dir / "a.pdf"}}, 5min).ok());

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  // Expected after the failed start: tmp- and profile- entries of the dead pid are swept. Those of
  // the living pid, the plain "profile", the non-numeric "tmp-x1" and the other prefix "notes-"
  // stay. A profile.lock appears, and no tmp- folder of this process is left.
  std::vector<std::string> expected = {"notes-" + dead, "profile",      "profile-" + alive,
                                       "profile.lock",  "tmp-" + alive, "tmp-x1"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

TEST(WarmWorker, StopsAfterItsIdleTimeAndStartsAgainOnTheNextJob) {
  tests::TempDir dir;
  const auto jobs = make_set(dir, 1);
  auto options = worker_options();
  // With 300 ms of idle time the worker ends by itself. The test then waits up to 10 s for pid()
  // to drop to 0.
  options.idle_limit = 300ms;
  office::WarmWorker worker(options);
  ASSERT_TRUE(worker.convert(jobs, 5min).ok());
  const pid_t first = worker.pid();
  ASSERT_NE(first, 0);
  EXPECT_TRUE(tests::eventually([&] { return worker.pid() == 0; }, 10s));
  EXPECT_TRUE(tests::process_ended(first));

  std::filesystem::remove(jobs[0].pdf);
  auto reasons = worker.convert(jobs, 5min);
  ASSERT_TRUE(reasons.ok()) << reasons.error();
  EXPECT_EQ(*reasons, std::vector<std::string>{""});
  EXPECT_TRUE(is_pdf(jobs[0].pdf));
}

TEST(WarmWorker, APrestartedWorkerLoadsAtLowPriorityAndConvertsTheFirstJobAtNormalPriority) {
  tests::TempDir dir;
  const auto jobs = make_set(dir, 2);
  office::WarmWorker worker(worker_options());
  worker.prestart();
  ASSERT_TRUE(tests::eventually([&] { return worker.pid() != 0; }, 10s));
  const pid_t pid = worker.pid();
  // Nice 10 on any thread shows that loading ran at lowered priority.
  const auto lowered = [&] {
    for (const auto& [tid, use] : threads_of(pid))
      if (use.nice == 10) return true;
    return false;
  };
  EXPECT_TRUE(tests::eventually(lowered)) << "no thread of the worker loads LibreOffice at low priority";

  // Ready: the next job is taken at once.
  worker.convert({}, 5min);
  const auto before = threads_of(pid);
  auto reasons = worker.convert(jobs, 5min);
  ASSERT_TRUE(reasons.ok()) << reasons.error();
  EXPECT_EQ(*reasons, std::vector<std::string>(2));
  EXPECT_EQ(worker.pid(), pid);
  // The thread that did the conversions' work kept the priority the worker was started with.
  pid_t busiest = 0;
  long most = -1;
  int nice = -100;
  for (const auto& [tid, use] : threads_of(pid)) {
    const auto was = before.find(tid);
    // A thread that did not exist at the snapshot counts all its ticks from 0.
    const long used = use.ticks - (was == before.end() ? 0 : was->second.ticks);
    // The comma operator records the thread id, its ticks and its nice value together for the
    // thread with the most new ticks.
    if (used > most) busiest = tid, most = used, nice = use.nice;
  }
  ASSERT_NE(busiest, 0);
  EXPECT_EQ(nice, 0) << "thread " << busiest << " converted at nice " << nice;
}

TEST(WarmWorker, ShutdownEndsTheWorkerEvenWhileItStartsAndRefusesLaterJobs) {
  tests::TempDir dir;
  const auto jobs = make_set(dir, 1);
  office::WarmWorker running(worker_options());
  ASSERT_TRUE(running.convert(jobs, 5min).ok());
  const pid_t pid = running.pid();
  // LibreOffice's own temporary files go to the worker's folder, not the shared temporary folder.
  const std::string tmp = std::string(QUENLAR_OFFICE_WORKER_FOLDER) + "/tmp-" + std::to_string(::getpid());
  ASSERT_TRUE(std::filesystem::is_directory(tmp));
  EXPECT_FALSE(std::filesystem::is_empty(tmp));
  running.shutdown();
  EXPECT_FALSE(std::filesystem::exists(tmp));
  EXPECT_TRUE(tests::process_ended(pid));
  EXPECT_FALSE(running.available());
  EXPECT_EQ(running.convert(jobs, 5min).error(), "the office worker is off");

  office::WarmWorker starting(worker_options());
  starting.prestart();
  // shutdown is called as soon as a process exists, possibly before it is loaded. The process must
  // still end, and pid() must read 0 afterwards.
  ASSERT_TRUE(tests::eventually([&] { return starting.pid() != 0; }, 10s));
  const pid_t started = starting.pid();
  starting.shutdown();
  EXPECT_TRUE(tests::process_ended(started));
  EXPECT_EQ(starting.pid(), 0);
}

// The office runner of document sets and single conversions, with a worker at hand.

namespace {

std::vector<output_files::ConversionPair> pairs_of(const std::vector<WorkerJob>& jobs) {
  std::vector<output_files::ConversionPair> pairs;
  // The runner takes conversion pairs, so each job's input and output are copied over in the same
  // order.
  for (const auto& job : jobs) pairs.push_back({job.docx, job.pdf});
  return pairs;
}

// A null worker makes the runner convert one-shot, as the comparison runs below use.
office::OfficeRunOptions with_worker(office::WarmWorker* worker, office::WarmWorker* helper = nullptr) {
  office::OfficeRunOptions options;
  options.worker = worker;
  options.helper = helper;
  return options;
}

office::WarmWorkerOptions helper_options() {
  auto options = worker_options();
  // The helper gets its own subfolder, so the two workers never share a profile or temporary
  // folder.
  options.folder = std::string(QUENLAR_OFFICE_WORKER_FOLDER) + "/helper";
  std::filesystem::create_directories(options.folder);
  return options;
}

// Which worker each document was sent to, in the order sent, from both workers' threads.
struct Sent {
  std::mutex mutex;
  std::vector<std::pair<pid_t, std::size_t>> documents;
  void add(pid_t pid, std::size_t index) {
    std::lock_guard lock(mutex);
    documents.emplace_back(pid, index);
  }
  std::vector<std::pair<pid_t, std::size_t>> all() {
    std::lock_guard lock(mutex);
    return documents;
  }
  bool any_by(pid_t pid) {
    std::lock_guard lock(mutex);
    return std::any_of(documents.begin(), documents.end(), [pid](const auto& d) { return d.first == pid; });
  }
};

}  // namespace

TEST(OfficeRunnerWithWorker, TheWorkerServesTheSetAndFailuresReadAsTheOneShotRunsDo) {
  tests::TempDir dir;
  auto jobs = make_set(dir, 3, "Hợp đồng");
  tests::write_all(dir / "broken.docx", "PK not really a package");
  // The broken file goes in at index 1 and the missing one at the end, so the good documents sit
  // at 0, 2 and 3.
  jobs.insert(jobs.begin() + 1, WorkerJob{dir / "broken.docx", dir / "broken.pdf"});
  jobs.push_back({dir / "missing.docx", dir / "missing.pdf"});
  auto options = worker_options();
  std::size_t sent = 0;
  options.on_document_sent = [&sent](pid_t, std::size_t) { ++sent; };
  office::WarmWorker worker(options);

  auto warm = office::run_office_conversion(pairs_of(jobs), with_worker(&worker));
  ASSERT_FALSE(warm.ok());
  EXPECT_EQ(sent, 3u) << "the good documents went to the worker, the broken one was refused before";
  EXPECT_NE(worker.pid(), 0);
  for (std::size_t k : {0, 2, 3}) {
    ASSERT_TRUE(is_pdf(jobs[k].pdf)) << jobs[k].pdf;
    std::filesystem::remove(jobs[k].pdf);
  }
  auto one_shot = office::run_office_conversion(pairs_of(jobs), with_worker(nullptr));
  ASSERT_FALSE(one_shot.ok());
  EXPECT_EQ(warm.error(), one_shot.error());
  // The runner's error joins one line per failed document, in list order, each as "name: reason".
  // The worker path and the one-shot path must give the same text.
  EXPECT_EQ(warm.error(),
            "broken.docx: Error: source file could not be loaded\nmissing.docx: không tìm thấy tệp hoặc thư "
            "mục này (No such file or directory)");
  for (std::size_t k : {0, 2, 3}) EXPECT_TRUE(is_pdf(jobs[k].pdf)) << jobs[k].pdf;
}

TEST(OfficeRunnerWithWorker, AWorkerThatCrashesOrHangsCostsNoPdf) {
  tests::TempDir dir;
  const auto jobs = make_set(dir, 3);
  tests::write_program(dir.path(), "hung-worker", "echo ready\nread line\nsleep 300\n");
  auto crashing = worker_options();
  // Killing on index 1 makes the crash happen in the middle of the set. It fires whenever index 1
  // is sent, so a later retry on that worker would be killed too.
  crashing.on_document_sent = [](pid_t pid, std::size_t index) {
    if (index == 1) ::kill(pid, SIGKILL);
  };
  auto hanging = worker_options();
  hanging.program = dir / "hung-worker";
  hanging.document_limit = 500ms;
  for (auto* options : {&crashing, &hanging}) {
    office::WarmWorker worker(*options);
    for (const auto& job : jobs) std::filesystem::remove(job.pdf);
    auto converted = office::run_office_conversion(pairs_of(jobs), with_worker(&worker));
    ASSERT_TRUE(converted.ok()) << converted.error();
    for (const auto& job : jobs) EXPECT_TRUE(is_pdf(job.pdf)) << job.pdf;
    // Whether the worker crashed or hung, every PDF is still made, and the worker is left ended.
    EXPECT_EQ(worker.pid(), 0) << "the worker was ended";
  }
}

// Two loaded workers for one job. Once armed, each worker's first document waits until the other has one too,
// so that the two convert side by side and the first two documents taken are the first two of the list;
// `kill` may end either worker as it is sent its first document.
struct Pair {
  enum class Kill { none, helper, worker };
  Sent sent;
  std::atomic<bool> armed{false};
  std::atomic<bool> overlapped{false};
  std::atomic<pid_t> killed{0};
  std::atomic<pid_t> helper_pid{0}, worker_pid{0};
  std::atomic<bool> helper_first{true};
  std::unique_ptr<office::WarmWorker> worker, helper;

  // A false helper_starts sets the helper's program to no_program, so its start fails. While
  // `armed` is false the hooks do nothing, which keeps the warm-up documents out of `sent`.
  Pair(const WorkerJob& warm_up, Kill kill, bool helper_starts = true, const std::string& no_program = {}) {
    auto helper_opts = helper_options();
    if (!helper_starts) helper_opts.program = no_program;
    helper_opts.on_document_sent = [this, kill](pid_t pid, std::size_t index) {
      if (!armed) return;
      sent.add(pid, index);
      if (helper_first.exchange(false))
        tests::eventually([this] { return sent.any_by(worker_pid); }, std::chrono::seconds(60));
      if (kill == Kill::helper && killed == 0) {
        killed = pid;
        ::kill(pid, SIGKILL);
      }
    };
    auto worker_opts = worker_options();
    worker_opts.on_document_sent = [this, kill](pid_t pid, std::size_t index) {
      if (!armed) return;
      sent.add(pid, index);
      // The worker waits only while no overlap has been seen and a helper is loaded. `overlapped`
      // records whether the helper got a document within 60 s.
      if (!overlapped && helper_pid != 0)
        overlapped = tests::eventually([this] { return sent.any_by(helper_pid); }, std::chrono::seconds(60));
      if (kill == Kill::worker && killed == 0) {
        killed = pid;
        ::kill(pid, SIGKILL);
      }
    };
    helper = std::make_unique<office::WarmWorker>(helper_opts);
    worker = std::make_unique<office::WarmWorker>(worker_opts);
    // The helper warms up before the worker, and armed is set only after both are loaded and their
    // pids stored, because the hooks read those pids.
    if (helper_starts) {
      EXPECT_TRUE(helper->convert({warm_up}, 5min).ok());
      helper_pid = helper->pid();
    }
    EXPECT_TRUE(worker->convert({warm_up}, 5min).ok());
    worker_pid = worker->pid();
    armed = true;
  }
};

// Both workers loaded: each document goes to one of them, the largest first, and the helper takes its share
// while the worker converts.
TEST(OfficeRunnerWithWorker, AHelperConvertsBesideTheWorkerEachDocumentOnce) {
  tests::TempDir dir;
  const auto jobs = make_set(dir, 5);
  Pair pair(jobs[0], Pair::Kill::none);
  // The warm-up already wrote the first PDF; removing it makes is_pdf below prove this run wrote
  // it.
  std::filesystem::remove(jobs[0].pdf);

  auto converted =
      office::run_office_conversion(pairs_of(jobs), with_worker(pair.worker.get(), pair.helper.get()));
  ASSERT_TRUE(converted.ok()) << converted.error();
  EXPECT_TRUE(pair.overlapped) << "the helper took a document while the worker converted";
  for (const auto& job : jobs) EXPECT_TRUE(is_pdf(job.pdf)) << job.pdf;
  const auto documents = pair.sent.all();
  ASSERT_FALSE(documents.empty());
  std::vector<std::size_t> indexes;
  std::map<pid_t, std::size_t> first_of;
  for (const auto& [pid, index] : documents) {
    EXPECT_TRUE(pid == pair.worker->pid() || pid == pair.helper_pid) << pid;
    indexes.push_back(index);
    // emplace keeps only the first index per process, so first_of holds each worker's first
    // document.
    first_of.emplace(pid, index);
  }
  ASSERT_EQ(first_of.size(), 2u);
  // With documents 1 to 5 growing in size, the two first documents taken must be indexes 4 and 3,
  // one for each worker.
  EXPECT_EQ(std::max(first_of.begin()->second, first_of.rbegin()->second), 4u)
      << "the largest documents first";
  EXPECT_EQ(std::min(first_of.begin()->second, first_of.rbegin()->second), 3u);
  std::sort(indexes.begin(), indexes.end());
  // Sorted indexes equal 0..4 exactly once each: nothing skipped and nothing converted twice.
  EXPECT_EQ(indexes, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(pair.helper->pid(), pair.helper_pid) << "the helper stays loaded";
}

// A helper that cannot start, or that ends in the middle of a document, costs neither the job nor a PDF: the
// worker converts its document. A worker that ends while the helper converts makes the job one-shot.
TEST(OfficeRunnerWithWorker, AFailingHelperOrWorkerBesideItCostsNoPdf) {
  tests::TempDir dir;
  const auto jobs = make_set(dir, 4);
  for (const auto kill : {Pair::Kill::none, Pair::Kill::helper, Pair::Kill::worker}) {
    // The none case is the helper that cannot start; the two kill cases need a loaded helper.
    const bool helper_starts = kill != Pair::Kill::none;
    SCOPED_TRACE(helper_starts ? (kill == Pair::Kill::helper ? "helper killed" : "worker killed")
                               : "helper cannot start");
    Pair pair(jobs[0], kill, helper_starts, dir / "no-such-worker");
    for (const auto& job : jobs) std::filesystem::remove(job.pdf);
    auto converted =
        office::run_office_conversion(pairs_of(jobs), with_worker(pair.worker.get(), pair.helper.get()));
    ASSERT_TRUE(converted.ok()) << converted.error();
    for (const auto& job : jobs) EXPECT_TRUE(is_pdf(job.pdf)) << job.pdf;
    const auto documents = pair.sent.all();
    if (!helper_starts) {
      EXPECT_TRUE(tests::eventually([&] { return !pair.helper->available(); }));
      EXPECT_EQ(documents.size(), jobs.size()) << "the worker converted every document";
      continue;
    }
    ASSERT_TRUE(pair.overlapped);
    ASSERT_NE(pair.killed, 0);
    EXPECT_TRUE(tests::process_ended(pair.killed));
    if (kill == Pair::Kill::helper) {
      EXPECT_EQ(pair.helper->pid(), 0);
      // The document the helper was converting was sent again, to the worker.
      const auto lost = std::find_if(documents.begin(), documents.end(),
                                     [&](const auto& d) { return d.first == pair.killed; });
      ASSERT_NE(lost, documents.end());
      EXPECT_TRUE(std::any_of(lost + 1, documents.end(), [&](const auto& d) {
        return d.second == lost->second && d.first == pair.worker->pid();
      }));
    } else {
      EXPECT_EQ(pair.worker->pid(), 0);
      EXPECT_EQ(pair.helper->pid(), pair.helper_pid) << "the helper finished its document and stays";
    }
  }
}

// The further helpers are left alone for a set below the long set's size; for a long set they start and join
// the first two, and every document is converted once. While armed, the first two workers' first documents
// wait until the further helper has one, so that it surely takes part.
TEST(OfficeRunnerWithWorker, FurtherHelpersJoinOnlyALongSet) {
  tests::TempDir dir;
  const auto jobs = make_set(dir, 5);
  Sent sent;
  std::atomic<bool> armed{false};
  std::atomic<pid_t> extra_pid{0};
  // Each call copies its options and installs a hook with its own `first` flag. With waits true,
  // that worker's first armed document waits up to 60 s until the further helper has one.
  const auto recording = [&](office::WarmWorkerOptions options, bool waits) {
    options.on_document_sent = [&, first = std::make_shared<std::atomic<bool>>(waits)](pid_t pid,
                                                                                       std::size_t index) {
      if (!armed) return;
      sent.add(pid, index);
      if (first->exchange(false))
        tests::eventually([&] { return extra_pid != 0 && sent.any_by(extra_pid); }, std::chrono::seconds(60));
    };
    return options;
  };
  auto extra_options = worker_options();
  extra_options.folder = std::string(QUENLAR_OFFICE_WORKER_FOLDER) + "/helper2";
  std::filesystem::create_directories(extra_options.folder);
  office::WarmWorker worker(recording(worker_options(), true));
  office::WarmWorker helper(recording(helper_options(), true));
  office::WarmWorker extra(recording(extra_options, false));
  auto options = with_worker(&worker, &helper);
  options.long_set_helpers = {&extra};
  std::uintmax_t total = 0;
  for (const auto& job : jobs) total += std::filesystem::file_size(job.docx);

  // Total plus one keeps the set below the long-set size, so the further helper must not start.
  // The first run is unarmed, so nothing waits.
  options.long_set_bytes = total + 1;
  auto converted = office::run_office_conversion(pairs_of(jobs), options);
  ASSERT_TRUE(converted.ok()) << converted.error();
  for (const auto& job : jobs) EXPECT_TRUE(is_pdf(job.pdf)) << job.pdf;
  EXPECT_EQ(extra.pid(), 0) << "not started for a set below the size";

  for (const auto& job : jobs) std::filesystem::remove(job.pdf);
  // The limit equal to the total makes the set count as long, as the further helper's start in
  // this run shows.
  options.long_set_bytes = total;
  armed = true;
  // The hooks read extra_pid. This thread publishes the further helper's pid as soon as it exists,
  // so the waiting first documents can see its share.
  std::thread watch(
      [&] { tests::eventually([&] { return (extra_pid = extra.pid()) != 0; }, std::chrono::seconds(60)); });
  converted = office::run_office_conversion(pairs_of(jobs), options);
  watch.join();
  ASSERT_TRUE(converted.ok()) << converted.error();
  for (const auto& job : jobs) EXPECT_TRUE(is_pdf(job.pdf)) << job.pdf;
  ASSERT_NE(extra_pid, 0);
  EXPECT_TRUE(sent.any_by(extra_pid)) << "the further helper took a document";
  std::vector<std::size_t> indexes;
  for (const auto& [pid, index] : sent.all()) indexes.push_back(index);
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, (std::vector<std::size_t>{0, 1, 2, 3, 4})) << "each document once";
}

TEST(OfficeRunnerWithWorker, WithoutTheWorkersLibraryEveryJobRunsOneShot) {
  tests::TempDir dir;
  const auto jobs = make_set(dir, 2);
  // The `soffice` on PATH records each run and hands it to the real one; its own folder holds no library.
  tests::write_program(dir.path(), "soffice",
                       "echo run >> '" + (dir / "runs") + "'\nexec /usr/bin/soffice \"$@\"\n");
  tests::EnvGuard path("PATH", dir.path() + ":/usr/bin:/bin");
  office::WarmWorker worker(worker_options());
  // Each run calls soffice once for the whole two-document set: the runs file grows by one line
  // per conversion. The worker stays unavailable after the first failed start.
  for (const char* expected_runs : {"run\n", "run\nrun\n"}) {
    for (const auto& job : jobs) std::filesystem::remove(job.pdf);
    auto converted = office::run_office_conversion(pairs_of(jobs), with_worker(&worker));
    ASSERT_TRUE(converted.ok()) << converted.error();
    for (const auto& job : jobs) EXPECT_TRUE(is_pdf(job.pdf)) << job.pdf;
    EXPECT_EQ(tests::read_all(dir / "runs"), expected_runs);
    EXPECT_FALSE(worker.available());
  }
}

namespace {

// A listener on 127.0.0.1 that counts the connections made to it and answers none of them.
class CountingListener {
 public:
  CountingListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("no listener");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      pollfd ready{fd_, POLLIN, 0};
      while (!done_) {
        // The 100 ms poll timeout lets the loop see done_ soon after the destructor sets it. Each
        // connection is counted and closed without any reply.
        if (::poll(&ready, 1, 100) > 0) {
          const int connection = ::accept(fd_, nullptr, nullptr);
          if (connection >= 0) {
            ++count_;
            ::close(connection);
          }
        }
      }
    });
  }
  ~CountingListener() {
    done_ = true;
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }
  int count() const { return count_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> done_{false};
  std::atomic<int> count_{0};
  std::thread thread_;
};

int image_count(const std::string& pdf) {
  auto listed = process::run({"pdfimages", "-list", pdf});
  if (!listed || listed->exit_code != 0) return -1;
  int lines = 0;
  for (char c : listed->out) lines += c == '\n';
  // pdfimages -list prints two heading lines before one line per image, so 0 means no picture was
  // embedded. The result is -1 when the run fails.
  return lines - 2;  // two lines of heading
}

}  // namespace

TEST(OfficeLinks, LibreOfficeFollowsNoLinkOutOfTheDocument) {
  CountingListener server;
  tests::TempDir dir;
  // A real picture beside the document, which a link by path would embed.
  const std::string png = dir / "secret.png";
  tests::write_all(
      png, std::string("\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x08"
                       "\x00\x00\x00\x08\x08\x02\x00\x00\x00\x4B\x6D\x29\xDC\x00\x00\x00\x12\x49\x44\x41\x54"
                       "\x78\x9C\x63\xF8\xCF\xC0\x80\x15\x61\x17\x1D\xB4\x12\x00\x28\xFF\x3F\xC1\x6E\xEC\xDF"
                       "\x61\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
                       75));  // 8 × 8 red pixels
  const std::string image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
  const std::pair<const char*, std::string> links[] = {
      {"by address", "http://127.0.0.1:" + std::to_string(server.port()) + "/p.png"},
      {"by path", file_uri(png)},
  };
  std::vector<WorkerJob> jobs;
  for (const auto& [label, target] : links) {
    const std::string stem = dir / label;
    // Each document's picture relationship has TargetMode External, one pointing at the listener's
    // address and one at the picture's file URI.
    tests::write_docx_with_linked_picture(stem + ".docx", "<Relationship Id=\"rIdPicture\" Type=\"" + image +
                                                              "\" Target=\"" + target +
                                                              "\" TargetMode=\"External\"/>");
    jobs.push_back({stem + ".docx", stem + ".pdf"});
  }
  // The program refuses such a file before LibreOffice sees it, with the worker and without.
  {
    auto refused = office::run_office_conversion(pairs_of(jobs), with_worker(nullptr));
    ASSERT_FALSE(refused.ok());
    // The refusal names each file, the reason, the package part holding the link, and the link
    // target. Nothing is converted, so no PDF exists.
    EXPECT_EQ(refused.error(), "by address.docx: " + std::string(office::kExternalLinkRefused) +
                                   " (word/_rels/document.xml.rels: " + links[0].second +
                                   ")\nby path.docx: " + office::kExternalLinkRefused +
                                   " (word/_rels/document.xml.rels: " + links[1].second + ")");
    for (const auto& job : jobs) EXPECT_FALSE(std::filesystem::exists(job.pdf));
  }
  // Given to the worker as they are, LibreOffice converts them without fetching or embedding the pictures.
  office::WarmWorker worker(worker_options());
  // Here the runner's check is bypassed on purpose: the worker gets the files directly, to show
  // LibreOffice itself fetches nothing.
  auto reasons = worker.convert(jobs, 240s);
  ASSERT_TRUE(reasons.ok()) << reasons.error();
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    EXPECT_EQ((*reasons)[k], "") << jobs[k].docx;
    ASSERT_TRUE(is_pdf(jobs[k].pdf)) << jobs[k].pdf;
    EXPECT_EQ(image_count(jobs[k].pdf), 0) << jobs[k].pdf;
  }
  // A count of zero means no connection reached the listener, so the address link was never
  // followed.
  EXPECT_EQ(server.count(), 0) << "the picture's address was fetched";
}
