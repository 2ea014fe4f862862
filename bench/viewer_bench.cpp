// What scrolling kerbaview's grid costs, on a table of 1,000,000 records with
// five fields (String, Integer, Date, Double, Memo), printed side by side:
//
//   walk            First to Eof, the display text of every field of each
//                   record (the plain walk of the view)                     records/s
//   view rows       the same texts read by row through ViewFieldText,
//                   without moving the current record                        records/s
//   model rows      the same through the table model's data() as the
//                   grid asks for them (with the texts' conversion to Qt)    records/s
//   screenful       40 rows at random places of the view through the model:
//                   what one jump of the scroll bar repaints                 screens/s
//
// The grid asks only for the rows it shows, so a screenful is the figure that
// says whether scrolling 1,000,000 records shows a delay.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "KerbaTableModel.h"
#include "components/KerbaTable.h"
#include "framework/DB.h"

namespace {

using namespace kerba;

constexpr int kRecords = 1000000;
constexpr int kScreenRows = 40;

kerba::TKerbaTable& Table() {
  static kerba::TKerbaTable* table = [] {
    auto* made = new kerba::TKerbaTable;
    made->FieldDefs().Add("Name", ftString, 40);
    made->FieldDefs().Add("Qty", ftInteger, 0);
    made->FieldDefs().Add("Born", ftDate, 0);
    made->FieldDefs().Add("Price", ftFloat, 0);
    made->FieldDefs().Add("Notes", ftMemo, 0);
    made->Open();
    std::mt19937 random(7);
    TField* name = made->FieldByName("Name");
    TField* qty = made->FieldByName("Qty");
    TField* born = made->FieldByName("Born");
    TField* price = made->FieldByName("Price");
    for (int i = 0; i < kRecords; ++i) {
      made->Append();
      name->SetAsString("Name " + std::to_string(random() % 100000));
      qty->SetAsInteger(static_cast<int32_t>(random() % 1000));
      born->SetAsDateTime(700000 + static_cast<double>(random() % 30000));
      price->SetAsFloat(static_cast<double>(random() % 100000) / 100);
      made->Post();
    }
    made->CommitChanges();
    made->First();
    return made;
  }();
  return *table;
}

void BM_Walk(benchmark::State& state) {
  kerba::TKerbaTable& table = Table();
  size_t bytes = 0;
  for (auto _ : state) {
    for (table.First(); !table.Eof(); table.Next())
      for (TField* field : table.Fields()) bytes += field->DisplayText().size();
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ViewRows(benchmark::State& state) {
  kerba::TKerbaTable& table = Table();
  size_t bytes = 0;
  for (auto _ : state) {
    for (int row = 0; row < table.ViewCount(); ++row)
      for (TField* field : table.Fields()) bytes += table.ViewFieldText(row, field).size();
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ModelRows(benchmark::State& state) {
  kerbaview::TKerbaTableModel model(Table());
  const int columns = model.columnCount();
  qsizetype chars = 0;
  for (auto _ : state) {
    for (int row = 0; row < model.rowCount(); ++row)
      for (int column = 0; column < columns; ++column) chars += model.index(row, column).data().toString().size();
  }
  benchmark::DoNotOptimize(chars);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Screenful(benchmark::State& state) {
  kerbaview::TKerbaTableModel model(Table());
  const int columns = model.columnCount();
  std::mt19937 random(11);
  qsizetype chars = 0;
  for (auto _ : state) {
    const int top = static_cast<int>(random() % static_cast<unsigned>(kRecords - kScreenRows));
    for (int row = top; row < top + kScreenRows; ++row)
      for (int column = 0; column < columns; ++column) chars += model.index(row, column).data().toString().size();
  }
  benchmark::DoNotOptimize(chars);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ViewRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ModelRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Screenful)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

BENCHMARK_MAIN();
