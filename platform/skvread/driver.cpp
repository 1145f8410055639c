// The driver operations with C linkage. Each call resolves the state folder anew, reads the
// terminal (for its faults and capabilities) when it changed, does its work on the files and
// journals itself.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/skvread/emulated_terminal.h"
#include "platform/skvread/files.h"
#include "platform/skvread/record_ini.h"
#include "platform/skvread/skvread.h"
#include "platform/skvread/store.h"
#include "platform/text/utf.h"

namespace skvread {
namespace {

// running.ini as this process last read or wrote it; its stamp says whether it still holds that.
struct RunningCopy {
  std::string path;
  std::optional<files::Stamp> stamp;  // none: nothing kept
  std::string text;
  RunningState state;
  bool formatted = false;  // `text` is FormatRunning(state), as this process wrote it
};

// terminal.ini as this process last read it (the built-in terminal while there is none).
struct TerminalCopy {
  std::string path;  // empty: nothing kept
  std::optional<files::Stamp> stamp;
  Terminal terminal;
};

// The record file this process last saved: a save of the same record formats it only once, and
// finds out from the file's stamp alone whether the file still holds that text.
struct RecordCopy {
  std::string path;
  std::optional<files::Stamp> stamp;  // none: the file is not known to hold `text`
  std::optional<RecordBytes> record;  // none: nothing formatted yet
  std::string text;                   // FormatRecord(*record)
};

// What the driver keeps per process: the scanner's open state, the call counts that the forced
// results go by, its journal and what it last read of its files. The C interface has no handle
// to hang it on, so it lives here.
struct ProcessState {
  std::mutex mutex;
  bool open = false;
  std::map<std::string, int64_t> calls;    // by state folder and operation
  std::map<std::string, int64_t> sweptBy;  // the process that cleared a state folder
  files::KnownFolder folder;
  Journal journal;
  KeptFile lock;  // the state folder's .lock
  RunningCopy running;
  TerminalCopy terminal;
  RecordCopy saved;
};

ProcessState& Process() {
  static ProcessState state;
  return state;
}

struct Outcome {
  int32_t result;
  std::string detail;  // why, for the journal
};

struct Context {
  std::string dir;
  const Terminal& terminal;  // the process's copy, unchanged while the operation runs
};

Outcome Failed(int32_t result, const Problem& problem) { return {result, problem.Text()}; }

// 0x and eight digits: every save and apply names its record so.
std::string Hex(uint32_t v) {
  std::string text = "0x00000000";
  for (size_t i = text.size(); v != 0; v >>= 4) {
    text[--i] = "0123456789ABCDEF"[v & 0xF];
  }
  return text;
}

// terminal.ini, read and parsed again only when its stamp changed; none, with the problem, when
// it cannot be read. The copy stays as it is until the next call's look.
const Terminal* LoadTerminalCopy(const std::string& dir, Problem* problem) {
  TerminalCopy& copy = Process().terminal;
  const std::string path = PathIn(dir, kTerminalFile);
  // Taken before the read: a file replaced meanwhile is read again next time.
  bool missing = false;
  const std::optional<files::Stamp> stamp = files::StampOf(path, &missing, &Process().folder);
  if (copy.path == path && copy.stamp == stamp) {
    return &copy.terminal;
  }
  copy.path.clear();
  if (missing) {
    copy.terminal = BuiltInTerminal();
  } else if (!LoadTerminal(dir, &copy.terminal, problem)) {
    return nullptr;
  }
  copy.path = path;
  copy.stamp = stamp;
  return &copy.terminal;
}

// Runs one operation: forced results first, then the work, then the journal line.
int32_t Run(std::string_view operation, const std::string& args, int32_t workingForcedResult,
            const std::function<Outcome(Context&)>& work) {
  ProcessState& process = Process();
  std::lock_guard<std::mutex> guard(process.mutex);
  std::string error;
  const std::optional<std::string> dir = StateDirectory(true, &error, &process.folder);
  if (!dir || !process.journal.Open(*dir, &error, &process.folder)) {
    return SKV_ERROR_FILE;  // nowhere to journal either; `skvread check` tells why
  }
  Outcome outcome{SKV_OK, {}};
  Problem problem;
  if (const Terminal* terminal = LoadTerminalCopy(*dir, &problem); terminal == nullptr) {
    outcome = Failed(SKV_ERROR_FILE, problem);
  } else {
    Context context{*dir, *terminal};
    const int64_t call = process.calls[context.dir + "\n" + std::string(operation)]++;
    const auto fault = context.terminal.faults.find(operation);
    if (fault != context.terminal.faults.end() && fault->second.Applies(call)) {
      const int32_t forced = fault->second.result;
      if (forced == workingForcedResult) {
        outcome = work(context);
        if (outcome.result == SKV_OK || outcome.result == workingForcedResult) {
          outcome = {forced, "forced by terminal.ini, the work was done"};
        }
      } else {
        outcome = {forced, "forced by terminal.ini, nothing done"};
      }
    } else {
      outcome = work(context);
    }
  }
  // Put together in one buffer: every call writes one.
  std::string line = TimeText();
  line.reserve(line.size() + 32 + operation.size() + args.size() + outcome.detail.size());
  line.append(" pid ").append(std::to_string(files::ProcessId())).append(" ").append(operation);
  if (!args.empty()) {
    line.append(" ").append(args);
  }
  line.append(" -> ").append(std::to_string(outcome.result));
  if (!outcome.detail.empty()) {
    line.append(": ").append(outcome.detail);
  }
  process.journal.Append(line);
  if (!files::MayHoldFilesOpen()) {
    process.journal.Close();
  }
  return outcome.result;
}

// The file a char16_t name stands for.
struct FileName {
  enum Kind { kSettings, kDefaults, kNamed, kRefused } kind;
  std::string name;  // UTF-8
  std::string Short() const {
    switch (kind) {
      case kSettings:
        return "file=" + std::string(kSettingsFile);
      case kDefaults:
        return "file=(defaults)";
      default:
        return "file=" + Quoted(name);
    }
  }
};

// False for a name that holds a control character (C0, DEL or C1) or an unpaired surrogate:
// no file is written under such a name.
bool Writable(std::u16string_view units) {
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0xDC00 && u < 0xE000)) {
      return false;
    }
    if (u >= 0xD800 && u < 0xDC00) {
      if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] >= 0xE000) {
        return false;
      }
      ++i;
    }
  }
  return true;
}

