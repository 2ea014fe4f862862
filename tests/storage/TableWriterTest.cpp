// Writing table images and files: the exact bytes, protection, backups, sorting
// and what a failed write leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <limits>


#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FsPath.h"
#include "storage/Sapphire.h"
#include "storage/StorageMessages.h"
#include "storage/TableImage.h"
#include "storage/TestImages.h"
#include "support/ScratchFolder.h"

namespace kerba {
namespace {

using test::Descriptions;
using test::MakeImage;
using test::ReadOk;
using test::TBuffer;
using test::TBytes;
using namespace std::string_literals;

// Every kind once, in the writer's own form, with an annotation and three
// records: full, all empty, and partly filled.
std::vector<uint8_t> AllKindsImage() {
  // One field for each kind code. Da has the default text TODAY and an empty extra text, and St
  // has an extra text holding a "~" and blanks.
  const std::string d = Descriptions({"XXX.Si l", "XXX.In i", "XXX.Bi e", "XXX.Bo b", "XXX.Fl f",
                                      "XXX.Cu c", "XXX.Da d~TODAY~", "XXX.Ti v", "XXX.Dt t",
                                      "Q.Id a", "XXX.Sm A", "XXX.St s200~~extra ~ text", "XXX.Bl o",
                                      "XXX.Me m", "XXX.Fm r", "XXX.Gr g"});
  TBytes body;
  // The annotation is the marker "*", a 16-bit length of 5 and the text, with no zero byte after
  // it.
  body.Byte('*').I16(5).Text("notes");
  // Record 1: every slot filled.
  body.Byte(2).Byte(4).Byte(8).Byte(2).Byte(8).Byte(8).Byte(4).Byte(4).Byte(8).Byte(4).Byte(3)
      .Byte(4).Byte(4).Byte(4).Byte(4).Byte(4);
  // Values come in field order, each with the byte count its length byte gave. Sm takes only the 3
  // bytes of "abc", and the St, Bl, Me, Fm and Gr values carry a 32-bit length first.
  body.I16(-5).I32(123456).I64(1).I16(-1).F64(3.25).F64(-17.5).I32(738000).I32(45296789)
      .F64(738000.0 * 86400000 + 1000).I32(-2).Text("abc").I32(6).Text("\xC0\xC1\xC2 yz")
      .I32(3).Text("\x00\x01\x02"s).I32(4).Text("memo").I32(2).Text("{}").I32(1).Byte(0xFF);
  // Record 2: all empty.
  for (int i = 0; i < 16; ++i) body.Byte(0);
  // Record 3: a few values.
  body.Byte(0).Byte(4).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(4).Byte(10)
      .Byte(0).Byte(0).Byte(0).Byte(0).Byte(0);
  // In record 3 only In, Id and Sm are present, matching the length bytes above: In holds -1, Id
  // holds 3 and Sm a 10-character text.
  body.I32(-1).I32(3).Text("0123456789");
  return MakeImage(3, 16, d, body);
}

// Because the image is already in the writer's form, reading and then writing must give the same
// bytes, and EstimateImageSize must match the length exactly.
TEST(TableWriter, WritesBackTheImageItReadByteForByte) {
  const std::vector<uint8_t> image = AllKindsImage();
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, image));
  ASSERT_EQ(store.RecordCount(), 3);
  EXPECT_EQ(store.FieldAt(11)->ExtraText, "extra ~ text");
  EXPECT_EQ(store.FieldAt(6)->DefaultText, "TODAY");
  EXPECT_EQ(store.Annotation(), "notes");

  std::vector<uint8_t> written;
  const int32_t length = store.WriteTable(written);
  EXPECT_EQ(length, static_cast<int32_t>(image.size()));
  EXPECT_EQ(written, image);
  EXPECT_EQ(store.EstimateImageSize(), static_cast<int64_t>(image.size()));
}

