// skvset.exe as a real process on skvread.dll, driven through the script front-end on the real
// windows: the page scenarios the Linux build runs against bin/skvset, and the driver's
// promises in the platform's terms.

#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/skvread/skvread.h"
#include "tests/e2e/page_scenarios.h"
#include "tests/support/files.h"

namespace {

using e2e::TextLines;
using test_support::AnyLineStartsWith;

std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L"\\/"));
}

std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    text.append(buffer, n);
  }
  return text;
}

struct Finished {
  DWORD status = 0;
  DWORD pid = 0;
  std::string out, err;
};

// A program of the build folder started on pipes: standard error read aside from the start, so
// that a full pipe never stops it.
class Process {
 public:
  Process(const std::wstring& program, const std::wstring& args) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inRead, outWrite, errRead, errWrite;
    EXPECT_TRUE(CreatePipe(&inRead, &in_, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&out_, &outWrite, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&errRead, &errWrite, &inherit, 0));
    for (HANDLE ours : {in_, out_, errRead}) {
      SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    std::wstring commandLine = L"\"" + ExecutableFolder() + L"\\" + program + L"\"" + args;
    started_ = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                              nullptr, &startup, &process_) != 0;
    CloseHandle(inRead);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    EXPECT_TRUE(started_) << "cannot start the program";
    errReader_ = std::thread([this, errRead] {
      err_ = ReadAll(errRead);
      CloseHandle(errRead);
    });
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() {
    if (started_ && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);  // left over by a failed check
    }
    CloseInput();
    if (errReader_.joinable()) {
      errReader_.join();
    }
    CloseHandle(out_);
    if (started_) {
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }

  DWORD pid() const { return process_.dwProcessId; }

  void Write(const std::string& text) {
    DWORD written = 0;
    WriteFile(in_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  void CloseInput() {
    if (in_ != nullptr) {
      CloseHandle(in_);
      in_ = nullptr;
    }
  }

  // Reads the output up to a line that starts with `prefix`; false when it ends first.
  bool ReadUntilLine(const std::string& prefix) {
    while (true) {
      for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (line.rfind(prefix, 0) == 0) {
          return true;
        }
      }
      char buffer[4096];
      DWORD n = 0;
      if (!ReadFile(out_, buffer, sizeof buffer, &n, nullptr) || n == 0) {
        return false;
      }
      pending_.append(buffer, n);
    }
  }

  // Whether output is waiting to be read.
  bool HasOutput() const {
    DWORD available = 0;
    return !pending_.empty() ||
           (PeekNamedPipe(out_, nullptr, 0, nullptr, &available, nullptr) && available > 0);
  }

  // The rest of the output once the input is closed, and the exit status.
  Finished Finish() {
    CloseInput();
    Finished run;
    run.out = pending_ + ReadAll(out_);
    pending_.clear();
    errReader_.join();
    run.err = err_;
    run.pid = pid();
    if (started_) {
      EXPECT_EQ(WaitForSingleObject(process_.hProcess, 60000), WAIT_OBJECT_0);
      GetExitCodeProcess(process_.hProcess, &run.status);
    }
    return run;
  }

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  HANDLE in_ = nullptr;
  HANDLE out_ = nullptr;
  std::string pending_;
  std::thread errReader_;
  std::string err_;
};

class SkvsetExe : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder the driver makes itself, inside the test's own: the driver's own creation.
    home_ = parent_.path() + "\\state";
    SetEnvironmentVariableW(L"SKVREAD_HOME", std::wstring(home_.begin(), home_.end()).c_str());
    SetEnvironmentVariableW(L"SKV_FRONTEND", L"script");
  }

  std::string HomeFile(const std::string& name) const { return home_ + "\\" + name; }

  void MakeHome() const { CreateDirectoryA(home_.c_str(), nullptr); }

  Finished RunProgram(const std::wstring& program, const std::wstring& args,
                      const std::string& input) {
    Process process(program, args);
    process.Write(input);
    return process.Finish();
  }

  Finished RunSkvset(const std::string& script) { return RunProgram(L"skvset.exe", L"", script); }
  std::string Skvread(const std::wstring& args) {
    return RunProgram(L"skvread.exe", L" " + args, "").out;
  }

  test_support::TempFolder parent_{"skv-e2e"};
  std::string home_;
};