FileName ResolveName(const char16_t* fileName) {
  if (fileName == nullptr) {
    return {FileName::kSettings, std::string(kSettingsFile)};
  }
  if (*fileName == u'\0') {
    return {FileName::kDefaults, {}};
  }
  const std::u16string_view units(fileName);
  if (units.size() > 255 || !Writable(units)) {
    // Named as far as it can be: an unpaired surrogate as U+FFFD.
    return {FileName::kRefused, text::ToUtf8(text::ToUtf32(units))};
  }
  const std::string name = text::ToUtf8(units);
  // The driver's own files are not records, under whatever name the platform takes for theirs.
  const std::string key = files::NameKey(name);
  const bool own = key == kRunningFile || key == kTerminalFile || key == kJournalFile ||
                   key == kOldJournalFile || name[0] == '.' || key.rfind(kDriverLogPrefix, 0) == 0;
  if (!IsPlainFileName(name) || own || key.empty()) {
    return {FileName::kRefused, name};
  }
  return {FileName::kNamed, name};
}

Outcome RefusedName(const FileName& file) {
  return {SKV_ERROR_ARGUMENT, "file name " + Quoted(file.name) + " is refused"};
}

void CopyOut(const RecordBytes& record, SKVAllOptions* options) {
  std::memcpy(options, record.data(), record.size());
}

RecordBytes CopyIn(const SKVAllOptions* options) {
  RecordBytes record;
  std::memcpy(record.data(), options, record.size());
  return record;
}