// Slots: E at 0 with 8 bytes, F at 8 with 8 bytes, and S as a pointer at 16.
TEST(TableWriter, EmptyValuesAreNotWritten) {
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(0, 3, Descriptions({"X.E e", "X.F f", "X.S s9"}))));
  TBuffer buffer(store);
  std::string message;
  StoreSlot<int64_t>(buffer.Data(), 1);
  StoreSlot<double>(buffer.Data() + 8, -0.0);
  // StoreRecord with nullptr adds a new record.
  ASSERT_TRUE(store.StoreRecord(buffer.Data(), nullptr, message));
  StoreSlot<int64_t>(buffer.Data(), 0);
  StoreSlot<double>(buffer.Data() + 8, std::numeric_limits<double>::quiet_NaN());
  SetSlotPointer(buffer.Data() + 16, AllocateBlock(1));  // an empty text
  ASSERT_TRUE(store.StoreRecord(buffer.Data(), nullptr, message));

  std::vector<uint8_t> image;
  store.WriteTable(image);
  const std::vector<uint8_t> records(image.end() - 14, image.end());
  // Record 1 writes only E: length bytes 8, 0, 0 and then its eight value bytes, because a Float
  // of -0.0 counts as empty. Record 2 writes just three zero length bytes, since a zero E, a NaN F
  // and an empty text are not written. That makes 11 + 3 = 14 bytes.
  EXPECT_EQ(records, (std::vector<uint8_t>{8, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  TKerbaCursor back;
  ASSERT_TRUE(ReadOk(back, image));
  // The NaN that was not written reads back as 0.0.
  EXPECT_EQ(LoadSlot<double>(back.RecordAt(1)->Data + 8), 0.0);
  EXPECT_EQ(back.RecordAt(0)->StoredSize, 11u);
  // WriteTable also updates StoredSize in the store it wrote from: 3 length bytes and 8 value
  // bytes give 11.
  EXPECT_EQ(store.RecordAt(0)->StoredSize, 11u);
}

TEST(TableWriter, OnlyLiveRecordsAreWrittenAndCounted) {
  TKerbaCursor store;
  TBytes body;
  for (int i = 1; i <= 3; ++i) body.Byte(4).I32(i);
  ASSERT_TRUE(ReadOk(store, MakeImage(3, 1, Descriptions({"X.N i"}), body)));
  std::string message;
  // DeleteRecord leaves a tombstone in the list, which the writer skips in the image.
  ASSERT_TRUE(store.DeleteRecord(store.RecordAt(1), message));
  std::vector<int> progress;
  store.OnProgress = [&](int p) { progress.push_back(p); };
  std::vector<uint8_t> image;
  store.WriteTable(image);
  EXPECT_EQ(progress, (std::vector<int>{33, 67, 100}));  // tombstones count for progress
  TKerbaCursor back;
  ASSERT_TRUE(ReadOk(back, image));
  ASSERT_EQ(back.RecordCount(), 2);
  EXPECT_EQ(LoadSlot<int32_t>(back.RecordAt(1)->Data), 3);

  // Once every record is deleted, the image holds no records but still carries the field
  // description.
  for (int i : {0, 2}) ASSERT_TRUE(store.DeleteRecord(store.RecordAt(i), message));
  store.WriteTable(image);
  TKerbaCursor none;
  ASSERT_TRUE(ReadOk(none, image));
  EXPECT_EQ(none.RecordCount(), 0);
  EXPECT_EQ(none.FieldCount(), 1);
}

TEST(TableWriter, SpacesInNamesBecomeUnderscores) {
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(0, 1, Descriptions({"Q.RegN i"}))));
  store.FieldAt(0)->Name = "Reg N";
  std::vector<uint8_t> image;
  store.WriteTable(image);
  // The space is written as "_", and the store's DescriptionText takes the written form too.
  EXPECT_EQ(store.DescriptionText(), "Q.Reg_N i\x12\x14");
  TKerbaCursor back;
  ASSERT_TRUE(ReadOk(back, image));
  EXPECT_EQ(back.FieldAt(0)->Name, "Reg_N");
}

TEST(TableWriter, ProtectedImagesGetANewCheckTextEachTime) {
  const std::vector<uint8_t> plainImage = AllKindsImage();
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, plainImage));
  const std::string password = "\xCF\xE0\xF0\xEE\xEB\xFC";  // a Cyrillic word in code page 1251
  store.Password = password;
  std::vector<uint8_t> first, second;
  store.WriteTable(first);
  EXPECT_TRUE(store.Protected());
  // Copied now, because the next write replaces the check block.
  const std::string check1(CheckText(*store.CheckBlock()));
  store.WriteTable(second);
  // A protected image is the plain one plus 40 bytes, with "P" as its type byte at offset 4.
  EXPECT_EQ(first.size(), plainImage.size() + 40);
  EXPECT_EQ(first[4], 'P');
  // Each write draws a new check text, so two writes of the same table differ.
  EXPECT_NE(first, second);
  EXPECT_NE(check1, std::string(CheckText(*store.CheckBlock())));
  EXPECT_EQ(check1.front(), '{');
  EXPECT_EQ(check1.back(), '}');

  // Both images must open with the password and keep the annotation. Once the password is cleared,
  // each must write back the plain image.
  for (const auto* image : {&first, &second}) {
    const std::vector<uint8_t> before = *image;
    TKerbaCursor back;
    back.Password = password;
    ASSERT_TRUE(ReadOk(back, *image));
    EXPECT_EQ(*image, before);  // the caller's image is not deciphered in place
    EXPECT_TRUE(back.Protected());
    EXPECT_EQ(back.Annotation(), "notes");
    back.Password.clear();
    std::vector<uint8_t> unprotected;
    back.WriteTable(unprotected);
    EXPECT_EQ(unprotected, plainImage);
  }
}