class Pages : public SkvsetExe, public ::testing::WithParamInterface<e2e::PageScenario> {};

TEST_P(Pages, ShowTheChangeAndFindItInTheSettingsFile) {
  const e2e::PageScenario& c = GetParam();
  if (*c.terminal != '\0') {
    MakeHome();
    test_support::WriteFile(HomeFile("terminal.ini"), c.terminal);
  }
  if (!c.settings.empty()) {
    MakeHome();
    test_support::WriteFile(HomeFile("settings.ini"),
                            e2e::DefaultsWith(Skvread(L"show defaults"), c.settings));
  }
  const Finished run = RunSkvset(c.script);
  e2e::ExpectScenarioDone(c, e2e::Runtime::kRealControls, static_cast<int>(run.status), run.out,
                          run.err, test_support::ReadFile(HomeFile("settings.ini")),
                          Skvread(L"show running"));
}

INSTANTIATE_TEST_SUITE_P(Each, Pages, ::testing::ValuesIn(e2e::PageScenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkvsetExe, FailingDiscoveryShowsOneMessageAndNoSheet) {
  MakeHome();
  test_support::WriteFile(HomeFile("terminal.ini"), "[faults]\nSKVGetAvailableOptions = -1\n");
  const Finished run = RunSkvset("answer ok\n");
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(
      TextLines(run.out),
      std::vector<std::string>{
          "msgbox caption=\"スキャナ設定\" text=\"設定内容の読み込みに失敗しました\" flags=16"});
}

// The read-only attribute is the write protection: the save fails, the file stays, the journal
// says why; a reset removes the file all the same.
TEST_F(SkvsetExe, ReadOnlySettingsFileFailsTheSave) {
  MakeHome();
  const std::string defaults = Skvread(L"show defaults");
  test_support::WriteFile(HomeFile("settings.ini"), defaults);
  ASSERT_TRUE(SetFileAttributesA(HomeFile("settings.ini").c_str(), FILE_ATTRIBUTE_READONLY));
  const Finished run = RunSkvset("click 1013\nok\nanswer yes\nanswer ok\n");
  EXPECT_EQ(run.status, 0u);
  EXPECT_TRUE(
      AnyLineStartsWith(TextLines(run.out),
                        "msgbox caption=\"スキャナ設定\" text=\"設定内容の書き込みに失敗しました\" "
                        "flags=16"))
      << run.out;
  EXPECT_EQ(test_support::ReadFile(HomeFile("settings.ini")), defaults);
  EXPECT_NE(test_support::ReadFile(HomeFile("journal.log"))
                .find("settings.ini is not replaced: it is write-protected (read-only attribute)"),
            std::string::npos)
      << test_support::ReadFile(HomeFile("journal.log"));
  // As unlink does on POSIX, `skvread reset` removes it all the same.
  const Finished reset = RunProgram(L"skvread.exe", L" reset", "");
  EXPECT_EQ(reset.status, 0u) << reset.err;
  EXPECT_EQ(GetFileAttributesA(HomeFile("settings.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A save removes the temporary files that processes which have ended left, and keeps those of
// running ones; the journal names the saving process by its id.
TEST_F(SkvsetExe, SaveRemovesTheTemporaryFilesOfEndedProcesses) {
  MakeHome();
  const DWORD ended = RunProgram(L"skvread.exe", L" --version", "").pid;
  const std::string stale = HomeFile(".settings.ini.tmp-" + std::to_string(ended) + "-AbCdEf");
  const std::string live =
      HomeFile(".settings.ini.tmp-" + std::to_string(GetCurrentProcessId()) + "-GhIjKl");
  test_support::WriteFile(stale, "half a save");
  test_support::WriteFile(live, "a save going on");
  const Finished run = RunSkvset("click 1013\nok\nanswer yes\n");
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(GetFileAttributesA(stale.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA(live.c_str()), INVALID_FILE_ATTRIBUTES);
  const std::string journal = test_support::ReadFile(HomeFile("journal.log"));
  EXPECT_NE(
      journal.find(" pid " + std::to_string(run.pid) + " SKVSaveConfigFileEx file=settings.ini"),
      std::string::npos)
      << journal;
}

// A state folder that others may write to is refused, as its owner being someone else is.
TEST_F(SkvsetExe, ConsoleRefusesAFolderEveryoneMayWrite) {
  MakeHome();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;WD)", 1,
                                                                   &descriptor, nullptr));
  ASSERT_TRUE(SetFileSecurityA(home_.c_str(), DACL_SECURITY_INFORMATION, descriptor));
  LocalFree(descriptor);
  const Finished run = RunProgram(L"skvread.exe", L" check", "");
  EXPECT_EQ(run.status, 1u);
  EXPECT_NE(run.err.find("refusing the state folder: " + home_ +
                         " can be written by other users (S-1-1-0)"),
            std::string::npos)
      << run.err;
}

// Names that Windows takes for one of the driver's own files, or for something beside a plain
// file in the folder, are refused as a name with a separator is, and nothing is written.
TEST_F(SkvsetExe, DriverRefusesNamesWindowsReadsOtherwise) {
  alignas(4) unsigned char record[SKV_ALL_OPTIONS_SIZE] = {};
  auto* options = reinterpret_cast<SKVAllOptions*>(record);
  ASSERT_EQ(SKVLoadConfigFileEx(options, nullptr), SKV_LOADED_DEFAULTS);
  for (const char16_t* name :
       {u"RUNNING.INI", u"running.ini.", u"Journal.Log ", u"terminal.INI", u"Driver-Log-1.txt",
        u"settings.ini:hidden", u"C:other.ini", u"a*.ini", u" "}) {
    SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
    EXPECT_EQ(SKVSaveConfigFileEx(options, name), SKV_ERROR_ARGUMENT);
  }
  std::vector<std::string> written;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(HomeFile("*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != ".." && name != "journal.log" && name != ".lock") {
      written.push_back(name);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  EXPECT_EQ(written, std::vector<std::string>{});
  // A name of the user's own, in any case, is a record file of the folder.
  EXPECT_EQ(SKVSaveConfigFileEx(options, u"Other.INI"), SKV_OK);
  std::vector<std::string> defaults = TextLines(Skvread(L"show defaults"));
  defaults.erase(std::remove_if(defaults.begin(), defaults.end(),
                                [](const std::string& line) { return line.rfind(';', 0) == 0; }),
                 defaults.end());
  EXPECT_EQ(TextLines(test_support::ReadFile(HomeFile("other.ini"))), defaults);
}

// The named mutex and event across processes: a second start ends at once with 0, shows nothing
// and calls no driver operation, and the first goes on.
TEST_F(SkvsetExe, SecondStartEndsAtOnceAndLeavesTheDriverAlone) {
  Process first(L"skvset.exe", L"");
  first.Write("show\n");
  ASSERT_TRUE(first.ReadUntilLine("window sheet")) << "the first instance never showed its sheet";
  const Finished second = RunSkvset("show\n");
  EXPECT_EQ(second.status, 0u);
  EXPECT_EQ(second.out, "");
  const std::string journal = test_support::ReadFile(HomeFile("journal.log"));
  EXPECT_EQ(journal.find(" pid " + std::to_string(second.pid) + " "), std::string::npos) << journal;
  EXPECT_NE(journal.find(" pid " + std::to_string(first.pid()) + " "), std::string::npos)
      << journal;
  first.Write("show\n");
  EXPECT_TRUE(first.ReadUntilLine("window sheet"));
  EXPECT_EQ(first.Finish().status, 0u);
}

// Past 1 MiB the journal moves to journal.log.1 and the next line starts a new one, while the
// moved file is still open in this process.
TEST_F(SkvsetExe, JournalMovesOnPastOneMebibyte) {
  MakeHome();
  const std::string old(size_t{1} << 20, 'x');
  test_support::WriteFile(HomeFile("journal.log"), old + "\n");
  uint32_t key = 0;
  ASSERT_EQ(SKVGetScanningKey(&key), SKV_OK);
  EXPECT_EQ(test_support::ReadFile(HomeFile("journal.log.1")), old + "\n");
  const std::vector<std::string> fresh = TextLines(test_support::ReadFile(HomeFile("journal.log")));
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_NE(fresh[0].find(" SKVGetScanningKey "), std::string::npos) << fresh[0];
}

// Without SKVREAD_HOME the folder is %LOCALAPPDATA%\skvread, made so that only the user (and the
// system) may use it, which the driver's own check then takes. (Wine reports the list it derives
// from the Unix mode, not the protected one the driver asks for: the user and the system.)
TEST_F(SkvsetExe, DefaultFolderIsTheUsersAlone) {
  wchar_t saved[MAX_PATH] = L"";
  const DWORD had = GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH);
  const std::wstring parent(parent_.path().begin(), parent_.path().end());
  SetEnvironmentVariableW(L"LOCALAPPDATA", parent.c_str());
  SetEnvironmentVariableW(L"SKVREAD_HOME", nullptr);
  uint32_t key = 0;
  EXPECT_EQ(SKVGetScanningKey(&key), SKV_OK);
  const std::string folder = parent_.path() + "\\skvread";
  EXPECT_NE(GetFileAttributesA((folder + "\\journal.log").c_str()), INVALID_FILE_ATTRIBUTES);

  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  alignas(TOKEN_USER) char user[256];
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, sizeof user, &size));
  CloseHandle(token);
  const PSID me = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoA(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr);
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &entry));
    const PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
    EXPECT_EQ(static_cast<ACE_HEADER*>(entry)->AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_TRUE(EqualSid(sid, me) || IsWellKnownSid(sid, WinLocalSystemSid)) << "entry " << i;
  }
  LocalFree(descriptor);
  const Finished check = RunProgram(L"skvread.exe", L" check", "");
  EXPECT_EQ(check.status, 0u) << check.err;
  SetEnvironmentVariableW(L"LOCALAPPDATA", had > 0 && had < MAX_PATH ? saved : nullptr);
}

