// The settings file's cost against the bare work it stands on, each as a pair measured in the same
// run: "ours" through the driver library (or its ini code), "peer" doing only the file I/O or the
// plainest text handling. Only the ratio of a pair means anything; bench/run prints them.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_sheet.h"
#include "bench/bare_record_text.h"
#include "bench/raw_record_file.h"
#include "platform/kernel/kernel.h"
#include "platform/skvread/layout.h"
#include "platform/skvread/record_ini.h"
#include "platform/skvread/skvread.h"
#include "platform/ui/script/script_front_end.h"
#include "resources/resources.h"
#include "settings/binding/driver_library.h"
#include "settings/driver.h"
#include "settings/settings.h"

namespace {

using skvread::RecordBytes;

// Made in main, before the first driver call, and handed to every benchmark.
struct BenchState {
  std::string dir;  // the driver's state folder and the peer's files
  RecordBytes record{};
  std::string recordText;                  // the record in the driver's own ini text
  std::string paddedText;                  // the same with a mebibyte of comment lines after it
  std::vector<std::string> confirmWrites;  // the files one confirmation writes, in order
  // Those of its writes that change the file's bytes, from a fresh state folder: the floor.
  std::vector<std::string> confirmChanges;
  std::string crowdedDir;  // a state folder with kCrowd other files in it
};

// The files beside the state files in the crowded folder.
constexpr int kCrowd = 10000;

SKVAllOptions* Raw(RecordBytes& bytes) { return reinterpret_cast<SKVAllOptions*>(bytes.data()); }
const SKVAllOptions* Raw(const RecordBytes& bytes) {
  return reinterpret_cast<const SKVAllOptions*>(bytes.data());
}

bool Failed(benchmark::State& state, const char* what, int32_t result) {
  if (result == SKV_OK) {
    return false;
  }
  const std::string text = std::string(what) + " returned " + std::to_string(result);
  state.SkipWithError(text.c_str());
  return true;
}

// The bench's record and one that differs in a byte, so that every save in turn changes the file.
std::array<RecordBytes, 2> TwoRecords(const BenchState& bench) {
  RecordBytes other = bench.record;
  other[0] ^= 1;
  return {bench.record, other};
}

void SaveLoadOurs(benchmark::State& state, const BenchState& bench) {
  const std::array<RecordBytes, 2> records = TwoRecords(bench);
  RecordBytes loaded{};
  size_t turn = 0;
  for (auto _ : state) {
    const RecordBytes& record = records[turn++ % 2];
    if (Failed(state, "SKVSaveConfigFileEx", SKVSaveConfigFileEx(Raw(record), nullptr)) ||
        Failed(state, "SKVLoadConfigFileEx", SKVLoadConfigFileEx(Raw(loaded), nullptr))) {
      break;
    }
    benchmark::DoNotOptimize(loaded);
    if (loaded != record) {
      state.SkipWithError("the record did not survive the save and load");
      break;
    }
  }
}

// One save and load of the bare record, the peer of one driver call that writes a file.
bool PeerSaveLoad(const std::string& path, const RecordBytes& record, RecordBytes& loaded) {
  return bench::WriteRawAtomically(path, record) && bench::ReadRaw(path, loaded);
}

void SaveLoadPeer(benchmark::State& state, const BenchState& bench) {
  const std::string path = bench.dir + "/peer.bin";
  const std::array<RecordBytes, 2> records = TwoRecords(bench);
  RecordBytes loaded{};
  size_t turn = 0;
  for (auto _ : state) {
    if (!PeerSaveLoad(path, records[turn++ % 2], loaded)) {
      state.SkipWithError("the raw save and load failed");
      break;
    }
    benchmark::DoNotOptimize(loaded);
  }
}

// The state file a driver operation ends by writing atomically; empty for one that writes none.
std::string_view FileWritten(std::string_view op) {
  if (op == "SKVSaveConfigFileEx") {
    return "settings";
  }
  if (op == "SKVSetDecodeLearningMode" || op == "SKVSetAllOptions" || op == "SKVSetScanningKey" ||
      op == "SKVSaveCalibration") {
    return "running";
  }
  return op == "SKVSaveLogFile" ? "log" : "";
}

// The library driver, noting the files its calls wrote and, with `tracked` set, which of those
// writes changed the file's bytes (read around each call, so only outside the timed loop).
class CountingDriver : public settings::Driver {
 public:
  std::vector<std::string> writes;
  const BenchState* tracked = nullptr;
  std::vector<std::string> changes;

