// Reading table images: the format, the field descriptions, damaged images and
// partial mode.
#include <gtest/gtest.h>

#include <climits>

#include "storage/StorageMessages.h"
#include "storage/TestImages.h"

namespace kerba {
namespace {

using test::Descriptions;
using test::MakeImage;
using test::ReadOk;
using test::TBytes;
using namespace std::string_literals;

// Built byte by byte instead of with MakeImage, so the reader is checked against a fixed image
// that does not depend on the test helpers. The expected result is one Integer field Kol under the
// qualifier XXX and one record holding 5.
TEST(TableReader, ReadsTheSmallestExample) {
  const std::vector<uint8_t> image = {0x21, 0, 0, 0, 0x53, 1, 0, 0, 0, 1, 0, 0, 0, 0x0B, 0, 0, 0,
                                      0x58, 0x58, 0x58, 0x2E, 0x4B, 0x6F, 0x6C, 0x20, 0x69, 0x12,
                                      0x14, 0x04, 0x05, 0, 0, 0};
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, image));
  ASSERT_EQ(store.FieldCount(), 1);
  const TKerbaField* kol = store.FieldAt(0);
  EXPECT_EQ(kol->Qualifier, "XXX");
  EXPECT_EQ(kol->Name, "Kol");
  EXPECT_EQ(kol->Kind, TKerbaFieldKind::Integer);
  EXPECT_EQ(kol->Alignment, 1);
  // One Integer field gives a 4-byte record: the record size is the sum of the slot widths.
  EXPECT_EQ(store.RecordSize(), 4);
  EXPECT_EQ(store.DeclaredFieldCount(), 1);
  EXPECT_FALSE(store.Protected());
  ASSERT_EQ(store.RecordCount(), 1);
  const TKerbaRecord* r = store.RecordAt(0);
  // A record just read is rsUnchanged, so nothing is pending for commit or revert.
  EXPECT_EQ(r->State, rsUnchanged);
  EXPECT_EQ(LoadSlot<int32_t>(r->Data), 5);
  // StoredSize counts the bytes the record took in the image, not its slot: one length byte plus
  // four value bytes gives 5.
  EXPECT_EQ(r->StoredSize, 5u);
}

// One description entry and the field the reader should make of it. Size is the size declared in
// the entry, and Width is the number of record bytes the field's slot takes.
struct EntryCase {
  std::string entry;
  std::string qualifier, name;
  TKerbaFieldKind kind;
  int size;
  int width;
  std::string defaultText, extraText;
};

