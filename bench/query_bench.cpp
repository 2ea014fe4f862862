// The query side of the engine on a table of 1,000,000 records, beside SQLite:
//
//   filter LIKE     Title LIKE '%ab%'                       view rebuilt by the filter
//   filter range    Year >= 1990 and Year < 2000
//   filter both     the two together
//   sqlite ...      SELECT count(*) with the same conditions on the same rows,
//                   in an in-memory database
//   locate integer  Locate without options on the indexed Integer key    per search
//   locate string   Locate without options on the indexed String key     per search
//                   (first_us: the mean of the first 10,000 searches of a fresh
//                   view, which make the view's key copy; binary_us beside it:
//                   a plain binary search over the same sorted records for the
//                   same keys, the engine's FindKeyBinary without the dataset)
//   locate nocase   Locate with loCaseInsensitive, a scan of every record records/s
//   mask ...        TKerbaMask::Matches on texts of 40 bytes              bytes/s
//
// Each filter figure and its SQLite peer count the same records; the counts
// are printed as "records" so the two can be checked against each other.
// first_ms is the first filter on a fresh dataset, which makes the column
// copies the later ones use.
//
// After the runs, the same rows go to a CSV file that DuckDB (in memory, one
// thread, from bench/duckdb, installed by scripts/setup-bench) loads and
// filters with the same conditions (ILIKE for LIKE); a table then prints each
// filter's CPU time beside SQLite's and DuckDB's, with the ratios. Without
// node or the package the DuckDB columns say so.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchPeers.h"
#include "BenchTable.h"
#include "dataset/KerbaDataset.h"
#include "framework/DB.h"
#include "query/KerbaMask.h"
#include "storage/KerbaCursor.h"
#include "storage/KerbaViewSearch.h"
#include "storage/KerbaValueText.h"

