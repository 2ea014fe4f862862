// Hand-made table images for the storage tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "storage/KerbaCursor.h"

namespace kerba::test {

// Bytes appended one value at a time, little-endian.
class TBytes {
 public:
  TBytes& Byte(uint8_t b) {
    bytes_.push_back(b);
    return *this;
  }
  TBytes& I16(int16_t v) { return Raw(&v, sizeof v); }
  TBytes& I32(int32_t v) { return Raw(&v, sizeof v); }
  TBytes& I64(int64_t v) { return Raw(&v, sizeof v); }
  TBytes& F64(double v) { return Raw(&v, sizeof v); }
  TBytes& Text(const std::string& s) { return Raw(s.data(), s.size()); }
  TBytes& Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
    return *this;
  }
  TBytes& Append(const std::vector<uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  const std::vector<uint8_t>& Get() const { return bytes_; }
  operator std::vector<uint8_t>() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// A field description section: each entry, its separator, then the terminator.
inline std::string Descriptions(std::initializer_list<std::string> entries) {
  std::string text;
  for (const auto& e : entries) text += e + '\x12';
  return text + '\x14';
}

// An unprotected image: header, descriptions, then body (annotation and records).
inline std::vector<uint8_t> MakeImage(int32_t recordCount, int32_t fieldCount,
                                      const std::string& descriptions,
                                      const std::vector<uint8_t>& body = {}) {
  TBytes b;
  b.I32(0).Byte('S').I32(recordCount).I32(fieldCount).I32(static_cast<int32_t>(descriptions.size()));
  b.Text(descriptions).Append(body);
  std::vector<uint8_t> image = b;
  const auto total = static_cast<int32_t>(image.size());
  std::memcpy(image.data(), &total, 4);
  return image;
}

// Reads image into store; false (with the reason reported) when that fails.
[[nodiscard]] inline ::testing::AssertionResult ReadOk(TKerbaCursor& store,
                                                       const std::vector<uint8_t>& image) {
  std::string message;
  if (!store.ReadTable(image, message)) return ::testing::AssertionFailure() << message;
  if (!message.empty()) return ::testing::AssertionFailure() << "message: " << message;
  return ::testing::AssertionSuccess();
}

// A record data block of the store's layout that frees its blocks at the end.
class TBuffer {
 public:
  explicit TBuffer(const TKerbaCursor& store)
      : fields_(store.Fields()), data_(AllocateRecordData(store.RecordSize())) {}
  ~TBuffer() { FreeRecordData(fields_, data_); }
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;
  uint8_t* Data() { return data_; }
  uint8_t* Slot(const TKerbaField* field) { return data_ + field->Offset; }

 private:
  const TKerbaFieldList& fields_;
  uint8_t* data_;
};

}  // namespace kerba::test
