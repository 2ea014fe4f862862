// The Filter text on a dataset: parsing, the filtered view, and its errors.
#include <string>

#include "dataset/DatasetFixture.h"
#include "framework/DB.h"
#include "query/KerbaQueryErrors.h"

namespace kerba::test {
namespace {

class FilterTest : public DatasetTest {};

TEST_F(FilterTest, TheFilterTextChoosesTheRecordsOfTheView) {
  TTestDataset ds(FourPeople());
  ds.Open();
  const struct {
    const char* filter;
    const char* names;
  } cases[] = {
      {"Name = 'Smith'", "Smith"},
      {"Name = 'smith'", ""},
      {"Name LIKE 'smith'", "Smith"},
      {"Qty >= 10 and Qty < 30", "Smith,Clark"},
      {"Born = NULL", "adams"},
      {"Born > '01.01.1975'", "Smith,Clark"},
      {"Flag = TRUE", "Smith,Clark"},
      {"Price > 5", "Brown"},
      {"Code LIKE '_3'", "Brown"},
      {"Photo LIKE 'Not Found'", "Smith,adams,Brown,Clark"},
      {"Notes like '%ONE'", "Smith"},
      {"Qty > ID", "Smith,Brown,Clark"},
      {"", "Smith,adams,Brown,Clark"},
  };
  ds.SetFiltered(true);
  for (const auto& c : cases) {
    ds.SetFilter(c.filter);
    EXPECT_EQ(ds.Column("Name"), c.names) << c.filter;
  }
  ds.SetFilter("Name = 'smith'");
  ds.SetFilterOptions(TFilterOptions{foCaseInsensitive});
  ds.Refresh();
  EXPECT_EQ(ds.Column("Name"), "Smith");
}

TEST_F(FilterTest, TextAndHandlerApplyTogetherAndFilteredMovesToTheFirstRecord) {
  TTestDataset ds(FourPeople());
  ds.SetFilter("Qty > 5");
  ds.OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName("Name")->AsString() != "Brown"; };
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 4);  // not filtered yet
  ds.Last();
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smith");
  EXPECT_EQ(ds.Column("Name"), "Smith,Clark");
  // A filtered view keeps its filter when the order changes.
  ds.SetIndexFieldNames("Qty");
  EXPECT_EQ(ds.Column("Name"), "Smith,Clark");
  ds.SetFiltered(false);
  EXPECT_EQ(ds.RecordCount(), 4);
}

// Number and LIKE conditions are tested over copies of their fields; each
// rebuild of the view must still see the records as they are now.
TEST_F(FilterTest, EveryRebuildSeesEditsDeletionsAndNewRecords) {
  TTestDataset ds(FourPeople());
  ds.Open();
  const char* const filter = "Qty > 5 and Name LIKE '%a%'";
  ds.SetFilter(filter);
  ds.SetFiltered(true);
  EXPECT_EQ(ds.Column("Name"), "Clark");
  ds.SetFiltered(false);
  ds.First();
  ds.Next();  // adams
  ds.Edit();
  ds.FieldByName("Qty")->SetAsInteger(40);
  ds.Post();
  ds.SetFiltered(true);
  EXPECT_EQ(ds.Column("Name"), "adams,Clark");
  ds.Last();
  ds.Delete();
  ds.SetFilter(filter);
  EXPECT_EQ(ds.Column("Name"), "adams");
  ds.Append();
  ds.FieldByName("Name")->SetAsString("Zara");
  ds.FieldByName("Qty")->SetAsInteger(50);
  ds.Post();
  ds.SetFilter(filter);
  EXPECT_EQ(ds.Column("Name"), "adams,Zara");
  // The handler still decides after the text, and a cancelled change is seen.
  ds.OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName("Name")->AsString() != "Zara"; };
  ds.SetFilter(filter);
  EXPECT_EQ(ds.Column("Name"), "adams");
  ds.OnFilterRecord = nullptr;
  ds.CancelChanges();
  ds.SetFilter(filter);
  EXPECT_EQ(ds.Column("Name"), "Clark");
}

// The names FindFirst and FindNext reach with the Filter text, record by
// record, without making it the view's.
std::string FoundOneByOne(TTestDataset& ds, const std::string& filter) {
  ds.SetFiltered(false);
  ds.SetFilter(filter);
  std::string names;
  for (bool more = ds.FindFirst(); more; more = ds.FindNext())
    names += (names.empty() ? "" : ",") + ds.FieldByName("Name")->AsString();
  return names;
}

