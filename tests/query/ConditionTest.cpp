// Preparing filter conditions against a store and testing its records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "query/KerbaFieldText.h"
#include "query/KerbaParser.h"
#include "query/KerbaQueryErrors.h"
#include "storage/KerbaCursor.h"
#include "storage/KerbaValueText.h"

namespace kerba {
namespace {

// A store with the fields described ("Name s40", "Qty i", ...) and one record
// per row of value texts (dd.mm.yyyy dates); an empty text leaves a value empty.
class TStore {
 public:
  TStore(std::initializer_list<std::string> fields, const std::vector<std::vector<std::string>>& rows) {
    std::string section;
    for (const auto& entry : fields) section += "XXX." + entry + '\x12';
    section += '\x14';
    std::vector<uint8_t> image(17);
    image[4] = 'S';
    const auto count = static_cast<int32_t>(fields.size());
    const auto length = static_cast<int32_t>(section.size());
    std::memcpy(image.data() + 9, &count, 4);
    std::memcpy(image.data() + 13, &length, 4);
    image.insert(image.end(), section.begin(), section.end());
    const auto total = static_cast<int32_t>(image.size());
    std::memcpy(image.data(), &total, 4);
    std::string message;
    EXPECT_TRUE(store.ReadTable(image, message)) << message;
    for (const auto& row : rows) {
      uint8_t* data = AllocateRecordData(store.RecordSize());
      for (size_t i = 0; i < row.size(); ++i) {
        const TKerbaField& field = *store.FieldAt(static_cast<int>(i));
        if (IsBlobKind(field.Kind))
          SetSlotBlob(data + field.Offset, row[i].data(), static_cast<int32_t>(row[i].size()));
        else
          ValueFromText(data + field.Offset, row[i], field, Settings());
      }
      EXPECT_TRUE(store.StoreRecord(data, nullptr, message)) << message;
      FreeRecordData(store.Fields(), data);
    }
  }

  static const TFormatSettings& Settings() {
    static const TFormatSettings fs = [] {
      TFormatSettings s = TFormatSettings::Default();
      s.DecimalSeparator = ',';
      s.ShortDateFormat = "dd.mm.yyyy";
      s.LongTimeFormat = "hh:nn:ss";
      return s;
    }();
    return fs;
  }

  // The 0-based numbers of the records that pass the filter text, as "0 2 3".
  std::string Passing(const std::string& filter, bool caseInsensitive = false) {
    TKerbaCFieldList conditions;
    TKerbaParser parser;
    parser.Tokenize(filter, Settings());
    parser.BuildConditions(conditions, 0);
    PrepareConditions(conditions, store, Settings());
    std::string out;
    for (int i = 0; i < store.RecordCount(); ++i) {
      if (!RecordPassesConditions(conditions, store, store.RecordAt(i)->Data, caseInsensitive, Settings())) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(i);
    }
    return out;
  }

  std::string Error(const std::string& filter) {
    try {
      Passing(filter);
    } catch (const Exception& e) {
      return e.Message;
    }
    return "";
  }

