// Writing table images and files: the exact bytes, protection, backups, sorting
// and what a failed write leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "storage/Sapphire.h"
#include "storage/StorageMessages.h"
#include "storage/TestImages.h"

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
  const std::string d = Descriptions({"XXX.Si l", "XXX.In i", "XXX.Bi e", "XXX.Bo b", "XXX.Fl f",
                                      "XXX.Cu c", "XXX.Da d~TODAY~", "XXX.Ti v", "XXX.Dt t",
                                      "Q.Id a", "XXX.Sm A", "XXX.St s200~~extra ~ text", "XXX.Bl o",
                                      "XXX.Me m", "XXX.Fm r", "XXX.Gr g"});
  TBytes body;
  body.Byte('*').I16(5).Text("notes");
  // Record 1: every slot filled.
  body.Byte(2).Byte(4).Byte(8).Byte(2).Byte(8).Byte(8).Byte(4).Byte(4).Byte(8).Byte(4).Byte(3)
      .Byte(4).Byte(4).Byte(4).Byte(4).Byte(4);
  body.I16(-5).I32(123456).I64(1).I16(-1).F64(3.25).F64(-17.5).I32(738000).I32(45296789)
      .F64(738000.0 * 86400000 + 1000).I32(-2).Text("abc").I32(6).Text("\xC0\xC1\xC2 yz")
      .I32(3).Text("\x00\x01\x02"s).I32(4).Text("memo").I32(2).Text("{}").I32(1).Byte(0xFF);
  // Record 2: all empty.
  for (int i = 0; i < 16; ++i) body.Byte(0);
  // Record 3: a few values.
  body.Byte(0).Byte(4).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(4).Byte(10)
      .Byte(0).Byte(0).Byte(0).Byte(0).Byte(0);
  body.I32(-1).I32(3).Text("0123456789");
  return MakeImage(3, 16, d, body);
}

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

TEST(TableWriter, EmptyValuesAreNotWritten) {
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(0, 3, Descriptions({"X.E e", "X.F f", "X.S s9"}))));
  TBuffer buffer(store);
  std::string message;
  StoreSlot<int64_t>(buffer.Data(), 1);
  StoreSlot<double>(buffer.Data() + 8, -0.0);
  ASSERT_TRUE(store.StoreRecord(buffer.Data(), nullptr, message));
  StoreSlot<int64_t>(buffer.Data(), 0);
  StoreSlot<double>(buffer.Data() + 8, std::numeric_limits<double>::quiet_NaN());
  SetSlotPointer(buffer.Data() + 16, AllocateBlock(1));  // an empty text
  ASSERT_TRUE(store.StoreRecord(buffer.Data(), nullptr, message));

  std::vector<uint8_t> image;
  store.WriteTable(image);
  const std::vector<uint8_t> records(image.end() - 14, image.end());
  EXPECT_EQ(records, (std::vector<uint8_t>{8, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  TKerbaCursor back;
  ASSERT_TRUE(ReadOk(back, image));
  EXPECT_EQ(LoadSlot<double>(back.RecordAt(1)->Data + 8), 0.0);
  EXPECT_EQ(back.RecordAt(0)->StoredSize, 11u);
  EXPECT_EQ(store.RecordAt(0)->StoredSize, 11u);
}

TEST(TableWriter, OnlyLiveRecordsAreWrittenAndCounted) {
  TKerbaCursor store;
  TBytes body;
  for (int i = 1; i <= 3; ++i) body.Byte(4).I32(i);
  ASSERT_TRUE(ReadOk(store, MakeImage(3, 1, Descriptions({"X.N i"}), body)));
  std::string message;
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
  const std::string check1(CheckText(*store.CheckBlock()));
  store.WriteTable(second);
  EXPECT_EQ(first.size(), plainImage.size() + 40);
  EXPECT_EQ(first[4], 'P');
  EXPECT_NE(first, second);
  EXPECT_NE(check1, std::string(CheckText(*store.CheckBlock())));
  EXPECT_EQ(check1.front(), '{');
  EXPECT_EQ(check1.back(), '}');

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
  back.PasswordCheck = [](TKerbaCheckBlock&, std::string&) -> bool { throw EAbort(); };
  std::string message;
  EXPECT_THROW(back.ReadTable(image, message), EAbort);
  EXPECT_EQ(back.FieldCount(), 0);
  EXPECT_FALSE(back.CheckBlock().has_value());
}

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

class TableFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kerba_writer_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "table.d").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  std::string path_;
};

TEST_F(TableFiles, BackupOnlyWhenThereIsAnOldFile) {
  EXPECT_EQ(BackupFileName("/a/b.c/table.d"), "/a/b.c/table.~d");
  EXPECT_EQ(BackupFileName("/a/b.c/table"), "/a/b.c/table.~d");
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, AllKindsImage()));
  store.WriteFile(path_, savAutoBackup, false, "");
  EXPECT_FALSE(std::filesystem::exists(BackupFileName(path_)));
  const std::vector<uint8_t> firstFile = ReadWholeFile(path_);
  EXPECT_EQ(firstFile, AllKindsImage());

  store.SetAnnotation("second");
  store.WriteFile(path_, savAutoBackup | savSlowMode, false, "");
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
  store.WriteFile(path_, savSortOnIndex, true, "title");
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
  store.WriteFile(path_, 0, false, "");
  const std::vector<uint8_t> before = ReadWholeFile(path_);
  TBuffer buffer(store);
  SetSlotText(buffer.Data(), std::string(9000, 'x'));
  std::string message;
  ASSERT_TRUE(store.StoreRecord(buffer.Data(), nullptr, message));
  EXPECT_THROW(store.WriteFile(path_, savAutoBackup, false, ""), Exception);
  EXPECT_EQ(ReadWholeFile(path_), before);
  TKerbaCursor small;
  ASSERT_TRUE(ReadOk(small, MakeImage(0, 1, Descriptions({"X.N i"}))));
  EXPECT_THROW(small.WriteFile((folder_ / "missing" / "t.d").string(), 0, false, ""), EInOutError);
  // Nothing but the table and its backup is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 2);
}

}  // namespace
}  // namespace kerba
