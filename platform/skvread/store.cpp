/*
 * Keeps the driver's files in one state folder: INI records, a journal, a lock file and the
 * temporaries that writes go through. Loading runs from an opened file through a size-bounded read
 * to a parser, and a missing file stays apart from a failed read, so that callers can put defaults
 * in its place. Saving builds the whole text first and then swaps a finished temporary over the
 * old file. The journal and the lock keep their files open between calls, in objects that remember
 * path and opening process, and check these before using them again. Failures come back as a text
 * or a Problem, but a failed journal append only leaves a note in another file.
 */
#include "platform/skvread/store.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "platform/kernel/kernel.h"
#include "platform/skvread/files.h"
#include "platform/skvread/record_ini.h"

namespace skvread {

namespace {

using files::File;
using files::Opened;

// Every outcome but opened and missing counts as an error, so only a file that is really absent
// can lead a caller to fall back on defaults.
ReadResult Result(Opened opened) {
  return opened == Opened::kOk        ? ReadResult::kOk
         : opened == Opened::kMissing ? ReadResult::kMissing
                                      : ReadResult::kError;
}

// Reads what is left of an open file, at most `limit` bytes; false with the reason.
bool ReadRest(File& file, size_t limit, std::string* text, std::string* error) {
  // Read straight into the text: a buffer on the stack would stay resident after the call.
  constexpr size_t kPiece = 8192;
  std::string data;
  while (true) {
    std::string why;
    const size_t had = data.size();
    // The text grows by a whole piece, the read fills the new end, and the second resize cuts off
    // what was not filled: with 8192 bytes held and 100 read, it ends at 8292. A failed read gives
    // a negative count, which is raised to 0 first because the cast to size_t would turn it into a
    // huge size.
    data.resize(had + kPiece);
    const int64_t n = file.Read(data.data() + had, kPiece, &why);
    data.resize(had + static_cast<size_t>(std::max<int64_t>(n, 0)));
    if (n < 0) {
      *error = "cannot read the file: " + why;
      return false;
    }
    if (n == 0) {
      break;
    }
    // Checked after each piece, so a file of exactly `limit` bytes passes and the text never
    // outgrows the limit by more than one piece.
    if (data.size() > limit) {
      *error = "the file is larger than " + std::to_string(limit >> 20) + " MiB";
      return false;
    }
  }
  *text = std::move(data);
  return true;
}

// The state files are small; anything larger is not one of them.
constexpr size_t kReadLimit = 4u << 20;

// The notes of journal lines that could not be written stop growing here.
constexpr int64_t kNoteLimit = 64 << 10;

// Reads an opened file to its end (closing it), or passes on why it was not opened.
ReadResult ReadOpened(Opened opened, File& file, std::string* text, std::string* error) {
  if (opened != Opened::kOk) {
    // Only an error gets the prefix, in front of the reason that the opener left in `error`.
    // Missing is passed on without a message.
    if (opened == Opened::kError) {
      *error = "cannot read the file: " + *error;
    }
    return Result(opened);
  }
  const bool ok = ReadRest(file, kReadLimit, text, error);
  file.Close();
  return ok ? ReadResult::kOk : ReadResult::kError;
}

// Temporary files are named .<file>.tmp-<process id>-XXXXXX.
constexpr std::string_view kTemporaryMark = ".tmp-";

// The process id in a temporary file's name; 0 when it carries none.
int64_t TemporaryOwner(std::string_view name) {
  // The last mark counts, so a base name that contains the mark itself does not hide the process
  // id. For ".settings.ini.tmp-4321-ab12cd" the rest is "4321-ab12cd", and parsing stops at the
  // dash with 4321.
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos) {
    return 0;
  }
  const std::string_view rest = name.substr(mark + kTemporaryMark.size());
  int64_t pid = 0;
  const auto [end, failed] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  // The number must be followed by a dash, fit 64 bits and be positive. from_chars accepts a minus
  // sign, hence the test against 0. Anything else gives 0, which RemoveStaleTemporaries takes as
  // "leave this file alone".
  const bool dash = end != rest.data() + rest.size() && *end == '-';
  return failed == std::errc{} && dash && pid > 0 ? pid : 0;
}

}  // namespace

