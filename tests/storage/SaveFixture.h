// What the tests of saves share: a scratch folder with the table's path in
// it, saving a store there, and tables whose records carry their version.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "storage/TestImages.h"
#include "support/ScratchFolder.h"

namespace kerba::test {

// Saves the store to path; a store the format cannot carry would be a fault of
// the fixture, so it raises like a failed write.
inline void Save(TKerbaCursor& store, const std::string& path, TKerbaSaveOptions options) {
  std::string message;
  if (!store.WriteFile(path, options, false, "", message)) throw Exception(message);
}

inline std::vector<uint8_t> FileBytes(const std::string& path) { return ReadWholeFile(path); }

// A table of N (Integer) and Pic (BLOB), records 1..count, each picture size bytes.
inline std::vector<uint8_t> NumberedTable(int count, size_t size, int version) {
  TBytes body;
  const std::vector<uint8_t> picture(size, static_cast<uint8_t>(version));
  for (int i = 1; i <= count; ++i) {
    body.Byte(4).Byte(4).I32(i * 1000 + version).I32(static_cast<int32_t>(size)).Raw(picture.data(), size);
  }
  return MakeImage(count, 2, Descriptions({"X.N i", "X.Pic o"}), body);
}

// A scratch folder and the table file t.d in it; the fault seam off afterwards.
class SaveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TScratchFolder>("kerba-faults");
    root_ = folder_->Root();
    path_ = folder_->Path("t.d");
  }
  void TearDown() override {
    FailFileCall(0, 0);
    folder_.reset();
  }

  std::unique_ptr<TScratchFolder> folder_;
  std::string root_;
  std::string path_;
};

}  // namespace kerba::test
