// Streams: TStream, the byte-stream base (read, write, seek, size, copy), and
// TMemoryStream, a stream over a growable block of memory. The BLOB streams of
// datasets and the table images of the engine are memory streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kerba {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to count bytes at the position; returns how many were read.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes count bytes at the position; returns how many were written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; returns the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t position) { Seek(position, soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t size);

  // Exactly count bytes, or EReadError / EWriteError ("Stream read error").
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source's position; count 0 copies the whole source
  // from its start. Returns the number of bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  // Grows with zero bytes or cuts; the position stays unless it lay beyond.
  void SetSize(int64_t size) override;

  // Empties the stream and moves to 0.
  void Clear();
  const uint8_t* Memory() const { return data_.data(); }
  uint8_t* Memory() { return data_.data(); }
  const std::vector<uint8_t>& Bytes() const { return data_; }
  // Takes the bytes as the stream's whole content, position 0.
  void Assign(std::vector<uint8_t> bytes);
  // Gives the content away; the stream is empty afterwards.
  std::vector<uint8_t> Release();
  void Reserve(int64_t capacity);

  // Replaces the content with the whole of stream (from its start) or of a
  // file (UTF-8 path; EInOutError when it cannot be read); position 0.
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& path);
  // Writes the whole content to stream / to a file (created or replaced).
  void SaveToStream(TStream& stream);
  void SaveToFile(const std::string& path);

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

}  // namespace kerba