std::optional<std::string> StateDirectory(bool create, std::string* error,
                                          files::KnownFolder* known) {
  // The folder the platform's durable records share with the driver.
  std::optional<std::string> dir = kernel::UserStateFolder(error);
  if (!dir) {
    return std::nullopt;
  }
  const auto check = [&] {
    return known != nullptr ? known->Check(*dir, error) : files::CheckFolder(*dir, error);
  };
  // Only a refused folder, or one that could not be made, gives no path. A missing folder with
  // `create` off still returns its path, and opening files in it then reports them as missing or
  // failed.
  files::FolderState state = check();
  if (state == files::FolderState::kMissing && create) {
    if (!files::MakeFolders(*dir, error)) {
      return std::nullopt;
    }
    // What now stands at the path has to pass the same check as a folder that was there before.
    state = check();
  }
  if (state == files::FolderState::kRefused) {
    return std::nullopt;
  }
  return dir;
}

// One allocation: every driver call builds a handful of these.
std::string PathIn(const std::string& dir, std::string_view name) {
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path.append(dir).push_back(files::Separator());
  path.append(name);
  return path;
}

ReadResult ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
  File file;
  const Opened opened = files::OpenStateFile(path, files::Access::kRead, &file, error);
  return ReadOpened(opened, file, text, error);
}

ReadResult ReadUserFile(const std::string& path, std::string* text, std::string* error) {
  File file;
  const Opened opened = files::OpenUserFile(path, &file, error);
  // Returns here rather than through ReadOpened, so the opener's reason reaches the user without
  // the "cannot read the file" prefix.
  if (opened != Opened::kOk) {
    return Result(opened);
  }
  return ReadOpened(opened, file, text, error);
}

namespace {

// The last `count` lines, count being at least 1. A final newline is stepped over first, as it
// ends the last line and does not start an empty one: for "a\nb\nc\n" and 2 the walk stops behind
// the newline after "a" and gives "b\nc\n". A text with fewer lines comes back whole.
std::string LastLines(const std::string& text, size_t count) {
  size_t at = text.size();
  if (at > 0 && text[at - 1] == '\n') {
    --at;
  }
  size_t lines = 0;
  while (at > 0) {
    if (text[at - 1] == '\n' && ++lines == count) {
      break;
    }
    --at;
  }
  return text.substr(at);
}

// A last line without its newline counts too: "a\nb" has 2 lines, an empty text 0.
size_t LineCount(const std::string& text) {
  const size_t newlines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  return newlines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

}  // namespace

// Gives the last `count` lines among the last `limit` bytes of the file, or with a count of 0 all
// whole lines in those bytes.
ReadResult ReadLastLines(const std::string& path, size_t limit, size_t count, std::string* text,
                         std::string* error) {
  File file;
  const Opened opened = files::OpenStateFile(path, files::Access::kRead, &file, error);
  if (opened != Opened::kOk) {
    return ReadOpened(opened, file, text, error);
  }
  // From the end backwards, a piece at a time, until the lines wanted are in.
  const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(file.Size(), 0));
  // Reading never goes below this offset: a 5 MiB file with a 4 MiB limit is read from 1 MiB on.
  const uint64_t floor = size > limit ? size - limit : 0;
  uint64_t from = size;
  std::string data;
  size_t newlines = 0;
  // Goes on until count + 1 newlines are in. One ends the last line, and the extra one shows that
  // the first wanted line is there from its start: for 2 lines, "\nb\nc\n" is enough, while
  // "b\nc\n" might be the tail of a longer line.
  while (from > floor && (count == 0 || newlines <= count)) {
    const uint64_t piece = count == 0 ? from - floor : std::min<uint64_t>(from - floor, 64 << 10);
    std::string part(static_cast<size_t>(piece), '\0');
    size_t done = 0;
    // A read may return less than was asked for, so the piece is filled in several goes until it
    // is complete or the file gives no more.
    while (done < part.size()) {
      std::string why;
      const int64_t n =
          file.ReadAt(from - piece + done, part.data() + done, part.size() - done, &why);
      if (n < 0) {
        *error = "cannot read the file: " + why;
        return ReadResult::kError;
      }
      if (n == 0) {
        break;
      }
      done += static_cast<size_t>(n);
    }
    part.resize(done);  // a file cut short meanwhile gives what it still holds
    from -= piece;
    newlines += static_cast<size_t>(std::count(part.begin(), part.end(), '\n'));
    data.insert(0, part);
  }
  file.Close();
  // With a part that holds no newline at all, everything is the tail of one cut line and nothing
  // is returned.
  if (from > 0) {
    // The first line began before the part read.
    const size_t newline = data.find('\n');
    data.erase(0, newline == std::string::npos ? data.size() : newline + 1);
  }
  *text = count == 0 ? std::move(data) : LastLines(data, count);
  return ReadResult::kOk;
}