// Every atomic write of the driver; the first in a process (not every one: the folder may hold
// thousands of files) clears what writes killed half-way left.
bool WriteStateFile(const Context& context, std::string_view name, std::string_view text,
                    std::string* error, const std::string* current = nullptr,
                    const std::optional<files::Stamp>* seen = nullptr) {
  int64_t& sweeper = Process().sweptBy[context.dir];
  if (sweeper != files::ProcessId()) {  // a forked child is a process of its own
    sweeper = files::ProcessId();
    RemoveStaleTemporaries(context.dir);
  }
  return WriteFileAtomically(PathIn(context.dir, name), text, error, current, seen,
                             &Process().folder);
}

// Writes the record file `name` under the folder's lock, so that no other driver writes it
// meanwhile. A file that its stamp shows still holding these bytes as this process wrote them
// needs neither the lock nor a write: it held them when it was looked at.
Outcome SaveRecordFile(const Context& context, const std::string& name, const RecordBytes& record) {
  RecordCopy& copy = Process().saved;
  const std::string path = PathIn(context.dir, name);
  if (copy.record != record) {
    copy = {path, std::nullopt, record, FormatRecord(record)};
  }
  const std::optional<files::Stamp> seen = files::StampOf(path, nullptr, &Process().folder);
  if (copy.stamp && copy.path == path && seen == copy.stamp) {
    return {SKV_OK, {}};
  }
  StateLock lock(context.dir, Process().lock, &Process().folder);
  if (!lock.error().empty()) {
    return {SKV_ERROR_FILE, lock.error()};
  }
  // Whatever another driver wrote since the look, these bytes replace it.
  std::string error;
  if (!WriteStateFile(context, name, copy.text, &error, nullptr, &seen)) {
    copy.stamp.reset();
    return {SKV_ERROR_FILE, error};
  }
  copy.path = path;
  copy.stamp = files::StampOf(path, nullptr, &Process().folder);
  return {SKV_OK, {}};
}

// running.ini, read and parsed again only when its stamp changed; the fresh state when missing.
// `seen`, when given, receives the stamp the file had.
bool LoadRunningState(const Context& context, RunningState* running, Problem* problem,
                      std::optional<files::Stamp>* seen = nullptr) {
  RunningCopy& copy = Process().running;
  const std::string path = PathIn(context.dir, kRunningFile);
  // Taken before the read: a file replaced meanwhile is read again next time.
  bool missing = false;
  const std::optional<files::Stamp> stamp = files::StampOf(path, &missing, &Process().folder);
  if (seen != nullptr) {
    *seen = stamp;
  }
  if (stamp && copy.stamp == stamp && copy.path == path) {
    *running = copy.state;
    return true;
  }
  copy.stamp.reset();
  std::string text;
  std::string error;
  switch (missing ? ReadResult::kMissing : ReadWholeFile(path, &text, &error)) {
    case ReadResult::kMissing:
      *running = RunningState{};
      return true;
    case ReadResult::kError:
      *problem = Problem{path, 0, error};
      return false;
    case ReadResult::kOk:
      break;
  }
  if (!ParseRunning(text, path, running, problem)) {
    return false;
  }
  if (stamp) {
    copy = {path, stamp, std::move(text), *running, false};
  }
  return true;
}

// Whether `change` leaves running.ini as this process last wrote it, which its stamp shows it
// still holds: then nothing is written and no lock is needed, as the file held that state when
// it was looked at. (A file made read-only since has another stamp.)
bool LeavesRunningAsWritten(const Context& context,
                            const std::function<void(RunningState&)>& change) {
  RunningState running;
  Problem ignored;
  if (!LoadRunningState(context, &running, &ignored)) {
    return false;
  }
  const RunningCopy& copy = Process().running;
  change(running);
  return copy.stamp && copy.formatted && running == copy.state;
}

