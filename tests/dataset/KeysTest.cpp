// Index order, sort options, ranges, key searches and the placing of new
// records in order.
#include <cctype>
#include <functional>
#include <string>

#include "dataset/DatasetFixture.h"
#include "framework/DB.h"

namespace kerba::test {
namespace {

using KeysTest = DatasetTest;

// Names with equal keys told apart by Qty.
std::vector<uint8_t> Letters() {
  return BuildImage({"Name s40", "Qty i", "Tag 5"}, {{"b", "1", "x"},
                                                      {"A", "2", "y"},
                                                      {"c", "3", "x"},
                                                      {"B", "4", "x"},
                                                      {"a", "5", "z"},
                                                      {"b", "6", "y"}});
}

// Letters has no index, so the view starts in store order and is not sorted. Each case sets the
// options before the index, and the index change rebuilds the view under the new options. Name
// order is case-sensitive, so capitals come first (A,B,a,b,b,c). With "Tag;Qty", the x rows
// b1,c3,B4 come first, then the y rows A2,b6, then the z row a5. The empty index returns store
// order.
TEST_F(KeysTest, TheIndexAndSortOptionsOrderTheView) {
  TTestDataset ds(Letters());
  ds.Open();
  EXPECT_FALSE(ds.ViewSorted());
  struct Case {
    const char* index;
    TKerbaSortOptions options;
    const char* names;
  };
  const Case cases[] = {
      {"Name", 0, "A,B,a,b,b,c"},
      {"Name", vsoDescendSort, "c,b,b,a,B,A"},
      {"Tag;Qty", 0, "b,c,B,A,b,a"},
      {"Tag;Qty", vsoDescendSort, "a,b,A,B,c,b"},
      {"", 0, "b,A,c,B,a,b"},
  };
  for (const Case& c : cases) {
    ds.SetSortOptions(c.options);
    ds.SetIndexFieldNames(c.index);
    EXPECT_EQ(ds.Column("Name"), c.names) << c.index << " " << int(c.options);
    // A view counts as sorted only while some index is set.
    EXPECT_EQ(ds.ViewSorted(), *c.index != '\0');
  }
}

// Each round first goes back to store order, so MoveBy(3) from the first record always reaches Qty
// 4 before the new index is applied.
TEST_F(KeysTest, EqualKeysKeepTheStoreOrderAndTheCurrentRecordStays) {
  TTestDataset ds(Letters());
  ds.Open();
  struct Case {
    const char* index;
    TKerbaSortOptions options;
    const char* qty;
  };
  // Rows with equal keys stay in store order even when descending, e.g. the y tags give 2,6 in
  // both directions. Ignoring case, A2 and a5 are equal and stay 2,5, and b1,B4,b6 stay 1,4,6.
  const Case cases[] = {
      {"Tag", 0, "1,3,4,2,6,5"},
      {"Tag", vsoDescendSort, "5,2,6,1,3,4"},
      {"Name", vsoCaseInsensitive, "2,5,1,4,6,3"},
      {"Name", vsoCaseInsensitive | vsoDescendSort, "3,1,4,6,2,5"},
  };
  for (const Case& c : cases) {
    ds.SetIndexFieldNames("");
    ds.First();
    ds.MoveBy(3);
    ASSERT_EQ(ds.FieldByName("Qty")->AsInteger(), 4);
    ds.SetSortOptions(c.options);
    ds.SetIndexFieldNames(c.index);
    EXPECT_EQ(ds.FieldByName("Qty")->AsInteger(), 4) << c.index << " " << int(c.options);
    EXPECT_EQ(ds.Column("Qty"), c.qty) << c.index << " " << int(c.options);
  }
}

// Options and index set before Open take effect when the dataset opens.
TEST_F(KeysTest, ACaseInsensitiveViewIgnoresCase) {
  TTestDataset ds(Letters());
  ds.SetSortOptions(vsoCaseInsensitive);
  ds.SetIndexFieldNames("Name;Qty");
  ds.Open();
  EXPECT_EQ(ds.Column("Qty"), "2,5,1,4,6,3");
  ds.SetIndexFieldNames("Name");
  std::string upper;
  // The names are upper-cased before comparing because only the grouping by letter is checked, not
  // how A and a order between themselves.
  for (char ch : ds.Column("Name")) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(upper, "A,A,B,B,B,C");
}

// FourPeople has a BLOB Photo field. It can't be a key, yet the refused name stays in
// IndexFieldNames. An unknown name fails with the framework's field-not-found text. The Name order
// puts capitals before "adams".
TEST_F(KeysTest, AnIndexOnABlobFieldIsRefusedButKept) {
  TTestDataset ds(FourPeople());
  ds.Open();
  EXPECT_EQ(ErrorOf([&] { ds.SetIndexFieldNames("Photo"); }), "There are calc or BLOB fields in list of key fields");
  EXPECT_EQ(ds.IndexFieldNames(), "Photo");
  EXPECT_EQ(ErrorOf([&] { ds.SetIndexFieldNames("Nothing"); }), "Field 'Nothing' not found");
  ds.SetIndexFieldNames("Name");
  EXPECT_EQ(ds.Column("Name"), "Brown,Clark,Smith,adams");
}

// Bounds are tab-separated values matched against the range fields in order, and both ends are
// inclusive. With no index set, the matching rows show in store order: (x,3)..(y,2) keeps A2 y, c3
// x and B4 x, giving 2,3,4.
TEST_F(KeysTest, RangesLimitTheViewInclusively) {
  TTestDataset ds(Letters());
  ds.SetRangeFieldNames("Tag;Qty");
  ds.Open();
  struct Case {
    const char* start;
    const char* end;
    const char* qty;
  };
  const Case cases[] = {
      {"x\t", "x\t", "1,3,4"},         // fewer values than fields: the leading field only
      {"x\t3\t", "y\t2\t", "2,3,4"},   // both bounds count
      {"", "", "1,2,3,4,5,6"},         // no value at all: everything
      {"z", "x", ""},                  // start after end
      {"y\t6", "y\t6", "6"},           // equal bounds: exactly the key
      {"\t3", "\t5", ""},              // a blank leading value is the empty text
      {"X\t", "X\t", ""},              // case counts
  };
  for (const Case& c : cases) {
    // SetRange on an open dataset applies the range at once; there is no separate ApplyRange call.
    ds.SetRange(c.start, c.end);
    EXPECT_TRUE(ds.RangeActive());
    EXPECT_EQ(ds.Column("Qty"), c.qty) << c.start << " .. " << c.end;
  }
  // Cancelling brings back all six rows.
  ds.CancelRange();
  EXPECT_FALSE(ds.RangeActive());
  EXPECT_EQ(ds.RecordCount(), 6);
}

// Range matching stays case-sensitive even under vsoCaseInsensitive, so "abc" leaves out "ABC". A
// bare tab gives the one empty value, which matches only the blank name.
TEST_F(KeysTest, RangesIgnoreTheCaseOptionAndBlankFieldsMatchEmptyValues) {
  TTestDataset ds(BuildImage({"Name s40", "Qty i"}, {{"abc", "1"}, {"ABC", "2"}, {"", "3"}}));
  ds.SetSortOptions(vsoCaseInsensitive);
  ds.SetRangeFieldNames("Name");
  ds.Open();
  ds.SetRange("abc", "abc");
  EXPECT_EQ(ds.Column("Qty"), "1");
  ds.SetRange("\t", "\t");
  EXPECT_EQ(ds.Column("Qty"), "3");
}

// Last is the store's final row, b6 with tag y. Setting the range posts its Qty change to 100 and
// puts the cursor on record 1 of the y rows A2 and b100. The posted value is still there after the
// range is cancelled.
TEST_F(KeysTest, ApplyingARangePostsAPendingEditAndMovesToTheFirstRecord) {
  TTestDataset ds(Letters());
  ds.SetRangeFieldNames("Tag");
  ds.Open();
  ds.Last();
  ds.Edit();
  ds.FieldByName("Qty")->SetAsInteger(100);
  ds.SetRange("y", "y");
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(ds.Column("Qty"), "2,100");
  ds.CancelRange();
  EXPECT_EQ(ds.Column("Qty"), "1,2,3,4,5,100");
}

// With no store, ApplyRange and CancelRange raise an error, while SetRange silently does nothing.
// Opening afterwards shows that it left no range behind.
TEST_F(KeysTest, RangeOperationsNeedAStore) {
  TTestDataset ds(Letters());
  EXPECT_EQ(ErrorOf([&] { ds.ApplyRange(); }), "Cannot do this operation on closed dataset");
  EXPECT_EQ(ErrorOf([&] { ds.CancelRange(); }), "Cannot do this operation on closed dataset");
  EXPECT_NO_THROW(ds.SetRange("a", "b"));  // nothing to limit yet
  ds.Open();
  EXPECT_FALSE(ds.RangeActive());
}

// Under "Name;Qty" the view is A2,B4,a5,b1,b6,c3, numbered from 0. The trailing tab makes one key
// value, so only Name is compared. The first "b" is b1 at 3. Starting at 4 finds b6, starting at 5
// finds nothing, and "q" matches nothing.
TEST_F(KeysTest, KeySearchesFindTheFirstEqualRecord) {
  TTestDataset ds(Letters());
  ds.SetIndexFieldNames("Name;Qty");
  ds.Open();
  ds.SetKeyValues(kbSearch, "b\t", "Name;Qty");
  EXPECT_EQ(ds.KeyBuffer(kbSearch)->CompareCount, 1);
  ASSERT_TRUE(ds.CanBinarySearch("Name"));
  EXPECT_EQ(ds.FindKeyInView(0, true), 3);
  EXPECT_EQ(ds.FindKeyInView(0, false), 3);
  EXPECT_EQ(ds.FindKeyInView(4, true), 4);
  EXPECT_EQ(ds.FindKeyInView(5, false), -1);
  ds.SetKeyValues(kbSearch, "q", "Name");
  EXPECT_EQ(ds.FindKeyInView(0, true), -1);

  // Descending makes the view c3,b6,b1,a5,B4,A2. The first "b" is then at 1, and both kinds of
  // search land on that same record.
  ds.SetSortOptions(vsoDescendSort);
  ds.SetKeyValues(kbSearch, "b", "Name");
  EXPECT_EQ(ds.FindKeyInView(0, true), 1);
  EXPECT_EQ(ds.ViewRecord(1), ds.ViewRecord(ds.FindKeyInView(0, false)));
}

// Only a leading run of the index fields counts. Field names match without regard to case, but the
// text must split exactly on ";", so "Name; Qty" fails. Extra fields, part of a name, or a field
// that is not first all fail.
TEST_F(KeysTest, BinarySearchIsAllowedOnlyOnALeadingPartOfASortedIndex) {
  TTestDataset ds(Letters());
  ds.SetIndexFieldNames("Name;Qty");
  ds.Open();
  struct Case {
    const char* names;
    bool binary;
  };
  for (const Case& c : {Case{"Name", true}, Case{"NAME", true}, Case{"name;qty", true}, Case{"Name;Qty;Tag", false},
                        Case{"Nam", false}, Case{"Name; Qty", false}, Case{"Qty", false}}) {
    EXPECT_EQ(ds.CanBinarySearch(c.names), c.binary) << c.names;
  }
  // A case-insensitive index never allows a binary search.
  ds.SetSortOptions(vsoCaseInsensitive);
  ds.SetIndexFieldNames("Name");
  EXPECT_FALSE(ds.CanBinarySearch("Name"));
}

// Field names are compared as whole names: "Name" is not a leading part of an index on "NameX".
TEST_F(KeysTest, ANameThatOnlyBeginsTheIndexIsNoLeadingPart) {
  TTestDataset ds(BuildImage({"Name s40", "NameX s40"}, {{"a", "b"}}));
  ds.SetIndexFieldNames("NameX");
  ds.Open();
  EXPECT_FALSE(ds.CanBinarySearch("Name"));
  EXPECT_TRUE(ds.CanBinarySearch("NameX"));
}

// The store is b1,A2,c3,B4,a5, so the Name view is A2,B4,a5,b1,c3. Without vsoInsertInOrder the
// appended b7 stays last at RecNo 6. With it, b7 goes in before the equal b1 at RecNo 4.
// Descending, the view is c3,b1,a5,B4,A2, and B7 lands before B4, again at RecNo 4.
TEST_F(KeysTest, NewRecordsArePlacedInOrderOnlyWhenAsked) {
  struct Case {
    TKerbaSortOptions options;
    const char* qty;
    int recNo;
  };
  const Case cases[] = {
      {0, "2,4,5,1,3,7", 6},
      {vsoInsertInOrder, "2,4,5,7,1,3", 4},
      {vsoInsertInOrder | vsoDescendSort, "3,1,5,7,4,2", 4},
  };
  for (const Case& c : cases) {
    TTestDataset ds(
        BuildImage({"Name s40", "Qty i"}, {{"b", "1"}, {"A", "2"}, {"c", "3"}, {"B", "4"}, {"a", "5"}}));
    ds.SetSortOptions(c.options);
    ds.SetIndexFieldNames("Name");
    ds.Open();
    ds.Append();
    // The descending case appends "B" rather than "b" so that both ordered cases put the new row
    // fourth.
    ds.FieldByName("Name")->SetAsString(c.options & vsoDescendSort ? "B" : "b");
    ds.FieldByName("Qty")->SetAsInteger(7);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), c.recNo) << int(c.options);
    EXPECT_EQ(ds.FieldByName("Qty")->AsInteger(), 7);
    // A record left last out of order ends the sorted order: a binary search would miss it.
    EXPECT_EQ(ds.ViewSorted(), (c.options & vsoInsertInOrder) != 0) << int(c.options);
    EXPECT_EQ(ds.Column("Qty"), c.qty) << int(c.options);
  }
}