// A count of 0 asks for everything within the read limit of each file. Two missing files are no
// error and give an empty text.
bool ReadJournal(const std::string& dir, size_t count, std::string* text, std::string* error) {
  // The newest file first; the older one only for the lines it lacks.
  std::string lines;
  for (std::string_view name : {kJournalFile, kOldJournalFile}) {
    const size_t have = LineCount(lines);
    // Besides saving a read, this keeps count - have at 1 or more below. A difference of 0 would
    // ask ReadLastLines for all lines instead of none. With 50 wanted and 20 in the newest file,
    // the older one is asked for 30.
    if (count > 0 && have >= count) {
      break;
    }
    const std::string path = PathIn(dir, name);
    std::string part;
    switch (ReadLastLines(path, kReadLimit, count == 0 ? 0 : count - have, &part, error)) {
      case ReadResult::kError:
        *error = path + ": " + *error;
        return false;
      case ReadResult::kMissing:
        break;
      case ReadResult::kOk:
        // The older file is read second but its lines go in front, which keeps the text in order
        // of time.
        lines.insert(0, part);
        break;
    }
  }
  // Whatever else wrote to the files, nothing in them acts on the terminal that shows them.
  *text = EscapeControls(lines, true);
  return true;
}

bool IsTemporaryFile(std::string_view name) {
  return name.size() > 1 && name[0] == '.' && name.find(kTemporaryMark) != std::string_view::npos;
}

// Clears what writers that ended before their rename left behind. A file goes only when its name
// carries a process id and that process no longer runs. This process's own files stay, since one
// of its writes may still be using them. The result lists just the files that were really removed.
std::vector<std::string> RemoveStaleTemporaries(const std::string& dir) {
  std::vector<std::string> removed;
  for (const std::string& name : files::FolderEntries(dir)) {
    const int64_t owner = TemporaryOwner(name);
    if (IsTemporaryFile(name) && owner != 0 && owner != files::ProcessId() &&
        !files::ProcessRuns(owner)) {
      std::string path = PathIn(dir, name);
      std::string ignored;
      if (files::Remove(path, &ignored) == files::Removed::kYes) {
        removed.push_back(std::move(path));
      }
    }
  }
  return removed;
}

namespace {

// Compares sizes first, so a file of another length is not read at all. Any failure answers false,
// which only makes the caller write the file anew.
bool Holds(const std::string& path, std::string_view data) {
  File file;
  std::string ignored;
  if (files::OpenStateFile(path, files::Access::kRead, &file, &ignored) != Opened::kOk ||
      file.Size() != static_cast<int64_t>(data.size())) {
    return false;
  }
  std::string text;
  return ReadRest(file, data.size(), &text, &ignored) && text == data;
}

}  // namespace

