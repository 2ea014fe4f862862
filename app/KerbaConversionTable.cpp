#include "KerbaConversionTable.h"

#include "DataSetConversionTable.h"
#include "components/KerbaDatabase.h"
#include "components/KerbaConst.h"
#include "components/KerbaTable.h"
#include "platform/MessageTable.h"
#include "platform/UiHooks.h"

namespace kavri {
namespace {

// A database component naming the folder and a table component loading its
// file from it, as the window owns them. The database is declared first so
// that the table, which refers to it, goes first.
class TKerbaConversionTable : public TDataSetConversionTable {
 public:
  TKerbaConversionTable(const char* databaseName, const char* tableName) : TDataSetConversionTable(table_) {
    database_.SetName(databaseName);
    table_.SetName(tableName);
    table_.SetDatabase(&database_);
    // The table takes its progress event when it first makes its store, so
    // the event is set now and forwards to whatever handler the run sets
    // later. It fires while the table is read too, which the load's own
    // progress tells in more detail.
    table_.OnCallback = [this](kerba::TKerbaDataset&, int percent) {
      if (progress_ && !opening_) progress_(TTableStep::tsWrite, percent, 100);
    };
    table_.OnLoadProgress = [this](kerba::TKerbaDataset&, const kerba::TLoadProgress& load) {
      if (!progress_) return;
      const TTableStep step = load.Phase == kerba::lpReadFile   ? TTableStep::tsReadFile
                              : load.Phase == kerba::lpDecipher ? TTableStep::tsDecipher
                                                                : TTableStep::tsReadRecords;
      progress_(step, load.Done, load.Total);
    };
  }

  void Open() override {
    opening_ = true;
    struct TOpened {
      bool& opening;
      ~TOpened() { opening = false; }
    } opened{opening_};
    if (!table_.PartialOpen) return TDataSetConversionTable::Open();
    // Where a partial read stopped is the run's to report, with the
    // records it concerns; the session's word between two wrong passwords
    // still reaches the user.
    const std::function<void(const std::string&)> saved = kerba::UiHooks().ShowMessage;
    kerba::UiHooks().ShowMessage = [&saved](const std::string& text) {
      if (text == kerba::LoadMessage(kerba::SPasswordInvalidTryAgain) && saved) saved(text);
    };
    struct TRestore {
      const std::function<void(const std::string&)>& saved;
      ~TRestore() { kerba::UiHooks().ShowMessage = saved; }
    } restore{saved};
    TDataSetConversionTable::Open();
  }
  void SetPartialOpen(bool partial) override { table_.PartialOpen = partial; }
  std::string DamageMessage() override { return table_.PartialOpenMessage(); }

  void SetLocation(const std::string& folder, const std::string& fileName) override {
    database_.SetDatabasePath(folder);
    table_.SetTableName(fileName);
  }
  void SaveToFile(const std::string& path) override { table_.SaveToFile(path); }
  void SaveChanges() override { table_.SaveChanges(); }
  void CommitChanges() override { table_.CommitChanges(); }
  void SetProgressHandler(std::function<void(TTableStep, int64_t, int64_t)> handler) override {
    progress_ = std::move(handler);
  }

 private:
  std::function<void(TTableStep step, int64_t done, int64_t total)> progress_;
  bool opening_ = false;
  kerba::TKerbaDatabase database_;
  kerba::TKerbaTable table_;
};

}  // namespace

std::unique_ptr<TConversionTable> CreateKerbaConversionTable(const char* databaseName, const char* tableName) {
  return std::make_unique<TKerbaConversionTable>(databaseName, tableName);
}

}  // namespace kavri
