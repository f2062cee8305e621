#include "office/office_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <numeric>
#include <optional>
#include <thread>

#include "common/failure_text.h"
#include "common/file_uri.h"
#include "common/fs_seam.h"
#include "common/process.h"
#include "common/scratch_folder.h"
#include "common/unicode_white_space.h"
#include "common/utf8.h"
#include "office/office_profile.h"
#include "office/word_package.h"
#include "output_files/output_files.h"

namespace quenlar::office {

namespace {

constexpr std::string_view kJobFailed = "Microsoft Word gặp lỗi trong quá trình xử lý tệp.";

std::uint64_t nanoseconds_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return ns > 0 ? std::uint64_t(ns) : 0;
}

std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return utf8::to_valid(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Copies a regular file of at most `limit` bytes; the copy is made whole or not at all. A failure is the
// reason, already in words.
std::optional<std::string> copy_file(const std::string& from, const std::string& to, std::size_t limit) {
  std::string bytes;
  if (const int err = fs::real_file_system().read_file(from, bytes, limit))
    return fs::read_failure_text(err, limit);
  if (const int err = output_files::write_whole_file(to, bytes, fs::real_file_system()))
    return fs::failure_text(err, fs::Access::write);
  return std::nullopt;
}

// Moves a finished PDF to where it was asked for, across file systems when need be; either way the PDF path
// is replaced in one step, and a link there is replaced rather than written through.
std::optional<std::string> move_file(const std::string& from, const std::string& to) {
  const int err = fs::real_file_system().rename(from, to);
  if (err == 0) return std::nullopt;
  if (err != EXDEV) return fs::failure_text(err, fs::Access::write);
  if (auto reason = copy_file(from, to, kPdfLimit)) return reason;
  fs::real_file_system().remove(from);
  return std::nullopt;
}

// The lines of the office program's standard error that report a document it could not load or convert, in
// the order of the documents.
std::vector<std::string> error_lines(std::string_view err) {
  std::vector<std::string> lines;
  const std::string text = utf8::to_valid(err);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line =
        unicode::trim_white_space(std::string_view(text).substr(start, end - start));
    if (line.substr(0, 6) == "Error:") lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

std::optional<std::string> office_program() {
  if (auto found = process::find_on_path("soffice")) return *found;
  if (auto found = process::find_on_path("libreoffice")) return *found;
  return std::nullopt;
}

// The job folder and everything in it go when the job ends.
struct JobFolder {
  std::string path;
  ~JobFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// The reason of every document from the warm worker, with its helpers taking documents beside it when there
// are any and more than one document (the further ones only for a long set); none when the worker could not
// serve the whole list. The largest Word files go first, so that the workers end close together; a document a
// helper could not finish goes back to the others.
std::optional<std::vector<std::string>> convert_on_workers(const std::vector<office::WorkerJob>& copies,
                                                           const OfficeRunOptions& options) {
  std::vector<std::uintmax_t> sizes(copies.size());
  std::uintmax_t total = 0;
  for (std::size_t k = 0; k < copies.size(); ++k) {
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(copies[k].docx, ignored);
    sizes[k] = size == std::uintmax_t(-1) ? 0 : size;
    total += sizes[k];
  }
  std::vector<office::WarmWorker*> helpers;
  const auto add = [&](office::WarmWorker* helper) {
    if (helper && helper != options.worker && helper->available() &&
        std::find(helpers.begin(), helpers.end(), helper) == helpers.end())
      helpers.push_back(helper);
  };
  if (copies.size() > 1) {
    add(options.helper);
    if (total >= options.long_set_bytes)
      for (office::WarmWorker* helper : options.long_set_helpers) add(helper);
  }
  if (helpers.empty()) {
    auto reasons = options.worker->convert(copies, options.time_limit);
    if (!reasons) return std::nullopt;
    return std::move(*reasons);
  }
  std::vector<std::size_t> order(copies.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
  office::JobList list(std::move(order));
  std::vector<std::string> reasons(copies.size());
  const auto deadline = std::chrono::steady_clock::now() + options.time_limit;
  std::vector<std::thread> helping;
  for (office::WarmWorker* helper : helpers)
    helping.emplace_back([&, helper] { helper->help(copies, list, reasons, deadline); });
  const Status served = options.worker->serve(copies, list, reasons, deadline);
  list.close();
  for (office::WarmWorker* helper : helpers) helper->wake();
  for (std::thread& thread : helping) thread.join();
  if (!served) return std::nullopt;
  return reasons;
}

}  // namespace

std::string exit_status_text(int exit_code) {
  if (exit_code < 0) return "bị dừng bởi một tín hiệu";
  return "mã thoát " + std::to_string(exit_code);
}

std::string failure_text(const process::Outcome& outcome, std::string_view lead) {
  std::string text(lead);
  for (const std::string* stream : {&outcome.err, &outcome.out}) {
    const std::string valid = utf8::to_valid(*stream);
    const std::string_view trimmed = unicode::trim_white_space(valid);
    if (!trimmed.empty()) {
      if (!text.empty()) text += ' ';
      text += trimmed;
      break;
    }
  }
  if (text.empty()) text = kJobFailed;
  if (!outcome.timed_out && outcome.exit_code != 0) text += " (" + exit_status_text(outcome.exit_code) + ")";
  return text;
}

Status run_office_conversion(const std::vector<output_files::ConversionPair>& pairs,
                             const OfficeRunOptions& options) {
  auto scripts = scratch::sub_folder(scratch::kScriptsFolder);
  if (!scripts) return fail("Không tạo được thư mục tạm: " + scripts.error());
  JobFolder job;
  const std::string job_path =
      fs::join(*scripts, "word_job_" + std::to_string(::getpid()) + "_" + std::to_string(nanoseconds_now()));
  if (::mkdir(job_path.c_str(), 0700) != 0) {
    return fail("Không ghi được kịch bản xử lý Word: " + fs::failure_text(errno, fs::Access::write));
  }
  job.path = job_path;
  const std::string in = fs::join(job_path, "in"), out = fs::join(job_path, "out");
  for (const std::string& dir : {in, out}) {
    if (::mkdir(dir.c_str(), 0700) != 0)
      return fail("Không ghi được kịch bản xử lý Word: " + fs::failure_text(errno, fs::Access::write));
  }

  // Each document goes in as a numbered copy: the office program names its output after the input, so
  // numbers keep equal names apart, and no name from outside can read as an option.
  const auto program = office_program();
  if (!program) return fail(std::string(kNoOfficeProgram));
  std::vector<std::string> copy_errors(pairs.size());
  std::vector<office::WorkerJob> copies;
  std::vector<std::string> argv = {
      *program,        "-env:UserInstallation=" + file_uri(fs::join(job_path, "profile")),
      "--headless",    "--norestore",
      "--nolockcheck", "--nodefault",
      "--nologo",      "--infilter=MS Word 2007 XML",
      "--convert-to",  "pdf",
      "--outdir",      out};
  const std::size_t fixed_args = argv.size();
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const std::string copy = fs::join(in, std::to_string(k + 1) + ".docx");
    if (auto reason = copy_file(pairs[k].docx, copy, kWordFileLimit)) {
      copy_errors[k] = *reason;
    } else if (auto link = external_link_in(copy)) {
      copy_errors[k] = std::string(kExternalLinkRefused) + " (" + *link + ")";
    } else {
      argv.push_back(copy);
      copies.push_back({copy, fs::join(out, std::to_string(k + 1) + ".pdf")});
    }
  }

  // The warm worker converts the copies when it can; when it cannot, it has been ended and one run of the
  // office program serves the job instead.
  std::optional<std::vector<std::string>> worker_reasons;
  if (!copies.empty() && options.worker && options.worker->available()) {
    worker_reasons = convert_on_workers(copies, options);
  }

  process::Outcome outcome;
  if (!worker_reasons && argv.size() > fixed_args) {
    if (auto settings = write_profile_settings(fs::join(job_path, "profile")); !settings)
      return fail("Khong mo duoc Microsoft Word: " + settings.error());
    auto ran = process::run(argv, {.time_limit = options.time_limit, .env = office_environment()});
    if (!ran) return fail("Khong mo duoc Microsoft Word: " + ran.error());
    outcome = std::move(*ran);
    if (outcome.timed_out) {
      return fail(
          "LibreOffice không chuyển xong sang PDF trong " +
          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(options.time_limit).count()) +
          " giây nên đã bị dừng.");
    }
  } else {
    outcome.exit_code = 0;
  }

  const std::vector<std::string> reasons = error_lines(outcome.err);
  std::size_t next_reason = 0, next_copy = 0;
  std::string failures;
  auto add_failure = [&](const std::string& docx, std::string_view reason) {
    if (!failures.empty()) failures += '\n';
    failures += utf8::shorten(file_name_of(docx)) + ": " + std::string(reason);
  };
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    if (!copy_errors[k].empty()) {
      add_failure(pairs[k].docx, copy_errors[k]);
      continue;
    }
    const std::string worker_reason = worker_reasons ? (*worker_reasons)[next_copy++] : std::string();
    const std::string produced = fs::join(out, std::to_string(k + 1) + ".pdf");
    fs::Kind kind = fs::Kind::missing;
    if (!worker_reason.empty()) {
      add_failure(pairs[k].docx, worker_reason);
    } else if (fs::real_file_system().status(produced, kind) == 0 && kind == fs::Kind::file) {
      if (auto reason = move_file(produced, pairs[k].pdf)) add_failure(pairs[k].docx, *reason);
    } else {
      add_failure(pairs[k].docx,
                  next_reason < reasons.size() ? std::string_view(reasons[next_reason++]) : kJobFailed);
    }
  }
  if (!failures.empty()) {
    // The office program's own words and its exit status stay with the message.
    if (outcome.exit_code != 0) failures += "\n" + failure_text(outcome, {});
    return fail(failures);
  }
  if (outcome.exit_code != 0) return fail(failure_text(outcome, kJobFailed));
  return ok_status();
}

}  // namespace quenlar::office
