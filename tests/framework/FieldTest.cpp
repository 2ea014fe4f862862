// Field objects: classes made from field definitions, native value layouts,
// text and variant conversions through the format settings, error texts,
// BLOB fields through streams, validation and change events, field lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Fixture.h"
#include "platform/Exceptions.h"

namespace kerba::test {
namespace {

// Each test gets a fresh dataset with one column of each field kind and one all-null row, already
// opened and put in edit mode, so field writes land in the active record buffer.
class FieldTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // Schema order fixes the field numbers: S is 1, SI is 2, and so on up to FM at 15.
    // DefinitionsMakeTheRightFieldClasses and FieldListsAndValues depend on this order.
    ds_ = std::make_unique<TMemDataSet>(std::vector<TMemFieldSpec>{
        {"S", ftString, 5}, {"SI", ftSmallint}, {"I", ftInteger}, {"L", ftLargeint}, {"A", ftAutoInc},
        {"B", ftBoolean}, {"F", ftFloat}, {"C", ftCurrency}, {"D", ftDate}, {"T", ftTime},
        {"DT", ftDateTime}, {"BL", ftBlob}, {"M", ftMemo}, {"G", ftGraphic}, {"FM", ftFmtMemo}});
    ds_->SetName("Kinds");
    // An empty value list leaves every slot flag at 0 and every BLOB string empty, so all fields
    // start null.
    ds_->AddRow({});
    ds_->Open();
    // SetFieldData refuses states other than edit, insert and the internal ones, so the fixture
    // enters edit mode before any test writes.
    ds_->Edit();
  }
  TField* F(const char* name) { return ds_->FieldByName(name); }
  // Turns a thrown exception into its message so tests can compare texts. "(no error)" makes a
  // missing throw show up as a plain mismatch.
  std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }

  std::unique_ptr<TMemDataSet> ds_;
};

// DataSize is the native slot size without the null flag. A string of Size 5 needs 6 bytes for its
// terminator, and BLOB kinds report 0 because their bytes live outside the record image.
TEST_F(FieldTest, DefinitionsMakeTheRightFieldClasses) {
  struct Case {
    const char* name;
    TFieldType type;
    int dataSize;
    TAlignment alignment;
  } cases[] = {
      {"S", ftString, 6, taLeftJustify},    {"SI", ftSmallint, 2, taRightJustify},
      {"I", ftInteger, 4, taRightJustify},  {"L", ftLargeint, 8, taRightJustify},
      {"A", ftAutoInc, 4, taRightJustify},  {"B", ftBoolean, 2, taLeftJustify},
      {"F", ftFloat, 8, taRightJustify},    {"C", ftCurrency, 8, taRightJustify},
      {"D", ftDate, 4, taLeftJustify},      {"T", ftTime, 4, taLeftJustify},
      {"DT", ftDateTime, 8, taLeftJustify}, {"BL", ftBlob, 0, taLeftJustify},
      {"M", ftMemo, 0, taLeftJustify},      {"G", ftGraphic, 0, taLeftJustify},
      {"FM", ftFmtMemo, 0, taLeftJustify},
  };
  int no = 1;
  for (const Case& c : cases) {
    TField* f = F(c.name);
    EXPECT_EQ(f->DataType(), c.type) << c.name;
    EXPECT_EQ(f->DataSize(), c.dataSize) << c.name;
    EXPECT_EQ(f->Alignment(), c.alignment) << c.name;
    // Field numbers count from 1 in schema order.
    EXPECT_EQ(f->FieldNo(), no++) << c.name;
    EXPECT_EQ(f->FieldKind(), fkData);
    EXPECT_EQ(f->DataSet(), ds_.get());
  }
  // The Smallint field is both an integer field and a smallint field, and the AutoInc field is an
  // integer field. Currency is not its own class but a float field with the Currency flag set.
  EXPECT_NE(dynamic_cast<TIntegerField*>(F("SI")), nullptr);
  EXPECT_NE(dynamic_cast<TSmallintField*>(F("SI")), nullptr);
  EXPECT_NE(dynamic_cast<TIntegerField*>(F("A")), nullptr);
  EXPECT_NE(dynamic_cast<TFloatField*>(F("C")), nullptr);
  EXPECT_TRUE(dynamic_cast<TFloatField*>(F("C"))->Currency());
  EXPECT_FALSE(dynamic_cast<TFloatField*>(F("F"))->Currency());
  EXPECT_NE(dynamic_cast<TDateTimeField*>(F("D")), nullptr);
  EXPECT_NE(dynamic_cast<TDateTimeField*>(F("T")), nullptr);
  EXPECT_NE(dynamic_cast<TMemoField*>(F("M")), nullptr);
  EXPECT_NE(dynamic_cast<TGraphicField*>(F("G")), nullptr);
  EXPECT_NE(dynamic_cast<TBlobField*>(F("FM")), nullptr);
  EXPECT_EQ(F("S")->Size(), 5);
}

