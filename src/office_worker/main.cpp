// The office worker: loads LibreOffice once, through LibreOfficeKit, and turns Word files into PDF files, one
// at a time, as long as the host asks (protocol: office/worker_protocol.h). It is started and owned by the
// host and ends when the host closes its side of the pipe.
//
//   quenlar-office-worker --program-dir DIR --profile URL [--warm-up DOCX_URL PDF_URL] [--low-priority]
//
// DIR is LibreOffice's program folder (holding libmergedlo.so), URL the file URL of the private profile
// folder. The warm-up document is converted before "ready", so the first real job finds everything loaded.
// With --low-priority the loading and the warm-up yield the processor and the disk to everything else; the
// documents the host sends afterwards, which someone is waiting for, convert at the priority the worker was
// started with.
#define LOK_USE_UNSTABLE_API  // for the document types
#include <LibreOfficeKit/LibreOfficeKitInit.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <LibreOfficeKit/LibreOfficeKit.hxx>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/file_uri.h"
#include "office/office_profile.h"
#include "office/worker_protocol.h"

namespace {

namespace protocol = quenlar::office::protocol;

// What the office program's own converter says of a file it cannot load; the host shows the same text for
// both.
constexpr std::string_view kNotLoaded = "Error: source file could not be loaded";

struct Arguments {
  std::string program_dir;
  std::string profile_url;
  std::optional<protocol::Request> warm_up;
  bool low_priority = false;
};

std::optional<Arguments> parse_arguments(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--program-dir" && i + 1 < argc) {
      args.program_dir = argv[++i];
    } else if (arg == "--profile" && i + 1 < argc) {
      args.profile_url = argv[++i];
    } else if (arg == "--warm-up" && i + 2 < argc) {
      args.warm_up = protocol::Request{argv[i + 1], argv[i + 2]};
      i += 2;
    } else if (arg == "--low-priority") {
      args.low_priority = true;
    } else {
      return std::nullopt;
    }
  }
  if (args.program_dir.empty() || args.profile_url.empty()) return std::nullopt;
  return args;
}

// The host's channel, kept apart from standard input and output, which the office program may write to.
struct Channel {
  int in = -1;
  int out = -1;
  std::string pending;

  // The next line without its "\n"; none when the host has closed its side.
  std::optional<std::string> read_line() {
    while (true) {
      const std::size_t end = pending.find('\n');
      if (end != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return line;
      }
      char buffer[4096];
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n > 0) {
        pending.append(buffer, std::size_t(n));
      } else if (n == 0 || errno != EINTR) {
        return std::nullopt;
      }
    }
  }

  // False when the host is gone.
  bool write_line(std::string_view line) {
    while (!line.empty()) {
      const ssize_t n = ::write(out, line.data(), line.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      line.remove_prefix(std::size_t(n));
    }
    return true;
  }
};

Channel take_channel() {
  Channel channel{::fcntl(0, F_DUPFD_CLOEXEC, 3), ::fcntl(1, F_DUPFD_CLOEXEC, 3), {}};
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) ::dup2(null, 0);
  ::dup2(2, 1);  // whatever the office program prints goes where the host sends standard error
  if (null >= 0) ::close(null);
  return channel;
}

// Lowers the calling thread alone, processor and disk: Linux keeps both per thread, and a thread that raised
// its nice value can never lower it again.
void lower_this_thread() {
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  ::setpriority(PRIO_PROCESS, tid, 10);
  // Best-effort class, lowest level: IOPRIO_PRIO_VALUE(IOPRIO_CLASS_BE, 7).
  constexpr int kWhoProcess = 1, kClassBestEffort = 2, kClassShift = 13;
  ::syscall(SYS_ioprio_set, kWhoProcess, tid, (kClassBestEffort << kClassShift) | 7);
}