  int32_t SKVLoadConfigFileEx(settings::AllOptions& o, const char16_t* f) override {
    return inner_->SKVLoadConfigFileEx(o, f);
  }
  int32_t SKVGetDecodeLearningMode(uint32_t& m) override {
    return inner_->SKVGetDecodeLearningMode(m);
  }
  int32_t SKVGetAvailableOptions(settings::AvailableOptions& a, settings::AvailableValueLists& l,
                                 uint32_t r) override {
    return inner_->SKVGetAvailableOptions(a, l, r);
  }
  int32_t SKVSaveConfigFileEx(const settings::AllOptions& o, const char16_t* f) override {
    return Count("SKVSaveConfigFileEx", [&] { return inner_->SKVSaveConfigFileEx(o, f); });
  }
  int32_t SKVSetDecodeLearningMode(uint32_t m) override {
    return Count("SKVSetDecodeLearningMode", [&] { return inner_->SKVSetDecodeLearningMode(m); });
  }
  int32_t SKVSetAllOptions(const settings::AllOptions& o) override {
    return Count("SKVSetAllOptions", [&] { return inner_->SKVSetAllOptions(o); });
  }
  int32_t SKVGetScanningKey(uint32_t& k) override { return inner_->SKVGetScanningKey(k); }
  int32_t SKVSetScanningKey(uint32_t k) override {
    return Count("SKVSetScanningKey", [&] { return inner_->SKVSetScanningKey(k); });
  }
  int32_t SKVOpen(uint32_t a, uint32_t b) override { return inner_->SKVOpen(a, b); }
  int32_t SKVSaveCalibration() override {
    return Count("SKVSaveCalibration", [&] { return inner_->SKVSaveCalibration(); });
  }
  int32_t SKVSaveLogFile() override {
    return Count("SKVSaveLogFile", [&] { return inner_->SKVSaveLogFile(); });
  }
  int32_t SKVClose() override { return inner_->SKVClose(); }
  int32_t SKVGetScannerInfo(settings::ScannerInfo& i) override {
    return inner_->SKVGetScannerInfo(i);
  }