TEST(TableWriter, WrongPasswordOpensNothing) {
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, AllKindsImage()));
  store.Password = "right";
  std::vector<uint8_t> image;
  store.WriteTable(image);
  // Passwords are compared exactly: a wrong, empty or differently cased one is refused.
  for (const char* tried : {"wrong", "", "RIGHT"}) {
    TKerbaCursor back;
    back.Password = tried;
    std::string message;
    EXPECT_FALSE(back.ReadTable(image, message));
    EXPECT_EQ(message, SInvalidTablePassword);
    EXPECT_EQ(back.FieldCount(), 0);
    EXPECT_EQ(back.RecordCount(), 0);
    EXPECT_EQ(back.Password, "");  // the store forgets what it tried with its check block
  }
  // A password check of the store's own is asked instead of the engine-wide one.
  TKerbaCursor back;
  int asked = 0;
  // The callback gets the check block as read. It tries the password with TryCheckBlock and, on
  // success, replaces the block with the deciphered one and hands the password back, which the
  // store then keeps.
  back.PasswordCheck = [&](TKerbaCheckBlock& block, std::string& password) {
    ++asked;
    TSapphire cipher;
    TKerbaCheckBlock plain;
    if (!TryCheckBlock(cipher, block, "right", plain)) return false;
    block = plain;
    password = "right";
    return true;
  };
  ASSERT_TRUE(ReadOk(back, image));
  // One read asks the callback exactly once.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(back.Password, "right");
  EXPECT_EQ(back.RecordCount(), 3);
}

TEST(TableWriter, AnAbandonedPasswordPromptLeavesNoHalfReadTable) {
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, AllKindsImage()));
  store.Password = "pw";
  std::vector<uint8_t> image;
  store.WriteTable(image);
  TKerbaCursor back;
  // The exception thrown from the callback leaves ReadTable unchanged. Afterwards the store holds
  // no fields and no check block.
  back.PasswordCheck = [](TKerbaCheckBlock&, std::string&) -> bool { throw EAbort(); };
  std::string message;
  EXPECT_THROW(back.ReadTable(image, message), EAbort);
  EXPECT_EQ(back.FieldCount(), 0);
  EXPECT_FALSE(back.CheckBlock().has_value());
}

// StoreRecord accepts the 8192-character value, and the declared size of 9000 does not lift the
// image limit. This overload of WriteTable reports the refusal by throwing an Exception that names
// the field and the record, counted from 1.
TEST(TableWriter, OverlongStringIsRefusedBeforeAnyByteIsWritten) {
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(0, 1, Descriptions({"X.S s9000"}))));
  TBuffer buffer(store);
  SetSlotText(buffer.Data(), std::string(8192, 'x'));
  std::string message;
  ASSERT_TRUE(store.StoreRecord(buffer.Data(), nullptr, message));
  std::vector<uint8_t> image;
  try {
    store.WriteTable(image);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "String field 'S' has wrong length 8192 in record 1");
  }
}

