// Ordering a catalogue-sized table, beside SQLite and DuckDB (one thread):
//
//   order title      the view sorted by Title (String)                  view rebuilt
//   order nocase     the same ignoring case (vsoCaseInsensitive)
//   order kol        by Kol (Integer 0-500)
//   order dreg       by DReg (Date)
//   order kol_title  by Kol, then Title
//   sqlite ...       CREATE TEMP TABLE s AS SELECT RegN FROM t ORDER BY ...
//                    in an in-memory database (COLLATE NOCASE for nocase,
//                    which folds only Latin letters)
//   touch ...        reading every record's key once in store order: what
//                    any ordering must at least do
//
// The 1,000,000 records are shaped like a catalogue's: Title "малая икона
// №51751" from small word lists in code page 1251 (long shared starts, case
// variants, Ё and Й, exact and near duplicates, some without a title), Kol an
// Integer 0-500, DReg a Date, Price a Double. Ours is the dataset's own
// rebuild of its view on a new IndexFieldNames, the current record kept.
//
// After the runs the same rows go to a CSV file that DuckDB (in memory, one
// thread, bench/duckdb/orders.mjs) orders the same ways (lower(title) for
// nocase); a table then prints each ordering's CPU time beside SQLite's and
// DuckDB's, with the ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchPeers.h"
#include "BenchTable.h"
#include "dataset/KerbaDataset.h"
#include "platform/Cp1251.h"
#include "platform/DateTime.h"
#include "storage/KerbaCursor.h"

