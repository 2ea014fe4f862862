// Throughput of the dataset layer on a table of 1,000,000 records:
//
//   open            read the image into a store and build the view        records/s
//   walk            First to Eof, reading three fields of each record    records/s
//   sorted rebuild  the view sorted by a String field                     records/s
//   std::sort       the same keys as std::string, for comparison          records/s
//   find key        10,000 key searches on the sorted view                searches/s
//   append and post 1,000,000 new records with three values each          records/s
//
// The table is made through the store and its writer; the dataset opens it
// from a memory stream through a small descendant, as a table component would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchTable.h"
#include "dataset/KerbaDataset.h"
#include "framework/DB.h"
#include "storage/KerbaValueText.h"
#include "storage/KerbaCursor.h"

namespace {

using namespace kerba;
using kerba::bench::EmptyImage;
using kerba::bench::TBenchDataset;

// Records in the benchmark table; items per second for open, walk, sort and append are counted in
// these.
constexpr int kRecords = 1000000;
constexpr int kSearches = 10000;

// Name String(40), Code SmallStr(9), Qty Integer, Price Double, Born Date.
const char* const kFields[] = {"XXX.Name s40", "XXX.Code 9", "XXX.Qty i", "XXX.Price f", "XXX.Born d"};

// Random names of 6 to 14 letters, the same every run.
std::vector<std::string> MakeNames(int count) {
  // A fixed seed makes the names the same on every run; lengths are 6 to 14 inclusive, a capital
  // letter then lower-case ones.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> length(6, 14);
  std::uniform_int_distribution<int> letter(0, 25);
  std::vector<std::string> names(static_cast<size_t>(count));
  for (std::string& name : names) {
    name.resize(static_cast<size_t>(length(random)));
    name[0] = static_cast<char>('A' + letter(random));
    for (size_t i = 1; i < name.size(); ++i) name[i] = static_cast<char>('a' + letter(random));
  }
  return names;
}

// Built on the first call and shared by the table image, the std::sort benchmark and the search
// keys, so the sorted rebuild and std::sort work on the same strings.
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = MakeNames(kRecords);
  return names;
}

const std::vector<uint8_t>& TableImage() {
  // Built once: an empty store read from the field list, then one record buffer reused for all
  // rows.
  static const std::vector<uint8_t> image = [] {
    TKerbaCursor store;
    std::string message;
    store.ReadTable(EmptyImage(kFields), message);
    uint8_t* data = AllocateRecordData(store.RecordSize());
    for (int i = 0; i < kRecords; ++i) {
      // Values held by the previous row's slots, such as the text SetSlotText placed, are released
      // before the buffer is zeroed; zeroing alone would lose track of them.
      FreeOwnedValues(store.Fields(), data);
      std::memset(data, 0, static_cast<size_t>(store.RecordSize()));
      SetSlotText(data + store.FieldAt(0)->Offset, Names()[static_cast<size_t>(i)]);
      // For i = 123456 the code is "C23456"; codes repeat every 100,000 records and stay within
      // the field's 9 characters.
      std::string code = std::to_string(i % 100000);
      code.insert(code.begin(), 'C');
      ValueFromText(data + store.FieldAt(1)->Offset, code, *store.FieldAt(1));
      StoreSlot<int32_t>(data + store.FieldAt(2)->Offset, i);
      StoreSlot<double>(data + store.FieldAt(3)->Offset, i * 0.25);
      // Born takes 5000 distinct day numbers, repeating every 5000 records.
      StoreSlot<int32_t>(data + store.FieldAt(4)->Offset, 730000 + i % 5000);
      store.StoreRecord(data, nullptr, message);
    }
    FreeRecordData(store.Fields(), data);
    std::vector<uint8_t> bytes;
    store.WriteTable(bytes);
    return bytes;
  }();
  return image;
}