// This test process as the reading application that holds the read mutex: the tool reaches the
// handshake (its start event) and shows nothing and loads nothing until the mutex is let go.
TEST_F(SkvsetExe, ShowsNothingUntilAReaderLetsGoOfTheReadMutex) {
  std::string error;
  std::optional<kernel::ObjectFolder> objects = kernel::ObjectFolder::OpenDefault(&error);
  ASSERT_TRUE(objects.has_value()) << error;
  auto reader = kernel::Mutex::Create(*objects, u"SKVRead_Mutex", true);
  ASSERT_NE(reader, nullptr);
  auto started = kernel::Event::Create(*objects, u"SKVSet_Event", false);
  ASSERT_NE(started, nullptr);

  Process tool(L"skvset.exe", L"");
  tool.Write("show\n");
  ASSERT_TRUE(started->Wait(60000)) << "the tool never set its start event";
  kernel::Sleep(200);  // for a tool that does not wait, the time to show or load something
  EXPECT_FALSE(tool.HasOutput()) << "output while the read mutex is held";
  EXPECT_EQ(GetFileAttributesA(HomeFile("journal.log").c_str()), INVALID_FILE_ATTRIBUTES)
      << "settings loaded while the read mutex is held";
  reader->Release();
  reader.reset();
  EXPECT_TRUE(tool.ReadUntilLine("window sheet")) << "the tool did not go on after the release";
  EXPECT_EQ(tool.Finish().status, 0u);
}

}  // namespace