namespace {

using namespace kerba;
using kerba::bench::EmptyImage;
using kerba::bench::TBenchDataset;

constexpr int kRecords = 1000000;
constexpr int kSearches = 10000;

// Id Integer (unique), Year Integer, Code SmallStr(9), Title String(40), Born Date.
const char* const kFields[] = {"XXX.Id i", "XXX.Year i", "XXX.Code 9", "XXX.Title s40", "XXX.Born d"};

struct TRow {
  int32_t Id;
  int32_t Year;
  std::string Code;
  std::string Title;
  int32_t Born;
};

// The same rows every run: titles of 10 to 40 lower-case letters, years from
// 1900 to 2019, ids shuffled so that the store's order is no index order.
const std::vector<TRow>& Rows() {
  static const std::vector<TRow> rows = [] {
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> length(10, 40);
    std::uniform_int_distribution<int> letter(0, 25);
    std::uniform_int_distribution<int> year(1900, 2019);
    std::vector<int32_t> ids(kRecords);
    for (int i = 0; i < kRecords; ++i) ids[static_cast<size_t>(i)] = i + 1;
    std::shuffle(ids.begin(), ids.end(), random);
    std::vector<TRow> out(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      TRow& row = out[static_cast<size_t>(i)];
      row.Id = ids[static_cast<size_t>(i)];
      row.Year = year(random);
      row.Code = std::to_string(i % 100000);
      row.Code.insert(row.Code.begin(), 'C');
      row.Title.resize(static_cast<size_t>(length(random)));
      for (char& c : row.Title) c = static_cast<char>('a' + letter(random));
      row.Born = 693000 + i % 40000;
    }
    return out;
  }();
  return rows;
}

const std::vector<uint8_t>& TableImage() {
  static const std::vector<uint8_t> image = [] {
    TKerbaCursor store;
    std::string message;
    store.ReadTable(EmptyImage(kFields), message);
    uint8_t* data = AllocateRecordData(store.RecordSize());
    for (const TRow& row : Rows()) {
      FreeOwnedValues(store.Fields(), data);
      std::memset(data, 0, static_cast<size_t>(store.RecordSize()));
      StoreSlot<int32_t>(data + store.FieldAt(0)->Offset, row.Id);
      StoreSlot<int32_t>(data + store.FieldAt(1)->Offset, row.Year);
      ValueFromText(data + store.FieldAt(2)->Offset, row.Code, *store.FieldAt(2));
      SetSlotText(data + store.FieldAt(3)->Offset, row.Title);
      StoreSlot<int32_t>(data + store.FieldAt(4)->Offset, row.Born);
      store.StoreRecord(data, nullptr, message);
    }
    FreeRecordData(store.Fields(), data);
    std::vector<uint8_t> bytes;
    store.WriteTable(bytes);
    return bytes;
  }();
  return image;
}

// ---- Filters ----

const char* const kLike = "Title LIKE '%ab%'";
const char* const kRange = "Year >= 1990 and Year < 2000";
const char* const kBoth = "Title LIKE '%ab%' and Year >= 1990 and Year < 2000";

void BM_Filter(benchmark::State& state, const char* filter) {
  TBenchDataset ds(TableImage());
  ds.Open();
  ds.SetFiltered(true);
  const auto start = std::chrono::steady_clock::now();
  ds.SetFilter(filter);
  state.counters["first_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ds.SetFilter("");
  int count = 0;
  for (auto _ : state) {
    ds.SetFilter(filter);  // parses, prepares once and rebuilds the view
    count = ds.RecordCount();
  }
  state.counters["records"] = count;
  state.SetItemsProcessed(state.iterations() * kRecords);
}

sqlite3* SqliteDatabase() {
  static sqlite3* db = [] {
    sqlite3* handle = nullptr;
    if (sqlite3_open(":memory:", &handle) != SQLITE_OK) throw std::runtime_error("sqlite3_open");
    sqlite3_exec(handle, "CREATE TABLE t(id INTEGER, year INTEGER, code TEXT, title TEXT, born INTEGER)", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(handle, "INSERT INTO t VALUES(?,?,?,?,?)", -1, &insert, nullptr);
    for (const TRow& row : Rows()) {
      sqlite3_bind_int(insert, 1, row.Id);
      sqlite3_bind_int(insert, 2, row.Year);
      sqlite3_bind_text(insert, 3, row.Code.c_str(), static_cast<int>(row.Code.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 4, row.Title.c_str(), static_cast<int>(row.Title.size()), SQLITE_STATIC);
      sqlite3_bind_int(insert, 5, row.Born);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    return handle;
  }();
  return db;
}

void BM_Sqlite(benchmark::State& state, const char* where) {
  sqlite3* db = SqliteDatabase();
  const std::string sql = std::string("SELECT count(*) FROM t WHERE ") + where;
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr);
  int count = 0;
  for (auto _ : state) {
    sqlite3_step(query);
    count = sqlite3_column_int(query, 0);
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  state.counters["records"] = count;
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK_CAPTURE(BM_Filter, like, kLike)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sqlite, like, "title LIKE '%ab%'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, range, kRange)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sqlite, range, "year >= 1990 AND year < 2000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, both, kBoth)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sqlite, both, "title LIKE '%ab%' AND year >= 1990 AND year < 2000")
    ->Unit(benchmark::kMillisecond);

// ---- Locate ----

// The mean time of a plain binary search for each key over the table's
// records sorted by field: the peer of the first searches.
double PlainBinarySearchMicros(const char* field, const std::vector<TVariant>& keys) {
  TKerbaCursor store;
  std::string message;
  store.ReadTable(TableImage(), message);
  std::vector<TKerbaRecord*> records(store.Records().begin(), store.Records().end());
  KeyFieldList fields{store.FindField(field)};
  SortByKeys(records, fields, false, false);
  const TKerbaField& key = *fields[0];
  std::vector<uint8_t*> images;
  for (const TVariant& value : keys) {
    uint8_t* image = AllocateRecordData(store.RecordSize());
    ValueFromText(image + key.Offset, value.AsString(), key);
    images.push_back(image);
  }
  int found = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const uint8_t* image : images) found += FindKeyBinary(records, 0, image, fields, 1, false) >= 0 ? 1 : 0;
  const double micros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / keys.size();
  for (uint8_t*& image : images) FreeRecordData(store.Fields(), image);
  benchmark::DoNotOptimize(found);
  return micros;
}

// Searches for the values of records picked at random, round after round.
void BM_LocateExact(benchmark::State& state, const char* field) {
  TBenchDataset ds(TableImage());
  ds.SetIndexFieldNames(field);
  ds.Open();
  std::mt19937 random(77);
  std::uniform_int_distribution<int> pick(0, kRecords - 1);
  std::vector<TVariant> keys;
  const bool byId = std::strcmp(field, "Id") == 0;
  for (int i = 0; i < kSearches; ++i) {
    const TRow& row = Rows()[static_cast<size_t>(pick(random))];
    keys.push_back(byId ? TVariant(row.Id) : TVariant(row.Title));
  }
  // The steady state of repeated searches: the first ones are timed apart.
  const auto start = std::chrono::steady_clock::now();
  for (const TVariant& key : keys) ds.Locate(field, key, {});
  state.counters["first_us"] =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kSearches;
  state.counters["binary_us"] = PlainBinarySearchMicros(field, keys);
  int64_t found = 0;
  size_t next = 0;
  for (auto _ : state) {
    found += ds.Locate(field, keys[next], {}) ? 1 : 0;
    next = (next + 1) % keys.size();
  }
  if (found != state.iterations()) state.SkipWithError("a key was not found");
  state.counters["binary"] = ds.CanBinarySearch(field) ? 1 : 0;
}

BENCHMARK_CAPTURE(BM_LocateExact, integer, "Id")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LocateExact, string, "Title")->Unit(benchmark::kMicrosecond);

// A key no record holds: the scan examines every record of the view.
void BM_LocateCaseInsensitive(benchmark::State& state) {
  TBenchDataset ds(TableImage());
  ds.Open();
  for (auto _ : state) benchmark::DoNotOptimize(ds.Locate("Title", "NO SUCH TITLE AT ALL", {loCaseInsensitive}));
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LocateCaseInsensitive)->Unit(benchmark::kMillisecond);

// ---- Masks ----

void BM_Mask(benchmark::State& state, const char* pattern) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> letter(0, 25);
  std::vector<std::string> texts(1000, std::string(40, ' '));
  for (std::string& text : texts)
    for (char& c : text) c = static_cast<char>('a' + letter(random));
  const TKerbaMask mask(pattern);
  int64_t matched = 0;
  for (auto _ : state) {
    for (const std::string& text : texts) matched += mask.Matches(text) ? 1 : 0;
  }
  benchmark::DoNotOptimize(matched);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(texts.size()) * 40);
}