// Editing Qty leaves the Name order intact, so the view stays sorted. Renaming the first record A2
// to "zz" drops the sorted flag and leaves the record in place. RebuildView re-sorts, which moves
// zz to the end at RecNo 6.
TEST_F(KeysTest, ChangingAKeyInAnEditEndsTheSortedOrder) {
  TTestDataset ds(Letters());
  ds.SetIndexFieldNames("Name");
  ds.Open();
  ds.Edit();
  ds.FieldByName("Qty")->SetAsInteger(50);
  ds.Post();
  EXPECT_TRUE(ds.ViewSorted());
  ds.Edit();
  ds.FieldByName("Name")->SetAsString("zz");
  ds.Post();
  EXPECT_FALSE(ds.ViewSorted());
  EXPECT_EQ(ds.RecNo(), 1);  // the record stays where it was
  EXPECT_FALSE(ds.CanBinarySearch("Name"));
  ds.RebuildView(false);
  EXPECT_TRUE(ds.ViewSorted());
  EXPECT_EQ(ds.RecNo(), 6);
}

// An index or sort change that fails part-way leaves a view that is either in
// the order it claims or not claimed sorted, so an exact search still finds
// every record; an index on a BLOB field stays set after its refusal.
TEST_F(KeysTest, AFailedIndexOrSortChangeClaimsNoOrderTheViewIsNotIn) {
  // BeforePost throws, so the pending Tag edit cannot be posted by the change that follows.
  const auto refusePost = [](TTestDataset& ds) {
    ds.BeforePost = [](TDataSet&) { throw EDatabaseError("refused"); };
    ds.Edit();
    ds.FieldByName("Tag")->SetAsString("t");
  };
  // Qty must be unique and 3 is already taken by code b, so posting this edit raises a key
  // violation.
  const auto duplicateKey = [](TTestDataset& ds) {
    ds.CheckKeyViolation = true;
    ds.UniqueFieldNames = "Qty";
    ds.Edit();
    ds.FieldByName("Qty")->SetAsInteger(3);
  };
  const struct {
    const char* name;
    const char* startIndex;
    std::function<void(TTestDataset&)> prepare;
    std::function<void(TTestDataset&)> change;  // raises error
    const char* error;
    const char* index;  // IndexFieldNames afterwards
  } cases[] = {
      {"a refused post before a new index", "Qty", refusePost,
       [](TTestDataset& ds) { ds.SetIndexFieldNames("Code"); }, "refused", "Qty"},
      {"a refused post before new sort options", "Qty", refusePost,
       [](TTestDataset& ds) { ds.SetSortOptions(vsoDescendSort); }, "refused", "Qty"},
      {"a duplicate key before a new index", "Qty", duplicateKey,
       [](TTestDataset& ds) { ds.SetIndexFieldNames("Code"); }, "Error saving record: Key violation", "Qty"},
      {"a duplicate key before new sort options", "Code", duplicateKey,
       [](TTestDataset& ds) { ds.SetSortOptions(vsoDescendSort); }, "Error saving record: Key violation", "Code"},
      {"an index naming a BLOB field", "Code", [](TTestDataset&) {},
       [](TTestDataset& ds) { ds.SetIndexFieldNames("Qty;Notes"); }, "There are calc or BLOB fields in list of key fields",
       "Qty;Notes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDataset ds(BuildImage({"Code 9", "Qty i", "Tag 5", "Notes m"},
                               {{"e", "0"}, {"a", "1"}, {"d", "2"}, {"b", "3"}, {"c", "4"}}));
    // After Open the cursor is on the first record of the start index, and that record is the one
    // edited in prepare.
    ds.SetIndexFieldNames(c.startIndex);
    ds.Open();
    c.prepare(ds);
    // Each index or option change first tries to post the pending edit, and that post fails. The
    // BLOB case fails while building the key instead.
    EXPECT_EQ(ErrorOf([&] { c.change(ds); }), c.error);
    // A failed post leaves the dataset in edit state. Cancelling it first lets Locate move the
    // cursor.
    if (ds.State() != dsBrowse) ds.Cancel();
    EXPECT_EQ(ds.IndexFieldNames(), c.index);
    // Code by Qty: Qty 0 is e, 1 is a, 2 is d, 3 is b and 4 is c. Locating every record by each
    // field shows none is lost in a view wrongly marked sorted.
    const std::string codes = "eadbc";
    for (int qty = 0; qty < 5; ++qty) {
      const std::string code(1, codes[static_cast<size_t>(qty)]);
      EXPECT_TRUE(ds.Locate("Code", code.c_str(), {})) << code;
      EXPECT_EQ(ds.FieldByName("Qty")->AsInteger(), qty) << code;
      EXPECT_TRUE(ds.Locate("Qty", qty, {})) << qty;
      EXPECT_EQ(ds.FieldByName("Code")->AsString(), code) << qty;
    }
  }
}