 private:
  template <typename Call>
  int32_t Count(std::string_view op, Call call) {
    const std::string file(FileWritten(op));
    const std::string path = tracked == nullptr ? "" : tracked->dir + "/" + file + ".ini";
    const std::string before = path.empty() ? "" : Contents(path);
    const int32_t result = call();
    // The decode-learning set succeeds with "unsupported" too, and writes then as well.
    if (!file.empty() && (result == SKV_OK || result == SKV_LEARNING_NOT_SUPPORTED)) {
      writes.push_back(file);
      if (!path.empty() && Contents(path) != before) {
        changes.push_back(file);
      }
    }
    return result;
  }
  static std::string Contents(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      return "(none)";
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string text;
    char buffer[4096];
    for (size_t n; f != nullptr && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
      text.append(buffer, n);
    }
    if (f != nullptr) {
      std::fclose(f);
    }
    return text;
  }
  std::unique_ptr<settings::Driver> inner_ = settings::MakeLibraryDriver();
};

// Every page created (each tab visited), then OK and Yes to the save question: one confirmation
// as a user makes it, through the script front-end in this process.
constexpr char kConfirmScript[] =
    "tab 0\ntab 1\ntab 2\ntab 3\ntab 4\ntab 5\ntab 6\ntab 7\n"
    "tab 0\nok\nanswer yes\n";

// One run of the sheet on `loaded`; false with the reason when it did not run as planned.
bool Confirm(CountingDriver& driver, const settings::Settings& loaded, std::string& error) {
  std::istringstream in(kConfirmScript);
  std::ostringstream out;
  std::ostringstream err;
  script::ScriptFrontEnd frontEnd(in, out, err);
  ui::Runtime runtime(resources::SkvsetModule());
  runtime.SetFrontEnd(&frontEnd);
  settings::Settings current = loaded;
  settings::Capabilities capabilities{};
  pages::ApplyState apply;
  pages::SymbologyPagesState symbology;
  pages::TitleBuffer title;
  // The confirmation opens no calibration dialog: nothing is recorded.
  const kernel::RecordFolder noRecords(std::string(), "the benchmark keeps no records");
  pages::Session session{
      runtime,  resources::SkvsetModule(), driver, current, capabilities, apply, symbology, title,
      noRecords};
  driver.writes.clear();
  driver.changes.clear();
  const int result = app::RunSheet(session);
  runtime.SetFrontEnd(nullptr);
  if (result != 0 || !err.str().empty()) {
    error = "the confirmation did not run: " + err.str();
    return false;
  }
  return true;
}

// The state files gone, as before a first confirmation.
void FreshStateFolder(const BenchState& bench) {
  std::error_code ignored;
  std::filesystem::remove(bench.dir + "/settings.ini", ignored);
  std::filesystem::remove(bench.dir + "/running.ini", ignored);
}

// Each confirmation from a fresh state folder, so that every one changes the same bytes.
void ConfirmOurs(benchmark::State& state, const BenchState& bench) {
  CountingDriver driver;
  settings::Settings loaded;
  std::memcpy(&loaded.options, bench.record.data(), bench.record.size());
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    FreshStateFolder(bench);
    state.ResumeTiming();
    if (!Confirm(driver, loaded, error) || driver.writes != bench.confirmWrites) {
      state.SkipWithError(error.empty() ? "other files written" : error.c_str());
      break;
    }
  }
  state.counters["calls"] = static_cast<double>(bench.confirmWrites.size());
  state.counters["writes"] = static_cast<double>(bench.confirmChanges.size());
}

// The floor: the confirmation's atomic writes that change bytes, file for file, of the bare
// record.
void ConfirmPeer(benchmark::State& state, const BenchState& bench) {
  std::vector<std::string> paths;
  for (const std::string& file : bench.confirmChanges) {
    paths.push_back(bench.dir + "/peer-" + file + ".bin");
  }
  for (auto _ : state) {
    for (const std::string& path : paths) {
      if (!bench::WriteRawAtomically(path, bench.record)) {
        state.SkipWithError("the raw write failed");
        return;
      }
    }
  }
  state.counters["writes"] = static_cast<double>(bench.confirmChanges.size());
}

// Made at the pair's first run only, so that no other benchmark sees its cost.
bool FillCrowdedFolder(const BenchState& bench) {
  std::error_code ec;
  if (std::filesystem::exists(bench.crowdedDir, ec)) {
    return true;
  }
  std::filesystem::create_directory(bench.crowdedDir, ec);
  std::filesystem::permissions(bench.crowdedDir, std::filesystem::perms::owner_all, ec);
  for (int i = 0; i < kCrowd && !ec; ++i) {
    std::FILE* f = std::fopen((bench.crowdedDir + "/file-" + std::to_string(i)).c_str(), "w");
    if (f == nullptr) {
      return false;
    }
    std::fclose(f);
  }
  return !ec;
}

// A save that changes the file in `dir`, two records in turn.
void SaveInto(benchmark::State& state, const BenchState& bench, const std::string& dir) {
  setenv("SKVREAD_HOME", dir.c_str(), 1);
  const std::array<RecordBytes, 2> records = TwoRecords(bench);
  size_t turn = 0;
  for (auto _ : state) {
    if (Failed(state, "SKVSaveConfigFileEx",
               SKVSaveConfigFileEx(Raw(records[turn++ % 2]), nullptr))) {
      break;
    }
  }
  setenv("SKVREAD_HOME", bench.dir.c_str(), 1);
}