TEST_F(FieldTest, NativeLayoutsAreTheEngineEncodings) {
  int32_t day2000 = 0;
  ASSERT_TRUE(TryEncodeDate(2000, 1, 1, day2000));
  // Day 36526 (paired with 2000-01-01 below) plus 12:30:15.25. 12*3600+30*60+15 is 45015 seconds,
  // and the extra 0.25/86400 of a day is 250 ms.
  const TDateTime noonish = 36526.0 + (12 * 3600 + 30 * 60 + 15) / 86400.0 + 0.25 / 86400.0;

  F("D")->SetAsDateTime(noonish);
  int32_t day = 0;
  ASSERT_TRUE(F("D")->GetData(&day));
  EXPECT_EQ(day, day2000);
  EXPECT_EQ(F("D")->AsDateTime(), 36526.0);  // a date keeps only its date

  F("T")->SetAsDateTime(noonish);
  int32_t ms = 0;
  ASSERT_TRUE(F("T")->GetData(&ms));
  // Time is stored as milliseconds since midnight: 45015 s * 1000 + 250 = 45015250.
  EXPECT_EQ(ms, 45015250);

  F("DT")->SetAsDateTime(noonish);
  double msecs = 0;
  ASSERT_TRUE(F("DT")->GetData(&msecs));
  // DateTime is stored as a double of whole milliseconds: the day number times 86400000 plus the
  // time of day.
  EXPECT_EQ(msecs, static_cast<double>(day2000) * 86400000.0 + 45015250.0);
  EXPECT_NEAR(F("DT")->AsDateTime(), noonish, 1e-9);

  F("B")->SetAsBoolean(true);
  int16_t flag = 0;
  ASSERT_TRUE(F("B")->GetData(&flag));
  // A true boolean is stored as a 16-bit -1, the same value AddRow writes.
  EXPECT_EQ(flag, -1);

  F("SI")->SetAsInteger(-7);
  int16_t small = 0;
  ASSERT_TRUE(F("SI")->GetData(&small));
  EXPECT_EQ(small, -7);

  F("C")->SetAsCurrency(12.5);
  double money = 0;
  ASSERT_TRUE(F("C")->GetData(&money));
  EXPECT_EQ(money, 12.5);

  F("S")->SetAsString("abcdefgh");  // cut to Size characters, zero-terminated
  char text[6];
  ASSERT_TRUE(F("S")->GetData(text));
  // text[6] matches the DataSize of 6: five characters and the terminator.
  EXPECT_STREQ(text, "abcde");
}