// As plain text, "100" sorts between "10" and "9". Right-justified short texts order by length
// first, giving 9,10,100.
TEST_F(KeysTest, ShortTextsShownRightJustifiedOrderByLengthFirst) {
  TTestDataset ds(BuildImage({"Num 5"}, {{"10"}, {"9"}, {"100"}}));
  ds.Open();
  ds.SetIndexFieldNames("Num");
  EXPECT_EQ(ds.Column("Num"), "10,100,9");
  ds.FieldByName("Num")->SetAlignment(taRightJustify);
  // The index is cleared and set again so the view is rebuilt while right alignment is in force.
  ds.SetIndexFieldNames("");
  ds.SetIndexFieldNames("Num");
  EXPECT_EQ(ds.Column("Num"), "9,10,100");
}

// With the dataset closed, the error text is the framework's, not the engine's.
TEST_F(KeysTest, FieldValuesTextJoinsValuesWithTabs) {
  TTestDataset ds(FourPeople());
  EXPECT_EQ(ErrorOf([&] { TKerbaDataset::FieldValuesText(ds, "Name"); }),
            "Cannot perform this operation on a closed dataset");
  ds.Open();
  // Each value is followed by a tab, including the last one, and an empty list gives empty text.
  EXPECT_EQ(TKerbaDataset::FieldValuesText(ds, "Name;Qty"), "Smith\t10\t");
  EXPECT_EQ(TKerbaDataset::FieldValuesText(ds, ""), "");
  EXPECT_EQ(ErrorOf([&] { TKerbaDataset::FieldValuesText(ds, "Name;Nope"); }), "Field 'Nope' not found");
}

}  // namespace
}  // namespace kerba::test