// A handler that tries to change the records it filters leaves the records,
// the count of changes and the filter's column copies as they were: the
// view a filter makes over the copies and the records FindFirst and FindNext
// test one by one stay the same set.
TEST_F(FilterTest, AHandlerThatWritesChangesNeitherRecordsNorCopies) {
  TTestDataset ds(PeopleImage({{"", "n0", "", "0"}, {"", "n1", "", "1"}, {"", "n2", "", "2"}, {"", "n3", "", "3"}}));
  ds.Open();
  ds.SetFilter("Qty >= 2");
  ds.SetFiltered(true);
  EXPECT_EQ(ds.Column("Name"), "n2,n3");
  ds.OnFilterRecord = [](TDataSet& d, bool&) { d.FieldByName("Qty")->SetAsInteger(10); };
  EXPECT_EQ(ErrorOf([&] { ds.SetFilter("Qty >= 1"); }), "Records cannot be changed while they are being filtered");
  EXPECT_EQ(ds.Filter(), "Qty >= 2");
  EXPECT_EQ(ds.Column("Name"), "n2,n3");
  ds.OnFilterRecord = nullptr;
  EXPECT_EQ(ds.ChangeCount(), 0);
  for (const char* filter : {"Qty = 10", "Qty >= 2", "Qty < 3", "Name LIKE 'n%' and Qty <> 1"}) {
    SCOPED_TRACE(filter);
    const std::string oneByOne = FoundOneByOne(ds, filter);
    ds.SetFiltered(true);
    EXPECT_EQ(ds.Column("Name"), oneByOne);
  }
  EXPECT_EQ(FoundOneByOne(ds, "Qty = 10"), "");
  EXPECT_EQ(FoundOneByOne(ds, "Qty >= 0"), "n0,n1,n2,n3");
}

TEST_F(FilterTest, AFilterThatDoesNotParseChangesNothing) {
  TTestDataset ds(FourPeople());
  ds.SetName("People");
  ds.Open();
  ds.SetFilter("Qty > 5");
  ds.SetFiltered(true);
  ds.Next();
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"Name = 'Smith", "Unmatched quote"},
      {"N!ame = 1", "Invalid symbol in parameter/identificator/reserved word"},
      {"$x = 1", "Parameter $x is not valid identifier"},
      {"Name LIKE('x')", "Unsupported function LIKE in query"},
      {"COUNT(*)", "Symbol * is not supported in aggregate function argument"},
      {"(A = 1", "Unmatched parentheses"},
      {"Qty = 1 OR Qty = 2", "Error in comparison expression"},
  };
  for (const auto& c : cases) {
    // A database error without the dataset's name.
    try {
      ds.SetFilter(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message, c.error) << c.text;
    }
    EXPECT_EQ(ds.Filter(), "Qty > 5");
    ASSERT_NE(ds.FilterConditions(), nullptr);
    EXPECT_EQ(ds.FilterConditions()->size(), 1u);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Brown");
  }
  // The dataset goes on working with its previous filter.
  ds.SetIndexFieldNames("Name");
  EXPECT_EQ(ds.Column("Name"), "Brown,Clark,Smith");
  EXPECT_TRUE(ds.FindLast());
  EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Smith");
  ds.SetFilter("");
  EXPECT_EQ(ds.FilterConditions(), nullptr);
  EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(FilterTest, PreparationAndTestErrorsNameTheDataset) {
  TTestDataset ds(FourPeople());
  ds.SetName("People");
  // Parsed at once on a closed dataset; the fields are checked when the view is built.
  ds.SetFilter("Missing = 1");
  ds.SetFiltered(true);
  EXPECT_EQ(ErrorOf([&] { ds.Open(); }), "People: Field Missing is not found");
  EXPECT_FALSE(ds.Active());
  ds.SetFilter("Qty = Missing");
  EXPECT_EQ(ErrorOf([&] { ds.Open(); }), "People: Field Missing is not found");
  ds.SetFilter("Qty = 20");
  ds.Open();
  EXPECT_EQ(ds.Column("Name"), "Clark");

  EXPECT_THROW(ds.SetFilter("Price > Qty"), EDatabaseError);
  EXPECT_EQ(ErrorOf([&] { ds.SetFilter("Price > Qty"); }), "People: Types of compared fields are not equal");

  // A mask with too many stars is a general error, not a database error.
  std::string stars;
  for (int i = 0; i < 31; ++i) stars += "%a";
  ds.SetFiltered(false);
  ds.SetFilter("Name LIKE '" + stars + "'");
  try {
    ds.FindFirst();
    ADD_FAILURE() << "accepted";
  } catch (const EDatabaseError&) {
    ADD_FAILURE() << "a database error";
  } catch (const EKerbaMaskError& e) {
    EXPECT_EQ(e.Message, "'" + stars + "' is an invalid mask at (62)");
  }
  ds.SetFilter("");
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_TRUE(ds.FindLast());
}

TEST_F(FilterTest, ValueToTextOfTheStoreRecords) {
  TTestDataset ds(FourPeople());
  ds.Open();
  const TKerbaCursor& store = *ds.Store();
  const TKerbaRecord* smith = store.RecordAt(0);
  const TKerbaRecord* adams = store.RecordAt(1);
  EXPECT_EQ(ds.ValueToText(*store.FindField("Born"), smith), "01.02.1990");
  EXPECT_EQ(ds.ValueToText(*store.FindField("Born"), adams), "");
  EXPECT_EQ(ds.ValueToText(*store.FindField("Price"), smith), "2.5");
  EXPECT_EQ(ds.ValueToText(*store.FindField("Flag"), adams), "No");
  EXPECT_EQ(ds.ValueToText(*store.FindField("Photo"), smith), "Not Found");
  EXPECT_EQ(ds.ValueToText(*store.FindField("Name"), nullptr), "");
}

}  // namespace
}  // namespace kerba::test