TEST(TableReader, ParsesFieldEntries) {
  // The rows show the rules. An entry without a dot gets the qualifier XXX, and only the first dot
  // splits, so A.B.C names B.C. A String without a size gets 100, and leading zeros are read as a
  // decimal size. After one "~" the whole rest is the extra text; after two, the part between them
  // is the default text and the rest, tildes included, is the extra text. A SmallStr's width is
  // always its size plus one.
  const EntryCase cases[] = {
      {"XXX.Title s", "XXX", "Title", TKerbaFieldKind::String, 100, 8, "", ""},
      {"XXX.Title s40~~x", "XXX", "Title", TKerbaFieldKind::String, 40, 8, "", "x"},
      {"XXX.Title s40~abc", "XXX", "Title", TKerbaFieldKind::String, 40, 8, "", "abc"},
      {"Kol i", "XXX", "Kol", TKerbaFieldKind::Integer, 0, 4, "", ""},
      {"Q.N Z", "Q", "N", TKerbaFieldKind::SmallStr, 35, 36, "", ""},
      {"Q.N 0", "Q", "N", TKerbaFieldKind::SmallStr, 0, 1, "", ""},
      {"Q.N h", "Q", "N", TKerbaFieldKind::SmallStr, 49, 50, "", ""},
      {"Q.D d~TODAY~x~y z", "Q", "D", TKerbaFieldKind::Date, 0, 4, "TODAY", "x~y z"},
      {"A.B.C o", "A", "B.C", TKerbaFieldKind::BLOB, 0, 12, "", ""},
      {"A.M m", "A", "M", TKerbaFieldKind::Memo, 0, 12, "", ""},
      {"A.T t", "A", "T", TKerbaFieldKind::DateTime, 0, 8, "", ""},
      {"X.T s0040", "X", "T", TKerbaFieldKind::String, 40, 8, "", ""},
      // The texts begin at the first "~" after the kind code: a "~" before it
      // belongs to the name or the qualifier, or is the code itself.
      {"XXX.N ~", "XXX", "N", TKerbaFieldKind::SmallStr, 71, 72, "", ""},
      {"XXX.N ~~d~x", "XXX", "N", TKerbaFieldKind::SmallStr, 71, 72, "d", "x"},
      {"XXX.a~b s", "XXX", "a~b", TKerbaFieldKind::String, 100, 8, "", ""},
      {"q~r.a~b s7~d~x", "q~r", "a~b", TKerbaFieldKind::String, 7, 8, "d", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    TKerbaCursor store;
    // Each entry is read alone, as the only field of an image with no records, so a failure points
    // at that entry.
    ASSERT_TRUE(ReadOk(store, MakeImage(0, 1, Descriptions({c.entry}))));
    ASSERT_EQ(store.FieldCount(), 1);
    const TKerbaField& f = *store.FieldAt(0);
    EXPECT_EQ(f.Qualifier, c.qualifier);
    EXPECT_EQ(f.Name, c.name);
    EXPECT_EQ(f.Kind, c.kind);
    EXPECT_EQ(f.Size, c.size);
    EXPECT_EQ(f.Width, c.width);
    EXPECT_EQ(f.DefaultText, c.defaultText);
    EXPECT_EQ(f.ExtraText, c.extraText);
  }
}

// Slots are packed in field order with no padding: A takes 2 bytes, Id takes 4 from offset 2, S
// takes an 8-byte pointer from 6, and Id2 takes 4 from 14, ending at 18. Only the first AutoInc
// field becomes the store's AutoInc field; the second is laid out like any other.
TEST(TableReader, LaysOutSlotsAndTakesTheFirstAutoInc) {
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(0, 4, Descriptions({"X.A l", "X.Id a", "X.S s10", "X.Id2 a"}))));
  EXPECT_EQ(store.AutoIncName(), "Id");
  EXPECT_EQ(store.AutoIncField(), store.FieldAt(1));
  EXPECT_EQ(store.FieldAt(2)->Offset, 6);
  EXPECT_EQ(store.FieldAt(3)->Offset, 14);
  EXPECT_EQ(store.RecordSize(), 18);
  // Field lookup by name ignores case here: "id2" finds Id2.
  EXPECT_EQ(store.FindField("id2"), store.FieldAt(3));
  // Indexes outside 0 to FieldCount() - 1 give nullptr rather than failing.
  EXPECT_EQ(store.FieldAt(-1), nullptr);
  EXPECT_EQ(store.FieldAt(4), nullptr);
}

TEST(TableReader, EmptyTablesAndTheAnnotation) {
  const std::string d = Descriptions({"X.A i"});
  {
    TKerbaCursor store;
    // An image that ends right after the descriptions reads as an empty table with an empty
    // annotation.
    ASSERT_TRUE(ReadOk(store, MakeImage(0, 1, d)));
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_EQ(store.Annotation(), "");
  }
  {  // an annotation of 0 bytes is seen because 3 bytes are left
    TKerbaCursor store;
    // A "*" followed by a 16-bit length of zero is an annotation of no bytes, and the read still
    // succeeds.
    ASSERT_TRUE(ReadOk(store, MakeImage(0, 1, d, TBytes().Byte('*').I16(0))));
    EXPECT_EQ(store.RecordCount(), 0);
  }
  {  // the annotation is kept up to its first zero byte; records follow it
    TKerbaCursor store;
    // The annotation length 6 covers "note" and the two zero bytes after it. The text stops at the
    // first zero, and the record's length byte and value start right after those six bytes.
    ASSERT_TRUE(ReadOk(store, MakeImage(1, 1, d, TBytes().Byte('*').I16(6).Text("note").I16(0).Byte(4).I32(3))));
    EXPECT_EQ(store.Annotation(), "note");
    ASSERT_EQ(store.RecordCount(), 1);
    EXPECT_EQ(LoadSlot<int32_t>(store.RecordAt(0)->Data), 3);
  }
}