// The fields, the annotation and the live records' values of two stores match.
void ExpectSameTable(const TKerbaCursor& a, const TKerbaCursor& b) {
  ASSERT_EQ(a.FieldCount(), b.FieldCount());
  for (int i = 0; i < a.FieldCount(); ++i) {
    const TKerbaField& x = *a.FieldAt(i);
    const TKerbaField& y = *b.FieldAt(i);
    SCOPED_TRACE(x.Name);
    EXPECT_EQ(x.Qualifier, y.Qualifier);
    EXPECT_EQ(x.Name, y.Name);
    EXPECT_EQ(x.Kind, y.Kind);
    EXPECT_EQ(x.Size, y.Size);
    EXPECT_EQ(x.Width, y.Width);
    EXPECT_EQ(x.DefaultText, y.DefaultText);
    EXPECT_EQ(x.ExtraText, y.ExtraText);
  }
  EXPECT_EQ(a.Annotation(), b.Annotation());
  ASSERT_EQ(a.RecordCount(), b.RecordCount());
  for (int r = 0; r < a.RecordCount(); ++r) {
    for (const auto& field : a.Fields()) {
      SCOPED_TRACE(testing::Message() << "record " << r << " field " << field->Name);
      const uint8_t* x = a.RecordAt(r)->Data + field->Offset;
      const uint8_t* y = b.RecordAt(r)->Data + field->Offset;
      // String slots hold pointers, so their texts are compared rather than the slots.
      if (field->Kind == TKerbaFieldKind::String) {
        EXPECT_EQ(SlotText(x), SlotText(y));
      } else if (HasOwnedBlock(field->Kind)) {
        ASSERT_EQ(SlotBlobLength(x), SlotBlobLength(y));
        // memcmp is used only with a positive length, since an empty BLOB can have a null pointer.
        if (SlotBlobLength(x) > 0) {
          EXPECT_EQ(std::memcmp(SlotPointer(x), SlotPointer(y), SlotBlobLength(x)), 0);
        }
      } else {
        // All other kinds compare the raw slot bytes over the field's width.
        EXPECT_EQ(std::memcmp(x, y, field->Width), 0);
      }
    }
  }
}

// Read, write, read again, compare, write again: the second write must equal the first, so one
// write already reaches a form that reads back unchanged.
TEST(TableWriter, WhatItReadsReadsBackTheSameAfterAWrite) {
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  };
  const std::string text42(42, 'x');
  // "*" is byte 42, the same as the length byte of a 42-character SmallStr. In the first such case
  // the AutoInc values 2 and 1 make the reader sort the 42-character record first, so on writing
  // it directly follows the descriptions.
  const Case cases[] = {
      {"every kind", AllKindsImage()},
      // A first record whose length byte is "*" must not be taken for an annotation.
      {"42 characters come first by AutoInc",
       MakeImage(2, 2, Descriptions({"XXX.N h", "XXX.K a"}),
                 TBytes().Byte(1).Byte(4).Text("y").I32(2).Byte(42).Byte(4).Text(text42).I32(1))},
      {"42 characters after a written annotation",
       MakeImage(1, 1, Descriptions({"XXX.N h"}), TBytes().Byte('*').I16(1).Text("a").Byte(42).Text(text42))},
      {"42 characters after an empty annotation",
       MakeImage(1, 1, Descriptions({"XXX.N h"}), TBytes().Byte('*').I16(0).Byte(42).Text(text42))},
      // The code "~" of a SmallStr of size 71 is no start of texts.
      {"SmallStr of size 71", MakeImage(1, 1, Descriptions({"XXX.N ~x"}), TBytes().Byte(2).Text("ab"))},
      {"SmallStr of size 71 with texts", MakeImage(0, 1, Descriptions({"XXX.N ~~d~x"}))},
      // A "~" in a name or a qualifier stays there.
      {"tilde in a name", MakeImage(1, 1, Descriptions({"XXX.a~b s"}), TBytes().Byte(4).I32(1).Text("z"))},
      {"tilde in a qualifier and a name", MakeImage(0, 2, Descriptions({"q~.a~b s5~~x", "~.~ i~~"}))},
      {"largest SmallStr", MakeImage(1, 1, Descriptions({"XXX.N \xFF"}), TBytes().Byte(201).Text(std::string(201, 'q')))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TKerbaCursor first;
    ASSERT_TRUE(ReadOk(first, c.image));
    std::vector<uint8_t> written, again;
    first.WriteTable(written);
    TKerbaCursor second;
    ASSERT_TRUE(ReadOk(second, written));
    ExpectSameTable(first, second);
    second.WriteTable(again);
    EXPECT_EQ(again, written);
  }
}

TEST(TableWriter, AFieldOfNoKnownKindIsWrittenAsAnEmptyString) {
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(0, 1, Descriptions({"XXX.U i"}))));
  // An Unknown kind is written as a String of size 0 ("s0") and so reads back as a String.
  store.FieldAt(0)->Kind = TKerbaFieldKind::Unknown;
  std::vector<uint8_t> image;
  store.WriteTable(image);
  EXPECT_EQ(store.DescriptionText(), "XXX.U s0\x12\x14");
  TKerbaField unknown;
  unknown.Name = "U";
  // A TKerbaField with only its name set gives the same text, with the XXX qualifier.
  EXPECT_EQ(FieldDescriptionSection({unknown}), "XXX.U s0\x12\x14");
  TKerbaCursor back;
  ASSERT_TRUE(ReadOk(back, image));
  EXPECT_EQ(back.FieldAt(0)->Kind, TKerbaFieldKind::String);
  EXPECT_EQ(back.FieldAt(0)->Size, 0);
}

