// skvset.exe as a real process on skvread.dll, driven through the script front-end on the real
// windows: the page scenarios the Linux build runs against bin/skvset, and the driver's
// promises in the platform's terms.

#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>
#include <sddl.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/skvread/skvread.h"
#include "tests/e2e/page_scenarios.h"
#include "tests/support/files.h"

namespace {

using e2e::TextLines;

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

bool Contains(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

struct Finished {
  DWORD status = 0;
  DWORD pid = 0;
  std::string out, err;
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
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
    EXPECT_TRUE(CreatePipe(&inRead, &inWrite, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&outRead, &outWrite, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&errRead, &errWrite, &inherit, 0));
    for (HANDLE ours : {inWrite, outRead, errRead}) {
      SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + ExecutableFolder() + L"\\" + program + L"\"" + args;
    Finished run;
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    CloseHandle(inRead);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    EXPECT_TRUE(started) << "cannot start the program";
    std::thread errReader([&] { run.err = ReadAll(errRead); });
    DWORD written = 0;
    WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    CloseHandle(inWrite);
    run.out = ReadAll(outRead);
    errReader.join();
    if (started) {
      run.pid = process.dwProcessId;
      EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
      GetExitCodeProcess(process.hProcess, &run.status);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    return run;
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
  const Finished run = RunSkvset(std::string(c.script) + "ok\nanswer yes\n");
  e2e::ExpectScenarioDone(c, static_cast<int>(run.status), run.out, run.err,
                          test_support::ReadFile(HomeFile("settings.ini")),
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
  EXPECT_TRUE(Contains(TextLines(run.out),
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
// file in the folder, are refused as a name with a separator is; the loaded record is kept.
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
  EXPECT_EQ(GetFileAttributesA(HomeFile("running.ini").c_str()), INVALID_FILE_ATTRIBUTES);
  // A name of the user's own, in any case, is a record file of the folder.
  EXPECT_EQ(SKVSaveConfigFileEx(options, u"Other.INI"), SKV_OK);
  std::vector<std::string> defaults = TextLines(Skvread(L"show defaults"));
  defaults.erase(std::remove_if(defaults.begin(), defaults.end(),
                                [](const std::string& line) { return line.rfind(';', 0) == 0; }),
                 defaults.end());
  EXPECT_EQ(TextLines(test_support::ReadFile(HomeFile("other.ini"))), defaults);
}

}  // namespace
