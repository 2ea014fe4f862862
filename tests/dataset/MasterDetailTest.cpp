// Following a master: the detail shows the records of the master's current
// key and moves with every scroll, key change, close and loss of the data
// source; new detail records take the master's key; the checks on the link.
#include "dataset/DatasetFixture.h"
#include "framework/DataSource.h"

namespace kerba::test {
namespace {

// Owners A, B and C (C has no items).
std::vector<uint8_t> Owners() {
  return BuildImage({"XXX.Code 9", "XXX.Title s40"}, {{"A", "Alpha"}, {"B", "Beta"}, {"C", "Gamma"}});
}

std::vector<uint8_t> Items() {
  return BuildImage({"XXX.ID a", "XXX.Owner 9", "XXX.Item s40"},
                    {{"", "A", "a1"}, {"", "B", "b1"}, {"", "A", "a2"}, {"", "B", "b2"}, {"", "B", "b3"}});
}

// A dataset of the framework that is not one of the engine's.
class TOtherDataSet : public TDataSet {
 protected:
  TRecordBuffer AllocRecordBuffer() override { return nullptr; }
  void FreeRecordBuffer(TRecordBuffer& buffer) override { buffer = nullptr; }
  void GetBookmarkData(TRecordBuffer, void*) override {}
  void SetBookmarkData(TRecordBuffer, const void*) override {}
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer) override { return bfCurrent; }
  void SetBookmarkFlag(TRecordBuffer, TBookmarkFlag) override {}
  TGetResult GetRecord(TRecordBuffer, TGetMode, bool) override { return grEOF; }
  void InternalOpen() override {}
  void InternalClose() override {}
  bool IsCursorOpen() override { return false; }
  void InternalInitFieldDefs() override {}
  void InternalFirst() override {}
  void InternalLast() override {}
  void InternalGotoBookmark(const void*) override {}
  void InternalSetToRecord(TRecordBuffer) override {}
  void InternalDelete() override {}
};

class MasterDetailTest : public DatasetTest {
 protected:
  void SetUp() override {
    DatasetTest::SetUp();
    master.Open();
    detail.SetRangeFieldNames("Owner");
    detail.SetMasterSource(&source);
    detail.SetMasterFields("Code");
    detail.Open();
  }
  TTestDataset master{Owners()};
  TDataSource source{&master};
  TTestDataset detail{Items()};
};

TEST_F(MasterDetailTest, TheDetailFollowsEveryMoveOfTheMaster) {
  EXPECT_EQ(detail.Column("Item"), "a1,a2");

  // A scroll of the master puts the detail on the first item of the new key.
  detail.Last();
  master.Next();
  EXPECT_EQ(detail.FieldByName("Item")->AsString(), "b1");
  EXPECT_EQ(detail.RecNo(), 1);
  EXPECT_EQ(detail.Column("Item"), "b1,b2,b3");
  master.Next();
  EXPECT_EQ(detail.RecordCount(), 0);
  EXPECT_TRUE(detail.Eof() && detail.Bof());
  master.SetRecNo(1);
  EXPECT_EQ(detail.Column("Item"), "a1,a2");

  // A change of a master key field is followed at once; another field is not.
  master.Edit();
  detail.Last();
  master.FieldByName("Title")->SetAsString("Alpha 2");
  EXPECT_EQ(detail.FieldByName("Item")->AsString(), "a2");
  master.FieldByName("Code")->SetAsString("B");
  EXPECT_EQ(detail.Column("Item"), "b1,b2,b3");
  master.Cancel();
  EXPECT_EQ(detail.Column("Item"), "a1,a2");

  // Closing the master shows every item; opening it follows again.
  master.Close();
  EXPECT_FALSE(detail.RangeActive());
  EXPECT_EQ(detail.Column("Item"), "a1,b1,a2,b2,b3");
  master.Open();
  EXPECT_EQ(detail.Column("Item"), "a1,a2");

  // No master fields, or no data source: every item again.
  detail.SetMasterFields("");
  EXPECT_EQ(detail.RecordCount(), 5);
  detail.SetMasterFields("Code");
  EXPECT_EQ(detail.RecordCount(), 2);
  detail.SetMasterSource(nullptr);
  EXPECT_EQ(detail.MasterSource(), nullptr);
  EXPECT_EQ(detail.RecordCount(), 5);
  detail.SetMasterSource(&source);
  EXPECT_EQ(detail.RecordCount(), 2);
}

TEST_F(MasterDetailTest, TheDetailLetsGoWhenItsDataSourceGoesAway) {
  {
    TDataSource second(&master);
    detail.SetMasterSource(&second);
    master.Next();
    EXPECT_EQ(detail.Column("Item"), "b1,b2,b3");
  }
  EXPECT_EQ(detail.MasterSource(), nullptr);
  EXPECT_EQ(detail.Column("Item"), "a1,b1,a2,b2,b3");
  master.Next();  // nothing follows any more
  EXPECT_EQ(detail.RecordCount(), 5);
}

TEST_F(MasterDetailTest, AMasterOpenedAfterTheDetailOrADetailOpenedLaterFollowAtOnce) {
  detail.Close();
  master.Close();
  detail.Open();
  EXPECT_EQ(detail.RecordCount(), 5);
  master.Open();
  EXPECT_EQ(detail.Column("Item"), "a1,a2");
  detail.Close();
  master.Next();
  detail.Open();
  EXPECT_EQ(detail.Column("Item"), "b1,b2,b3");
  // A refresh of the detail keeps following (and its range reads the
  // reloaded field descriptions).
  detail.Refresh();
  EXPECT_EQ(detail.Column("Item"), "b1,b2,b3");
}

TEST_F(MasterDetailTest, ANewDetailRecordTakesTheMastersKeyBeforeOnNewRecord) {
  master.Next();
  std::string ownerSeen;
  detail.OnNewRecord = [&](TDataSet& d) { ownerSeen = d.FieldByName("Owner")->AsString(); };
  detail.Append();
  EXPECT_EQ(ownerSeen, "B");
  detail.FieldByName("Item")->SetAsString("b4");
  detail.Post();
  EXPECT_EQ(detail.Column("Item"), "b1,b2,b3,b4");

  // More master fields than range fields: a new record cannot take the key.
  detail.SetMasterFields("Code;Title");
  EXPECT_EQ(ErrorOf([&] { detail.Append(); }), "List index out of bounds (1)");
  EXPECT_EQ(detail.State(), dsBrowse);
}

TEST_F(MasterDetailTest, APendingDetailEditIsPostedBeforeTheMasterMoves) {
  detail.Edit();
  detail.FieldByName("Item")->SetAsString("a1x");
  master.Next();
  EXPECT_EQ(detail.State(), dsBrowse);
  master.Prior();
  EXPECT_EQ(detail.Column("Item"), "a1x,a2");
  EXPECT_EQ(detail.ChangeCount(), 1);
}

TEST_F(MasterDetailTest, TheLinkRefusesCyclesAndOtherKindsOfDataset) {
  // A master cannot follow its own detail, nor a dataset itself.
  TDataSource detailSource(&detail);
  EXPECT_EQ(ErrorOf([&] { master.SetMasterSource(&detailSource); }), "Circular data link");
  EXPECT_EQ(master.MasterSource(), nullptr);
  TDataSource masterSource(&master);
  EXPECT_EQ(ErrorOf([&] { master.SetMasterSource(&masterSource); }), "Circular data link");
  EXPECT_EQ(master.MasterSource(), nullptr);

  // Another kind of master is refused, and the data source stays set.
  TOtherDataSet other;
  TDataSource otherSource(&other);
  EXPECT_EQ(ErrorOf([&] { detail.SetMasterSource(&otherSource); }),
            "Use only TKerbaDataset descendants for master-detail relationship");
  EXPECT_EQ(detail.MasterSource(), &otherSource);
  EXPECT_EQ(detail.RecordCount(), 5);

  // Master fields that the master lacks: the framework's error, nothing followed.
  detail.SetMasterSource(&source);
  EXPECT_EQ(ErrorOf([&] { detail.SetMasterFields("Nope"); }), "Field 'Nope' not found");
  EXPECT_TRUE(detail.MasterLink().Fields().empty());
}

}  // namespace
}  // namespace kerba::test
