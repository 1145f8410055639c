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
#include <string>

#include "bench/bare_record_text.h"
#include "bench/raw_record_file.h"
#include "platform/skvread/layout.h"
#include "platform/skvread/record_ini.h"
#include "platform/skvread/skvread.h"
#include "settings/driver.h"
#include "settings/settings.h"

namespace {

using skvread::RecordBytes;

// Made in main, before the first driver call, and handed to every benchmark.
struct BenchState {
  std::string dir;  // the driver's state folder and the peer's files
  RecordBytes record{};
  std::string recordText;  // the record in the driver's own ini text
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

void ApplyOurs(benchmark::State& state, const BenchState& bench) {
  const std::unique_ptr<settings::Driver> driver = settings::MakeLibraryDriver();
  settings::Settings current;
  std::memcpy(&current.options, bench.record.data(), bench.record.size());
  for (auto _ : state) {
    if (Failed(state, "SaveAndApplySettings", settings::SaveAndApplySettings(*driver, current))) {
      break;
    }
  }
}

// The apply sequence's three driver calls each write a file; the peer saves and loads three.
void ApplyPeer(benchmark::State& state, const BenchState& bench) {
  const std::array<std::string, 3> paths = {bench.dir + "/peer-a.bin", bench.dir + "/peer-b.bin",
                                            bench.dir + "/peer-c.bin"};
  RecordBytes loaded{};
  for (auto _ : state) {
    for (const std::string& path : paths) {
      if (!PeerSaveLoad(path, bench.record, loaded)) {
        state.SkipWithError("the raw save and load failed");
        return;
      }
    }
    benchmark::DoNotOptimize(loaded);
  }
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
    Register("apply/ours", ApplyOurs, bench, true);
    Register("apply/peer", ApplyPeer, bench, true);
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