// Each change makes one field or the annotation unwritable: a dot or blank in a qualifier, a
// separator in a name, a "~" or separator in a text, a SmallStr size of 42 or 201, a negative
// String size, or an annotation of 32768 bytes or with a zero byte.
TEST(TableWriter, RefusesWhatAnImageCannotCarryBeforeWriting) {
  struct Case {
    const char* what;
    std::function<void(TKerbaCursor&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"dot in the qualifier", [](TKerbaCursor& s) { s.FieldAt(0)->Qualifier = "a.b"; },
       "Field 'N' cannot be written to a table file: "s + SNameNotWritable},
      {"blank in the qualifier", [](TKerbaCursor& s) { s.FieldAt(0)->Qualifier = "a b"; },
       "Field 'N' cannot be written to a table file: "s + SNameNotWritable},
      {"separator in the name", [](TKerbaCursor& s) { s.FieldAt(0)->Name = "a\x12"; },
       "Field 'a\x12' cannot be written to a table file: "s + SNameNotWritable},
      {"tilde in the default text", [](TKerbaCursor& s) { s.FieldAt(1)->DefaultText = "a~b"; },
       "Field 'T' cannot be written to a table file: "s + STextNotWritable},
      {"separator in the extra text", [](TKerbaCursor& s) { s.FieldAt(1)->ExtraText = "\x12"; },
       "Field 'T' cannot be written to a table file: "s + STextNotWritable},
      {"SmallStr whose code is a kind letter", [](TKerbaCursor& s) { s.FieldAt(2)->Size = 42; },
       "Field 'S' cannot be written to a table file: "s + SSizeNotWritable},
      {"SmallStr beyond any code", [](TKerbaCursor& s) { s.FieldAt(2)->Size = 201; },
       "Field 'S' cannot be written to a table file: "s + SSizeNotWritable},
      {"negative String size", [](TKerbaCursor& s) { s.FieldAt(1)->Size = -1; },
       "Field 'T' cannot be written to a table file: "s + SSizeNotWritable},
      {"annotation too long", [](TKerbaCursor& s) { s.SetAnnotation(std::string(32768, 'a')); },
       SAnnotationNotWritable},
      {"annotation with a zero byte", [](TKerbaCursor& s) { s.SetAnnotation("a\0b"s); }, SAnnotationNotWritable},
  };
  // Fields N i, T s9 and S 5, and one record in which only N is present, holding 7.
  const std::vector<uint8_t> image = MakeImage(1, 3, Descriptions({"X.N i", "X.T s9", "X.S 5"}), TBytes().Byte(4).Byte(0).Byte(0).I32(7));
  const test::TScratchFolder folder("kerba-refused");
  const std::string path = folder.Path("t.d");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TKerbaCursor store;
    ASSERT_TRUE(ReadOk(store, image));
    c.change(store);
    std::string message;
    TKerbaByteBuffer buffer;
    // This overload returns false with the message and leaves the buffer empty, where the vector
    // overload throws.
    EXPECT_FALSE(store.WriteTable(buffer, message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(buffer.Size(), 0u);
    message.clear();
    // The same checks stop WriteFile before it touches the disk: neither the table nor a backup
    // exists afterwards.
    EXPECT_FALSE(store.WriteFile(path, savAutoBackup, false, "", message));
    EXPECT_EQ(message, c.message);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(BackupFileName(path)));
  }
}

TEST(TableWriter, ATableWithoutFieldsHoldsNoRecords) {
  // Records of no fields take no bytes: an image could not show them.
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(0, 0, "\x14")));
  uint8_t* empty = AllocateRecordData(0);
  std::string message;
  TKerbaRecord* entry = store.StoreRecordEntry(empty, nullptr, message);
  ReleaseBlock(empty);
  ASSERT_NE(entry, nullptr) << message;
  TKerbaByteBuffer buffer;
  // The refusal holds only while a live record exists. After the delete, the same table writes and
  // reads back empty.
  EXPECT_FALSE(store.WriteTable(buffer, message));
  EXPECT_EQ(message, SNoFieldsForRecords);
  ASSERT_TRUE(store.DeleteRecord(entry, message));
  ASSERT_TRUE(store.WriteTable(buffer, message)) << message;
  TKerbaCursor back;
  ASSERT_TRUE(ReadOk(back, buffer.ToVector()));
  EXPECT_EQ(back.FieldCount(), 0);
  EXPECT_EQ(back.RecordCount(), 0);
}

