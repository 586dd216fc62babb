// SPDX-License-Identifier: MIT
#include "cli/cli_runner.h"

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "cli/cli_app.h"
#include "cli/terminal.h"
#include "support/temp_folder.h"

namespace velnor::test {

// Runs the program for the tests and hands back its exit status and what it wrote to its two
// output streams. RunCliOn calls the entry point in process on a given file system, with empty
// input and no one to answer questions. The other runners start the built program as a child
// through Run, which exists once for Windows and once for POSIX; they differ in folder, target of
// standard output, environment and user. The functions at the end serve both kinds of test:
// Snapshot makes folders comparable, and OptionsBytes builds an options.dat record byte by byte.
CliResult RunCliOn(IFileSystem& fs, const std::string& start, std::vector<const char*> args) {
  args.insert(args.begin(), "velnor-cli");
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  cli::CTerminal terminal(in, err, /*interactive=*/false, /*progress=*/false);
  CliResult run;
  run.status = cli::RunCli(static_cast<int>(args.size()), args.data(), out, err, terminal, fs, start);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// An empty folder lets the child start in the test's own current folder.
CliResult RunVelnorCli(const std::vector<std::string>& args) { return RunVelnorCliIn({}, args); }

// The file or device at stdout_path must already exist, since it is opened and not created. The
// result's out stays empty, because the output goes there instead of into the pipe.
CliResult RunVelnorCliTo(const std::string& stdout_path, const std::vector<std::string>& args) {
  return RunVelnorCliIn({}, args, stdout_path);
}

#ifdef _WIN32
namespace {

std::wstring Wide(const std::string& text) {
  // The first call only counts the wide characters; the second fills a string of that size. The
  // length is passed, so no terminator is counted.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// One word of a command line, quoted as the C runtime splits them again.
std::wstring Quoted(const std::wstring& word) {
  // An empty word must be quoted too, or it would vanish from the command line.
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are special only before a quote. There each one is doubled and one more escapes
    // the quote, so one backslash and a quote become three backslashes and a quote. Before other
    // characters they stay as they are.
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  // Backslashes at the end stand before the closing quote and are doubled, so that they do not
  // escape it.
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

// The program beside the test program.
std::wstring ProgramPath() {
  wchar_t self[32768];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, 32768);
  std::wstring path(self, n);
  // Cuts the file name but keeps the last separator, so the program's relative path can be
  // appended directly.
  path.erase(path.find_last_of(L"\\/") + 1);
  return path + Wide(VELNOR_CLI_PATH);
}

// Reads until the pipe ends, which happens only when every write end is closed; the caller must
// close its own copies first. Takes over the handle and closes it.
void Drain(HANDLE from, std::string& into) {
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(from, buffer, sizeof(buffer), &n, nullptr) && n > 0) into.append(buffer, n);
  ::CloseHandle(from);
}

CliResult Run(const std::string& folder, const std::vector<std::string>& args, const std::string& stdout_path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out_read = nullptr;
  HANDLE out_write = nullptr;
  HANDLE err_read = nullptr;
  HANDLE err_write = nullptr;
  // The pipes are created inheritable for the child's sake. The two calls that follow take the
  // read ends out again, so that the child does not hold them.
  if (!::CreatePipe(&out_read, &out_write, &inherit, 0) || !::CreatePipe(&err_read, &err_write, &inherit, 0))
    throw std::runtime_error("CreatePipe failed");
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  // Input comes from the null device, so a program that tries to read meets the end at once
  // instead of waiting for a keyboard.
  const HANDLE null_in =
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE out_file = INVALID_HANDLE_VALUE;
  if (!stdout_path.empty()) {
    out_file = ::CreateFileW(Wide(stdout_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    if (out_file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + stdout_path);
  }
  const std::wstring program = ProgramPath();
  std::wstring command = Quoted(program);
  for (const std::string& arg : args) command += L" " + Quoted(Wide(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_in;
  startup.hStdOutput = out_file != INVALID_HANDLE_VALUE ? out_file : out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  const std::wstring wide_folder = Wide(folder);
  // Wine now and then fails to start a process on a loaded machine and
  // starts it when asked again: a few tries before the test fails.
  bool started = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    // The waits grow from 200 to 800 milliseconds, two seconds in total before the last try.
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
    // CreateProcessW may write to the command line it is given, so command is a string that can be
    // changed.
    started = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               folder.empty() ? nullptr : wide_folder.c_str(), &startup, &process) != 0;
    // Read at once, before the next wait or call can replace the error.
    if (!started) error = ::GetLastError();
  }
  if (!started) throw std::runtime_error("CreateProcessW failed, error " + std::to_string(error));
  ::CloseHandle(out_write);
  ::CloseHandle(err_write);
  ::CloseHandle(null_in);
  if (out_file != INVALID_HANDLE_VALUE) ::CloseHandle(out_file);
  CliResult result;
  // Both pipes are drained at the same time. Read one after the other, a child that fills the
  // error pipe would block while the test still waits for the end of its output.
  std::thread err_reader(Drain, err_read, std::ref(result.err));
  Drain(out_read, result.out);
  err_reader.join();
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  result.status = static_cast<int>(status);
  return result;
}

}  // namespace

CliResult RunVelnorCliIn(const std::string& folder, const std::vector<std::string>& args,
                         const std::string& stdout_path) {
  return Run(folder, args, stdout_path);
}

// Windows has no nobody to run as: the run is the test's own.
CliResult RunVelnorCliBound(const std::string& folder, const std::vector<std::string>& args) {
  return Run(folder, args, {});
}

// Nothing to hand over, since a bound run on this platform keeps the test's own user.
void GiveToNobody(const std::string&) {}

bool BoundRunsCanStart() { return true; }

#else
namespace {

// Runs the program, after the words of launcher when there are any.
CliResult Run(const std::string& folder, const std::vector<std::string>& args, const std::string& stdout_path,
              const std::vector<std::string>& launcher) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child leaves by execv or _exit and never returns into the test program, so buffers and
  // exit handlers copied by fork are not run twice. Status 126 means the folder could not be
  // entered, 127 that the program could not be started.
  if (pid == 0) {
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, STDIN_FILENO);
    // Opened before the change of folder, so a relative stdout_path counts from the test's folder.
    if (!stdout_path.empty()) ::dup2(::open(stdout_path.c_str(), O_WRONLY), STDOUT_FILENO);
    else ::dup2(out_pipe[1], STDOUT_FILENO);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    // A start folder named by the shell that runs the tests would move every
    // run elsewhere; a test that wants one names it through the launcher.
    ::unsetenv("VELNOR_START_FOLDER");
    ::dup2(err_pipe[1], STDERR_FILENO);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    std::vector<std::string> words = launcher;
    words.push_back(VELNOR_CLI_PATH);
    words.insert(words.end(), args.begin(), args.end());
    // The pointers are taken once words is complete; adding a word later could move the strings
    // and leave them dangling. execv does not search PATH, so the first word has to be a path.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  CliResult result;
  // The parent's write ends are closed by now, so a read returns 0 once the child's side is
  // closed. Polling both pipes keeps the child from blocking on one while the test waits on the
  // other.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof(buffer));
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so a finished pipe stays in the array without waking
        // the loop again.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, which no real exit status, 0 to 255, can be mistaken for.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace

CliResult RunVelnorCliIn(const std::string& folder, const std::vector<std::string>& args,
                         const std::string& stdout_path) {
  return Run(folder, args, stdout_path, {});
}

CliResult RunVelnorCliWith(const std::string& folder, const std::vector<std::string>& environment,
                           const std::vector<std::string>& args) {
  // Variables are set through env because Run removes VELNOR_START_FOLDER in the child before it
  // starts the first word; env puts it back after that.
  std::vector<std::string> launcher{"/usr/bin/env"};
  launcher.insert(launcher.end(), environment.begin(), environment.end());
  return Run(folder, args, {}, launcher);
}

CliResult RunVelnorCliBound(const std::string& folder, const std::vector<std::string>& args) {
  // Root is not held back by file modes, so a root run has to change to nobody for the access
  // tests to mean anything. Other users are bound by the modes already.
  if (::geteuid() != 0) return Run(folder, args, {}, {});
  // The "--" ends runuser's own options, so those meant for the program pass through untouched.
  return Run(folder, args, {}, {"/usr/sbin/runuser", "-u", "nobody", "--"});
}

bool BoundRunsCanStart() {
  if (::geteuid() != 0) return true;
  // Asked as nobody, because the folders above the program must let that user through as well, not
  // just the program's own mode.
  const std::string check = "/usr/sbin/runuser -u nobody -- test -x '" + std::string(VELNOR_CLI_PATH) + "'";
  return std::system(check.c_str()) == 0;
}

void GiveToNobody(const std::string& folder) {
  if (::geteuid() != 0) return;
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) throw std::runtime_error("no user nobody");
  const auto give = [nobody](const std::filesystem::path& path) {
    // lchown changes a symbolic link itself, not the file it points to, which may lie outside the
    // folder.
    if (::lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) throw std::runtime_error("chown failed");
  };
  // The iterator below yields what is in the folder but not the folder itself.
  give(folder);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) give(entry.path());
}

#endif

std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // generic_string gives forward slashes on Windows too, so tests can look up names such as
    // "out/Demo" everywhere.
    const std::string name = std::filesystem::relative(entry.path(), folder).generic_string();
    // Folders get a marker in place of contents, so that an empty folder made or removed still
    // shows as a difference.
    files[name] = entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
  }
  return files;
}

namespace {

// The text and its terminator must fit the 200-byte field. For "D:\" at 800 the zero is at 803,
// the filler runs from 804 to 998, and byte 999 keeps the zero the record was created with.
void PutText(std::string& record, std::size_t offset, const std::string& text) {
  // Bytes after the terminator are filled with '#' up to the field's last
  // byte: no reader may look at them, and every writer must carry them over
  // in the fields it does not edit.
  std::memset(record.data() + offset, '#', 199);
  std::memcpy(record.data() + offset, text.c_str(), text.size() + 1);
}

}  // namespace

// Writes four bytes, lowest first, whatever the machine's own order: 300 is 0x12C and becomes 2C
// 01 00 00. The cast to unsigned keeps the shift well defined for negative values.
void PutInt(std::string& record, std::size_t offset, int value) {
  for (int i = 0; i < 4; ++i)
    record[offset + static_cast<std::size_t>(i)] = static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xff);
}

std::string OptionsBytes(const Settings& s) {
  // Six text fields of 200 bytes, four single characters and three four-byte numbers: 1200 + 4 +
  // 12 = 1216. The offsets below must match the layout the program reads.
  std::string record(1216, '\0');
  PutText(record, 0, s.scan_folder);
  PutText(record, 200, s.output_folder);
  PutText(record, 400, "reserved one");
  PutText(record, 600, "reserved two");
  PutText(record, 800, "D:\\");
  PutText(record, 1000, s.mailing_list_name);
  record[1200] = s.separator;
  record[1201] = 'x';
  record[1202] = 'y';
  record[1203] = 'z';
  PutInt(record, 1204, s.max_per_list);
  PutInt(record, 1208, s.max_length);
  PutInt(record, 1212, s.capitals);
  return record;
}

}  // namespace velnor::test