// The data goes to a temporary file that is renamed over `path` only when complete, so a failure
// on the way leaves the old file as it was. `current`, if given, must be what the file holds now:
// it is compared in place of reading the file. `seen` likewise stands in for a fresh look at the
// file's stamp.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error,
                         const std::string* current, const std::optional<files::Stamp>* seen,
                         const files::KnownFolder* folder) {
  // Splits the path behind its last separator: "a/b.ini" gives folder "a" and base "b.ini", a bare
  // name gives folder ".". The temporary has to be in the target's own folder because a rename
  // cannot cross file systems.
  size_t slash = path.size();
  while (slash > 0 && !files::IsSeparator(path[slash - 1])) {
    --slash;
  }
  const std::string dir = slash == 0 ? "." : path.substr(0, slash - 1);
  const std::string base = path.substr(slash);
  const std::optional<files::Stamp> there = seen != nullptr ? *seen : files::StampOf(path);
  if (std::string why = there ? files::Unreplaceable(*there) : ""; !why.empty()) {
    *error = path + " is not replaced: " + why;
    return false;
  }
  // Equal contents count as success without a write. This comes after the test above, so a file
  // that may not be replaced is reported even when nothing would change.
  if (current != nullptr ? *current == data : there && Holds(path, data)) {
    return true;
  }
  // IsTemporaryFile and TemporaryOwner depend on this shape: leading dot, mark, process id, dash.
  // A change here has to be made there too, or leftovers are no longer found.
  std::string temp = PathIn(
      dir, "." + base + std::string(kTemporaryMark) + std::to_string(files::ProcessId()) + "-");
  File file;
  std::string why;
  if (!files::CreateTemporary(&temp, &file, &why)) {
    *error = "cannot create a temporary file in " + dir + ": " + why;
    return false;
  }
  bool ok = true;
  // The flush has to come before the rename. Otherwise a power failure could leave the new name on
  // a file whose contents never reached the disk.
  if (!file.Write(data, &why)) {
    *error = "cannot write " + temp + ": " + why;
    ok = false;
  } else if (!file.Flush(&why)) {
    *error = "cannot flush " + temp + ": " + why;
    ok = false;
  }
  // Closes after a failed write as well, so that the file is not open when it is removed. Its own
  // error is reported only if nothing failed earlier, which keeps the first reason.
  if (!file.Close(&why) && ok) {
    *error = "cannot close " + temp + ": " + why;
    ok = false;
  }
  if (ok && !files::Replace(temp, path, &why, folder)) {
    *error = "cannot rename " + temp + " to " + path + ": " + why;
    ok = false;
  }
  if (!ok) {
    // `error` already holds the reason, so the outcome of the removal may overwrite `why`.
    files::Remove(temp, &why);
  }
  return ok;
}

// Keeps the file that is already open when it still fits this path, so calling it before every
// append is cheap. Otherwise the old file is closed and the known end is forgotten, as that length
// belonged to another file.
bool Journal::Open(const std::string& dir, std::string* error, const files::KnownFolder* in) {
  const std::string path = PathIn(dir, kJournalFile);
  if (kept_.Holds(path, in)) {
    return true;
  }
  kept_.file.Close();
  dir_ = dir;
  kept_.path = path;
  kept_.opener = files::ProcessId();
  end_ = -1;
  if (files::OpenStateFile(path, files::Access::kAppend, &kept_.file, error) != Opened::kOk) {
    *error = "the journal " + path + " is refused: " + *error;
    return false;
  }
  return true;
}

