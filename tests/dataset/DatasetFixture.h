// Shared test fixture of the dataset tests: table images built through the
// store's own writer, a dataset that opens such an image from a stream, and the
// fixed format settings, clock and message hook the tests rely on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "dataset/KerbaDataset.h"
#include "platform/FormatSettings.h"

namespace kerba::test {

// A field description entry ("XXX.Name s40", "Qty i", "Born d~TODAY~") per
// field; one row of values as text per record. Values go in with the storage
// layer's ValueFromText (dd.mm.yyyy dates), BLOB-kind values as raw bytes; an
// empty text leaves the value empty.
using TRow = std::vector<std::string>;
std::vector<uint8_t> BuildImage(std::initializer_list<std::string> fields, const std::vector<TRow>& rows = {});

// The people table: ID AutoInc, Name String(40), Code SmallStr(9), Qty Integer,
// Born Date, Price Double, Flag Boolean, Photo BLOB, Notes Memo.
std::vector<uint8_t> PeopleImage(const std::vector<TRow>& rows);
// Four people: Smith, adams, Brown, Clark (IDs 1..4 in that order).
std::vector<uint8_t> FourPeople();

// A dataset that opens the image it holds, from a stream, or attaches to a
// clone source; it writes to SavePath when asked to save.
class TTestDataset : public TKerbaDataset {
 public:
  explicit TTestDataset(std::vector<uint8_t> image = {});
  ~TTestDataset() override;

  std::vector<uint8_t> Image;
  std::string SavePath;
  TKerbaDataset* CloneSource = nullptr;
  int LoadCount = 0;
  int SaveCount = 0;

  using TKerbaDataset::CountChange;
  using TKerbaDataset::GetRecord;
  using TKerbaDataset::InternalFirst;
  using TKerbaDataset::InternalAddRecord;
  using TKerbaDataset::SetTempState;
  using TKerbaDataset::RestoreState;
  using TKerbaDataset::CalcBuffer;

  // The values of a field over the whole view, in view order, as text.
  std::string Column(const std::string& fieldName);

 protected:
  void InternalLoad() override;
  void InternalSave() override;
  void InternalClose() override;
  void CloneSourceDestroyed(TKerbaDataset* source) override;
};

class DatasetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::vector<std::string> messages_;  // what the message hook was shown
  TFormatSettings savedSettings_;
};

// The message of the exception that f raises ("" when it raises none); fails
// the test when it raises something that is not an engine exception.
template <typename F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message;
  }
  return "";
}

}  // namespace kerba::test