// A save in a state folder crowded with other files, against the same save in an empty one.
void CrowdedSaveOurs(benchmark::State& state, const BenchState& bench) {
  if (!FillCrowdedFolder(bench)) {
    state.SkipWithError("cannot fill the crowded folder");
    return;
  }
  SaveInto(state, bench, bench.crowdedDir);
}

void CrowdedSavePeer(benchmark::State& state, const BenchState& bench) {
  const std::string dir = bench.dir + "/empty";
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directory(dir, ignored);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ignored);
  SaveInto(state, bench, dir);
}

void FormatOurs(benchmark::State& state, const BenchState& bench) {
  for (auto _ : state) {
    std::string text = skvread::FormatRecord(bench.record);
    benchmark::DoNotOptimize(text);
  }
}

void FormatPeer(benchmark::State& state, const BenchState& bench) {
  std::string text;
  for (auto _ : state) {
    bench::FormatBareRecord(bench.record, text);
    benchmark::DoNotOptimize(text);
  }
}

void ParseOurs(benchmark::State& state, const BenchState& bench) {
  RecordBytes parsed{};
  skvread::Problem problem;
  for (auto _ : state) {
    if (!skvread::ParseRecordText(bench.recordText, "settings.ini", &parsed, &problem)) {
      state.SkipWithError(problem.Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(parsed);
  }
}

void ParsePeer(benchmark::State& state, const BenchState& bench) {
  RecordBytes parsed{};
  for (auto _ : state) {
    if (!bench::ParseBareRecord(bench.recordText, parsed)) {
      state.SkipWithError("the bare parser refused the driver's text");
      break;
    }
    benchmark::DoNotOptimize(parsed);
  }
}

// A stored file that a person padded: the parse against the same parse of the bare record
// text, and against a bare scan for the line ends of the padding, the least a parse must do.
void PaddedParseOurs(benchmark::State& state, const BenchState& bench) {
  RecordBytes parsed{};
  skvread::Problem problem;
  for (auto _ : state) {
    if (!skvread::ParseRecordText(bench.paddedText, "settings.ini", &parsed, &problem)) {
      state.SkipWithError(problem.Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(parsed);
  }
}

void PaddedParsePeer(benchmark::State& state, const BenchState& bench) {
  const std::string_view padding =
      std::string_view(bench.paddedText).substr(bench.recordText.size());
  for (auto _ : state) {
    size_t lines = 0;
    for (const char* at = padding.data(); at != nullptr;) {
      at = static_cast<const char*>(
          std::memchr(at, '\n', static_cast<size_t>(padding.data() + padding.size() - at)));
      if (at != nullptr) {
        ++at;
        ++lines;
      }
    }
    benchmark::DoNotOptimize(lines);
  }
}

// A whole load of a settings.ini padded by a mebibyte of comments, through the library, against
// the same load of the bare record text: what the padding adds to reading, parsing and
// journalling the file.
void LoadFrom(benchmark::State& state, const BenchState& bench, const std::string& dir) {
  setenv("SKVREAD_HOME", dir.c_str(), 1);
  RecordBytes loaded{};
  for (auto _ : state) {
    if (Failed(state, "SKVLoadConfigFileEx", SKVLoadConfigFileEx(Raw(loaded), nullptr))) {
      break;
    }
    benchmark::DoNotOptimize(loaded);
  }
  setenv("SKVREAD_HOME", bench.dir.c_str(), 1);
}

void PaddedLoadOurs(benchmark::State& state, const BenchState& bench) {
  LoadFrom(state, bench, bench.dir + "/padded");
}

void PaddedLoadPeer(benchmark::State& state, const BenchState& bench) {
  LoadFrom(state, bench, bench.dir + "/plain");
}

// A state folder of its own holding `text` as its settings.ini.
bool StateFolderWith(const std::string& dir, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directory(dir, ec);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  std::FILE* f = std::fopen((dir + "/settings.ini").c_str(), "wb");
  const bool written = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f != nullptr && std::fclose(f) != 0) {
    return false;
  }
  std::filesystem::permissions(
      dir + "/settings.ini",
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  return written && !ec;
}

std::string Padded(const std::string& text) {
  constexpr size_t kMebibyte = 1 << 20;
  const std::string line = "; " + std::string(61, 'x') + "\n";
  std::string padded = text;
  while (padded.size() - text.size() + line.size() <= kMebibyte) {
    padded += line;
  }
  padded.append(kMebibyte - (padded.size() - text.size()), '\n');
  return padded;
}

// A pair whose two sides do different work would give a ratio that means nothing.
bool PeersMatch(const BenchState& bench) {
  std::string bare;
  bench::FormatBareRecord(bench.record, bare);
  if (bare != bench.recordText) {
    std::fprintf(stderr, "the bare formatter's text differs from the driver's\n");
    return false;
  }
  RecordBytes parsed{};
  if (!bench::ParseBareRecord(bench.recordText, parsed) || parsed != bench.record) {
    std::fprintf(stderr, "the bare parser does not read the driver's text back\n");
    return false;
  }
  RecordBytes loaded{};
  if (!PeerSaveLoad(bench.dir + "/peer.bin", bench.record, loaded) || loaded != bench.record) {
    std::fprintf(stderr, "the raw-file peer does not read its record back\n");
    return false;
  }
  return true;
}

// The driver's defaults: the record a first save carries, with the usual mix of small numbers.
bool PrepareRecord(BenchState& bench) {
  const int32_t defaults = SKVLoadConfigFileEx(Raw(bench.record), u"");
  if (defaults != SKV_OK) {
    std::fprintf(stderr, "loading the driver's defaults returned %d\n", defaults);
    return false;
  }
  bench.recordText = skvread::FormatRecord(bench.record);
  bench.paddedText = Padded(bench.recordText);
  CountingDriver driver;
  settings::Settings loaded;
  std::memcpy(&loaded.options, bench.record.data(), bench.record.size());
  std::string error;
  driver.tracked = &bench;
  FreshStateFolder(bench);
  if (!Confirm(driver, loaded, error) || driver.writes.empty()) {
    std::fprintf(stderr, "%s\n", error.empty() ? "a confirmation wrote nothing" : error.c_str());
    return false;
  }
  bench.confirmWrites = driver.writes;
  bench.confirmChanges = driver.changes;
  if (!StateFolderWith(bench.dir + "/padded", bench.paddedText) ||
      !StateFolderWith(bench.dir + "/plain", bench.recordText)) {
    std::fprintf(stderr, "cannot write the settings files to load\n");
    return false;
  }
  return true;
}

template <typename Fn>
void Register(const char* name, Fn fn, const BenchState& bench, bool onDisk) {
  auto* b = benchmark::RegisterBenchmark(
      name, [fn, &bench](benchmark::State& state) { fn(state, bench); });
  if (onDisk) {
    // fsync blocks without using the CPU; only the wall clock sees it.
    b->UseRealTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string dir =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/skv_bench.XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  // The driver reads its state folder from the environment on every call.
  setenv("SKVREAD_HOME", dir.c_str(), 1);
  BenchState bench;
  bench.dir = dir;
  int status = 1;
  bench.crowdedDir = dir + "/crowded";
  if (PrepareRecord(bench) && PeersMatch(bench)) {
    Register("save+load/ours", SaveLoadOurs, bench, true);
    Register("save+load/peer", SaveLoadPeer, bench, true);
    Register("confirm/ours", ConfirmOurs, bench, true);
    Register("confirm/peer", ConfirmPeer, bench, true);
    Register("crowded-save/ours", CrowdedSaveOurs, bench, true);
    Register("crowded-save/peer", CrowdedSavePeer, bench, true);
    Register("format/ours", FormatOurs, bench, false);
    Register("format/peer", FormatPeer, bench, false);
    Register("parse/ours", ParseOurs, bench, false);
    Register("parse/peer", ParsePeer, bench, false);
    Register("padded-parse/ours", PaddedParseOurs, bench, false);
    Register("padded-parse/peer", PaddedParsePeer, bench, false);
    Register("padded-load/ours", PaddedLoadOurs, bench, false);
    Register("padded-load/peer", PaddedLoadPeer, bench, false);
    benchmark::RunSpecifiedBenchmarks();
    status = 0;
  }
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}