void BM_Open(benchmark::State& state) {
  const std::vector<uint8_t>& image = TableImage();
  for (auto _ : state) {
    TBenchDataset ds(image);
    ds.Open();
    benchmark::DoNotOptimize(ds.RecordCount());
    // Closing is paused so that only opening (reading the image and building the view) is timed.
    state.PauseTiming();
    ds.Close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Walk(benchmark::State& state) {
  TBenchDataset ds(TableImage());
  ds.Open();
  TField* name = ds.FieldByName("Name");
  TField* qty = ds.FieldByName("Qty");
  TField* price = ds.FieldByName("Price");
  // Counted across all iterations, so the rate is records visited rather than walks.
  int64_t walked = 0;
  for (auto _ : state) {
    size_t length = 0;
    int64_t sum = 0;
    double total = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      length += name->AsString().size();
      sum += qty->AsInteger();
      total += price->AsFloat();
      ++walked;
    }
    // Keeps the sums alive so the field reads are not optimised away.
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(walked);
}

void BM_SortedRebuild(benchmark::State& state) {
  TBenchDataset ds(TableImage());
  ds.Open();
  for (auto _ : state) {
    // Setting the index rebuilds the view sorted by Name; clearing it untimed makes every
    // iteration sort from the unsorted view again.
    ds.SetIndexFieldNames("Name");
    state.PauseTiming();
    ds.SetIndexFieldNames("");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_StdSortOfTheSameKeys(benchmark::State& state) {
  const std::vector<std::string>& names = Names();
  for (auto _ : state) {
    state.PauseTiming();
    // Copying and freeing the keys are paused so only the sort itself is timed.
    std::vector<std::string> keys = names;
    state.ResumeTiming();
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
    state.PauseTiming();
    keys = {};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_FindKeyInView(benchmark::State& state) {
  TBenchDataset ds(TableImage());
  // Set before Open so the dataset opens with the sorted view already built.
  ds.SetIndexFieldNames("Name");
  ds.Open();
  std::vector<std::string> keys;
  std::mt19937 random(777);
  std::uniform_int_distribution<int> pick(0, kRecords - 1);
  // Seed 777 picks 10,000 existing names, so every search should find its key.
  for (int i = 0; i < kSearches; ++i) keys.push_back(Names()[static_cast<size_t>(pick(random))]);
  // Decided once; the "binary" counter reports whether binary or linear search was measured.
  const bool binary = ds.CanBinarySearch("Name");
  int64_t found = 0;
  for (auto _ : state) {
    for (const std::string& key : keys) {
      ds.SetKeyValues(kbSearch, key, "Name");
      found += ds.FindKeyInView(0, binary) >= 0;
    }
  }
  // A miss marks the run as failed rather than reporting a rate for wrong results.
  if (found != static_cast<int64_t>(state.iterations()) * kSearches) state.SkipWithError("a key was not found");
  state.counters["binary"] = binary;
  state.SetItemsProcessed(state.iterations() * kSearches);
}

void BM_AppendAndPost(benchmark::State& state) {
  // Each iteration opens a fresh dataset on this empty image, with the setup paused; Code and Born
  // stay unset in the appended records.
  static const std::vector<uint8_t> empty = EmptyImage(kFields);
  const std::vector<std::string>& names = Names();
  for (auto _ : state) {
    state.PauseTiming();
    auto ds = std::make_unique<TBenchDataset>(empty);
    ds->Open();
    TField* name = ds->FieldByName("Name");
    TField* qty = ds->FieldByName("Qty");
    TField* price = ds->FieldByName("Price");
    state.ResumeTiming();
    for (int i = 0; i < kRecords; ++i) {
      ds->Append();
      name->SetAsString(names[static_cast<size_t>(i)]);
      qty->SetAsInteger(i);
      price->SetAsFloat(i * 0.5);
      ds->Post();
    }
    benchmark::DoNotOptimize(ds->RecordCount());
    state.PauseTiming();
    // Destroying the million records is paused so only appending and posting are timed.
    ds.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// MinTime is in seconds; the slower operations get more time for steadier averages.
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SortedRebuild)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_StdSortOfTheSameKeys)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FindKeyInView)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AppendAndPost)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