// Returns no result: without an open journal the line is dropped, and a failed write goes to the
// note file.
void Journal::Append(std::string_view line) {
  if (!kept_.file.IsOpen()) {
    return;
  }
  int64_t size = kept_.file.Size();
  // A size that could not be read is negative and counts as 0 here. Cast directly, it would look
  // enormous and set off a move.
  if (static_cast<size_t>(std::max<int64_t>(size, 0)) > kJournalLimit) {
    // Under the journal's own lock, and only when no other process moved it first: a second
    // move would put the fresh journal over the old one.
    const std::string path = PathIn(dir_, kJournalFile);
    std::string ignored;
    // When two processes find the journal too large, the second gets the lock after the first has
    // renamed the file. Its handle is then no longer at `path`, so it skips the rename and just
    // opens the fresh journal below.
    if (kept_.file.Lock(&ignored) && kept_.file.IsAt(path)) {
      files::Rename(path, PathIn(dir_, kOldJournalFile));
    }
    File fresh;
    // Opened again whether or not the move was made here, since another process may have made it.
    // If this fails, the line still goes to the file held so far.
    if (files::OpenStateFile(path, files::Access::kAppend, &fresh, &ignored) == Opened::kOk) {
      kept_.file = std::move(fresh);  // lets go of the lock too
      size = kept_.file.Size();
      end_ = -1;
    }
  }
  std::string text;
  // Two bytes more than the line: its newline, and one in front if the previous line was cut.
  text.reserve(line.size() + 2);
  AppendEscaped(text, line);
  text.push_back('\n');
  // Starts as a newline so that a failed read adds no extra one. If end_ and the size are both
  // 500, nothing is read. At a size of 560 someone else has written since, and the byte at 559 is
  // looked at.
  char last = '\n';
  std::string why;
  // Where the journal still ends with this process's own line, that line was whole.
  if (size > 0 && size != end_ &&
      kept_.file.ReadAt(static_cast<uint64_t>(size - 1), &last, 1, &why) == 1 && last != '\n') {
    text.insert(0, 1, '\n');  // after a line that was cut
  }
  if (kept_.file.Append(text, &why)) {
    // Worked out from the size before the append. If another process wrote in between, the real
    // size differs from end_, and the next call checks the last byte again.
    end_ = size >= 0 ? size + static_cast<int64_t>(text.size()) : -1;
    return;
  }
  end_ = -1;
  // Noted where `skvread check` looks; on a full disk an empty note may be all there is.
  File note;
  const std::string notePath = PathIn(dir_, kJournalFailedFile);
  if (files::OpenStateFile(notePath, files::Access::kAppend, &note, &why) == Opened::kOk &&
      note.Size() < kNoteLimit) {
    std::string ignored;
    note.Append(TimeText() + " " + EscapeControls(why) + "\n", &ignored);
  }
}

// A failure does not throw: it stays in error_ with locked_ false, so the holder has to ask before
// relying on the lock. The open file belongs to `kept` and outlives this object, which lets the
// next lock skip the open.
StateLock::StateLock(const std::string& dir, KeptFile& kept, const files::KnownFolder* in)
    : kept_(kept) {
  const std::string path = PathIn(dir, kLockFile);
  if (!kept.Holds(path, in)) {
    kept.file.Close();
    if (files::OpenStateFile(path, files::Access::kReadWrite, &kept.file, &error_) != Opened::kOk) {
      error_ = "cannot lock the state folder: " + path + ": " + error_;
      return;
    }
    kept.path = path;
    kept.opener = files::ProcessId();
  }
  std::string why;
  if (!kept.file.Lock(&why)) {
    error_ = "cannot lock the state folder: " + path + ": " + why;
    return;
  }
  locked_ = true;
}

StateLock::~StateLock() {
  // Closing the file gives up the lock as well. Where files may stay open, only the lock is
  // released, and only if this object got it.
  if (!files::MayHoldFilesOpen()) {
    kept_.file.Close();
  } else if (locked_) {
    kept_.file.Unlock();
  }
}

namespace {

// Parsed in 64 bits against the 32-bit range, so 4294967296 is refused instead of wrapping to 0.
bool ParseU32(const IniEntry& e, uint32_t* out, const std::string& file, Problem* problem) {
  int64_t n;
  if (!ParseNumber(e.value, 0, 0xFFFFFFFFLL, &n)) {
    *problem = Problem{file, e.line, "bad number " + Quoted(e.value) + " for " + e.key};
    return false;
  }
  *out = static_cast<uint32_t>(n);
  return true;
}

// These names must match the ones ParseRunningSection accepts and FormatRunning writes. A key
// missing from one of the three would make saved files fail to load or let an incomplete section
// pass.
constexpr std::array<std::string_view, 4> kRunningKeys = {"scanningKey", "decodeLearningMode",
                                                          "calibrationCount", "calibratedAt"};

// Fills `parsed` key by key and may leave it half filled on failure, so ParseRunning hands it a
// local object.
bool ParseRunningSection(const IniSection& s, const std::string& file, RunningState* parsed,
                         Problem* problem) {
  for (const IniEntry& e : s.entries) {
    bool ok = true;
    if (e.key == "scanningKey") {
      ok = ParseU32(e, &parsed->scanningKey, file, problem);
    } else if (e.key == "decodeLearningMode") {
      ok = ParseU32(e, &parsed->decodeLearningMode, file, problem);
    } else if (e.key == "calibrationCount") {
      ok = ParseU32(e, &parsed->calibrationCount, file, problem);
    } else if (e.key == "calibratedAt") {
      parsed->calibratedAt = e.value;
    } else {
      *problem = Problem{file, e.line, "unknown key " + Quoted(e.key) + " in [running]"};
      return false;
    }
    if (!ok) {
      return false;
    }
  }
  for (std::string_view key : kRunningKeys) {
    if (s.Find(key) == nullptr) {
      *problem = Problem{file, s.line, "missing key \"" + std::string(key) + "\" in [running]"};
      return false;
    }
  }
  return true;
}

}  // namespace