TEST_F(FieldTest, TextOfEveryKindFollowsTheFormatSettings) {
  F("S")->SetAsString("ab");
  F("SI")->SetAsInteger(12);
  F("I")->SetAsInteger(-42);
  // 2^53+1 has no exact double, so this exact text proves the large-integer path never passes
  // through a double.
  F("L")->SetAsLargeInt(9007199254740993LL);
  F("B")->SetAsBoolean(false);
  F("F")->SetAsFloat(2.5);
  F("C")->SetAsFloat(1234.5);
  // The date text is parsed with ShortDateFormat dd/mm/yyyy, whose '/' is the '.' DateSeparator.
  F("D")->SetAsString("05.03.2001");
  F("T")->SetAsString("07:08:09");
  F("DT")->SetAsString("05.03.2001 07:08:09");
  const std::pair<const char*, const char*> expected[] = {
      {"S", "ab"},     {"SI", "12"},         {"I", "-42"},       {"L", "9007199254740993"},
      {"B", "False"},  {"F", "2.5"},         {"C", "1234.5"},    {"D", "05.03.2001"},
      {"T", "07:08:09"}, {"DT", "05.03.2001 07:08:09"}, {"A", ""},
  };
  // A never-set field such as A reads as the empty string.
  for (const auto& [name, text] : expected) EXPECT_EQ(F(name)->AsString(), text) << name;

  // FormatSettings is global and read at each conversion, so these edits change existing fields'
  // text at once. TearDown restores the settings.
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ShortDateFormat = "yyyy/mm/dd";
  FormatSettings().DateSeparator = '-';
  EXPECT_EQ(F("F")->AsString(), "2,5");
  // yyyy/mm/dd with DateSeparator '-' turns 5 March 2001 into 2001-03-05.
  EXPECT_EQ(F("D")->AsString(), "2001-03-05");
  F("F")->SetAsString("0,25");
  EXPECT_EQ(F("F")->AsFloat(), 0.25);
  EXPECT_EQ(F("C")->DisplayText(), "1,234,50");  // money with the settings' separators
}

// Each action fails with the exact framework text. Field-level messages name the field, and
// dataset-level ones are prefixed with the dataset name "Kinds" set in SetUp.
TEST_F(FieldTest, BadTextsRaiseTheFrameworkMessages) {
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] { F("I")->SetAsString("abc"); }, "'abc' is not a valid integer value for field 'I'"},
      {[&] { F("L")->SetAsString("1e3"); }, "'1e3' is not a valid integer value for field 'L'"},
      {[&] { F("F")->SetAsString("x1"); }, "'x1' is not a valid floating point value for field 'F'"},
      {[&] { F("B")->SetAsString("maybe"); }, "'maybe' is not a valid boolean value for field 'B'"},
      {[&] { F("D")->SetAsString("31.02.2000"); }, "'31.02.2000' is not a valid date"},
      {[&] { F("T")->SetAsString("25:00"); }, "'25:00' is not a valid time"},
      {[&] { F("DT")->SetAsString("soon"); }, "'soon' is not a valid date and time"},
      {[&] { F("SI")->SetAsInteger(40000); },
       "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767"},
      {[&] { F("SI")->SetAsString("-40000"); },
       "-40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767"},
      {[&] { F("B")->AsInteger(); }, "Cannot access field 'B' as type Integer"},
      {[&] { F("D")->SetAsBoolean(true); }, "Cannot access field 'D' as type Boolean"},
      {[&] { F("BL")->AsFloat(); }, "Cannot access field 'BL' as type Float"},
      {[&] { F("I")->SetValue("x"); }, "Could not convert variant of type (String) into type (Integer)"},
      {[&] { F("F")->SetValue("x"); }, "Could not convert variant of type (String) into type (Double)"},
      {[&] { F("D")->SetValue(true == false ? "" : "nope"); }, "Could not convert variant of type (String) into type (Date)"},
      {[&] { F("Nope"); }, "Kinds: Field 'Nope' not found"},
      {[&] { ds_->Fields()[99]; }, "List index out of bounds (99)"},
  };
  for (const auto& [action, message] : cases) EXPECT_EQ(ErrorOf(action), message);
  EXPECT_TRUE(F("I")->IsNull());  // nothing was stored by the failures
}

// Reading a string field as another type throws EConvertError, with no field name in the text.
// Setting from bad text throws EDatabaseError, and bad variants throw EVariantTypeCastError.
TEST_F(FieldTest, ConversionErrorsHaveTheirKinds) {
  F("S")->SetAsString("x");
  EXPECT_THROW(F("S")->AsInteger(), EConvertError);
  EXPECT_EQ(ErrorOf([&] { F("S")->AsInteger(); }), "'x' is not a valid integer value");
  EXPECT_EQ(ErrorOf([&] { F("S")->AsFloat(); }), "'x' is not a valid floating point value");
  EXPECT_EQ(ErrorOf([&] { F("S")->AsDateTime(); }), "'x' is not a valid date and time");
  EXPECT_THROW(F("I")->SetAsString("abc"), EDatabaseError);
  EXPECT_THROW(F("I")->SetValue("x"), EVariantTypeCastError);
  EXPECT_THROW(F("Nope"), EDatabaseError);
  EXPECT_THROW(ds_->Fields()[-1], EListError);
}