// Ends the worker as soon as the host is gone (its side of the channel closed), also while LibreOffice loads
// or converts, which at low priority on a busy machine can take long. Only hang-ups are watched; requests are
// read by the main loop.
void watch_host(int in) {
  std::thread([in] {
    pollfd fd{in, 0, 0};
    while (true) {
      const int ready = ::poll(&fd, 1, -1);
      if (ready > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) _exit(0);
      if (ready < 0 && errno != EINTR) return;
    }
  }).detach();
}

bool has_office_library(const std::string& dir) {
  struct stat st {};
  for (const char* name : {"/libmergedlo.so", "/libsofficeapp.so"}) {
    if (::stat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}

// Converts one document; the empty text on success, else the reason.
std::string convert(lok::Office& office, const protocol::Request& job) {
  // Only local files, and never onto the Word file itself.
  if (auto refused = protocol::refusal(job)) return *refused;
  std::unique_ptr<lok::Document> doc(office.documentLoad(job.docx_url.c_str()));
  // A file the type detection took for something other than a text document is no Word file.
  if (!doc || doc->getDocumentType() != LOK_DOCTYPE_TEXT) return std::string(kNotLoaded);
  if (doc->saveAs(job.pdf_url.c_str(), "pdf")) return {};
  std::string reason = "Error: the PDF could not be written";
  if (char* error = office.getError()) {
    if (*error) reason = std::string("Error: ") + error;
    office.freeError(error);
  }
  return reason;
}

}  // namespace

int main(int argc, char** argv) {
  Channel channel = take_channel();
  const std::optional<Arguments> args = parse_arguments(argc, argv);
  if (!args) {
    channel.write_line(
        protocol::error_reply("usage: quenlar-office-worker --program-dir DIR --profile URL "
                              "[--warm-up DOCX_URL PDF_URL] [--low-priority]"));
    return 2;
  }
  watch_host(channel.in);
  if (!has_office_library(args->program_dir)) {
    channel.write_line(protocol::error_reply(std::string(protocol::kNoLibrary) + args->program_dir));
    return 1;
  }
  // LibreOffice starts with link updates and the loading of outside resources turned off.
  const auto profile = quenlar::local_path_of_file_uri(args->profile_url);
  const auto settings = profile ? quenlar::office::write_profile_settings(*profile)
                                : quenlar::Status(quenlar::fail("the profile is not a local folder"));
  if (!settings) {
    channel.write_line(
        protocol::error_reply("the office profile could not be prepared: " + settings.error()));
    return 1;
  }
  // Loading and warming up run on a thread of their own, lowered when asked; the main thread keeps the
  // worker's priority and converts the host's documents. LibreOffice takes calls from any thread: each one
  // holds its global lock while it works.
  std::unique_ptr<lok::Office> office;
  std::string warm_up_failure;
  std::thread([&] {
    if (args->low_priority) lower_this_thread();
    office.reset(lok::lok_cpp_init(args->program_dir.c_str(), args->profile_url.c_str()));
    if (office && args->warm_up) warm_up_failure = convert(*office, *args->warm_up);
  }).join();
  if (!office) {
    channel.write_line(protocol::error_reply("LibreOffice could not be loaded from " + args->program_dir));
    return 1;
  }
  if (!warm_up_failure.empty()) {
    channel.write_line(protocol::error_reply("the warm-up document did not convert: " + warm_up_failure));
    _exit(1);
  }
  if (!channel.write_line(std::string(protocol::kReady) + "\n")) _exit(0);

  while (const std::optional<std::string> line = channel.read_line()) {
    const std::optional<protocol::Request> job = protocol::parse_request(*line);
    const std::string reason = job ? convert(*office, *job) : "unknown request";
    const std::string reply =
        reason.empty() ? std::string(protocol::kOk) + "\n" : protocol::error_reply(reason);
    if (!channel.write_line(reply)) break;
  }
  // The host is gone or done: nothing of the office program's state is worth keeping, so no orderly
  // shut-down.
  _exit(0);
}
