// Named mutexes and events as the platform's own kernel objects. The folder of the named
// objects is a name prefix: empty for the session's namespace, where the terminal's names live.
#include <windows.h>

#include <string>

#include "platform/kernel/kernel.h"
#include "platform/text/utf.h"

namespace kernel {

namespace {

std::wstring ObjectName(const ObjectFolder& folder, std::u16string_view name) {
  std::wstring full(folder.path().begin(), folder.path().end());
  full.append(reinterpret_cast<const wchar_t*>(name.data()), name.size());
  return full;
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { CloseHandle(handle_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

class NamedMutex final : public Mutex {
 public:
  NamedMutex(HANDLE handle, int owned) : handle_(handle), owned_(owned) {}
  // The platform would leave a mutex abandoned; the seam promises that closing releases it.
  ~NamedMutex() override {
    while (owned_ > 0) {
      Release();
    }
  }
  bool Wait() override {
    const DWORD result = WaitForSingleObject(handle_.get(), INFINITE);
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
      return false;
    }
    ++owned_;
    return true;
  }
  void Release() override {
    if (owned_ > 0 && ReleaseMutex(handle_.get())) {
      --owned_;
    }
  }

 private:
  Handle handle_;
  int owned_;
};

class NamedEvent final : public Event {
 public:
  explicit NamedEvent(HANDLE handle) : handle_(handle) {}
  void Set() override { SetEvent(handle_.get()); }
  bool Wait(int timeoutMs) override {
    const DWORD limit = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    return WaitForSingleObject(handle_.get(), limit) == WAIT_OBJECT_0;
  }

 private:
  Handle handle_;
};

}  // namespace

std::optional<ObjectFolder> ObjectFolder::OpenDefault(std::string* /*error*/) {
  return ObjectFolder(std::string());
}

// A prefix of letters, digits and underscores keeps tests apart from each other and from a
// running copy; anything else would be read as a namespace or refused by the kernel.
std::optional<ObjectFolder> ObjectFolder::Open(const std::string& path, std::string* error) {
  std::string prefix;
  for (char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    prefix += plain ? c : '_';
  }
  if (prefix.empty()) {
    if (error != nullptr) {
      *error = "an empty folder name gives no prefix of its own";
    }
    return std::nullopt;
  }
  return ObjectFolder(prefix + "_");
}

std::unique_ptr<Mutex> Mutex::Create(const ObjectFolder& folder, std::u16string_view name,
                                     bool initialOwner, bool* alreadyExisted, std::string* error) {
  const std::wstring full = ObjectName(folder, name);
  HANDLE handle = CreateMutexW(nullptr, initialOwner ? TRUE : FALSE, full.c_str());
  const DWORD lastError = GetLastError();
  const bool existed = handle != nullptr && lastError == ERROR_ALREADY_EXISTS;
  if (alreadyExisted != nullptr) {
    *alreadyExisted = existed;
  }
  if (handle == nullptr) {
    if (error != nullptr) {
      *error =
          "cannot make the mutex " + text::ToUtf8(name) + ": error " + std::to_string(lastError);
    }
    return nullptr;
  }
  // One that existed was opened without ownership.
  return std::make_unique<NamedMutex>(handle, initialOwner && !existed ? 1 : 0);
}

std::unique_ptr<Event> Event::Create(const ObjectFolder& folder, std::u16string_view name,
                                     bool initialState, bool* alreadyExisted) {
  const std::wstring full = ObjectName(folder, name);
  HANDLE handle = CreateEventW(nullptr, FALSE, initialState ? TRUE : FALSE, full.c_str());
  if (alreadyExisted != nullptr) {
    *alreadyExisted = handle != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
  }
  if (handle == nullptr) {
    return nullptr;
  }
  return std::make_unique<NamedEvent>(handle);
}

std::unique_ptr<Event> Event::Open(const ObjectFolder& folder, std::u16string_view name) {
  const std::wstring full = ObjectName(folder, name);
  HANDLE handle = OpenEventW(EVENT_ALL_ACCESS, TRUE, full.c_str());
  if (handle == nullptr) {
    return nullptr;
  }
  return std::make_unique<NamedEvent>(handle);
}

void Sleep(int milliseconds) { ::Sleep(milliseconds <= 0 ? 0 : static_cast<DWORD>(milliseconds)); }

// A console's Ctrl-C does not break off a read of a pipe here, so the signals keep their own
// handling and end the program at once; nothing asks for its end from outside.
bool CatchEndingSignals() { return true; }

bool EndingRequested() { return false; }

int SignalDescriptor() { return -1; }

bool TakeSignal(int /*sig*/) { return false; }

TakenSignals SignalsTaken() { return {}; }

}  // namespace kernel