// Each record starts with one length byte per field, in field order. Then come the values of the
// fields whose length byte is not zero; String and BLOB values carry a 32-bit length before their
// bytes.
TEST(TableReader, StoredValuesOfEveryKind) {
  const std::string d = Descriptions({"X.S 5", "X.T s20", "X.E s20", "X.B o", "X.Z o", "X.F f"});
  const std::vector<uint8_t> body = TBytes()
                                        .Byte(6).Byte(4).Byte(4).Byte(4).Byte(4).Byte(8)
                                        .Text("abcdef")          // SmallStr filling its slot
                                        .I32(3).Text("a\0b"s)    // String with an inner zero
                                        .I32(0)                  // String of length 0
                                        .I32(2).Text("\xFF\x00"s)
                                        .I32(0)                  // BLOB of length 0
                                        .F64(2.5);
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(1, 6, d, body)));
  const uint8_t* data = store.RecordAt(0)->Data;
  auto slot = [&](int i) { return data + store.FieldAt(i)->Offset; };
  EXPECT_EQ(SmallStrText(slot(0), *store.FieldAt(0)), "abcdef");
  // SlotText ends at the inner zero, so only "a" comes back, though all three bytes were read and
  // are counted in StoredSize.
  EXPECT_EQ(SlotText(slot(1)), "a");
  ASSERT_NE(SlotPointer(slot(2)), nullptr);  // an empty text, not a missing one
  EXPECT_EQ(SlotText(slot(2)), "");
  EXPECT_EQ(SlotBlobLength(slot(3)), 2);
  EXPECT_EQ(SlotPointer(slot(3))[0], 0xFF);
  // A BLOB of length 0 gets no block, unlike the empty String above, which keeps a non-null
  // pointer.
  EXPECT_EQ(SlotPointer(slot(4)), nullptr);
  EXPECT_EQ(LoadSlot<double>(slot(5)), 2.5);
  // The total is 41: 6 length bytes, 6 for the SmallStr, 4 + 3 and 4 for the two Strings, 4 + 2
  // and 4 for the two BLOBs, and 8 for the Float.
  EXPECT_EQ(store.RecordAt(0)->StoredSize, 6u + 6 + 4 + 3 + 0 + 4 + 4 + 2 + 4 + 8);
}

// ---- Damaged images ----------------------------------------------------------------

struct DamagedCase {
  // Label shown by SCOPED_TRACE when a case fails.
  const char* what;
  std::vector<uint8_t> image;
  // The exact message ReadTable must leave; record numbers in the messages count from 1.
  std::string message;
};

// Takes the image by value, so the caller's copy is untouched. The cases only cut, since a larger
// size would pad with zero bytes instead.
std::vector<uint8_t> Truncated(std::vector<uint8_t> image, size_t size) {
  image.resize(size);
  return image;
}

// The type byte sits at offset 4, and three 32-bit numbers follow it. Offset 13 (4 + 1 + 4 + 4) is
// the third of them, the description length, which is overwritten in place in the host's byte
// order.
std::vector<uint8_t> WithDescriptionLength(std::vector<uint8_t> image, int32_t length) {
  std::memcpy(image.data() + 13, &length, 4);
  return image;
}