TEST_F(FieldTest, StringFieldReadsTextAsOtherTypes) {
  // Integer parsing accepts leading blanks.
  F("S")->SetAsString(" 12");
  EXPECT_EQ(F("S")->AsInteger(), 12);
  F("S")->SetAsString("2.5");
  EXPECT_EQ(F("S")->AsFloat(), 2.5);
  // The empty string reads as false, like any other text that does not match a true spelling.
  for (auto [text, value] : {std::pair{"yes", true}, {"True", true}, {"t", true}, {"no", false}, {"", false}}) {
    F("S")->SetAsString(text);
    EXPECT_EQ(F("S")->AsBoolean(), value) << text;
  }
  F("S")->SetAsInteger(77);
  EXPECT_EQ(F("S")->AsString(), "77");
  F("S")->SetAsString("1.2.3");  // two-digit years are near the present
  EXPECT_EQ(F("S")->AsDateTime(), 37653.0);
}

TEST_F(FieldTest, BooleanTextsMatchByPrefix) {
  // Without display values, true and false texts match case-insensitively by prefix, so "t" and
  // "Fal" both work.
  for (auto [text, value] : {std::pair{"t", true}, {"TRUE", true}, {"f", false}, {"Fal", false}}) {
    F("B")->SetAsString(text);
    EXPECT_EQ(F("B")->AsBoolean(), value) << text;
  }
  auto* b = dynamic_cast<TBooleanField*>(F("B"));
  // The part before ';' becomes the true text and the part after it the false text. Prefixes of
  // these are then accepted, "True" stops being valid, and AsString returns the display words.
  b->SetDisplayValues("Yes;No");
  b->SetAsString("y");
  EXPECT_EQ(b->AsString(), "Yes");
  b->SetAsString("N");
  EXPECT_EQ(b->AsString(), "No");
  EXPECT_EQ(ErrorOf([&] { b->SetAsString("True"); }), "'True' is not a valid boolean value for field 'B'");
}

// An empty string stores null, but zero is a value. A null date reads as 0.0.
TEST_F(FieldTest, EmptyTextAndNullClear) {
  F("I")->SetAsInteger(0);
  EXPECT_FALSE(F("I")->IsNull());  // zero is a value
  F("I")->SetAsString("");
  EXPECT_TRUE(F("I")->IsNull());
  F("D")->SetAsString("01.01.2000");
  F("D")->SetValue(Null());
  EXPECT_TRUE(F("D")->IsNull());
  EXPECT_EQ(F("D")->AsDateTime(), 0.0);
  F("F")->SetAsFloat(1);
  F("F")->SetValue(TVariant());
  EXPECT_TRUE(F("F")->IsNull());
  F("S")->SetAsString("x");
  F("S")->Clear();
  EXPECT_TRUE(F("S")->Value().IsNull());
}

