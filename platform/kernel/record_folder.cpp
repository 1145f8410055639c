// Durable records: a file "<name>.record" each, "value = N" and "writer = PID" on two lines.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/record_files.h"

namespace kernel {

namespace {

constexpr std::string_view kSuffix = ".record";
constexpr std::size_t kMaxName = 64;
// Two short lines; anything longer is not a record.
constexpr std::size_t kMaxRecord = 64;

bool IsRecordName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxName && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::string Format(uint32_t value, int64_t writer) {
  return "value = " + std::to_string(value) + "\nwriter = " + std::to_string(writer) + "\n";
}

// Takes "KEY = DIGITS\n" off the front of `text`; false when it is not there or the number
// exceeds `max`.
bool TakeLine(std::string_view& text, std::string_view key, uint64_t max, uint64_t* out) {
  const std::string prefix = std::string(key) + " = ";
  if (!text.starts_with(prefix)) {
    return false;
  }
  text.remove_prefix(prefix.size());
  const char* end = text.data() + text.size();
  const auto [stop, failed] = std::from_chars(text.data(), end, *out);
  // Decimal digits as Format writes them, without leading zeros.
  const bool leadingZero = stop - text.data() > 1 && text.front() == '0';
  if (failed != std::errc{} || leadingZero || *out > max || stop == end || *stop != '\n') {
    return false;
  }
  text.remove_prefix(static_cast<std::size_t>(stop - text.data()) + 1);
  return true;
}

bool Parse(std::string_view text, RecordFolder::Record* record) {
  uint64_t value = 0;
  uint64_t writer = 0;
  if (!TakeLine(text, "value", UINT32_MAX, &value) ||
      !TakeLine(text, "writer", INT64_MAX, &writer) || !text.empty() || writer == 0) {
    return false;
  }
  record->value = static_cast<uint32_t>(value);
  record->writer = static_cast<int64_t>(writer);
  // A writer with this process's id has ended: its id has been given anew.
  record->writerRuns = record->writer != detail::ThisProcess() && detail::ProcessRuns(writer);
  return true;
}

}  // namespace

RecordFolder RecordFolder::UserDefault() {
  std::string error;
  std::optional<std::string> folder = UserStateFolder(&error);
  return folder ? RecordFolder(std::move(*folder)) : RecordFolder(std::string(), error);
}

bool RecordFolder::Write(std::string_view name, uint32_t value, std::string* error) const {
  if (path_.empty()) {
    *error = problem_;
    return false;
  }
  if (!IsRecordName(name)) {
    *error = "\"" + std::string(name) + "\" is not a record name";
    return false;
  }
  switch (detail::CheckOwnFolder(path_, error)) {
    case detail::FolderState::kUsable:
      break;
    case detail::FolderState::kMissing:
      *error = "the folder " + path_ + " does not exist";
      return false;
    case detail::FolderState::kRefused:
      return false;
  }
  return detail::WriteWholeFile(path_, std::string(name) + std::string(kSuffix),
                                Format(value, detail::ThisProcess()), error);
}

RecordFolder::Found RecordFolder::Read(std::string_view name, Record* record,
                                       std::string* error) const {
  if (path_.empty() || !IsRecordName(name)) {
    return Found::kNone;
  }
  const std::string path = PathOf(name);
  switch (detail::CheckOwnFolder(path_, error)) {
    case detail::FolderState::kUsable:
      break;
    case detail::FolderState::kMissing:
      return Found::kNone;
    case detail::FolderState::kRefused:
      *error = path + " is not read: " + *error;
      return Found::kDamaged;
  }
  std::string text;
  switch (detail::ReadSmallFile(path, kMaxRecord, &text, error)) {
    case detail::FileRead::kMissing:
      return Found::kNone;
    case detail::FileRead::kError:
      *error = path + " is not read: " + *error;
      return Found::kDamaged;
    case detail::FileRead::kOk:
      break;
  }
  if (!Parse(text, record)) {
    *error = path + " is damaged: it is not \"value = N\" and \"writer = PID\"";
    return Found::kDamaged;
  }
  return Found::kRecord;
}

bool RecordFolder::Remove(std::string_view name, std::string* error) const {
  if (path_.empty() || !IsRecordName(name)) {
    return true;
  }
  return detail::RemoveFile(PathOf(name), error);
}

std::string RecordFolder::PathOf(std::string_view name) const {
  return path_ + detail::PathSeparator() + std::string(name) + std::string(kSuffix);
}

std::vector<std::string> RecordFolder::Names() const {
  std::vector<std::string> names;
  if (path_.empty()) {
    return names;
  }
  for (const std::string& file : detail::FileNames(path_)) {
    const std::string_view stem =
        std::string_view(file).substr(0, file.size() - std::min(file.size(), kSuffix.size()));
    if (file.ends_with(kSuffix) && IsRecordName(stem)) {
      names.emplace_back(stem);
    }
  }
  std::ranges::sort(names);
  return names;
}

}  // namespace kernel
