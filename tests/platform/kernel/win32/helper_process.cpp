// The helpers as processes of the platform's own, answering on an anonymous pipe.
#include "tests/platform/kernel/helper_process.h"

#include <windows.h>

#include <filesystem>
#include <stdexcept>

#ifndef KERNEL_TEST_HELPER
#error "KERNEL_TEST_HELPER must name the helper executable"
#endif

namespace kernel_test {

namespace {

// The pipe ends are kept as intptr_t and turned back into a HANDLE for each call; the cast takes
// no ownership, so closing stays with the object that holds the number.
HANDLE Handle(intptr_t end) { return reinterpret_cast<HANDLE>(end); }

// An inheritable copy of `handle` for the next child alone.
HANDLE Inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  // TRUE makes the copy inheritable while the original keeps its own setting. The caller has to
  // close the copy.
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    throw std::runtime_error("cannot pass a handle on: error " + std::to_string(GetLastError()));
  }
  return copy;
}

void WriteAll(HANDLE pipe, const std::string& text) {
  DWORD written = 0;
  // A short write counts as a failure too, so a command or an answer that went out in part does
  // not pass as sent.
  if (!WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size()) {
    throw std::runtime_error("cannot write to a pipe: error " + std::to_string(GetLastError()));
  }
}

// The helper beside the test executable: the build names it by a path of the build machine.
std::wstring HelperPath() {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  // Only the file name of the build's path is used: a helper built as /build/bin/helper.exe is
  // looked for as helper.exe beside the running test.
  return (std::filesystem::path(self).parent_path() /
          std::filesystem::path(KERNEL_TEST_HELPER).filename())
      .wstring();
}

std::wstring Quoted(const std::string& argument) {
  return L"\"" + std::filesystem::path(argument).wstring() + L"\"";
}

}  // namespace

Answers::Answers() {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  // Without security attributes neither end is inheritable; a helper gets just the copy that
  // HelperProcess makes for it.
  if (!CreatePipe(&read, &write, nullptr, 0)) {
    throw std::runtime_error("CreatePipe: error " + std::to_string(GetLastError()));
  }
  read_ = reinterpret_cast<intptr_t>(read);
  write_ = reinterpret_cast<intptr_t>(write);
}

Answers::~Answers() {
  CloseHandle(Handle(read_));
  CloseHandle(Handle(write_));
}

// An anonymous pipe cannot be waited on: it is looked at until something is there.
bool Answers::ReadSome(int timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    DWORD available = 0;
    // This object keeps its own write end open, so a helper's exit does not break the pipe: the
    // wait then ends at the deadline.
    if (!PeekNamedPipe(Handle(read_), nullptr, 0, nullptr, &available, nullptr)) {
      return false;
    }
    if (available > 0) {
      char chunk[256];
      DWORD got = 0;
      // Asking for no more than was seen keeps ReadFile from blocking; 600 waiting bytes take
      // three calls of 256, 256 and 88.
      const DWORD wanted = available < sizeof chunk ? available : sizeof chunk;
      if (!ReadFile(Handle(read_), chunk, wanted, &got, nullptr) || got == 0) {
        return false;
      }
      buffered_.append(chunk, got);
      return true;
    }
    // Checked after the look into the pipe, so a timeout of 0 still takes what is already there.
    if (GetTickCount64() >= deadline) {
      return false;
    }
    Sleep(1);
  }
}

// The line goes into the pipe the helpers answer on, so a reader meets it in order with their
// answers.
void Answers::Note(const std::string& line) { WriteAll(Handle(write_), line + "\n"); }

struct HelperProcess::Process {
  PROCESS_INFORMATION info{};
  HANDLE input = nullptr;  // the write end of the helper's standard input
};

HelperProcess::HelperProcess(const std::string& folder, const std::string& tag,
                             const Answers& answers)
    : process_(std::make_unique<Process>()) {
  HANDLE inputRead = nullptr;
  if (!CreatePipe(&inputRead, &process_->input, nullptr, 0)) {
    throw std::runtime_error("CreatePipe: error " + std::to_string(GetLastError()));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // The inheritable copies exist only around this one start and are closed below. The write end of
  // the input is not among them: a helper holding it would keep its own input from ending.
  startup.hStdInput = Inheritable(inputRead);
  startup.hStdOutput = Inheritable(Handle(answers.writeEnd()));
  startup.hStdError = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
  const std::wstring path = HelperPath();
  std::wstring commandLine = L"\"" + path + L"\" " + Quoted(folder) + L" " + Quoted(tag);
  const BOOL started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &process_->info);
  // Saved before the CloseHandle calls, which may replace the thread's last error.
  const DWORD error = GetLastError();
  for (HANDLE handle : {inputRead, startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    CloseHandle(handle);
  }
  if (!started) {
    throw std::runtime_error("CreateProcess: error " + std::to_string(error));
  }
  CloseHandle(process_->info.hThread);
}

HelperProcess::~HelperProcess() {
  Kill();
  CloseHandle(process_->input);
}

void HelperProcess::Send(const std::string& command) { WriteAll(process_->input, command + "\n"); }

void HelperProcess::Kill() {
  if (process_->info.hProcess == nullptr) {
    return;
  }
  TerminateProcess(process_->info.hProcess, 137);
  // TerminateProcess only starts the ending; after this wait the process is gone and its handles
  // are closed.
  WaitForSingleObject(process_->info.hProcess, INFINITE);
  CloseHandle(process_->info.hProcess);
  // Null marks the helper as killed, so the destructor's Kill after an explicit one returns at
  // once.
  process_->info.hProcess = nullptr;
}

int HelperProcess::pid() const { return static_cast<int>(process_->info.dwProcessId); }

}  // namespace kernel_test