TEST_F(FieldTest, VariantValuesCarryTheirTypes) {
  F("SI")->SetAsInteger(5);
  F("I")->SetAsInteger(6);
  F("L")->SetAsLargeInt(7);
  F("B")->SetAsBoolean(true);
  F("F")->SetAsFloat(1.5);
  F("C")->SetAsFloat(2.5);
  F("D")->SetAsDateTime(36526);
  F("S")->SetAsString("s");
  // Smallint values come out as varInteger, and currency values as varCurrency although the stored
  // bytes are a double. A never-set T is varNull, but an empty BLOB is varString.
  const std::pair<const char*, uint16_t> cases[] = {
      {"SI", varInteger}, {"I", varInteger}, {"L", varInt64},  {"B", varBoolean}, {"F", varDouble},
      {"C", varCurrency}, {"D", varDate},    {"S", varString}, {"T", varNull},    {"BL", varString},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(F(name)->Value().VarType(), type) << name;

  // A value of one type is converted by the field that takes it.
  F("I")->SetValue("12");
  EXPECT_EQ(F("I")->AsInteger(), 12);
  F("S")->SetValue(3.25);
  EXPECT_EQ(F("S")->AsString(), "3.25");
  F("D")->SetValue("02.03.2001");
  EXPECT_EQ(F("D")->AsString(), "02.03.2001");
  F("F")->SetValue(true);
  // true converts to -1.0, matching the -1 boolean encoding.
  EXPECT_EQ(F("F")->AsFloat(), -1.0);
}

// AsInteger rounds half to even: 2.5 gives 2, 3.5 gives 4, 7.5 gives 8. Values beyond 32 bits,
// such as 1e12 or 5000000000, fail with "Integer overflow" while AsLargeInt still works.
TEST_F(FieldTest, NumericConversionsRoundAndCheck) {
  F("F")->SetAsFloat(2.5);
  EXPECT_EQ(F("F")->AsInteger(), 2);  // ties go to even
  F("F")->SetAsFloat(3.5);
  EXPECT_EQ(F("F")->AsInteger(), 4);
  F("F")->SetAsFloat(1e12);
  EXPECT_EQ(ErrorOf([&] { F("F")->AsInteger(); }), "Integer overflow");
  EXPECT_EQ(F("F")->AsLargeInt(), 1000000000000LL);
  F("I")->SetAsFloat(7.5);
  EXPECT_EQ(F("I")->AsInteger(), 8);
  F("L")->SetAsLargeInt(5000000000LL);
  EXPECT_EQ(ErrorOf([&] { F("L")->AsInteger(); }), "Integer overflow");
  auto* i = dynamic_cast<TIntegerField*>(F("I"));
  // Custom bounds replace the type range in the refusal text.
  i->SetMinValue(1);
  i->SetMaxValue(10);
  EXPECT_EQ(ErrorOf([&] { i->SetAsInteger(11); }),
            "11 is not a valid value for field 'I'. The allowed range is 1 to 10");
}

TEST_F(FieldTest, DisplayFormats) {
  auto* f = dynamic_cast<TFloatField*>(F("F"));
  f->SetAsFloat(1.0 / 3.0);
  // AsString uses the shortest exact text regardless of any display format.
  EXPECT_EQ(f->AsString(), "0.3333333333333333");
  // Optional digits drop trailing zeros, so 1/3 shows six places and 3 shows as "3". Only
  // DisplayText changes.
  f->SetDisplayFormat("0.######");
  EXPECT_EQ(f->DisplayText(), "0.333333");
  f->SetAsFloat(3);
  EXPECT_EQ(f->DisplayText(), "3");
  F("C")->SetAsFloat(-1234.5);
  // Currency display uses two decimals and thousand separators even without a display format.
  EXPECT_EQ(F("C")->DisplayText(), "-1,234.50");
  F("D")->SetAsString("05.03.2001");
  F("D")->SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(F("D")->DisplayText(), "2001-03-05");
  // A date display format affects DisplayText only. AsString still follows ShortDateFormat.
  EXPECT_EQ(F("D")->AsString(), "05.03.2001");
  F("I")->SetAsInteger(1234567);
  F("I")->SetDisplayFormat("#,##0");
  EXPECT_EQ(F("I")->DisplayText(), "1,234,567");
}

TEST_F(FieldTest, BlobFieldsGoThroughStreams) {
  auto* blob = dynamic_cast<TBlobField*>(F("BL"));
  // GetFieldData treats an empty BLOB string as null, yet Value gives that empty string, never
  // Null. DisplayText uses a lower-case kind name when empty and upper case when there is content.
  EXPECT_TRUE(blob->IsNull());
  EXPECT_TRUE(blob->Value().IsString());  // content as text, never Null
  EXPECT_EQ(blob->Value().AsString(), "");
  EXPECT_EQ(blob->DisplayText(), "(Blob)");

  // The length constructor keeps the embedded zero byte, so all 4 bytes must survive.
  const std::string bytes("a\0b\xff", 4);
  blob->SetAsString(bytes);
  EXPECT_FALSE(blob->IsNull());
  EXPECT_EQ(blob->AsString(), bytes);
  EXPECT_EQ(blob->BlobSize(), 4);
  EXPECT_EQ(blob->DisplayText(), "(BLOB)");

  TMemoryStream out;
  blob->SaveToStream(out);
  EXPECT_EQ(out.Size(), 4);
  TMemoryStream in;
  in.WriteBuffer("xyz", 3);
  F("M")->SetAsString("old");
  dynamic_cast<TBlobField*>(F("M"))->LoadFromStream(in);  // the whole stream, from its start
  EXPECT_EQ(F("M")->AsString(), "xyz");
  EXPECT_EQ(F("M")->DisplayText(), "(MEMO)");

  const std::string path = ::testing::TempDir() + "framework_blob.bin";
  // The file round trip copies BL's bytes into the graphic field G.
  blob->SaveToFile(path);
  dynamic_cast<TBlobField*>(F("G"))->LoadFromFile(path);
  std::remove(path.c_str());
  EXPECT_EQ(F("G")->AsString(), bytes);

  blob->Clear();
  EXPECT_TRUE(blob->IsNull());
  // Post copies the buffer's image and BLOB strings into the stored row. Stored then reads the row
  // itself, so M holds "xyz" and the cleared BL holds "".
  ds_->Post();
  EXPECT_EQ(ds_->Stored(0, "M").AsString(), "xyz");
  EXPECT_EQ(ds_->Stored(0, "BL").AsString(), "");
  // Writing outside the edit states is the dataset's refusal.
  EXPECT_EQ(ErrorOf([&] { F("M")->SetAsString("x"); }), "Kinds: Dataset not in edit or insert mode");
  EXPECT_EQ(F("M")->AsString(), "xyz");
}

// SetFieldData runs Validate before writing the slot, so the handler reads the incoming value. A
// throw leaves the old value 5, and OnChange fires only for the write that succeeded.
TEST_F(FieldTest, ValidateSeesTheNewValueAndCanRefuseIt) {
  F("I")->SetAsInteger(1);
  std::vector<int> seen;
  F("I")->OnValidate = [&](TField& f) {
    seen.push_back(f.AsInteger());
    if (f.AsInteger() > 100) throw EDatabaseError("too big");
  };
  int changes = 0;
  F("I")->OnChange = [&](TField&) { ++changes; };
  F("I")->SetAsInteger(5);
  EXPECT_THROW(F("I")->SetAsInteger(500), EDatabaseError);
  EXPECT_EQ(seen, (std::vector<int>{5, 500}));
  EXPECT_EQ(F("I")->AsInteger(), 5);
  EXPECT_EQ(changes, 1);
  F("I")->SetValue(Null());
  // Setting null still validates once, making three calls.
  EXPECT_EQ(seen.size(), 3u);  // validating no value: the field reads as null then
}

TEST_F(FieldTest, ReadOnlyFieldsAreRefusedByTheDataset) {
  F("I")->SetReadOnly(true);
  // The refusal names the field by DisplayName, so setting a label changes the message.
  EXPECT_EQ(ErrorOf([&] { F("I")->SetAsInteger(1); }), "Kinds: Field 'I' cannot be modified");
  F("I")->SetDisplayLabel("Number");
  EXPECT_EQ(F("I")->DisplayName(), "Number");
  EXPECT_EQ(ErrorOf([&] { F("I")->SetAsInteger(1); }), "Kinds: Field 'Number' cannot be modified");
  EXPECT_FALSE(F("I")->CanModify());
  EXPECT_TRUE(F("S")->CanModify());
}

TEST_F(FieldTest, FieldListsAndValues) {
  TFieldList list;
  // Names are trimmed around ';'. An empty name between two separators fails as field '' not
  // found.
  ds_->GetFieldList(list, " I ;S;D");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0]->FieldName(), "I");
  EXPECT_EQ(list[2]->FieldName(), "D");
  EXPECT_EQ(ErrorOf([&] { list[3]; }), "List index out of bounds (3)");
  EXPECT_EQ(ErrorOf([&] { ds_->GetFieldList(list, "I;;S"); }), "Kinds: Field '' not found");
  std::vector<TField*> plain;
  ds_->GetFieldList(plain, "i;s;");  // names ignore case; a trailing ";" ends the list
  EXPECT_EQ(plain.size(), 2u);
  // FieldByNumber counts from 1 and FindField returns nullptr where FieldByName throws. Index is
  // zero-based, so DT, the 11th field, has Index 10.
  EXPECT_EQ(ds_->FieldByNumber(2), F("SI"));
  EXPECT_EQ(ds_->FieldByNumber(99), nullptr);
  EXPECT_EQ(ds_->FindField("nope"), nullptr);
  EXPECT_EQ(F("DT")->Index(), 10);

  // Array items are assigned to the named fields in order. FieldValues returns an array for
  // several names and a plain value for one; the untouched T comes back null.
  ds_->SetFieldValues("I;S", VarArrayOf({3, "x"}));
  const TVariant values = ds_->FieldValues("I;S;T");
  ASSERT_TRUE(values.IsArray());
  EXPECT_EQ(values[0].AsInteger(), 3);
  EXPECT_EQ(values[1].AsString(), "x");
  EXPECT_TRUE(values[2].IsNull());
  EXPECT_EQ(ds_->FieldValues("S").AsString(), "x");
}

