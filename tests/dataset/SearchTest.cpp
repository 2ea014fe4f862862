// Locate, Lookup and the find operations over a dataset's view.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dataset/DatasetFixture.h"
#include "dataset/ViewKeyCache.h"
#include "framework/DB.h"

namespace kerba::test {
namespace {

class SearchTest : public DatasetTest {
 protected:
  // Names that differ only in case, a duplicate Qty, and a Smithers.
  static std::vector<uint8_t> Smiths() {
    return PeopleImage({
        {"", "SMITH", "S1", "10", "01.02.1990", "2.5", "T", "", ""},
        {"", "smith", "S2", "20", "02.02.1990", "", "", "", ""},
        {"", "Smith", "S3", "20", "03.02.1990", "", "", "", ""},
        {"", "Smithers", "S4", "40", "", "", "", "", ""},
        {"", "Brown", "B5", "50", "", "", "", "", ""},
    });
  }

  // Records the scroll events of a dataset as "b" and "a".
  static void RecordScrolls(TDataSet& ds, std::string& events) {
    ds.BeforeScroll = [&events](TDataSet&) { events += 'b'; };
    ds.AfterScroll = [&events](TDataSet&) { events += 'a'; };
  }
};

std::string NameOf(TDataSet& ds) { return ds.FieldByName("Name")->AsString(); }

TEST_F(SearchTest, LocateFindsExactlyOrWithItsOptions) {
  TTestDataset ds(Smiths());
  ds.SetIndexFieldNames("Name");
  ds.Open();
  ASSERT_TRUE(ds.CanBinarySearch("Name"));
  const struct {
    const char* key;
    TLocateOptions options;
    const char* found;  // nullptr: not found
  } cases[] = {
      {"smith", {}, "smith"},
      {"Smith", {}, "Smith"},
      {"smITh", {}, nullptr},
      {"Smi", {}, nullptr},
      {"smITh", {loCaseInsensitive}, "SMITH"},  // view order: SMITH, Smith, Smithers, smith
      {"Sm", {loPartialKey}, "Smith"},
      {"sm", {loPartialKey}, "smith"},
      {"sm", {loCaseInsensitive, loPartialKey}, "SMITH"},
      {"smithers", {loCaseInsensitive}, "Smithers"},
      {"Smithersson", {loPartialKey}, nullptr},
  };
  for (const auto& c : cases) {
    ds.First();
    const bool found = ds.Locate("Name", c.key, c.options);
    EXPECT_EQ(found, c.found != nullptr) << c.key;
    if (found) {
      EXPECT_EQ(NameOf(ds), c.found) << c.key;
    }
  }
}

TEST_F(SearchTest, LocateOnOtherKindsAndSeveralKeys) {
  TTestDataset ds(Smiths());
  ds.Open();
  // Options do nothing to a number; duplicates give the first in view order.
  EXPECT_TRUE(ds.Locate("Qty", 20, {}));
  EXPECT_EQ(NameOf(ds), "smith");
  EXPECT_FALSE(ds.Locate("Qty", 2, {loPartialKey}));
  EXPECT_TRUE(ds.Locate("Qty", "20", {loPartialKey, loCaseInsensitive}));
  EXPECT_EQ(NameOf(ds), "smith");
  // Several keys; a shorter array searches the missing keys as empty values.
  EXPECT_TRUE(ds.Locate("Qty;Name", VarArrayOf({20, "Smith"}), {}));
  EXPECT_EQ(NameOf(ds), "Smith");
  EXPECT_TRUE(ds.Locate("Qty;Name", VarArrayOf({20, "smith"}), {loCaseInsensitive}));
  EXPECT_EQ(NameOf(ds), "smith");
  EXPECT_TRUE(ds.Locate("Qty;Born", VarArrayOf({40}), {}));  // Smithers has no Born
  EXPECT_EQ(NameOf(ds), "Smithers");
  EXPECT_FALSE(ds.Locate("Qty;Born", VarArrayOf({20}), {}));
  // Dates, from text or from a date value, and a text key on a SmallStr.
  EXPECT_TRUE(ds.Locate("Born", "03.02.1990", {}));
  EXPECT_EQ(NameOf(ds), "Smith");
  const TVariant born = ds.FieldByName("Born")->Value();
  ds.First();
  EXPECT_TRUE(ds.Locate("Born", born, {}));
  EXPECT_EQ(NameOf(ds), "Smith");
  EXPECT_TRUE(ds.Locate("Code", "s4", {loCaseInsensitive}));
  EXPECT_EQ(NameOf(ds), "Smithers");
  EXPECT_TRUE(ds.Locate("Price", 2.5, {}));
  EXPECT_EQ(NameOf(ds), "SMITH");
}

TEST_F(SearchTest, LocateThatFindsNothingStaysAndInitialisesNoKeyForNothing) {
  TTestDataset ds(Smiths());
  ds.Open();
  ds.Next();
  std::string events;
  RecordScrolls(ds, events);
  EXPECT_FALSE(ds.Locate("Name", "Jones", {}));
  EXPECT_EQ(NameOf(ds), "smith");
  EXPECT_EQ(events, "b");
  EXPECT_TRUE(ds.Locate("Name", "Brown", {}));
  EXPECT_EQ(events, "bba");

  EXPECT_TRUE(ds.KeyBuffer(kbSearch)->Fields.size() == 1);
  ds.InitKeyBuffer(kbSearch);
  EXPECT_FALSE(ds.Locate("Name", TVariant::Null(), {}));
  EXPECT_FALSE(ds.Locate("Name", TVariant(), {loCaseInsensitive}));
  EXPECT_FALSE(ds.Locate("", "Brown", {}));
  EXPECT_TRUE(ds.KeyBuffer(kbSearch)->Fields.empty());
  EXPECT_EQ(NameOf(ds), "Brown");

  TTestDataset empty(PeopleImage({}));
  empty.Open();
  EXPECT_FALSE(empty.Locate("Nothing", "x", {}));  // an empty view looks at no name
}

TEST_F(SearchTest, SearchErrorsLeaveTheDatasetAsItWas) {
  TTestDataset ds(Smiths());
  ds.SetName("People");
  EXPECT_EQ(ErrorOf([&] { ds.Locate("Name", "x", {}); }), "People: Cannot perform this operation on a closed dataset");
  EXPECT_EQ(ErrorOf([&] { ds.Lookup("Name", "x", "Qty"); }), "People: Cannot perform this operation on a closed dataset");
  ds.Open();
  ds.Last();
  EXPECT_EQ(ErrorOf([&] { ds.Locate("Missing", "x", {}); }), "People: Field 'Missing' not found");
  EXPECT_EQ(ErrorOf([&] { ds.Locate("Photo", "x", {}); }), "People: There are calc or BLOB fields in list of key fields");
  // A text field's value that does not convert to the key's type: the
  // framework's conversion error, and the filter state is left.
  EXPECT_THROW(ds.Locate("Name", 5, {loCaseInsensitive}), EVariantError);
  EXPECT_EQ(ds.State(), dsBrowse);
  // A key that cannot become a text, without options and in Lookup.
  const TVariant nested = VarArrayOf({VarArrayOf({1})});
  EXPECT_THROW(ds.Locate("Qty", nested, {}), EVariantError);
  EXPECT_THROW(ds.Lookup("Qty", nested, "Name"), EVariantError);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(NameOf(ds), "Brown");
  ds.Prior();
  EXPECT_EQ(NameOf(ds), "Smithers");
  // A key that does not convert to its field's kind searches the empty value.
  EXPECT_FALSE(ds.Locate("Qty", "many", {}));
}

// Many searches of a large sorted view are served from a copy of its keys;
// the answers must stay those of the view itself while it changes.
TEST_F(SearchTest, RepeatedSearchesAgreeWithTheViewAsItChanges) {
  std::vector<TRow> rows;
  for (int i = 0; i < 300; ++i) {
    std::string name = "name" + std::to_string(1000 + (i * 7) % 300);
    rows.push_back({"", name, "", std::to_string(i * 2), "", "", "", "", ""});
  }
  TTestDataset ds(PeopleImage(rows));
  ds.SetSortOptions(vsoInsertInOrder);
  ds.SetIndexFieldNames("Qty");
  ds.Open();
  // Every key, against the scan that options force (they change nothing for a number).
  const auto check = [&](const char* when) {
    for (int qty = -1; qty <= 602; ++qty) {
      const bool scanned = ds.Locate("Qty", qty, {loPartialKey});
      const int scannedRecNo = scanned ? ds.RecNo() : -1;
      ASSERT_EQ(ds.Locate("Qty", qty, {}), scanned) << when << ": " << qty;
      if (scanned) {
        ASSERT_EQ(ds.RecNo(), scannedRecNo) << when << ": " << qty;
      }
    }
  };
  check("first searches");
  check("searches of an unchanged view");
  for (size_t i = 0; i < TViewKeyCache::kHashAfter; ++i) ds.Locate("Qty", 40, {});
  check("a view searched many times");
  ASSERT_TRUE(ds.Locate("Qty", 100, {}));
  ds.Edit();
  ds.FieldByName("Qty")->SetAsInteger(101);  // still in order
  ds.Post();
  check("after an edit");
  ds.Append();
  ds.FieldByName("Qty")->SetAsInteger(51);
  ds.Post();
  ds.Append();
  ds.FieldByName("Qty")->SetAsInteger(51);
  ds.Post();
  check("after appends");
  ASSERT_TRUE(ds.Locate("Qty", 50, {}));
  EXPECT_EQ(NameOf(ds), "name1175");
  ds.Delete();
  check("after a delete");
  ds.SetIndexFieldNames("Name");
  for (int i = 0; i < 40; ++i) {
    const std::string name = "name" + std::to_string(1000 + i * 7);
    if (name == "name1175") {
      EXPECT_FALSE(ds.Locate("Name", name, {}));  // deleted above
      continue;
    }
    ASSERT_TRUE(ds.Locate("Name", name, {})) << name;
    EXPECT_EQ(NameOf(ds), name);
    EXPECT_FALSE(ds.Locate("Name", name + "x", {}));
    EXPECT_FALSE(ds.Locate("Name", name.substr(0, 6), {}));
  }
}

// Names that share their first eight bytes and keys that repeat: the copy of
// the keys ties on them, and the records must decide, before and after the
// view changes. A name alone with its first eight bytes is decided by that
// one record: keys that share those bytes and differ later find nothing.
TEST_F(SearchTest, SearchesOfRepeatedTextKeysWithACommonStartAgreeWithTheView) {
  std::vector<TRow> rows;
  for (int i = 0; i < 400; ++i) {
    const std::string name = std::string(i % 4 == 0 ? "short" : "catalogue-") + std::to_string((i * 13) % 97);
    rows.push_back({"", name, "", std::to_string(i / 3), "", "", "", "", ""});
  }
  for (const char* name : {"alpha-long-name", "bravo-long-name", "zulu"})
    rows.push_back({"", name, "", "30", "", "", "", "", ""});
  TTestDataset ds(PeopleImage(rows));
  ds.SetIndexFieldNames("Name");
  ds.Open();
  const auto check = [&](const char* when) {
    std::vector<std::string> names;
    const std::string column = ds.Column("Name");
    for (size_t start = 0; start <= column.size();) {
      const size_t comma = std::min(column.find(',', start), column.size());
      names.push_back(column.substr(start, comma - start));
      start = comma + 1;
    }
    std::vector<std::string> keys = names;
    for (const char* other : {"catalogue-", "catalogue-1000", "short", "shor", "", "zzz", "alpha-lo", "alpha-long-nam",
                              "alpha-long-namex", "bravo-long-nama", "zulu\x01"})
      keys.push_back(other);
    for (int round = 0; round < 2; ++round) {
      for (const std::string& key : keys) {
        const auto first = std::find(names.begin(), names.end(), key);
        const bool found = ds.Locate("Name", key, {});
        ASSERT_EQ(found, first != names.end()) << when << ": '" << key << "'";
        if (found) {
          ASSERT_EQ(ds.RecNo(), first - names.begin() + 1) << when << ": '" << key << "'";
        }
      }
    }
  };
  check("a fresh view");
  // A view searched this often is answered from a hash of its keys' runs.
  for (size_t i = 0; i < TViewKeyCache::kHashAfter; ++i) ds.Locate("Name", "catalogue-1", {});
  check("a view searched many times");
  ASSERT_TRUE(ds.Locate("Name", "catalogue-5", {}));
  ds.Delete();
  check("after a delete");
  ds.SetFilter("Qty > 20");
  ds.SetFiltered(true);
  check("filtered");
}

// A short text shown right-justified orders by length first; switching the
// field's alignment changes how its values order. Searches after a switch,
// cold or after the view was searched often enough to get a copy of its keys,
// find every value that a scan finds, at the record the scan finds.
TEST_F(SearchTest, SearchesAfterAnAlignmentSwitchFindWhatAScanFinds) {
  const char* const codes[] = {"100", "9", "11", "2", "10"};
  for (const TAlignment from : {taRightJustify, taLeftJustify}) {
    for (const int earlier : {0, 20}) {
      SCOPED_TRACE(std::string(from == taRightJustify ? "right to left" : "left to right") + ", " +
                   std::to_string(earlier) + " searches before");
      TTestDataset ds(PeopleImage({{"", "a", "100"}, {"", "b", "9"}, {"", "c", "11"}, {"", "d", "2"}, {"", "e", "10"}}));
      ds.Open();
      ds.FieldByName("Code")->SetAlignment(from);
      ds.SetIndexFieldNames("Code");
      for (int i = 0; i < earlier; ++i) ds.Locate("Code", codes[i % 5], {});
      ds.FieldByName("Code")->SetAlignment(from == taRightJustify ? taLeftJustify : taRightJustify);
      for (int round = 0; round < 8; ++round) {
        for (const char* code : codes) {
          ASSERT_TRUE(ds.Locate("Code", code, {loPartialKey})) << code;  // a scan
          const std::string name = NameOf(ds);
          ds.First();
          ASSERT_TRUE(ds.Locate("Code", code, {})) << "round " << round << ": " << code;
          EXPECT_EQ(NameOf(ds), name) << code;
          EXPECT_EQ(ds.Lookup("Code", code, "Name").AsString(), name) << code;
        }
      }
    }
  }
}

// An empty key text finds a text field that is empty in either form: blank
// (no value) and a text stored with length 0, whichever comes first in view
// order, with and without options, before and after the view's keys are
// copied for repeated searches; a null key finds only the blank field.
TEST_F(SearchTest, AnEmptyTextFindsABlankOrALengthZeroText) {
  TTestDataset ds(PeopleImage({{"", "x", "A"}, {"", "", "B"}, {"", "", "C"}, {"", "y", "D"}}));
  ds.Open();
  // As the reader keeps a String stored with length 0: a text, not a missing value.
  uint8_t* slot = ds.Store()->RecordAt(2)->Data + ds.Store()->FindField("Name")->Offset;
  SetSlotPointer(slot, AllocateBlock(1));
  const auto codeOf = [&] { return ds.FieldByName("Code")->AsString(); };
  const struct {
    const char* index;
    TKerbaSortOptions options;
    const char* first;  // the first empty Name in view order
  } views[] = {
      {"", 0, "B"},
      {"Name", 0, "B"},  // blank before length 0
      {"Name", vsoDescendSort, "C"},
      {"Name;Code", vsoDescendSort, "C"},
  };
  for (const auto& view : views) {
    SCOPED_TRACE(std::string(view.index) + (view.options != 0 ? " descending" : ""));
    ds.SetSortOptions(view.options);
    ds.SetIndexFieldNames(view.index);
    for (int round = 0; round < 40; ++round) {
      for (const TLocateOptions options :
           {TLocateOptions{}, TLocateOptions{loCaseInsensitive}, TLocateOptions{loPartialKey, loCaseInsensitive}}) {
        const bool partial = options.Contains(loPartialKey);
        ds.Last();
        ASSERT_TRUE(ds.Locate("Name", "", options)) << round;
        // A partial empty key is a start every text has.
        if (partial) {
          EXPECT_EQ(ds.RecNo(), 1) << round;
        } else {
          EXPECT_EQ(codeOf(), view.first) << round;
        }
      }
      EXPECT_EQ(ds.Lookup("Name", "", "Code").AsString(), view.first);
      EXPECT_EQ(ds.Lookup("Name;Code", VarArrayOf({"", "C"}), "Code").AsString(), "C");
      EXPECT_EQ(ds.Lookup("Name;Code", VarArrayOf({"", "B"}), "Code").AsString(), "B");
      EXPECT_TRUE(ds.Lookup("Name;Code", VarArrayOf({"", "A"}), "Code").IsNull());
      EXPECT_EQ(ds.Lookup("Name", VarArrayOf({TVariant::Null()}), "Code").AsString(), "B");
      EXPECT_EQ(ds.Lookup("Name", "y", "Code").AsString(), "D");
    }
  }
}

TEST_F(SearchTest, LookupReturnsValuesWithoutMoving) {
  TTestDataset ds(Smiths());
  auto calc = std::make_unique<TIntegerField>();
  calc->SetFieldName("Twice");
  calc->SetFieldKind(fkCalculated);
  ds.Fields().Add(std::move(calc));
  for (const char* name : {"Name", "Qty", "Code"}) {
    std::unique_ptr<TField> field = CreateFieldOfType(std::string(name) == "Qty" ? ftInteger : ftString);
    field->SetFieldName(name);
    if (std::string(name) != "Qty") field->SetSize(std::string(name) == "Name" ? 40 : 9);
    ds.Fields().Add(std::move(field));
  }
  ds.OnCalcFields = [](TDataSet& d) { d.FieldByName("Twice")->SetAsInteger(d.FieldByName("Qty")->AsInteger() * 2); };
  ds.Open();
  ds.Next();
  std::string events;
  RecordScrolls(ds, events);

  EXPECT_EQ(ds.Lookup("Name", "Smithers", "Qty").AsInteger(), 40);
  const TVariant both = ds.Lookup("Name", "Brown", "Code;Twice");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(both[0].AsString(), "B5");
  EXPECT_EQ(both[1].AsInteger(), 100);
  EXPECT_TRUE(ds.Lookup("Name", "Jones", "Qty").IsNull());
  EXPECT_TRUE(ds.Lookup("Name", "smITh", "Qty").IsNull());  // always exact
  // A failure while the found record is read leaves the calculation state too.
  EXPECT_EQ(ErrorOf([&] { ds.Lookup("Name", "Brown", "Missing"); }), "Field 'Missing' not found");
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(events, "");
  EXPECT_EQ(NameOf(ds), "smith");
  EXPECT_EQ(ds.FieldByName("Twice")->AsInteger(), 40);
  EXPECT_EQ(ds.RecNo(), 2);
  ds.Next();
  EXPECT_EQ(NameOf(ds), "Smith");
}

TEST_F(SearchTest, FindOperationsFollowTheFilterTextWhetherFilteredOrNot) {
  TTestDataset ds(FourPeople());  // Qty: Smith 10, adams 0, Brown 30, Clark 20
  ds.Open();
  // No filter at all: plain moves.
  EXPECT_TRUE(ds.FindLast());
  EXPECT_EQ(NameOf(ds), "Clark");
  EXPECT_TRUE(ds.FindPrior());
  EXPECT_EQ(NameOf(ds), "Brown");

  ds.SetFilter("Qty > 15");
  int findHandler = 0;
  ds.OnFindRecord = [&](TDataSet&, bool&) { ++findHandler; };
  EXPECT_TRUE(ds.FindFirst());
  EXPECT_EQ(NameOf(ds), "Brown");
  EXPECT_TRUE(ds.Found());
  EXPECT_TRUE(ds.FindNext());
  EXPECT_EQ(NameOf(ds), "Clark");
  std::string events;
  RecordScrolls(ds, events);
  EXPECT_FALSE(ds.FindNext());
  EXPECT_FALSE(ds.Found());
  EXPECT_EQ(NameOf(ds), "Clark");
  EXPECT_EQ(events, "b");
  EXPECT_TRUE(ds.FindPrior());
  EXPECT_EQ(NameOf(ds), "Brown");
  EXPECT_FALSE(ds.FindPrior());
  EXPECT_EQ(ds.RecordCount(), 4);  // the view is not filtered

  ds.OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName("Name")->AsString() != "Clark"; };
  EXPECT_TRUE(ds.FindLast());
  EXPECT_EQ(NameOf(ds), "Brown");
  EXPECT_EQ(findHandler, 0);

  // Filtered: the view holds only passing records.
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_TRUE(ds.FindFirst());
  EXPECT_TRUE(ds.FindLast());
  EXPECT_FALSE(ds.FindNext());
  ds.SetFilter("Qty > 100");
  EXPECT_FALSE(ds.FindFirst());

  ds.SetFiltered(false);
  ds.SetFilter("Missing > 1");
  EXPECT_EQ(ErrorOf([&] { ds.FindFirst(); }), "Field Missing is not found");
  EXPECT_EQ(ds.State(), dsBrowse);
}

}  // namespace
}  // namespace kerba::test