  TKerbaCursor store;
};

TStore People() {
  // Name String(40), Code SmallStr(9), Qty Integer, Cost Integer, Price Double,
  // Born Date, Flag Boolean, Small SmallInt, Pic BLOB, Notes Memo, Seen DateTime.
  return TStore({"Name s40", "Code 9", "Qty i", "Cost i", "Price f", "Born d", "Flag b", "Small l", "Pic o",
                 "Notes m", "Seen t"},
                {
                    {"Smith", "S1", "10", "5", "2,5", "01.02.1990", "T", "7", "", "note one", "01.02.1990 10:20:30"},
                    {"SMITH", "s2", "-7", "5", "7,25", "", "", "", "", "", ""},
                    {"", "B3", "30", "40", "0", "03.04.1970", "", "", "", "", "03.04.1970"},
                    {"adams", "", "5", "5", "", "05.06.1980", "1", "", "", "", ""},
                });
}

TEST(ConditionTest, ComparesFieldsWithConstants) {
  TStore people = People();
  const struct {
    const char* filter;
    const char* passing;
  } cases[] = {
      {"Name = 'Smith'", "0"},
      {"Name <> 'Smith'", "1 2 3"},
      {"Name = ''", "2"},
      {"Name = NULL", "2"},
      {"Name > 'S'", "0 1 3"},  // byte order: "adams" after "S"
      {"Qty > -5", "0 2 3"},
      {"Qty > 'abc'", "0 2 3"},  // a text that is no number compares as 0
      {"Qty >= 10 and Qty < 30", "0"},
      {"Qty <= 5", "1 3"},
      {"Flag = TRUE", "0 3"},
      {"Flag = FALSE", "1 2"},
      {"Flag = NULL", "1 2"},
      {"Price = 2,5", "0"},
      {"Price > '7'", "1"},
      {"Born = '01.02.1990'", "0"},
      {"Born > '01.01.1975'", "0 3"},
      {"Born = NULL", "1"},
      {"Code = 's2'", "1"},
      {"Small = 7", "0"},
      {"Qty *= 'whatever'", "0 1 2 3"},
      // A memo compares its whole text, with no declared size to cut the constant to.
      {"Notes = 'note one'", "0"},
      {"Notes > 'z'", ""},
      {"Notes > 'note'", "0"},
      {"Notes < 'note one plus'", "0 1 2 3"},  // an empty memo orders first
      {"T.Qty = 10", "0"},
      {"'Qty' = 10", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(people.Passing(c.filter), c.passing) << c.filter;
}

TEST(ConditionTest, CaseFlagAppliesToAllButLike) {
  TStore people = People();
  EXPECT_EQ(people.Passing("Name = 'smith'"), "");
  EXPECT_EQ(people.Passing("Name = 'smith'", true), "0 1");
  EXPECT_EQ(people.Passing("Code = 'S2'", true), "1");
  EXPECT_EQ(people.Passing("Name LIKE 'smith'"), "0 1");
  EXPECT_EQ(people.Passing("Name like 'sm%'"), "0 1");
}

TEST(ConditionTest, ComparesTwoFieldsOfTheSameRecord) {
  TStore people = People();
  EXPECT_EQ(people.Passing("Qty > Cost"), "0");
  EXPECT_EQ(people.Passing("Qty = 'Cost'"), "3");  // a quoted text that names a field is that field
  EXPECT_EQ(people.Passing("Born > Qty"), "0 1 2 3");  // Date and Integer compare their 32-bit values
  EXPECT_EQ(people.Error("Price > 'Cost'"), "Types of compared fields are not equal");
  EXPECT_EQ(people.Error("Small = Qty"), "Types of compared fields are not equal");
  EXPECT_EQ(people.Error("Small *= Qty"), "Types of compared fields are not equal");
  EXPECT_EQ(people.Passing("Qty *= Cost"), "0 1 2 3");
  EXPECT_TRUE(CompatibleKinds(TKerbaFieldKind::Time, TKerbaFieldKind::AutoInc));
  EXPECT_TRUE(CompatibleKinds(TKerbaFieldKind::Currency, TKerbaFieldKind::DateTime));
  EXPECT_FALSE(CompatibleKinds(TKerbaFieldKind::SmallStr, TKerbaFieldKind::String));
}

TEST(ConditionTest, LikeMatchesTheTextOfAnyKind) {
  TStore people = People();
  const struct {
    const char* filter;
    const char* passing;
  } cases[] = {
      {"Flag LIKE 'Yes'", "0 3"},
      {"Flag LIKE 'no'", "1 2"},
      {"Pic LIKE 'Not Found'", "0 1 2 3"},
      {"Price LIKE '2,5'", "0"},
      {"Price LIKE '0'", "2 3"},
      {"Notes LIKE 'note%'", "0"},
      {"Seen LIKE '01.02.1990 10:20:30'", "0"},
      {"Seen LIKE '03.04.1970'", "2"},  // midnight is left out
      {"Seen LIKE ''", "1 3"},
      {"Born LIKE ''", "1"},
      {"Qty LIKE '-7'", "1"},
      {"Code LIKE '_2'", "1"},
      // Not a quoted pattern: a value's text is the pattern, a field's value too.
      {"Qty LIKE 10", "0"},
      {"Flag LIKE TRUE", ""},
      {"Name LIKE NULL", "2"},
      {"Qty LIKE Cost", "3"},
      {"Name LIKE 'Code'", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(people.Passing(c.filter), c.passing) << c.filter;
}

TEST(ConditionTest, PreparationRefusesMissingFieldsAndBadMasks) {
  TStore people = People();
  EXPECT_EQ(people.Error("Missing = 1"), "Field Missing is not found");
  EXPECT_EQ(people.Error("Qty = Missing"), "Field Missing is not found");
  EXPECT_EQ(people.Error("Qty = 'Missing'"), "");  // a quoted text is a constant when no field has its name
  std::string stars;
  for (int i = 0; i < 31; ++i) stars += "%a";
  EXPECT_EQ(people.Error("Name LIKE '" + stars + "'"), "'" + stars + "' is an invalid mask at (62)");

  TKerbaCFieldList conditions;
  TKerbaParser parser;
  parser.Tokenize("Name LIKE 's%' and Missing = 1");
  parser.BuildConditions(conditions, 0);
  EXPECT_THROW(PrepareConditions(conditions, people.store), EKerbaQueryError);
  EXPECT_NE(conditions[0]->Mask, nullptr);  // the conditions before the failing one are prepared
}

TEST(ConditionTest, ConditionsNeverPreparedAreResolvedByName) {
  TStore people = People();
  TKerbaCFieldList conditions;
  TKerbaParser parser;
  parser.Tokenize("Qty = 'Cost'");
  parser.BuildConditions(conditions, 0);
  const auto passes = [&](int record) {
    return RecordPassesConditions(conditions, people.store, people.store.RecordAt(record)->Data, false);
  };
  EXPECT_FALSE(passes(0));
  EXPECT_TRUE(passes(3));

  conditions.clear();
  TKerbaParser other;
  other.Tokenize("Missing = 1 and Name LIKE 's%'");
  other.BuildConditions(conditions, 0);
  EXPECT_FALSE(passes(0));  // no left field: the record does not pass
  EXPECT_FALSE(RecordPassesConditions(conditions, people.store, nullptr, false));
  EXPECT_TRUE(RecordPassesConditions(TKerbaCFieldList{}, people.store, people.store.RecordAt(0)->Data, false));
}

TEST(FieldTextTest, WritesEachKindAsLikeSeesIt) {
  TStore values({"I i", "D f", "T v", "S t", "E e", "C c"}, {});
  const TFormatSettings& fs = TStore::Settings();
  const TKerbaCursor& store = values.store;
  std::vector<uint8_t> data(static_cast<size_t>(store.RecordSize()));
  const auto text = [&](int field) { return ValueToText(*store.FieldAt(field), data.data(), fs); };
  const auto set = [&](int field, auto value) { StoreSlot(data.data() + store.FieldAt(field)->Offset, value); };

  EXPECT_EQ(text(0), "0");
  set(0, int32_t{-42});
  EXPECT_EQ(text(0), "-42");
  const struct {
    double value;
    const char* text;
  } doubles[] = {{0.0, "0"}, {3.0, "3"}, {2.5, "2,5"}, {-0.5, "-0,5"}, {1234567.1234567, "1234567,123457"},
                 {1e-7, "0"}, {-1e-7, "0"}, {0.0000006, "0,000001"}, {1e20, "100000000000000000000"}};
  for (const auto& d : doubles) {
    set(1, d.value);
    EXPECT_EQ(text(1), d.text) << d.value;
    set(5, d.value);
    EXPECT_EQ(text(5), d.text) << d.value;
  }
  EXPECT_EQ(text(2), "");
  set(2, int32_t{3600000 + 61000});
  EXPECT_EQ(text(2), "01:01:01");
  set(2, int32_t{-5});
  EXPECT_EQ(text(2), "");
  // A DateTime of 0, before the first day or beyond the calendar has no text.
  for (double odd : {0.0, -1.0, 86399999.0, 1e300, -1e300, std::nan("")}) {
    set(3, odd);
    EXPECT_EQ(text(3), "") << odd;
  }
  set(3, 86400000.0 * 726134 + 1000.4);
  EXPECT_EQ(text(3), "01.02.1989 00:00:01");
  set(4, int64_t{-9000000000});
  EXPECT_EQ(text(4), "-9000000000");
}

}  // namespace
}  // namespace kerba