std::vector<DamagedCase> DamagedImages() {
  const std::string one = Descriptions({"X.Kol i"});
  const std::string bst = Descriptions({"X.B b", "X.S s9", "X.O o"});
  // Builds one record of the bst table. The Boolean's length byte is 2 with a 16-bit value when b
  // is nonzero, and 0 otherwise. The String always has length byte 4, then its 32-bit length and
  // text. The BLOB is always absent.
  const auto rec = [](int16_t b, const std::string& s) {
    TBytes r;
    r.Byte(b ? 2 : 0).Byte(4).Byte(0);
    if (b != 0) r.I16(b);
    return r.I32(static_cast<int32_t>(s.size())).Text(s).Get();
  };
  // Two well-formed records; the truncation cases cut this image at chosen sizes.
  const std::vector<uint8_t> good = MakeImage(2, 3, bst, TBytes().Append(rec(1, "ab")).Append(rec(0, "xyz")));

  // A value's length is judged before the reader checks that its bytes are there. So 8000 and
  // 0x3FFFFFFF pass the length rule and fail only by running past the end, while 8192 and
  // 0x40000000 fail with a field message. The record count is compared only after reading, so
  // INT_MAX or a negative count yields the count mismatch rather than corruption.
  return {
      {"error image", TBytes().I32(0).Byte('E').Text("Disk full").Byte(0).Text("junk"), "Disk full"},
      {"error image without zero", TBytes().I32(0).Byte('E').Text("no table"), "no table"},
      {"unknown type", TBytes().I32(0).Byte('Q').I32(0).I32(0).I32(0), SBufferCorruption},
      {"shorter than the type", TBytes().I32(0), SBufferCorruption},
      {"empty image", {}, SBufferCorruption},
      {"ends inside the counts", Truncated(good, 12), SBufferCorruption},
      {"description length 100000", WithDescriptionLength(MakeImage(0, 1, one), 100000), SBufferCorruption},
      {"description length INT_MAX", WithDescriptionLength(MakeImage(0, 1, one), INT_MAX), SBufferCorruption},
      {"negative description length", WithDescriptionLength(MakeImage(0, 1, one), -5), SBufferCorruption},
      {"negative field count", MakeImage(0, -1, one), SBufferCorruption},
      {"ends inside the descriptions", Truncated(MakeImage(0, 1, one), 20), SBufferCorruption},
      {"description length past the end", WithDescriptionLength(MakeImage(0, 1, one), 5000), SBufferCorruption},
      {"String size not a number", MakeImage(0, 1, Descriptions({"X.T s4x"})), SBufferCorruption},
      {"String size before a tilde missing", MakeImage(0, 1, Descriptions({"X.T s~a~b"})), SBufferCorruption},
      {"negative String size", MakeImage(0, 1, Descriptions({"X.T s-1"})), SBufferCorruption},
      {"String size in hex", MakeImage(0, 1, Descriptions({"X.T s$10"})), SBufferCorruption},
      {"String size after a blank", MakeImage(0, 1, Descriptions({"X.T s 40"})), SBufferCorruption},
      {"String size with a sign", MakeImage(0, 1, Descriptions({"X.T s+4"})), SBufferCorruption},
      {"String size beyond 32767", MakeImage(0, 1, Descriptions({"X.T s32768"})), SBufferCorruption},
      {"entry without kind code", MakeImage(0, 1, Descriptions({"X.T"})), SBufferCorruption},
      {"SmallStr code below zero", MakeImage(0, 1, Descriptions({"X.T !"})), SBufferCorruption},
      {"empty entry", MakeImage(0, 2, Descriptions({"X.A i", ""})), SFieldDescriptionError},
      {"missing separator", MakeImage(0, 1, "X.A i"), SFieldDescriptionError},
      {"one field more than entries", MakeImage(0, 2, one), SFieldDescriptionError},
      {"enormous field count", MakeImage(0, INT_MAX, one), SFieldDescriptionError},
      {"Boolean length 3", MakeImage(1, 3, bst, TBytes().Byte(3).Byte(0).Byte(0).Text("abc")),
       "Field 'B' has wrong length 3 in record 1"},
      {"String length byte 2", MakeImage(2, 3, bst, TBytes().Append(rec(1, "a")).Byte(0).Byte(2).Byte(0).I16(1)),
       "Field 'S' has wrong length 2 in record 2"},
      {"String of 8192", MakeImage(2, 3, bst, TBytes().Append(rec(1, "a")).Byte(0).Byte(4).Byte(0).I32(8192)),
       "String field 'S' has wrong length 8192 in record 2"},
      {"negative String length", MakeImage(1, 3, bst, TBytes().Byte(0).Byte(4).Byte(0).I32(-1)),
       "String field 'S' has wrong length -1 in record 1"},
      {"BLOB over the limit", MakeImage(1, 3, bst, TBytes().Byte(0).Byte(0).Byte(4).I32(0x40000000)),
       "BLOB field 'O' has wrong length 1073741824 in record 1"},
      {"negative BLOB length", MakeImage(1, 3, bst, TBytes().Byte(0).Byte(0).Byte(4).I32(INT_MIN)),
       "BLOB field 'O' has wrong length -2147483648 in record 1"},
      {"BLOB length byte 8", MakeImage(1, 3, bst, TBytes().Byte(0).Byte(0).Byte(8).I64(0)),
       "Field 'O' has wrong length 8 in record 1"},
      {"last record cut short", Truncated(good, good.size() - 1), SUnexpectedEndOfBuffer},
      {"String longer than what is left", MakeImage(1, 3, bst, TBytes().Byte(0).Byte(4).Byte(0).I32(8000).Text("abc")),
       SUnexpectedEndOfBuffer},
      {"huge BLOB with few bytes", MakeImage(1, 3, bst, TBytes().Byte(0).Byte(0).Byte(4).I32(0x3FFFFFFF).Text("ab")),
       SUnexpectedEndOfBuffer},
      {"length table complete, value cut", MakeImage(1, 1, one, TBytes().Byte(4).Byte(1)), SUnexpectedEndOfBuffer},
      {"fewer records than declared", MakeImage(5, 3, bst, TBytes().Byte(0).Byte(0)),
       "Number of records read (0) does not match declared record count (5)"},
      {"enormous record count", MakeImage(INT_MAX, 1, one, TBytes().Byte(4).I32(1)),
       "Number of records read (1) does not match declared record count (2147483647)"},
      {"negative record count", MakeImage(-3, 1, one),
       "Number of records read (0) does not match declared record count (-3)"},
      {"no fields and an enormous record count", MakeImage(INT_MAX, 0, "\x14"),
       "Number of records read (0) does not match declared record count (2147483647)"},
      {"negative annotation length", MakeImage(0, 1, one, TBytes().Byte('*').I16(-2).Text("abcd")),
       SBufferCorruption},
      {"annotation past the end", MakeImage(0, 1, one, TBytes().Byte('*').I16(100).Text("abc")), SStreamReadError},
      {"annotation length cut", MakeImage(1, 1, one, TBytes().Byte('*').Byte(1)), SStreamReadError},
  };
}

