// Field kinds, their mappings, and the slot routines that own record values.
#include <gtest/gtest.h>

#include "storage/KerbaField.h"
#include "storage/KerbaRecord.h"

namespace kerba {
namespace {

using K = TKerbaFieldKind;
using H = TKerbaHostFieldType;

// One expected row per kind. size is the declared Size; width is what KindWidth must give; letter
// is the kind's one-character code; host is the mapped host type; alignment is the default
// alignment.
struct KindRow {
  K kind;
  int size;
  uint16_t width;
  char letter;
  H host;
  uint8_t alignment;
};

TEST(FieldKinds, WidthsLettersHostTypesAndAlignment) {
  // SmallStr width is Size + 1 (0 gives 1, 9 gives 10). Its letter is the Size as a digit, then as
  // a letter: 10 gives 'A' and 35 gives 'Z'. String takes 8 bytes whatever its Size, and BLOB,
  // Memo, FmtMemo and Graphic take 12. In this table only the numeric kinds have alignment 1.
  const KindRow rows[] = {
      {K::SmallInt, 0, 2, 'l', H::Smallint, 1},  {K::Integer, 0, 4, 'i', H::Integer, 1},
      {K::Int64, 0, 8, 'e', H::Largeint, 1},     {K::Boolean, 0, 2, 'b', H::Boolean, 0},
      {K::Double, 0, 8, 'f', H::Float, 1},       {K::Currency, 0, 8, 'c', H::Currency, 1},
      {K::Date, 0, 4, 'd', H::Date, 0},          {K::Time, 0, 4, 'v', H::Time, 0},
      {K::DateTime, 0, 8, 't', H::DateTime, 0},  {K::AutoInc, 0, 4, 'a', H::AutoInc, 1},
      {K::SmallStr, 0, 1, '0', H::String, 0},    {K::SmallStr, 9, 10, '9', H::String, 0},
      {K::SmallStr, 10, 11, 'A', H::String, 0},  {K::SmallStr, 35, 36, 'Z', H::String, 0},
      {K::String, 100, 8, 's', H::String, 0},    {K::BLOB, 0, 12, 'o', H::Blob, 0},
      {K::Memo, 0, 12, 'm', H::Memo, 0},         {K::FmtMemo, 0, 12, 'r', H::FmtMemo, 0},
      {K::Graphic, 0, 12, 'g', H::Graphic, 0},   {K::Unknown, 0, 0, 's', H::Unknown, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(KindName(row.kind));
    EXPECT_EQ(KindWidth(row.kind, row.size), row.width);
    EXPECT_EQ(KindLetter(row.kind, row.size), row.letter);
    EXPECT_EQ(FieldTypeFromKind(row.kind), row.host);
    EXPECT_EQ(KindAlignment(row.kind), row.alignment);
    // KindName and KindFromName must round-trip for every kind, Unknown included.
    EXPECT_EQ(KindFromName(KindName(row.kind)), row.kind);
  }
}

TEST(FieldKinds, HostTypesMapToKinds) {
  // Size 35 is the largest that stays SmallStr, matching the letter 'Z'; 36 becomes String.
  EXPECT_EQ(KindFromFieldType(H::String, 35), K::SmallStr);
  EXPECT_EQ(KindFromFieldType(H::String, 36), K::String);
  EXPECT_EQ(KindFromFieldType(H::Word, 0), K::SmallInt);
  EXPECT_EQ(KindFromFieldType(H::Largeint, 0), K::Int64);
  EXPECT_EQ(KindFromFieldType(H::Graphic, 0), K::Graphic);
  EXPECT_EQ(KindFromFieldType(H::Other, 0), K::Unknown);
}

TEST(FieldKinds, ReplaceSpacesAndLayout) {
  EXPECT_EQ(ReplaceSpaces("Reg N  x", '_'), "Reg_N__x");
  TKerbaFieldList fields;
  for (K kind : {K::SmallInt, K::String, K::BLOB, K::Double}) {
    auto f = std::make_unique<TKerbaField>();
    f->Kind = kind;
    f->Width = KindWidth(kind, 0);
    fields.push_back(std::move(f));
  }
  // Offsets are running sums of the widths with no padding: 0, 2, 10, 22, total 30. The String,
  // with Size 0, still takes 8 bytes.
  EXPECT_EQ(LayoutFields(fields), 2 + 8 + 12 + 8);
  EXPECT_EQ(fields[1]->Offset, 2);
  EXPECT_EQ(fields[2]->Offset, 10);
  EXPECT_EQ(fields[3]->Offset, 22);
}

// A record layout with a String, a BLOB and an Integer, unaligned on purpose.
class SlotRoutines : public ::testing::Test {
 protected:
  // Widths 5, 8, 12 and 4 give offsets 0, 5, 13 and 25 and a size of 29, so the Integer sits at an
  // odd offset.
  SlotRoutines() {
    Add(K::SmallStr, 4);
    Add(K::String, 20);
    Add(K::Memo, 0);
    Add(K::Integer, 0);
    size_ = LayoutFields(fields_);
  }
  void Add(K kind, int size) {
    auto f = std::make_unique<TKerbaField>();
    f->Kind = kind;
    f->Size = static_cast<int16_t>(size);
    f->Width = KindWidth(kind, size);
    fields_.push_back(std::move(f));
  }
  // Slot i belongs to field i, in the order the fields were added.
  uint8_t* Slot(uint8_t* data, int i) { return data + fields_[static_cast<size_t>(i)]->Offset; }

  TKerbaFieldList fields_;
  int32_t size_ = 0;
};

TEST_F(SlotRoutines, CopyRecordDataIsDeep) {
  uint8_t* a = AllocateRecordData(size_);
  uint8_t* b = AllocateRecordData(size_);
  std::memcpy(Slot(a, 0), "abcd", 4);
  SetSlotText(Slot(a, 1), "hello");
  SetSlotBlob(Slot(a, 2), "xyz", 3);
  StoreSlot<int32_t>(Slot(a, 3), -7);
  // The copy must release b's old String block before putting a's value in its place.
  SetSlotText(Slot(b, 1), "old value freed by the copy");

  CopyRecordData(fields_, a, b);
  EXPECT_EQ(SmallStrText(Slot(b, 0), *fields_[0]), "abcd");
  EXPECT_EQ(SlotText(Slot(b, 1)), "hello");
  // Different pointers show that the String and Memo blocks are duplicated, not shared.
  EXPECT_NE(SlotPointer(Slot(b, 1)), SlotPointer(Slot(a, 1)));
  EXPECT_NE(SlotPointer(Slot(b, 2)), SlotPointer(Slot(a, 2)));
  EXPECT_EQ(SlotBlobLength(Slot(b, 2)), 3);
  EXPECT_EQ(std::memcmp(SlotPointer(Slot(b, 2)), "xyz", 3), 0);
  EXPECT_EQ(LoadSlot<int32_t>(Slot(b, 3)), -7);

  FreeRecordData(fields_, a);  // b must not depend on a's blocks
  // FreeRecordData takes the pointer by reference and sets it to nil. That is why the second free
  // of b below does nothing.
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(SlotText(Slot(b, 1)), "hello");
  // Copying a record onto itself must not free a block before it has been read.
  CopyRecordData(fields_, b, b);  // onto itself: nothing lost
  EXPECT_EQ(SlotText(Slot(b, 1)), "hello");
  FreeRecordData(fields_, b);
  FreeRecordData(fields_, b);  // nil: nothing
}

TEST_F(SlotRoutines, EmptyValuesDuplicateToNil) {
  uint8_t* a = AllocateRecordData(size_);
  uint8_t* b = AllocateRecordData(size_);
  // A String block that starts with a zero byte, a BLOB block of length 0.
  SetSlotPointer(Slot(a, 1), AllocateBlock(4));
  SetSlotPointer(Slot(a, 2), AllocateBlock(4));
  SetSlotBlobLength(Slot(a, 2), 0);
  CopyRecordData(fields_, a, b);
  // Copies of an empty String block and of a length-0 Memo block become nil, so after copying an
  // empty value has one form.
  EXPECT_EQ(SlotPointer(Slot(b, 1)), nullptr);
  EXPECT_EQ(SlotPointer(Slot(b, 2)), nullptr);
  EXPECT_TRUE(IsSlotEmpty(Slot(b, 1), *fields_[1]));
  FreeRecordData(fields_, a);
  FreeRecordData(fields_, b);
}

TEST_F(SlotRoutines, FreeBlockKeepsTheBlobLength) {
  uint8_t* a = AllocateRecordData(size_);
  SetSlotBlob(Slot(a, 2), "12345", 5);
  FreeBlock(Slot(a, 2));
  // Only the pointer is cleared; the length still reads 5.
  EXPECT_EQ(SlotPointer(Slot(a, 2)), nullptr);
  EXPECT_EQ(SlotBlobLength(Slot(a, 2)), 5);
  FreeRecordData(fields_, a);
}

TEST_F(SlotRoutines, SmallStrFilledToItsLastByteEndsAtTheSlot) {
  uint8_t* a = AllocateRecordData(size_);
  std::memcpy(Slot(a, 0), "abcde", 5);  // width 5: no room for a zero byte
  // The length stops at the slot width of 5 instead of reading on into the next slot.
  EXPECT_EQ(SmallStrLength(Slot(a, 0), *fields_[0]), 5u);
  EXPECT_EQ(SafeTextLength(nullptr), 0u);
  FreeRecordData(fields_, a);
}

}  // namespace
}  // namespace kerba