// `recordText` is the record already formatted by the caller and must match running.options. It is
// ignored when there are no options, and the output then holds [running] alone.
std::string FormatRunning(const RunningState& running, const std::string* recordText) {
  std::string out;
  if (running.options) {
    out += recordText != nullptr ? *recordText : FormatRecord(*running.options);
    out += "\n";
  }
  out += "[running]\n";
  out += "scanningKey = " + std::to_string(running.scanningKey) + "\n";
  out += "decodeLearningMode = " + std::to_string(running.decodeLearningMode) + "\n";
  out += "calibrationCount = " + std::to_string(running.calibrationCount) + "\n";
  out += running.calibratedAt.empty() ? "calibratedAt =\n"
                                      : "calibratedAt = " + running.calibratedAt + "\n";
  return out;
}

// `running` is assigned only after everything has parsed, so a bad file leaves the caller's state
// untouched.
bool ParseRunning(std::string_view text, const std::string& file, RunningState* running,
                  Problem* problem) {
  const std::optional<IniFile> ini = ParseIni(text, file, problem);
  if (!ini) {
    return false;
  }
  RunningState parsed;
  std::vector<const IniSection*> recordSections;
  const IniSection* runningSection = nullptr;
  for (const IniSection& s : ini->sections) {
    if (s.name == "running") {
      runningSection = &s;
    } else {
      // Every other section is taken for part of the record, whatever its name. ParseRecord
      // accepts only the exact schema, so a stray section is refused there.
      recordSections.push_back(&s);
    }
  }
  // The driver writes every key, as in settings.ini: an empty file is no running state.
  if (runningSection == nullptr) {
    *problem = Problem{file, std::max(ini->lineCount, 1), "missing section [running]"};
    return false;
  }
  if (!ParseRunningSection(*runningSection, file, &parsed, problem)) {
    return false;
  }
  // No record sections at all is valid and leaves the options unset; some but not all of them is
  // an error.
  if (!recordSections.empty()) {
    RecordBytes record;
    if (!ParseRecord(*ini, recordSections, &record, problem)) {
      return false;
    }
    parsed.options = record;
  }
  *running = std::move(parsed);
  return true;
}

namespace {

// An optional file: missing gives what `missing` makes, unreadable a problem, else `parse`.
template <typename T, typename Missing, typename Parse>
bool LoadOptionalFile(const std::string& path, T* out, Problem* problem, Missing missing,
                      Parse parse) {
  std::string text;
  std::string error;
  switch (ReadWholeFile(path, &text, &error)) {
    case ReadResult::kMissing:
      *out = missing();
      return true;
    case ReadResult::kError:
      *problem = Problem{path, 0, error};
      return false;
    case ReadResult::kOk:
      break;
  }
  return parse(text, path, out, problem);
}

}  // namespace

bool LoadTerminal(const std::string& dir, Terminal* terminal, Problem* problem) {
  return LoadOptionalFile(PathIn(dir, kTerminalFile), terminal, problem, BuiltInTerminal,
                          ParseTerminal);
}

bool LoadRunning(const std::string& dir, RunningState* running, Problem* problem) {
  return LoadOptionalFile(
      PathIn(dir, kRunningFile), running, problem, [] { return RunningState{}; }, ParseRunning);
}

