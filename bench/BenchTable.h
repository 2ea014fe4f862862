// What the dataset benchmarks share: an empty table image with the fields
// they name, and a dataset that opens an image from memory as the table
// component's stream load mode does.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dataset/KerbaDataset.h"
#include "framework/DB.h"

namespace kerba::bench {

// An unprotected image with the field descriptions given (an array of texts
// such as "XXX.Name s40") and no records.
template <typename Names>
std::vector<uint8_t> EmptyImage(const Names& fields) {
  std::string section;
  for (const char* entry : fields) {
    section += entry;
    section += '\x12';
  }
  section += '\x14';
  const auto put = [](std::string& bytes, int32_t value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes.append(raw, sizeof value);
  };
  std::string image;
  put(image, static_cast<int32_t>(17 + section.size()));
  image += 'S';
  put(image, 0);
  put(image, static_cast<int32_t>(std::size(fields)));
  put(image, static_cast<int32_t>(section.size()));
  image += section;
  return std::vector<uint8_t>(image.begin(), image.end());
}

// Opens the image it is given; the image must outlive the dataset.
class TBenchDataset : public TKerbaDataset {
 public:
  explicit TBenchDataset(const std::vector<uint8_t>& image) : image_(image) {}
  ~TBenchDataset() override {
    Destroying();
    Close();
  }

 protected:
  void InternalLoad() override { LoadFromStream(std::make_unique<TMemoryStream>(image_)); }
  void InternalSave() override {}

 private:
  const std::vector<uint8_t>& image_;
};

}  // namespace kerba::bench
