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
  std::vector<std::string> confirmWrites;  // the files one confirmation writes, in order
};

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

void SaveLoadOurs(benchmark::State& state, const BenchState& bench) {
  RecordBytes loaded{};
  for (auto _ : state) {
    if (Failed(state, "SKVSaveConfigFileEx", SKVSaveConfigFileEx(Raw(bench.record), nullptr)) ||
        Failed(state, "SKVLoadConfigFileEx", SKVLoadConfigFileEx(Raw(loaded), nullptr))) {
      break;
    }
    benchmark::DoNotOptimize(loaded);
  }
  if (loaded != bench.record) {
    state.SkipWithError("the record did not survive the save and load");
  }
}

// One save and load of the bare record, the peer of one driver call that writes a file.
bool PeerSaveLoad(const std::string& path, const RecordBytes& record, RecordBytes& loaded) {
  return bench::WriteRawAtomically(path, record) && bench::ReadRaw(path, loaded);
}

void SaveLoadPeer(benchmark::State& state, const BenchState& bench) {
  const std::string path = bench.dir + "/peer.bin";
  RecordBytes loaded{};
  for (auto _ : state) {
    if (!PeerSaveLoad(path, bench.record, loaded)) {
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

// The library driver, noting the files its calls wrote.
class CountingDriver : public settings::Driver {
 public:
  std::vector<std::string> writes;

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
    return Count("SKVSaveConfigFileEx", inner_->SKVSaveConfigFileEx(o, f));
  }
  int32_t SKVSetDecodeLearningMode(uint32_t m) override {
    return Count("SKVSetDecodeLearningMode", inner_->SKVSetDecodeLearningMode(m));
  }
  int32_t SKVSetAllOptions(const settings::AllOptions& o) override {
    return Count("SKVSetAllOptions", inner_->SKVSetAllOptions(o));
  }
  int32_t SKVGetScanningKey(uint32_t& k) override { return inner_->SKVGetScanningKey(k); }
  int32_t SKVSetScanningKey(uint32_t k) override {
    return Count("SKVSetScanningKey", inner_->SKVSetScanningKey(k));
  }
  int32_t SKVOpen(uint32_t a, uint32_t b) override { return inner_->SKVOpen(a, b); }
  int32_t SKVSaveCalibration() override {
    return Count("SKVSaveCalibration", inner_->SKVSaveCalibration());
  }
  int32_t SKVSaveLogFile() override { return Count("SKVSaveLogFile", inner_->SKVSaveLogFile()); }
  int32_t SKVClose() override { return inner_->SKVClose(); }
  int32_t SKVGetScannerInfo(settings::ScannerInfo& i) override {
    return inner_->SKVGetScannerInfo(i);
  }

 private:
  int32_t Count(std::string_view op, int32_t result) {
    // The decode-learning set succeeds with "unsupported" too, and writes then as well.
    if (!FileWritten(op).empty() && (result == SKV_OK || result == SKV_LEARNING_NOT_SUPPORTED)) {
      writes.emplace_back(FileWritten(op));
    }
    return result;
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
  pages::Session session{
      runtime, resources::SkvsetModule(), driver, current, capabilities, apply, symbology, title};
  driver.writes.clear();
  const int result = app::RunSheet(session);
  runtime.SetFrontEnd(nullptr);
  if (result != 0 || !err.str().empty()) {
    error = "the confirmation did not run: " + err.str();
    return false;
  }
  return true;
}

void ConfirmOurs(benchmark::State& state, const BenchState& bench) {
  CountingDriver driver;
  settings::Settings loaded;
  std::memcpy(&loaded.options, bench.record.data(), bench.record.size());
  std::string error;
  for (auto _ : state) {
    if (!Confirm(driver, loaded, error) || driver.writes != bench.confirmWrites) {
      state.SkipWithError(error.empty() ? "other files written" : error.c_str());
      break;
    }
  }
  state.counters["writes"] = static_cast<double>(bench.confirmWrites.size());
}

// The floor: the confirmation's atomic writes, file for file, of the bare record.
void ConfirmPeer(benchmark::State& state, const BenchState& bench) {
  std::vector<std::string> paths;
  for (const std::string& file : bench.confirmWrites) {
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
  state.counters["writes"] = static_cast<double>(bench.confirmWrites.size());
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
  CountingDriver driver;
  settings::Settings loaded;
  std::memcpy(&loaded.options, bench.record.data(), bench.record.size());
  std::string error;
  if (!Confirm(driver, loaded, error) || driver.writes.empty()) {
    std::fprintf(stderr, "%s\n", error.empty() ? "a confirmation wrote nothing" : error.c_str());
    return false;
  }
  bench.confirmWrites = driver.writes;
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
  if (PrepareRecord(bench) && PeersMatch(bench)) {
    Register("save+load/ours", SaveLoadOurs, bench, true);
    Register("save+load/peer", SaveLoadPeer, bench, true);
    Register("confirm/ours", ConfirmOurs, bench, true);
    Register("confirm/peer", ConfirmPeer, bench, true);
    Register("format/ours", FormatOurs, bench, false);
    Register("format/peer", FormatPeer, bench, false);
    Register("parse/ours", ParseOurs, bench, false);
    Register("parse/peer", ParsePeer, bench, false);
    benchmark::RunSpecifiedBenchmarks();
    status = 0;
  }
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}
