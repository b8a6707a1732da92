// Readers of outside data against hostile inputs: each gets its valid form padded with
// many unknown keys (lines for the line-based texts). The time per input must grow
// linearly with the key count, so 100,000 keys cost about ten times 10,000.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "records/action_wire.h"
#include "records/profiles.h"
#include "records/replay.h"
#include "records/ship_look.h"
#include "records/state_hash.h"
#include "records/state_json.h"
#include "records/user_dirs.h"
#include "rules/file_io.h"
#include "rules/lang.h"
#include "rules/missions.h"

namespace {

using namespace kel;

// Adds AKeys integer members named by their index, so a count of 3 adds "x0" = 0, "x1" = 1 and
// "x2" = 2; the names never repeat, so each pass of the loop adds one member, and a count of zero
// or less adds nothing.
void Pad(Json& AObject, int64_t AKeys) {
  for (int64_t i = 0; i < AKeys; ++i) AObject["x" + std::to_string(i)] = i;
}

// Mission 4's starting state is written out in full before the padding, so the reader finds every
// field it needs among the unknown keys.
Json PaddedState(int64_t AKeys) {
  Json j = StateToJson(CreateBattleState(GetMission(4)));
  Pad(j, AKeys);
  return j;
}

// A short battle whose root and first state both carry half of the keys.
std::string PaddedReplayText(int64_t AKeys) {
  // The one recorded wait action is what gives the replay the frame whose "s" member gets the
  // second half of the padding below.
  TReplay r;
  r.Mode = "ai";
  const TSimState s = CreateBattleState(GetMission(4));
  TGameAction a;
  a.Kind = akWait;
  r.AddAction(s, a);
  Json j = r.ToJson();
  // With an odd count the state takes the extra key: 10,001 keys give 5,000 to the root and 5,001
  // to the frame's state, so the total is always AKeys.
  Pad(j, AKeys / 2);
  Pad(j["frames"][0]["s"], AKeys - AKeys / 2);
  return JsonDump(j);
}

// Bytes are iterations times the input's size, so the framework reports throughput; if reading
// grows linearly, the bytes per second stay about the same at 10,000 and at 100,000 keys.
void Report(benchmark::State& state, size_t ABytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ABytes));
}

void BM_ReadStateManyKeys(benchmark::State& state) {
  // The text is built once, outside the timed loop, so only parsing and reading are measured.
  const std::string text = JsonDump(PaddedState(state.range(0)));
  for (auto _ : state) {
    TSimState s;
    benchmark::DoNotOptimize(StateFromJson(JsonParse(text), s));
    // The hash walks the state that was read, and it is timed together with the read.
    benchmark::DoNotOptimize(StateHash(s));
  }
  Report(state, text.size());
}

void BM_ReadActionManyKeys(benchmark::State& state) {
  TGameAction a;
  a.Kind = akMove;
  Json j = ActionToJson(a);
  Pad(j, state.range(0));
  const std::string text = JsonDump(j);
  for (auto _ : state) {
    TGameAction back;
    benchmark::DoNotOptimize(ActionFromJson(JsonParse(text), back));
  }
  Report(state, text.size());
}

void BM_ReadReplayManyKeys(benchmark::State& state) {
  const std::string text = PaddedReplayText(state.range(0));
  for (auto _ : state) {
    TReplay r;
    std::string info;
    // Because of the &&, Verify runs only when FromJson succeeds, so a failed read costs only the
    // parse.
    benchmark::DoNotOptimize(r.FromJson(JsonParse(text)) && r.Verify(info));
  }
  Report(state, text.size());
}

void BM_UnpackReplayManyKeys(benchmark::State& state) {
  // The replay is packed once, and Report counts the packed size, so the throughput is over the
  // compressed input.
  const std::string packed = PackReplayText(PaddedReplayText(state.range(0)));
  for (auto _ : state) {
    std::string text;
    TReplay r;
    benchmark::DoNotOptimize(UnpackReplayText(packed, text) && r.FromJson(JsonParse(text)));
  }
  Report(state, packed.size());
}

void BM_ReadProfileManyKeys(benchmark::State& state) {
  // The process id keeps each run's profile folder apart from other runs.
  const std::string dir = std::filesystem::temp_directory_path().string() + "/kel_bench_profile_" +
                          std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  // The documents folder and the file name are set before ProfileFilePath is called, so the padded
  // file is written inside this folder.
  SetDocumentsDir(dir);
  SetProfileFileName("kapitani.json");
  Json player = Json::object();
  player["id"] = "A1";
  player["name"] = "Kapitán";
  Pad(player, state.range(0));
  Json root = Json::object();
  root["version"] = 1;
  root["activeId"] = "A1";
  root["players"] = Json::array({player});
  const std::string text = JsonDump(root);
  std::string err;
  WriteFileAtomic(ProfileFilePath(), text, err);
  for (auto _ : state) {
    TProfileManager m;
    benchmark::DoNotOptimize(m.Load());
  }
  Report(state, text.size());
  std::filesystem::remove_all(dir);
}

void BM_ReadLooksManyKeys(benchmark::State& state) {
  Json j = JsonParse(LookToJson(TShipLook{}));
  // The root and the first side each get half of the keys, split the same way as in the replay.
  Pad(j, state.range(0) / 2);
  Pad(j["sides"][0], state.range(0) - state.range(0) / 2);
  const std::string text = JsonDump(j);
  for (auto _ : state) {
    TShipLook look;
    benchmark::DoNotOptimize(LookFromJson(text, look));
  }
  Report(state, text.size());
}

void BM_ReadLanguageManyKeys(benchmark::State& state) {
  std::string text;
  // Each line is "klicN = text N" ending in a literal backslash and n, then a real newline: for i
  // = 2 the line is klic2 = text 2\n.
  for (int64_t i = 0; i < state.range(0); ++i)
    text += "klic" + std::to_string(i) + " = text " + std::to_string(i) + "\\n\n";
  for (auto _ : state) benchmark::DoNotOptimize(ParseLanguageText(text));
  Report(state, text.size());
}

// Each reader runs at both sizes; comparing the two times shows whether the cost grows linearly
// with the key count.
BENCHMARK(BM_ReadStateManyKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadActionManyKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadReplayManyKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackReplayManyKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProfileManyKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLooksManyKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLanguageManyKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