TEST_F(FieldTest, FieldWithoutDatasetAndDuplicateNames) {
  TIntegerField loose;
  loose.SetFieldName("Loose");
  // A field not attached to a dataset refuses value access.
  EXPECT_EQ(ErrorOf([&] { loose.AsInteger(); }), "Field 'Loose' has no dataset");
  // Field names clash case-insensitively: "s" collides with S.
  EXPECT_EQ(ErrorOf([&] { F("I")->SetFieldName("s"); }), "Kinds: Duplicate field name 's'");

  TFieldDefs defs(nullptr);
  defs.Add("A", ftInteger);
  // Definition names are also compared case-insensitively, and an empty name is refused.
  EXPECT_EQ(ErrorOf([&] { defs.Add("a", ftString, 3); }), "Duplicate name 'a' in TFieldDefs");
  EXPECT_EQ(ErrorOf([&] { defs.Add("", ftString, 3); }), "Field name missing");
  EXPECT_EQ(ErrorOf([&] { defs[1]; }), "List index out of bounds (1)");
  TFieldDefs copy(nullptr);
  copy.Assign(defs);
  ASSERT_EQ(copy.Count(), 1);
  // Assign copies the definitions with their field numbers.
  EXPECT_EQ(copy[0].FieldNo(), 1);
  EXPECT_EQ(copy.Find("a")->DataType(), ftInteger);
}

