// Calculated and lookup fields: their place in the record buffer, the
// calc-fields state in which OnCalcFields runs, recalculation while editing,
// and binding persistent fields to the field definitions.
#include <gtest/gtest.h>

#include "Fixture.h"

namespace kerba::test {
namespace {

class CalcFieldsTest : public FrameworkTest {
 protected:
  // People with persistent fields: ID, Qty and the calculated Twice and Label.
  void SetUp() override {
    FrameworkTest::SetUp();
    ds_ = People(3);
    ds_->Fields().Add(Field<TIntegerField>("ID"));
    ds_->Fields().Add(Field<TSmallintField>("Qty"));
    twice_ = ds_->Fields().Add(Field<TIntegerField>("Twice", fkCalculated));
    label_ = ds_->Fields().Add(Field<TStringField>("Label", fkCalculated));
    ds_->OnCalcFields = [this](TDataSet& d) {
      states_.push_back(d.State());
      recNos_.push_back(d.RecNo());
      if (!d.FieldByName("Qty")->IsNull()) twice_->SetAsInteger(d.FieldByName("Qty")->AsInteger() * 2);
      label_->SetAsString("#" + d.FieldByName("ID")->AsString());
    };
  }
  template <typename T>
  static std::unique_ptr<TField> Field(const char* name, TFieldKind kind = fkData) {
    auto f = std::make_unique<T>();
    f->SetFieldName(name);
    f->SetFieldKind(kind);
    return f;
  }

  std::unique_ptr<TMemDataSet> ds_;
  TField* twice_ = nullptr;
  TField* label_ = nullptr;
  std::vector<TDataSetState> states_;
  std::vector<int> recNos_;
};

TEST_F(CalcFieldsTest, BindingPlacesCalculatedFieldsInTheCalcArea) {
  ds_->Open();
  EXPECT_FALSE(ds_->DefaultFields());
  EXPECT_EQ(ds_->FieldCount(), 4);  // no field for Name: persistent fields are all there is
  EXPECT_EQ(ds_->FieldByName("ID")->FieldNo(), 1);
  EXPECT_EQ(ds_->FieldByName("Qty")->FieldNo(), 3);
  EXPECT_EQ(twice_->FieldNo(), -1);
  EXPECT_EQ(twice_->Offset(), 0);
  EXPECT_EQ(label_->Offset(), 5);  // has-a-value byte and 4 bytes of Twice
  EXPECT_EQ(ds_->CalcFieldsSize(), 5 + 22);  // Label: 20 characters, terminator, flag
  ds_->Close();
  EXPECT_EQ(ds_->FieldCount(), 4);  // persistent fields survive closing
  EXPECT_EQ(twice_->FieldNo(), 0);
}

TEST_F(CalcFieldsTest, FetchedRecordsAreCalculatedInCalcState) {
  ds_->Open();
  std::vector<int> twice;
  std::vector<std::string> labels;
  for (; !ds_->Eof(); ds_->Next()) {
    twice.push_back(twice_->AsInteger());
    labels.push_back(label_->AsString());
  }
  EXPECT_EQ(twice, (std::vector<int>{20, 40, 60}));
  EXPECT_EQ(labels, (std::vector<std::string>{"#1", "#2", "#3"}));
  for (TDataSetState s : states_) EXPECT_EQ(s, dsCalcFields);
  // While calculating, RecNo is that of the record being calculated.
  EXPECT_EQ(recNos_, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ds_->State(), dsBrowse);
}

TEST_F(CalcFieldsTest, EditingRecalculatesWhenADataFieldChanges) {
  ds_->Open();
  ds_->Edit();
  states_.clear();
  ds_->FieldByName("Qty")->SetAsInteger(7);
  EXPECT_EQ(twice_->AsInteger(), 14);
  ASSERT_FALSE(states_.empty());
  EXPECT_EQ(states_.back(), dsCalcFields);  // recalculation runs in the calc-fields state too
  EXPECT_EQ(ds_->State(), dsEdit);
  ds_->AutoCalcFields = false;
  ds_->FieldByName("Qty")->SetAsInteger(8);
  EXPECT_EQ(twice_->AsInteger(), 14);
  ds_->Post();
  EXPECT_EQ(twice_->AsInteger(), 16);  // the posted record is fetched and calculated again
}

TEST_F(CalcFieldsTest, NewRecordStartsWithoutCalculatedValues) {
  ds_->Open();
  ds_->Append();
  EXPECT_TRUE(twice_->IsNull());
  EXPECT_TRUE(label_->IsNull());
  ds_->FieldByName("Qty")->SetAsInteger(1);
  EXPECT_EQ(twice_->AsInteger(), 2);
  ds_->Cancel();
  EXPECT_EQ(twice_->AsInteger(), 60);
}

TEST_F(CalcFieldsTest, CalculatedFieldsCannotBeWrittenWhileBrowsing) {
  ds_->Open();
  EXPECT_THROW(twice_->SetAsInteger(1), EDatabaseError);
  EXPECT_FALSE(twice_->CanModify());
  EXPECT_TRUE(twice_->OldValue().IsNull());
}

TEST_F(CalcFieldsTest, LookupFieldTakesItsValueFromAnotherDataset) {
  auto people = People(3);
  people->Open();
  TMemDataSet orders({{"No", ftInteger}, {"PersonID", ftInteger}});
  orders.AddRow({1, 3});
  orders.AddRow({2, 9});
  orders.Fields().Add(Field<TIntegerField>("No"));
  orders.Fields().Add(Field<TIntegerField>("PersonID"));
  auto name = std::make_unique<TStringField>(10);
  name->SetFieldName("PersonName");
  name->SetFieldKind(fkLookup);
  name->SetLookupDataSet(people.get());
  name->KeyFields = "PersonID";
  name->LookupKeyFields = "ID";
  name->LookupResultField = "Name";
  TField* lookup = orders.Fields().Add(std::move(name));
  orders.Open();
  EXPECT_EQ(lookup->AsString(), "N3");
  orders.Next();
  EXPECT_TRUE(lookup->IsNull());  // no person 9
  EXPECT_EQ(people->FieldByName("ID")->AsInteger(), 1);  // looking up does not move the other dataset
}

TEST_F(CalcFieldsTest, PersistentFieldsMustMatchTheDefinitions) {
  TMemDataSet a({{"ID", ftInteger}});
  a.SetName("A");
  a.Fields().Add(Field<TIntegerField>("Nope"));
  try {
    a.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "A: Field 'Nope' not found");
  }
  EXPECT_FALSE(a.Active());
  EXPECT_EQ(a.LiveBuffers, 0);

  TMemDataSet b({{"ID", ftInteger}});
  b.SetName("B");
  b.Fields().Add(Field<TStringField>("ID"));
  try {
    b.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "B: Type mismatch for field 'ID', expecting: String actual: Integer");
  }
  b.Fields().Clear();
  b.Fields().Add(Field<TAutoIncField>("ID"));  // an auto-increment field may stand for an integer
  b.Open();
  EXPECT_TRUE(b.Active());
  EXPECT_THROW(b.Fields().Add(Field<TIntegerField>("Late")), EDatabaseError);  // not while open
}

}  // namespace
}  // namespace kerba::test