// Each damaged image must fail with its own message and leave an empty store, whatever it held
// before.
TEST(TableReader, EveryDamagedImageGivesItsMessageAndAnEmptyStore) {
  for (const auto& c : DamagedImages()) {
    SCOPED_TRACE(c.what);
    TKerbaCursor store;
    // Set beforehand, so the check below shows the password untouched.
    store.Password = "kept";
    // A stale value proves ReadTable writes the message on failure instead of leaving it.
    std::string message = "stale";
    EXPECT_FALSE(store.ReadTable(c.image, message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(store.FieldCount(), 0);
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_EQ(store.RecordSize(), 0);
    EXPECT_EQ(store.DescriptionText(), "");
    EXPECT_EQ(store.Annotation(), "");
    EXPECT_EQ(store.AutoIncName(), "");
    EXPECT_EQ(store.Password, "kept");  // no check block: the password stays
  }
}

TEST(TableReader, GoodImageOfTheDamagedCasesReads) {
  // The base of the damaged cases is itself a good image.
  const std::string bst = Descriptions({"X.B b", "X.S s9", "X.O o"});
  TKerbaCursor store;
  // A Boolean with length byte 2 holding -1, a String "q" and a BLOB of one byte: all three kinds
  // of the bst table are present.
  ASSERT_TRUE(ReadOk(store, MakeImage(1, 3, bst, TBytes().Byte(2).Byte(4).Byte(4).I16(-1).I32(1).Text("q").I32(1).Byte(7))));
  EXPECT_EQ(store.RecordCount(), 1);
}

// With PartialOpen set, ReadTable returns true even on damage. It puts the error in the message
// and keeps the fields and records read before the damage; a complete image leaves the message
// empty.
TEST(TableReader, PartialModeKeepsWhatWasRead) {
  const std::string d = Descriptions({"X.N i", "X.S s9"});
  // One record in which N and S are both present: N holds the given number and S the one-character
  // text "z".
  auto rec = [](int32_t n) { return TBytes().Byte(4).Byte(4).I32(n).I32(1).Text("z").Get(); };
  struct PartialCase {
    const char* what;
    std::vector<uint8_t> image;
    std::string message;
    int records;
    int fields;
  };
  const std::vector<uint8_t> three = MakeImage(3, 2, d, TBytes().Append(rec(1)).Append(rec(2)).Append(rec(3)));
  // Fields survive up to the bad entry. A bad String size keeps N only, cut descriptions keep
  // none, and a bad annotation keeps both fields but no records.
  const PartialCase cases[] = {
      {"last record cut", Truncated(three, three.size() - 2), SUnexpectedEndOfBuffer, 2, 2},
      {"bad String in record 3",
       MakeImage(3, 2, d, TBytes().Append(rec(1)).Append(rec(2)).Byte(0).Byte(4).I32(9000)),
       "String field 'S' has wrong length 9000 in record 3", 2, 2},
      {"fewer records", MakeImage(4, 2, d, TBytes().Append(rec(1))),
       "Number of records read (1) does not match declared record count (4)", 1, 2},
      {"String size not a number", MakeImage(0, 2, Descriptions({"X.N i", "X.S sQ"})), SBufferCorruption, 0, 1},
      {"descriptions cut", Truncated(three, 25), SBufferCorruption, 0, 0},
      {"shorter than the header", Truncated(three, 3), SBufferCorruption, 0, 0},
      {"negative annotation", MakeImage(1, 2, d, TBytes().Byte('*').I16(-1).Append(rec(1))), SBufferCorruption, 0, 2},
      {"complete", three, "", 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TKerbaCursor store;
    store.PartialOpen = true;
    std::string message;
    EXPECT_TRUE(store.ReadTable(c.image, message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(store.RecordCount(), c.records);
    EXPECT_EQ(store.FieldCount(), c.fields);
    // Surviving records keep their file order, numbered 1, 2, 3 in N.
    for (int i = 0; i < store.RecordCount(); ++i) EXPECT_EQ(LoadSlot<int32_t>(store.RecordAt(i)->Data), i + 1);
  }
}

TEST(TableReader, PartialModeReadsTheRecordsPastADamagedDescription) {
  // Each record: N, then a String S and a Boolean B (only in record 3, when
  // asked for) that have no description once the damaged entry stops the
  // parse; their values are stepped over.
  auto rec = [](int32_t n, bool withB) {
    TBytes r;
    // The length bytes for N, S and B come in that order; B's 16-bit value follows only when withB
    // is set.
    r.Byte(4).Byte(4).Byte(withB ? 2 : 0).I32(n).I32(3).Text("abc");
    if (withB) r.I16(-1);
    return r.Get();
  };
  auto body = [&](bool lastWithB) {
    return TBytes().Append(rec(1, false)).Append(rec(2, false)).Append(rec(3, lastWithB)).Get();
  };
  struct Case {
    const char* what;
    std::string descriptions;
    bool lastWithB;
    int records;
  };
  const Case cases[] = {
      {"String size not a number", Descriptions({"X.N i", "X.S sQ", "X.B b"}), true, 3},
      {"String size in hex", Descriptions({"X.N i", "X.S s$10", "X.B b"}), true, 3},
      // Where the value of a field without a kind code ends is not known: the
      // first record that holds one ends the reading.
      {"no kind code before the last field", Descriptions({"X.N i", "X.S s1x", "X.B"}), false, 3},
      {"no kind code, a value in record 3", Descriptions({"X.N i", "X.S s1x", "X.B"}), true, 2},
      {"no entry for the last field", "X.N i\x12X.S s1x\x12", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TKerbaCursor store;
    store.PartialOpen = true;
    std::string message;
    // Every row declares three fields and three records; only the descriptions and whether record
    // 3 holds B change.
    EXPECT_TRUE(store.ReadTable(MakeImage(3, 3, c.descriptions, body(c.lastWithB)), message));
    EXPECT_EQ(message, SBufferCorruption);
    // Only N, the entry before the damage, is kept as a field.
    EXPECT_EQ(store.FieldCount(), 1);
    ASSERT_EQ(store.RecordCount(), c.records);
    for (int i = 0; i < store.RecordCount(); ++i) EXPECT_EQ(LoadSlot<int32_t>(store.RecordAt(i)->Data), i + 1);
  }
  // Without partial mode the damage still fails the read.
  TKerbaCursor store;
  std::string message;
  // The same image as the first row, read this time with PartialOpen left unset.
  EXPECT_FALSE(store.ReadTable(MakeImage(3, 3, cases[0].descriptions, body(true)), message));
  EXPECT_EQ(message, SBufferCorruption);
}

// The records are stored with Ids 5, 2, 9 and come out ordered by the AutoInc field, each record
// keeping its own N. The largest Id becomes LastAutoInc.
TEST(TableReader, AutoIncTableComesOutSortedAndCountsOn) {
  const std::string d = Descriptions({"X.Id a", "X.N i"});
  TBytes body;
  for (int32_t id : {5, 2, 9}) body.Byte(4).Byte(4).I32(id).I32(id * 10);
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(3, 2, d, body)));
  ASSERT_EQ(store.RecordCount(), 3);
  const int32_t ids[] = {2, 5, 9};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(LoadSlot<int32_t>(store.RecordAt(i)->Data), ids[i]);
    EXPECT_EQ(LoadSlot<int32_t>(store.RecordAt(i)->Data + 4), ids[i] * 10);
  }
  EXPECT_EQ(store.LastAutoInc(), 9);
  test::TBuffer buffer(store);
  std::string message;
  // Adding a record with no existing entry numbers it from LastAutoInc: 9 + 1 = 10.
  TKerbaRecord* added = store.StoreRecordEntry(buffer.Data(), nullptr, message);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(LoadSlot<int32_t>(added->Data), 10);
}

TEST(TableReader, ReportsProgressWhenTheWholePercentageChanges) {
  const std::string d = Descriptions({"X.N i"});
  for (int count : {3, 8}) {
    TBytes body;
    // Each record is a single zero length byte, so N is absent and the record takes one byte.
    for (int i = 0; i < count; ++i) body.Byte(0);
    TKerbaCursor store;
    std::vector<int> reports;
    // A report is made only when the whole percentage changes, here one per record. With 3
    // records, 1/3 and 2/3 give 33 and 67.
    store.OnProgress = [&](int percent) { reports.push_back(percent); };
    ASSERT_TRUE(ReadOk(store, MakeImage(count, 1, d, body)));
    // Halves round to even: 12.5 -> 12, 37.5 -> 38, 62.5 -> 62, 87.5 -> 88.
    const std::vector<int> expected = count == 3 ? std::vector<int>{33, 67, 100}
                                                 : std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100};
    EXPECT_EQ(reports, expected);
  }
}

// A second ReadTable drops the earlier field and record. The new RecordSize of 4 is the two "l"
// fields of 2 bytes each.
TEST(TableReader, ReadingAgainReplacesTheOldTable) {
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(1, 1, Descriptions({"X.A i"}), TBytes().Byte(4).I32(1))));
  ASSERT_TRUE(ReadOk(store, MakeImage(0, 2, Descriptions({"X.B l", "X.C l"}))));
  EXPECT_EQ(store.FieldCount(), 2);
  EXPECT_EQ(store.RecordCount(), 0);
  EXPECT_EQ(store.RecordSize(), 4);
}

}  // namespace
}  // namespace kerba