// Reads running.ini, lets `change` edit it and writes it back, under the folder's lock.
Outcome ChangeRunning(const Context& context, const std::function<void(RunningState&)>& change) {
  if (LeavesRunningAsWritten(context, change)) {
    return {SKV_OK, {}};
  }
  StateLock lock(context.dir, Process().lock, &Process().folder);
  if (!lock.error().empty()) {
    return {SKV_ERROR_FILE, lock.error()};
  }
  RunningState running;
  Problem problem;
  std::optional<files::Stamp> seen;
  if (!LoadRunningState(context, &running, &problem, &seen)) {
    return Failed(SKV_ERROR_FILE, problem);
  }
  RunningCopy& copy = Process().running;
  const bool known = copy.stamp.has_value();  // the load found the copy still there
  change(running);
  // A confirmation applies the record it has just saved: its text is formatted already.
  const RecordCopy& saved = Process().saved;
  const bool savedText = running.options && saved.record == running.options;
  std::string text = known && copy.formatted && running == copy.state
                         ? copy.text
                         : FormatRunning(running, savedText ? &saved.text : nullptr);
  std::string error;
  if (!WriteStateFile(context, kRunningFile, text, &error, known ? &copy.text : nullptr, &seen)) {
    return {SKV_ERROR_FILE, error};
  }
  // Under the lock no other driver writes it, so what is there now is this text; a write of the
  // bytes it held left its stamp as it was.
  const std::string path = PathIn(context.dir, kRunningFile);
  const std::optional<files::Stamp> stamp =
      known && text == copy.text ? copy.stamp : files::StampOf(path, nullptr, &Process().folder);
  copy = {path, stamp, std::move(text), running, true};
  return {SKV_OK, {}};
}

// A version text into the zero-filled answer at `offset`: the zeros after a shorter text end it.
void WriteText(const std::string& utf8, uint8_t* answer, int offset) {
  const std::u16string units = text::FromUtf8(utf8).value_or(u"");
  std::memcpy(answer + offset, units.data(),
              std::min<size_t>(units.size(), kTextUnits) * sizeof(char16_t));
}

// The state folder does not grow without bound. The names sort by their time.
void RemoveOldDriverLogs(const std::string& dir) {
  std::vector<std::string> logs;
  for (std::string& name : files::FolderEntries(dir)) {
    if (name.starts_with(kDriverLogPrefix) && name.ends_with(".txt")) {
      logs.push_back(std::move(name));
    }
  }
  if (logs.size() <= kDriverLogsKept) {
    return;
  }
  std::sort(logs.begin(), logs.end());
  for (size_t i = 0; i + kDriverLogsKept < logs.size(); ++i) {
    std::string ignored;
    files::Remove(PathIn(dir, logs[i]), &ignored);
  }
}

Outcome WriteDriverLog(const Context& context) {
  std::string out =
      "driver log of process " + std::to_string(files::ProcessId()) + ", " + TimeText() + "\n";
  out += "state folder: " + context.dir + "\n";
  std::string text;
  std::string error;
  const bool haveTerminal =
      ReadWholeFile(PathIn(context.dir, kTerminalFile), &text, &error) == ReadResult::kOk;
  out += "terminal: " + std::string(haveTerminal ? "terminal.ini" : "built-in") + "\n";
  out += "driver version: " + context.terminal.driverVersion + "\n";
  out += "firmware version: " + context.terminal.firmwareVersion + "\n";
  const bool haveSettings =
      ReadWholeFile(PathIn(context.dir, kSettingsFile), &text, &error) == ReadResult::kOk;
  out += "settings.ini: " + std::string(haveSettings ? "present" : "missing") + "\n";
  out += "scanner open in this process: " + std::string(Process().open ? "yes" : "no") + "\n";
  RunningState running;
  Problem problem;
  if (LoadRunningState(context, &running, &problem)) {
    out += "scanning key: " + std::to_string(running.scanningKey) + "\n";
    out += "decode-learning mode: " + std::to_string(running.decodeLearningMode) + "\n";
    out += "calibrations: " + std::to_string(running.calibrationCount) +
           (running.calibratedAt.empty() ? "" : ", last " + running.calibratedAt) + "\n";
    out += "running record: " +
           (running.options ? "enabledSymbologies " + Hex(ReadLe(running.options->data(), 4))
                            : std::string("not set")) +
           "\n";
  } else {
    out += "running.ini: " + problem.Text() + "\n";
  }
  std::string recent;
  if (!ReadJournal(context.dir, 100, &recent, &error)) {
    return {SKV_ERROR_FILE, "no log written, its journal lines cannot be read: " + error};
  }
  out += "\nrecent journal lines:\n" + recent;
  const std::string name = std::string(kDriverLogPrefix) + CompactTimeText() + "-" +
                           std::to_string(files::ProcessId()) + ".txt";
  if (!WriteStateFile(context, name, out, &error)) {
    return {SKV_ERROR_FILE, error};
  }
  RemoveOldDriverLogs(context.dir);
  return {SKV_OK, name};
}

}  // namespace
}  // namespace skvread