// Counts the announcements of changed field definitions.
class DefWatcher : public TMemDataSet {
 public:
  using TMemDataSet::TMemDataSet;
  int changes = 0;

 protected:
  // Counts each change the field definitions announce.
  void DefChanged(TFieldDefs&) override { ++changes; }
};

TEST_F(FieldTest, FieldDefinitionChangesAreAnnouncedOncePerUpdate) {
  DefWatcher ds({{"ID", ftInteger}});
  ds.FieldDefs().Add("A", ftInteger);
  // An Add outside an update announces once.
  EXPECT_EQ(ds.changes, 1);
  ds.FieldDefs().BeginUpdate();
  ds.FieldDefs().Add("B", ftString, 40);
  ds.FieldDefs()[0].SetSize(0);
  ds.FieldDefs().EndUpdate();
  // Changes between BeginUpdate and EndUpdate are announced once, at EndUpdate.
  EXPECT_EQ(ds.changes, 2);
  // Opening fills the definitions from the source inside one update.
  ds.Open();
  EXPECT_EQ(ds.changes, 3);
  ASSERT_EQ(ds.FieldDefs().Count(), 1);
  EXPECT_EQ(ds.FieldDefs()[0].Name(), "ID");
  // InternalOpen clears the Updated mark and rebuilds the definitions from the schema. A and B are
  // dropped, leaving only ID.
  EXPECT_TRUE(ds.FieldDefs().Updated());
  int32_t value = 0;
  // Rows can only be added while the dataset is closed, so the test closes, adds 5 and reopens.
  ds.Close();
  ds.AddRow({5});
  ds.Open();
  EXPECT_TRUE(ds.GetFieldData(1, &value));  // by field number
  EXPECT_EQ(value, 5);
  // No field has number 7, so nothing is read.
  EXPECT_FALSE(ds.GetFieldData(7, &value));
}

}  // namespace
}  // namespace kerba::test
