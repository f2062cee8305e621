#pragma once
// The office runner of this platform: LibreOffice without a window converts every document of a job in one
// run, with a profile of its own that nothing else uses and a time limit after which the run is ended.
#include <chrono>
#include <vector>

#include "common/fs_seam.h"
#include "common/process.h"
#include "common/result.h"
#include "office/warm_worker.h"
#include "output_files/output_files.h"

namespace quenlar::office {

// Generous: a set of nine documents takes seconds, a first start of the office suite somewhat more.
inline constexpr std::chrono::milliseconds kOfficeTimeLimit = std::chrono::minutes(5);

// A set whose Word files together are this large takes long enough to be worth starting further helpers for:
// a set of 1,000 item rows takes seconds per long document.
inline constexpr std::uintmax_t kLongSetBytes = 256 * 1024;

struct OfficeRunOptions {
  std::chrono::milliseconds time_limit = kOfficeTimeLimit;
  // The warm worker that converts the documents when it can; none: always the one-shot run.
  office::WarmWorker* worker = &office::shared_worker();
  // A second warm worker that converts beside the first when a job has more than one document; none: the
  // first alone.
  office::WarmWorker* helper = office::shared_helper();
  // Further workers that join the two for a long set: one whose Word files together have at least
  // `long_set_bytes` bytes (about 500 item rows in each long document of a contract's set).
  std::vector<office::WarmWorker*> long_set_helpers = office::shared_long_set_helpers();
  std::uintmax_t long_set_bytes = kLongSetBytes;
};

// The largest Word file handed to the office program, and the largest PDF copied back from it.
inline constexpr std::size_t kWordFileLimit = 256 * fs::kMiB;
inline constexpr std::size_t kPdfLimit = 1024 * fs::kMiB;

// Said when no office program is installed: the fixed start, then what is missing and how to get it.
inline constexpr std::string_view kNoOfficeProgram =
    "Khong mo duoc Microsoft Word: không tìm thấy chương trình LibreOffice (soffice hoặc libreoffice). "
    "Hãy cài gói libreoffice-writer-nogui (sudo apt install libreoffice-writer-nogui).";

// What a job that ended badly tells: the lead sentence (Vietnamese, so the clerk first reads what went
// wrong), then the program's trimmed standard error, else its trimmed standard output; the fixed text for a
// job that failed without a word and without a lead; then its exit status when that was not 0.
std::string failure_text(const process::Outcome& outcome, std::string_view lead);
// "mã thoát 3", or the signal that ended the program.
std::string exit_status_text(int exit_code);

// Writes the PDF of every pair that converts, at its PDF path, replacing a file there: through the warm
// worker (with its helper beside it, the largest documents first) when it can serve the whole job, else in
// one office run of its own. Fails when any pair failed, with one line
// "<Word file name>: <reason>" per failed document; with "Khong mo duoc Microsoft Word: …" when no office
// program can be started; with the run's own output when it ended badly without naming a document; and with a
// time-out text when the run was ended.
Status run_office_conversion(const std::vector<output_files::ConversionPair>& pairs,
                             const OfficeRunOptions& options = {});

}  // namespace quenlar::office
