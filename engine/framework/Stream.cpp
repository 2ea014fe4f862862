/*
 * Implements the byte stream base and an in-memory stream over a byte vector. TStream builds Size,
 * exact-count reads and writes and chunked copying on the subclasses' Read, Write and Seek, so a
 * subclass only needs those three to get the rest. TMemoryStream keeps its bytes and a position
 * that Read, Write and Seek move. Writing past the end grows the vector, and several loaders
 * replace the contents and rewind to the start.
 */
#include "Stream.h"

#include <algorithm>
#include <cstring>

#include "DbConsts.h"
#include "DbErrors.h"
#include "platform/Files.h"

namespace kerba {

// Seeks to the end to learn the size, then restores the previous position so that callers see no
// movement.
int64_t TStream::Size() {
  const int64_t position = Seek(0, soCurrent);
  const int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

// The base stream cannot be resized; TMemoryStream overrides this.
void TStream::SetSize(int64_t size) { throw EStreamError(dbconsts::SInvalidStreamSize); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // A zero count succeeds without calling Read; a negative count or a short read raises the read
  // error.
  if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError(dbconsts::SReadError);
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError(dbconsts::SWriteError);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // Count 0 means the whole source: it is rewound and copied from its start.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const int64_t total = count;
  // Copies through a 64 KiB stack buffer, so any count works without one large allocation.
  uint8_t chunk[64 * 1024];
  while (count > 0) {
    const int64_t n = std::min<int64_t>(count, sizeof chunk);
    source.ReadBuffer(chunk, n);
    WriteBuffer(chunk, n);
    count -= n;
  }
  return total;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t size = Size();
  // Reading at or past the end returns 0 bytes rather than failing.
  if (count <= 0 || position_ >= size) return 0;
  const int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  const int64_t size = Size();
  if (position_ == size) {
    // Appending: no zero-fill before the copy.
    data_.insert(data_.end(), bytes, bytes + count);
  } else {
    // A position beyond the end was set by Seek. Resizing fills the gap with zeros: at size 4,
    // Seek(10) and a 2-byte write leave size 12, with bytes 4 to 9 zero.
    if (position_ + count > size) data_.resize(static_cast<size_t>(position_ + count));
    std::memcpy(data_.data() + position_, bytes, static_cast<size_t>(count));
  }
  position_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == soCurrent) base = position_;
  if (origin == soEnd) base = Size();
  // A position before the start is not a position; it stays at the start.
  position_ = std::max<int64_t>(0, base + offset);
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError(dbconsts::SInvalidStreamSize);
  data_.resize(static_cast<size_t>(size));
  // Shrinking below the position pulls the position back to the new end.
  if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
  data_.clear();
  // Also gives back the vector's capacity, unlike SetSize(0).
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::Assign(std::vector<uint8_t> bytes) {
  data_ = std::move(bytes);
  position_ = 0;
}

std::vector<uint8_t> TMemoryStream::Release() {
  std::vector<uint8_t> out = std::move(data_);
  // Leaves the moved-from vector in a known empty state before the position is reset.
  data_.clear();
  position_ = 0;
  return out;
}

void TMemoryStream::Reserve(int64_t capacity) {
  if (capacity > 0) data_.reserve(static_cast<size_t>(capacity));
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  // Rewinds the source and reads all of it; a negative reported size loads nothing.
  stream.SetPosition(0);
  const int64_t size = stream.Size();
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(size, 0)));
  if (size > 0) stream.ReadBuffer(bytes.data(), size);
  Assign(std::move(bytes));
}

void TMemoryStream::LoadFromFile(const std::string& path) { Assign(ReadWholeFile(path)); }

void TMemoryStream::SaveToStream(TStream& stream) {
  // Writes all bytes from the start, whatever the current position.
  if (!data_.empty()) stream.WriteBuffer(data_.data(), Size());
}

void TMemoryStream::SaveToFile(const std::string& path) { WriteWholeFile(path, data_.data(), data_.size()); }

}  // namespace kerba