BENCHMARK_CAPTURE(BM_Mask, ab, "%ab%");
BENCHMARK_CAPTURE(BM_Mask, a_b_c, "a%b%c");
BENCHMARK_CAPTURE(BM_Mask, x_y_z, "%x%y%z%");

// ---- The column engine's figures beside ours ----

// The rows as CSV, the form DuckDB's reader loads.
std::string WriteCsv() {
  const auto path = std::filesystem::temp_directory_path() / "kavri_query_bench.csv";
  std::ofstream out(path, std::ios::binary);
  out << "id,year,code,title,born\n";
  for (const TRow& row : Rows())
    out << row.Id << ',' << row.Year << ',' << row.Code << ',' << row.Title << ',' << row.Born << '\n';
  return path.string();
}

// "name records real_ms cpu_ms" lines of the DuckDB script, by name: the CPU ms and the count.
std::map<std::string, std::pair<double, long>> RunDuckDb(std::string& why) {
  std::map<std::string, std::pair<double, long>> figures;
  const std::string csv = WriteCsv();
  for (const std::string& line : bench::RunDuckDbScript(KAVRI_BENCH_DIR, "filters.mjs", csv, why)) {
    std::istringstream in(line);
    std::string name;
    long records = 0;
    double realMs = 0, cpuMs = 0;
    if (in >> name >> records >> realMs >> cpuMs) figures[name] = {cpuMs, records};
  }
  std::filesystem::remove(csv);
  return figures;
}

void PrintPeers(const bench::TCapturingReporter& reporter) {
  const char* const names[] = {"like", "range", "both"};
  bool any = false;
  for (const char* name : names) any = any || reporter.cpuMs.count(std::string("BM_Filter/") + name) != 0;
  if (!any) return;
  std::string why;
  const auto duck = RunDuckDb(why);
  std::printf("\nfilter CPU ms per run over %d records (targets: <= 0.25x SQLite, <= 1.0x DuckDB one thread)\n",
              kRecords);
  std::printf("%-6s %9s %9s %7s %9s %7s %9s\n", "filter", "kerba", "sqlite", "ratio", "duckdb", "ratio", "records");
  for (const char* name : names) {
    const auto ours = reporter.cpuMs.find(std::string("BM_Filter/") + name);
    const auto lite = reporter.cpuMs.find(std::string("BM_Sqlite/") + name);
    if (ours == reporter.cpuMs.end()) continue;
    const double sqlite = lite != reporter.cpuMs.end() ? lite->second : 0;
    std::printf("%-6s %9.2f %9.2f %6.3fx", name, ours->second, sqlite, sqlite > 0 ? ours->second / sqlite : 0.0);
    const auto d = duck.find(name);
    if (d != duck.end())
      std::printf(" %9.2f %6.3fx %9ld\n", d->second.first, ours->second / d->second.first, d->second.second);
    else
      std::printf(" %9s %7s\n", "-", "-");
  }
  if (!why.empty()) std::printf("DuckDB: %s\n", why.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::TCapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintPeers(reporter);
  benchmark::Shutdown();
  return 0;
}