using namespace skvread;

extern "C" {

int32_t SKVLoadConfigFileEx(SKVAllOptions* options, const char16_t* fileName) {
  const FileName file = ResolveName(fileName);
  return Run("SKVLoadConfigFileEx", file.Short(), SKV_LOADED_DEFAULTS, [&](Context& c) -> Outcome {
    if (options == nullptr) {
      return {SKV_ERROR_ARGUMENT, "no record"};
    }
    if (file.kind == FileName::kRefused) {
      return RefusedName(file);
    }
    RecordBytes record;
    Problem problem;
    if (file.kind == FileName::kDefaults) {
      const int32_t result = LoadDefaults(c.dir, c.terminal, &record, &problem);
      if (result != SKV_OK) {
        return Failed(result, problem);
      }
      CopyOut(record, options);
      return {SKV_OK, {}};
    }
    const std::string path = PathIn(c.dir, file.name);
    switch (LoadRecordFile(path, &record, &problem)) {
      case ReadResult::kOk:
        CopyOut(record, options);
        return {SKV_OK, {}};
      case ReadResult::kError:
        return Failed(SKV_ERROR_FILE, problem);
      case ReadResult::kMissing:
        break;
    }
    if (file.kind == FileName::kNamed) {
      return {SKV_ERROR_FILE, path + ": no such file"};
    }
    const int32_t result = LoadDefaults(c.dir, c.terminal, &record, &problem);
    if (result != SKV_OK) {
      return Failed(result, problem);
    }
    CopyOut(record, options);
    return {SKV_LOADED_DEFAULTS, "settings.ini is missing, the defaults were loaded"};
  });
}

int32_t SKVGetDecodeLearningMode(uint32_t* mode) {
  return Run("SKVGetDecodeLearningMode", "", SKV_LEARNING_NOT_SUPPORTED,
             [&](Context& c) -> Outcome {
               if (mode == nullptr) {
                 return {SKV_ERROR_ARGUMENT, "no output"};
               }
               RunningState running;
               Problem problem;
               if (!LoadRunningState(c, &running, &problem)) {
                 return Failed(SKV_ERROR_FILE, problem);
               }
               *mode = running.decodeLearningMode;
               return {SKV_OK, "mode " + std::to_string(*mode)};
             });
}

int32_t SKVGetAvailableOptions(SKVAllOptions* available, SKVAvailableValueLists* lists,
                               uint32_t reserved) {
  return Run("SKVGetAvailableOptions", "reserved=" + std::to_string(reserved), 0,
             [&](Context& c) -> Outcome {
               if (available == nullptr || lists == nullptr) {
                 return {SKV_ERROR_ARGUMENT, "no record"};
               }
               CopyOut(c.terminal.available, available);
               std::memcpy(lists, c.terminal.lists.data(), c.terminal.lists.size());
               return {SKV_OK, {}};
             });
}

int32_t SKVSaveConfigFileEx(const SKVAllOptions* options, const char16_t* fileName) {
  const FileName file = ResolveName(fileName);
  std::string args = file.Short();
  if (options != nullptr) {
    args += " enabledSymbologies=" + Hex(ReadLe(CopyIn(options).data(), 4));
  }
  return Run("SKVSaveConfigFileEx", args, 0, [&](Context& c) -> Outcome {
    if (options == nullptr) {
      return {SKV_ERROR_ARGUMENT, "no record"};
    }
    if (file.kind == FileName::kRefused) {
      return RefusedName(file);
    }
    if (file.kind == FileName::kDefaults) {
      return {SKV_ERROR_ARGUMENT, "the defaults cannot be written"};
    }
    return SaveRecordFile(c, file.name, CopyIn(options));
  });
}

int32_t SKVSetDecodeLearningMode(uint32_t mode) {
  return Run("SKVSetDecodeLearningMode", "mode=" + std::to_string(mode), SKV_LEARNING_NOT_SUPPORTED,
             [&](Context& c) {
               return ChangeRunning(c, [&](RunningState& r) { r.decodeLearningMode = mode; });
             });
}

int32_t SKVSetAllOptions(const SKVAllOptions* options) {
  std::string args;
  if (options != nullptr) {
    args = "enabledSymbologies=" + Hex(ReadLe(CopyIn(options).data(), 4));
  }
  return Run("SKVSetAllOptions", args, 0, [&](Context& c) -> Outcome {
    if (options == nullptr) {
      return {SKV_ERROR_ARGUMENT, "no record"};
    }
    const RecordBytes record = CopyIn(options);
    return ChangeRunning(c, [&](RunningState& r) { r.options = record; });
  });
}

int32_t SKVGetScanningKey(uint32_t* key) {
  return Run("SKVGetScanningKey", "", 0, [&](Context& c) -> Outcome {
    if (key == nullptr) {
      return {SKV_ERROR_ARGUMENT, "no output"};
    }
    RunningState running;
    Problem problem;
    if (!LoadRunningState(c, &running, &problem)) {
      return Failed(SKV_ERROR_FILE, problem);
    }
    *key = running.scanningKey;
    return {SKV_OK, "key " + std::to_string(*key)};
  });
}

int32_t SKVSetScanningKey(uint32_t key) {
  return Run("SKVSetScanningKey", "key=" + std::to_string(key), 0, [&](Context& c) {
    return ChangeRunning(c, [&](RunningState& r) { r.scanningKey = key; });
  });
}

int32_t SKVOpen(uint32_t reserved1, uint32_t reserved2) {
  return Run("SKVOpen", std::to_string(reserved1) + "," + std::to_string(reserved2), 0,
             [&](Context&) -> Outcome {
               const bool wasOpen = Process().open;
               Process().open = true;
               return {SKV_OK, wasOpen ? "already open" : ""};
             });
}

int32_t SKVSaveCalibration(void) {
  return Run("SKVSaveCalibration", "", 0, [&](Context& c) -> Outcome {
    if (!Process().open) {
      return {SKV_ERROR_NOT_OPEN, "the scanner is not open"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(c.terminal.calibrationMilliseconds));
    const std::string at = TimeText();
    return ChangeRunning(c, [&](RunningState& r) {
      ++r.calibrationCount;
      r.calibratedAt = at;
    });
  });
}

int32_t SKVSaveLogFile(void) {
  return Run("SKVSaveLogFile", "", 0, [&](Context& c) { return WriteDriverLog(c); });
}

int32_t SKVClose(void) {
  return Run("SKVClose", "", 0, [&](Context&) -> Outcome {
    if (!Process().open) {
      return {SKV_ERROR_NOT_OPEN, "the scanner is not open"};
    }
    Process().open = false;
    return {SKV_OK, {}};
  });
}

int32_t SKVGetScannerInfo(SKVScannerInfo* info) {
  return Run("SKVGetScannerInfo", "", 0, [&](Context& c) -> Outcome {
    if (info == nullptr) {
      return {SKV_ERROR_ARGUMENT, "no record"};
    }
    uint8_t answer[SKV_SCANNER_INFO_SIZE] = {};
    WriteText(c.terminal.driverVersion, answer, kDriverVersionOffset);
    WriteText(c.terminal.firmwareVersion, answer, kFirmwareVersionOffset);
    std::memcpy(info, answer, sizeof answer);
    return {SKV_OK, {}};
  });
}

}  // extern "C"