class TableFiles : public ::testing::Test {
 protected:
  test::TScratchFolder scratch_{"kerba-writer"};
  std::filesystem::path folder_ = FsPath(scratch_.Root());
  std::string path_ = scratch_.Path("table.d");
  std::string message_;
};

TEST_F(TableFiles, BackupOnlyWhenThereIsAnOldFile) {
  // The extension is replaced by "~d", or added where there is none; the dot in the folder name is
  // not taken for an extension.
  EXPECT_EQ(BackupFileName("/a/b.c/table.d"), "/a/b.c/table.~d");
  EXPECT_EQ(BackupFileName("/a/b.c/table"), "/a/b.c/table.~d");
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, AllKindsImage()));
  // There is no old file yet, so savAutoBackup makes no backup.
  ASSERT_TRUE(store.WriteFile(path_, savAutoBackup, false, "", message_)) << message_;
  EXPECT_FALSE(std::filesystem::exists(BackupFileName(path_)));
  const std::vector<uint8_t> firstFile = ReadWholeFile(path_);
  EXPECT_EQ(firstFile, AllKindsImage());

  store.SetAnnotation("second");
  ASSERT_TRUE(store.WriteFile(path_, savAutoBackup | savSlowMode, false, "", message_)) << message_;
  // The second save keeps the previous file, byte for byte, as the backup.
  EXPECT_EQ(ReadWholeFile(BackupFileName(path_)), firstFile);
  TKerbaCursor back;
  ASSERT_TRUE(ReadOk(back, ReadWholeFile(path_)));
  EXPECT_EQ(back.Annotation(), "second");
}

TEST_F(TableFiles, SortOnIndexOrdersTheFileAndTheStore) {
  TKerbaCursor store;
  TBytes body;
  for (const char* title : {"pear", "Apple", "fig"}) {
    body.Byte(4).I32(static_cast<int32_t>(std::strlen(title))).Text(title);
  }
  ASSERT_TRUE(ReadOk(store, MakeImage(3, 1, Descriptions({"X.Title s20"}), body)));
  // Sorting on the field given as "title" (the field is named Title) reorders the store's own
  // records as well as the file.
  ASSERT_TRUE(store.WriteFile(path_, savSortOnIndex, true, "title", message_)) << message_;
  EXPECT_EQ(SlotText(store.RecordAt(0)->Data), "Apple");
  EXPECT_EQ(SlotText(store.RecordAt(2)->Data), "pear");
  TKerbaCursor back;
  ASSERT_TRUE(ReadOk(back, ReadWholeFile(path_)));
  EXPECT_EQ(SlotText(back.RecordAt(0)->Data), "Apple");
  EXPECT_EQ(SlotText(back.RecordAt(1)->Data), "fig");
}

TEST_F(TableFiles, AFailedSaveLeavesTheOldFileAsItWas) {
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(0, 1, Descriptions({"X.S s9000"}))));
  ASSERT_TRUE(store.WriteFile(path_, 0, false, "", message_)) << message_;
  const std::vector<uint8_t> before = ReadWholeFile(path_);
  TBuffer buffer(store);
  SetSlotText(buffer.Data(), std::string(9000, 'x'));
  std::string message;
  ASSERT_TRUE(store.StoreRecord(buffer.Data(), nullptr, message));
  // The overlong String fails the save with the same message WriteTable gives, and the file from
  // the first save stays byte for byte.
  EXPECT_FALSE(store.WriteFile(path_, savAutoBackup, false, "", message));
  EXPECT_EQ(message, "String field 'S' has wrong length 9000 in record 1");
  EXPECT_EQ(ReadWholeFile(path_), before);
  TKerbaCursor small;
  ASSERT_TRUE(ReadOk(small, MakeImage(0, 1, Descriptions({"X.N i"}))));
  // A folder that does not exist makes WriteFile throw EInOutError instead of returning false.
  EXPECT_THROW(small.WriteFile(scratch_.Path("missing/t.d"), 0, false, "", message), EInOutError);
  // Nothing but the table and its backup is left in the folder.
  int files = 0;
  // Counting the folder's entries shows that neither failed write left a temporary file.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 2);
}

}  // namespace
}  // namespace kerba