// A missing file sets no problem, only the result, so the caller decides whether that is an error
// and words it.
ReadResult LoadRecordFile(const std::string& path, RecordBytes* record, Problem* problem) {
  std::string text;
  std::string error;
  const ReadResult read = ReadWholeFile(path, &text, &error);
  if (read == ReadResult::kError) {
    *problem = Problem{path, 0, error};
  }
  if (read != ReadResult::kOk) {
    return read;
  }
  return ParseRecordText(text, path, record, problem) ? ReadResult::kOk : ReadResult::kError;
}

int32_t LoadDefaults(const std::string& dir, const Terminal& terminal, RecordBytes* record,
                     Problem* problem) {
  // Without a named file the built-in defaults always succeed.
  if (terminal.defaultsFile.empty()) {
    *record = BuiltInDefaults();
    return SKV_OK;
  }
  // The name is joined to the folder below, so one with a path in it could lead outside. The
  // problem points at the line in the terminal file where the name was set.
  if (!IsPlainFileName(terminal.defaultsFile)) {
    *problem = Problem{PathIn(dir, kTerminalFile), terminal.defaultsFileLine,
                       "defaults file " + Quoted(terminal.defaultsFile) +
                           " is refused: it must be a plain name inside the state folder"};
    return SKV_ERROR_ARGUMENT;
  }
  const std::string path = PathIn(dir, terminal.defaultsFile);
  switch (LoadRecordFile(path, record, problem)) {
    case ReadResult::kOk:
      return SKV_OK;
    // Unlike the optional files above, a defaults file that was named must exist: falling back
    // silently would hide a wrong name.
    case ReadResult::kMissing:
      *problem = Problem{path, 0, "the defaults file named in terminal.ini does not exist"};
      return SKV_ERROR_FILE;
    case ReadResult::kError:
      break;
  }
  return SKV_ERROR_FILE;
}

namespace {

// The UTC calendar time of a moment, to the millisecond.
struct UtcTime {
  int year;
  unsigned month, day, hour, minute, second, millisecond;
};

UtcTime Utc(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // floor rounds down before 1970 as well, where a plain cast would round towards zero and give a
  // negative time of day. One millisecond before the epoch is day -1 at 23:59:59.999.
  const auto ms = floor<milliseconds>(when);
  const auto day = floor<days>(ms);
  const year_month_day date(day);
  const hh_mm_ss time(ms - day);
  return {static_cast<int>(date.year()),
          static_cast<unsigned>(date.month()),
          static_cast<unsigned>(date.day()),
          static_cast<unsigned>(time.hours().count()),
          static_cast<unsigned>(time.minutes().count()),
          static_cast<unsigned>(time.seconds().count()),
          static_cast<unsigned>(time.subseconds().count())};
}

// The digits of `value`, zero-padded to `width`, ending at `end`.
void PutDigits(char* end, unsigned value, int width) {
  // Fills from the last digit backwards, with `end` just behind the field: 7 at width 3 gives
  // "007". Digits beyond the width are dropped.
  for (int i = 1; i <= width; ++i, value /= 10) {
    end[-i] = static_cast<char>('0' + value % 10);
  }
}

}  // namespace

// Every journal line starts with it: written digit by digit, as snprintf costs a good part of
// the line.
std::string TimeText() {
  const UtcTime t = Utc(std::chrono::system_clock::now());
  // Such a year does not fit the four digits of the template below, and a negative one would be
  // garbled by the cast to unsigned.
  if (t.year < 0 || t.year > 9999) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u.%03uZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
  }
  std::string text = "0000-00-00T00:00:00.000Z";
  // Each pointer is the separator behind its field, which stays untouched: the year fills 0 to 3
  // before the dash at 4, the milliseconds 20 to 22 before the Z at 23.
  PutDigits(&text[4], static_cast<unsigned>(t.year), 4);
  PutDigits(&text[7], t.month, 2);
  PutDigits(&text[10], t.day, 2);
  PutDigits(&text[13], t.hour, 2);
  PutDigits(&text[16], t.minute, 2);
  PutDigits(&text[19], t.second, 2);
  PutDigits(&text[23], t.millisecond, 3);
  return text;
}

// Has no colons, which some file systems refuse in names, and no milliseconds, so two calls within
// one second give the same text.
std::string CompactTimeText() {
  const UtcTime t = Utc(std::chrono::system_clock::now());
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02u%02u%02uZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace skvread