namespace {

using namespace kerba;
using kerba::bench::EmptyImage;
using kerba::bench::TBenchDataset;

constexpr int kRecords = 1000000;

const char* const kFields[] = {"XXX.RegN i", "XXX.Title s80", "XXX.Kol i", "XXX.DReg d", "XXX.Price f"};

struct TRow {
  int32_t RegN;
  std::string Title;  // code page 1251
  int32_t Kol;
  int32_t DReg;  // day number
  double Price;
};

std::vector<std::string> Cp1251Words(std::initializer_list<const char*> utf8) {
  std::vector<std::string> words;
  for (const char* word : utf8) words.push_back(Utf8ToCp1251(word));
  return words;
}

const std::vector<TRow>& Rows() {
  static const std::vector<TRow> rows = [] {
    const std::vector<std::string> kinds =
        Cp1251Words({"малая", "большая", "серебряная", "серебряный", "золотая", "золотой", "медная", "старинная",
                     "резная", "зелёная", "расписная", "фарфоровая", "чайная", "йошкар-олинская", "ёлочная"});
    const std::vector<std::string> things =
        Cp1251Words({"икона", "серьга", "ложка", "монета", "чашка", "брошь", "подвеска", "шкатулка", "игрушка",
                     "тарелка", "кольцо", "пуговица", "медаль", "ваза", "рамка"});
    const std::string number = Utf8ToCp1251(" №");
    const std::string copy = Utf8ToCp1251(" (копия)");
    std::mt19937 random(1251);
    std::vector<TRow> out(kRecords);
    int32_t first = 0;
    TryEncodeDate(1990, 1, 1, first);
    for (int i = 0; i < kRecords; ++i) {
      TRow& row = out[static_cast<size_t>(i)];
      row.RegN = i + 1;
      const unsigned shape = random() % 100;
      if (shape < 2) {
        // no title
      } else if (shape < 20 && i > 0) {
        row.Title = out[random() % static_cast<size_t>(i)].Title;  // a duplicate
      } else if (shape < 25 && i > 0) {
        row.Title = out[random() % static_cast<size_t>(i)].Title + copy;  // a near duplicate
      } else {
        row.Title = kinds[random() % kinds.size()] + ' ' + things[random() % things.size()] + number +
                    std::to_string(1 + random() % 99999);
        if (shape < 50) row.Title[0] = UpperChar(row.Title[0]);
        if (shape < 28) row.Title = UpperCase(row.Title);
      }
      row.Kol = static_cast<int32_t>(random() % 501);
      row.DReg = first + static_cast<int32_t>(random() % 13149);  // to the end of 2025
      row.Price = static_cast<double>(random() % 10000000) / 100;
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
      StoreSlot<int32_t>(data + store.FieldAt(0)->Offset, row.RegN);
      SetSlotText(data + store.FieldAt(1)->Offset, row.Title);
      StoreSlot<int32_t>(data + store.FieldAt(2)->Offset, row.Kol);
      StoreSlot<int32_t>(data + store.FieldAt(3)->Offset, row.DReg);
      StoreSlot<double>(data + store.FieldAt(4)->Offset, row.Price);
      store.StoreRecord(data, nullptr, message);
    }
    FreeRecordData(store.Fields(), data);
    std::vector<uint8_t> bytes;
    store.WriteTable(bytes);
    return bytes;
  }();
  return image;
}

// ---- Ours ----

// The dataset's rebuild of its view on a new index, the current record (one
// in the middle) kept; the rebuild back to the store's order is not timed.
void BM_Order(benchmark::State& state, const char* index, TKerbaSortOptions options) {
  TBenchDataset ds(TableImage());
  ds.Open();
  ds.SetSortOptions(options);
  ds.MoveBy(kRecords / 2);
  const int regn = ds.FieldByName("RegN")->AsInteger();
  for (auto _ : state) {
    state.PauseTiming();
    ds.SetIndexFieldNames("");
    state.ResumeTiming();
    ds.SetIndexFieldNames(index);
  }
  if (ds.FieldByName("RegN")->AsInteger() != regn) state.SkipWithError("the current record moved");
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK_CAPTURE(BM_Order, title, "Title", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Order, nocase, "Title", vsoCaseInsensitive)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Order, kol, "Kol", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Order, dreg, "DReg", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Order, kol_title, "Kol;Title", 0)->Unit(benchmark::kMillisecond);

// Every record's key read once, in store order: the floor under any ordering.
void BM_Touch(benchmark::State& state, const char* name) {
  TKerbaCursor store;
  std::string message;
  store.ReadTable(TableImage(), message);
  const TKerbaField& field = *store.FindField(name);
  const bool text = field.Kind == TKerbaFieldKind::String;
  for (auto _ : state) {
    uint64_t sum = 0;
    for (const TKerbaRecord* record : store.Records()) {
      const uint8_t* slot = record->Data + field.Offset;
      if (text) {
        const uint8_t* title = SlotPointer(slot);
        sum += title != nullptr ? title[0] : 0;
      } else {
        sum += LoadSlot<uint32_t>(slot);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK_CAPTURE(BM_Touch, title, "Title")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Touch, kol, "Kol")->Unit(benchmark::kMillisecond);

// ---- SQLite ----

sqlite3* SqliteDatabase() {
  static sqlite3* db = [] {
    sqlite3* handle = nullptr;
    if (sqlite3_open(":memory:", &handle) != SQLITE_OK) throw std::runtime_error("sqlite3_open");
    sqlite3_exec(handle, "CREATE TABLE t(RegN INTEGER, Title TEXT, Kol INTEGER, DReg INTEGER, Price REAL)", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(handle, "INSERT INTO t VALUES(?,?,?,?,?)", -1, &insert, nullptr);
    for (const TRow& row : Rows()) {
      const std::string title = Cp1251ToUtf8(row.Title);
      sqlite3_bind_int(insert, 1, row.RegN);
      if (row.Title.empty())
        sqlite3_bind_null(insert, 2);
      else
        sqlite3_bind_text(insert, 2, title.c_str(), static_cast<int>(title.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 3, row.Kol);
      sqlite3_bind_int(insert, 4, row.DReg);
      sqlite3_bind_double(insert, 5, row.Price);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    return handle;
  }();
  return db;
}

void BM_Sqlite(benchmark::State& state, const char* order) {
  sqlite3* db = SqliteDatabase();
  const std::string sql = std::string("CREATE TEMP TABLE s AS SELECT RegN FROM t ORDER BY ") + order;
  for (auto _ : state) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("sqlite");
    state.PauseTiming();
    sqlite3_exec(db, "DROP TABLE s", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK_CAPTURE(BM_Sqlite, title, "Title")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sqlite, nocase, "Title COLLATE NOCASE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sqlite, kol, "Kol")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sqlite, dreg, "DReg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sqlite, kol_title, "Kol, Title")->Unit(benchmark::kMillisecond);

// ---- DuckDB, and the table of ratios ----

// The rows as CSV, titles in UTF-8 and quoted, dates in ISO form.
std::string WriteCsv() {
  const auto path = std::filesystem::temp_directory_path() / "kavri_order_bench.csv";
  std::ofstream out(path, std::ios::binary);
  out << "regn,title,kol,dreg,price\n";
  char date[16];
  for (const TRow& row : Rows()) {
    int year, month, day;
    DecodeDate(row.DReg, year, month, day);
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    out << row.RegN << ',';
    if (!row.Title.empty()) out << '"' << Cp1251ToUtf8(row.Title) << '"';
    out << ',' << row.Kol << ',' << date << ',' << row.Price << '\n';
  }
  return path.string();
}

void PrintPeers(const bench::TCapturingReporter& reporter) {
  const char* const names[] = {"title", "nocase", "kol", "dreg", "kol_title"};
  bool any = false;
  for (const char* name : names) any = any || reporter.cpuMs.count(std::string("BM_Order/") + name) != 0;
  if (!any) return;
  std::string why;
  const std::string csv = WriteCsv();
  std::map<std::string, double> duck;
  for (const std::string& line : bench::RunDuckDbScript(KAVRI_BENCH_DIR, "orders.mjs", csv, why)) {
    std::istringstream in(line);
    std::string name;
    double realMs = 0, cpuMs = 0;
    if (in >> name >> realMs >> cpuMs) duck[name] = cpuMs;
  }
  std::filesystem::remove(csv);
  std::printf("\nordering CPU ms per run over %d records (targets: <= 0.25x SQLite, <= 1.0x DuckDB one thread)\n",
              kRecords);
  std::printf("%-10s %9s %9s %7s %9s %7s\n", "order", "kerba", "sqlite", "ratio", "duckdb", "ratio");
  for (const char* name : names) {
    const auto ours = reporter.cpuMs.find(std::string("BM_Order/") + name);
    if (ours == reporter.cpuMs.end()) continue;
    const auto lite = reporter.cpuMs.find(std::string("BM_Sqlite/") + name);
    const double sqlite = lite != reporter.cpuMs.end() ? lite->second : 0;
    std::printf("%-10s %9.2f %9.2f %6.3fx", name, ours->second, sqlite, sqlite > 0 ? ours->second / sqlite : 0.0);
    const auto d = duck.find(name);
    if (d != duck.end())
      std::printf(" %9.2f %6.3fx\n", d->second, ours->second / d->second);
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
