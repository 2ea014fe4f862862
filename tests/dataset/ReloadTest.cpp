// Reloading the store under an open or reopened dataset: everything that
// pointed into the earlier store (key buffers, bookmarks) is resolved again or
// refused, a reload that fails closes the dataset, and an open dataset cannot
// be given another table behind its back.
#include <filesystem>
#include <functional>

#include "dataset/DatasetFixture.h"
#include "framework/Stream.h"

namespace kerba::test {
namespace {

class ReloadTest : public DatasetTest {};

TEST_F(ReloadTest, RangesAndSearchKeysWorkAfterARefresh) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.SetRangeFieldNames("Qty");
  ds.SetRange("10\t", "20\t");
  ds.SetKeyValues(kbSearch, "Clark\t", "Name");
  EXPECT_EQ(ds.Column("Name"), "Smith,Clark");
  ds.Refresh();  // the store's field descriptions are made anew
  EXPECT_TRUE(ds.RangeActive());
  EXPECT_EQ(ds.Column("Name"), "Smith,Clark");
  ds.SetCurrentKeyBuffer(kbSearch);
  EXPECT_EQ(ds.FindKeyInView(0, false), 1);
  ds.SetIndexFieldNames("Qty");
  ds.SetSortOptions(vsoDescendSort);
  EXPECT_EQ(ds.Column("Name"), "Clark,Smith");
}

TEST_F(ReloadTest, ARefreshThatCannotReadTheTableClosesTheDataset) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.Image = {9, 0, 0, 0, 'Q', 1, 2, 3, 4};
  EXPECT_EQ(ErrorOf([&] { ds.Refresh(); }), "Error opening table: Buffer structure corruption!");
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(ds.Store(), nullptr);
  EXPECT_EQ(ErrorOf([&] { ds.Append(); }), "Cannot perform this operation on a closed dataset");
  ds.Image = FourPeople();
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 4);
}

// A refresh whose table reads well but whose view cannot be made again (an
// index kept after its refusal, a filter handler that raises) has already
// replaced the records the view showed: it closes the dataset rather than
// stay open showing none, and the dataset opens again once the cause is gone.
TEST_F(ReloadTest, ARefreshThatCannotRebuildItsViewClosesTheDataset) {
  bool raise = false;
  const struct {
    const char* name;
    std::function<void(TTestDataset&)> spoil;
    const char* error;
    std::function<void(TTestDataset&)> mend;
  } cases[] = {
      {"an index on a BLOB field",
       [](TTestDataset& ds) {
         EXPECT_EQ(ErrorOf([&] { ds.SetIndexFieldNames("Notes"); }),
                   "There are calc or BLOB fields in list of key fields");
       },
       "There are calc or BLOB fields in list of key fields", [](TTestDataset& ds) { ds.SetIndexFieldNames(""); }},
      {"a filter handler that raises",
       [&](TTestDataset& ds) {
         ds.OnFilterRecord = [&](TDataSet&, bool&) {
           if (raise) throw EDatabaseError("handler");
         };
         ds.SetFiltered(true);
         raise = true;
       },
       "handler", [&](TTestDataset&) { raise = false; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    raise = false;
    TTestDataset ds(FourPeople());
    ds.Open();
    c.spoil(ds);
    EXPECT_EQ(ErrorOf([&] { ds.Refresh(); }), c.error);
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.State(), dsInactive);
    c.mend(ds);
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smith");
  }
}

TEST_F(ReloadTest, AnOpenDatasetRefusesAnotherImage) {
  TTestDataset ds(FourPeople());
  ds.Open();
  TMemoryStream wider(BuildImage({"A s40", "B s40", "C s40", "D s40", "E s40", "F s40", "G s40", "H s40", "I s40",
                                  "J s40", "K s40", "L s40"},
                                 {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}}));
  EXPECT_EQ(ErrorOf([&] { ds.LoadFromStream(wider); }), "Cannot perform this operation on an open dataset");
  EXPECT_EQ(ds.Column("Name"), "Smith,adams,Brown,Clark");
  ds.Close();
  // Closed, it may be given one; its next open loads its own table again.
  wider.SetPosition(0);
  ds.LoadFromStream(wider);
  EXPECT_EQ(ds.Store()->FieldCount(), 12);
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(ReloadTest, ABookmarkFromBeforeAReopenIsRefused) {
  TTestDataset ds(FourPeople());
  ds.Open();
  ds.Next();
  const TBookmark adams = ds.GetBookmark();
  ds.Close();
  ds.Open();
  ds.Last();
  EXPECT_FALSE(ds.BookmarkValid(adams));
  EXPECT_EQ(ErrorOf([&] { ds.GotoBookmark(adams); }), "Record not found");
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Clark");

  // A refresh reloads the store too; a bookmark taken afterwards works.
  ds.Prior();
  const TBookmark brown = ds.GetBookmark();
  ds.Refresh();
  EXPECT_FALSE(ds.BookmarkValid(brown));
  ds.Next();
  const TBookmark fresh = ds.GetBookmark();
  ds.First();
  EXPECT_TRUE(ds.BookmarkValid(fresh));
  ds.GotoBookmark(fresh);
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "adams");
}

}  // namespace
}  // namespace kerba::test
