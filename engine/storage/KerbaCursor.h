// TKerbaCursor: the record store, the in-memory table behind one open dataset.
//
// It holds the field descriptions, the ordered list of record entries and the
// table attributes that come from and go back to the table image (protection,
// the AutoInc counter, the annotation). It reads an image, keeps every record's
// change state since the last commit (post, delete, undo one, undo all, accept
// all) and writes only the live records back.
//
// Entries are referred to by identity. They stay at a fixed address until
// Clear; an entry that is dropped for good stays in the list as a tombstone.
// Whether a pointer names one of the store's entries is decided from the
// store's own allocation blocks, without a scan of the list and without ever
// reading through a pointer the store does not own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/ByteBuffer.h"
#include "storage/ImageSink.h"
#include "storage/CheckBlock.h"
#include "storage/KerbaField.h"
#include "storage/KerbaRecord.h"
#include "storage/ValueArena.h"
#include "platform/ImageBuffer.h"

namespace kerba {

// Save options, a set held in one byte.
enum TKerbaSaveOption : uint8_t {
  savAutoBackup = 1,   // copy the existing file to its backup name (".~d") first
  savSlowMode = 2,     // kept for compatibility; the writer does not look at it
  savSortOnIndex = 4,  // sort the store by the index fields before writing
};
using TKerbaSaveOptions = uint8_t;

// The name of the backup of a table file: its extension replaced by ".~d".
std::string BackupFileName(std::string_view path);

class TKerbaCursor {
 public:
  TKerbaCursor();
  ~TKerbaCursor();
  TKerbaCursor(const TKerbaCursor&) = delete;
  TKerbaCursor& operator=(const TKerbaCursor&) = delete;

  // ---- Settings made by the store's user --------------------------------------

  // Partial mode of the reader: keep what could be read and hand the reason over.
  bool PartialOpen = false;
  // The table password; empty for an unprotected table. The reader tries it
  // first and leaves the password that opened the image; the writer protects
  // the image when it is not empty.
  std::string Password;
  // Called with the address of an entry's UserData whenever its values are
  // dropped for good.
  std::function<void(void** userData)> OnDiscardRecordData;
  // Progress while reading or writing, a whole percentage, when it changes.
  std::function<void(int percent)> OnProgress;
  // The same moments, and the last record, told as records done of all
  // records. It may raise: a read then leaves the store empty, a write leaves
  // the file as it was.
  std::function<void(int64_t done, int64_t total)> OnProgressCount;
  // Deciphering a protected image, told as bytes done of the enciphered
  // bytes, before its records are read. It may raise: the read then leaves
  // the store empty.
  std::function<void(int64_t done, int64_t total)> OnDecipherProgress;
  // The password check for a protected image; empty: PasswordCheckHook().
  TKerbaPasswordCheck PasswordCheck;

  // ---- Reading and writing -------------------------------------------------

  // Fills the (empty) store from a table image. On failure the message holds
  // the reason and the store is cleared; in partial mode the records read so far
  // stay and the message, if any, is left for the caller. The image itself is
  // never changed (a protected image is deciphered into the store's own copy),
  // and the caller may free it as soon as the call returns.
  bool ReadTable(const uint8_t* image, size_t size, std::string& message);
  // The same for an image the store may keep: BLOB values then point into it
  // instead of being copied, until they are changed. The store never writes
  // to the image, except that a protected image nobody else holds is
  // deciphered in place.
  bool ReadTable(TSharedImage image, std::string& message);
  bool ReadTable(const std::vector<uint8_t>& image, std::string& message) {
    return ReadTable(image.data(), image.size(), message);
  }

  // False, with the reason in message, when the store holds what a table
  // image cannot carry so that it reads back the same: a field description
  // the reader would take apart differently, an annotation too long or with a
  // zero byte, or records in a table without fields. Values too long for the
  // format are found while the records are written.
  bool CheckWritable(std::string& message) const;
  // Writes the image into the buffer, from its start. Refuses, with the reason
  // in message and the buffer empty, what the format cannot carry (above, and
  // a String or BLOB value longer than a file may hold).
  bool WriteTable(TKerbaByteBuffer& buffer, std::string& message);
  // The same for callers that build stores the format can carry; returns the
  // image's length and raises Exception with the reason on a refusal.
  int32_t WriteTable(TKerbaByteBuffer& buffer);
  int32_t WriteTable(std::vector<uint8_t>& image);
  // Writes the image to a sink, piece by piece, without building it in memory
  // first; returns its length. REQUIRES: CheckWritable() holds; a value too
  // long for the format raises Exception part-way.
  int64_t WriteTable(TKerbaImageSink& sink);
  // Optional backup, optional sort, then the image goes to path through a
  // temporary file that replaces it, so a failure leaves the old file as it was
  // (and the store as it was, unsaved changes included) and raises EInOutError.
  // A store the format cannot carry is refused with a false result and the
  // reason in message before anything is copied, sorted or written; a value
  // too long for the format, with the old file as it was.
  bool WriteFile(const std::string& path, TKerbaSaveOptions options, bool caseInsensitive,
                 std::string_view indexFieldNames, std::string& message);
  // Rebuilds DescriptionText from the field descriptions.
  void BuildFieldDescriptions();
  // A size for the image buffer before writing.
  int64_t EstimateImageSize() const;

  // ---- Lookups ---------------------------------------------------------------

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TKerbaField* FieldAt(int index) const;
  // The first field whose name equals name, ignoring case; nil when none.
  TKerbaField* FindField(std::string_view name) const;
  const TKerbaFieldList& Fields() const { return fields_; }

  // All entries, tombstones included, in list order.
  int RecordCount() const { return static_cast<int>(records_.size()); }
  TKerbaRecord* RecordAt(int index) const { return records_[static_cast<size_t>(index)]; }
  const std::vector<TKerbaRecord*>& Records() const { return records_; }
  // True when entry is one of this store's entries (any state).
  bool Contains(const TKerbaRecord* entry) const;
  // A number that changes whenever the store changes a record's values or
  // state, adds, discards or reorders entries, or is cleared or read anew: a
  // copy of the store's values made at one generation is current while the
  // generation stays the same; no other store ever has the same generation. REQUIRES for that promise: values are changed
  // through the store's own operations (a caller that writes into an entry's
  // data directly keeps no copy of it).
  uint64_t Generation() const { return generation_; }

  // ---- Changing records --------------------------------------------------------

  // Stores a deep copy of buffer (laid out as the store's record data; its owned
  // blocks stay the caller's) into entry, or into a new entry when entry is nil.
  bool StoreRecord(const uint8_t* buffer, TKerbaRecord* entry, std::string& message);
  // Same, returning the entry stored into (nil on failure).
  TKerbaRecord* StoreRecordEntry(const uint8_t* buffer, TKerbaRecord* entry, std::string& message);
  // A new entry at the end of the list, in the state rsInserted, with empty
  // values and the next AutoInc number, for a caller that fills its slots
  // itself (String and BLOB-kind values through SetSlotValue) and then calls
  // ComputeStoredSize: StoreRecordEntry of an empty record without copying
  // one. Nil, with the reason in message, when no AutoInc number is left.
  TKerbaRecord* NewRecordEntry(std::string& message);
  // Stores a String text or the bytes of a BLOB-kind value into slot as a
  // block of the store, releasing the value the slot held; an empty value
  // leaves the pointer nil (and a BLOB-kind length 0). REQUIRES: slot is the
  // field's slot in the data of one of this store's entries.
  void SetSlotValue(uint8_t* slot, const TKerbaField& field, std::string_view bytes);
  bool DeleteRecord(TKerbaRecord* entry, std::string& message);
  // Makes sure the entry has a copy of its values of the last commit.
  bool BeginChange(TKerbaRecord* entry);
  // Undoes all changes of one entry since the last commit.
  void RevertRecord(TKerbaRecord* entry);
  void RevertAll();
  void CommitAll();

  // ---- Other -----------------------------------------------------------------

  void Clear();
  // True when a live entry other than leaveOut has the same values as buffer on
  // the key fields (all fields when keyNames is empty); case-sensitive.
  bool HasDuplicateKey(const uint8_t* buffer, const TKerbaRecord* leaveOut,
                       std::string_view keyNames) const;
  // Sorts the entry list by the named fields, ascending.
  void SortRecords(std::string_view keyNames, bool caseInsensitive);
  void InitAutoInc(int32_t minimum);
  void ComputeStoredSize(TKerbaRecord* entry) const;

  // Memory the store's record data and values take and have taken from the system.
  size_t BytesInUse() const { return arena_.BytesInUse(); }
  size_t BytesTaken() const { return arena_.BytesTaken(); }
  // True while values point into the image the table was read from.
  bool KeepsImage() const { return image_ != nullptr; }

  // ---- Attributes ------------------------------------------------------------

  int32_t RecordSize() const { return recordSize_; }
  int32_t DeclaredFieldCount() const { return declaredFieldCount_; }
  const std::string& DescriptionText() const { return descriptionText_; }
  bool Protected() const { return protected_; }
  // The plain check block after a read or a write of a protected image.
  const std::optional<TKerbaCheckBlock>& CheckBlock() const { return checkBlock_; }
  int32_t LastAutoInc() const { return lastAutoInc_; }
  void SetLastAutoInc(int32_t value) { lastAutoInc_ = value; }
  const std::string& AutoIncName() const { return autoIncName_; }
  TKerbaField* AutoIncField() const { return autoIncField_; }
  const std::string& Annotation() const { return annotation_; }
  void SetAnnotation(std::string text) { annotation_ = std::move(text); }

 private:
  class TEntryArena;
  struct THeader;
  enum class TParseResult : uint8_t;

  // Reading (TableReader.cpp).
  void ResetForRead();
  bool ReadImage(const uint8_t* image, size_t size, TSharedImage owner, std::string& message);
  bool ReadParts(const uint8_t* image, size_t size, TSharedImage owner, std::string& message);
  bool ReadHeader(const uint8_t* image, size_t size, THeader& header, std::string& message);
  TParseResult ParseFieldDescriptions(const uint8_t* section, size_t length, int32_t count,
                                      std::string& message);
  TParseResult ParseFieldEntry(std::string_view entry, std::string& message);
  int64_t ReadRecords(const uint8_t*& pos, const uint8_t* end, const THeader& header,
                      bool referImage, std::string& message);
  bool ReadAnnotation(const uint8_t*& pos, const uint8_t* end, int32_t recordCount,
                      std::string& message);

  // Record data and values (StoreMemory.cpp).
  bool InImage(const void* block) const;
  uint8_t* NewData();
  uint8_t* CopyText(const uint8_t* text, size_t length);
  uint8_t* CopyBytes(const uint8_t* bytes, size_t length);
  void ReleaseValue(uint8_t* slot, const TKerbaField& field);
  void FreeData(uint8_t*& data);
  // Frees the heap blocks a caller put into data and forgets data, whose
  // arena blocks the arena releases at once.
  void ReleaseForeignBlocks(uint8_t*& data);
  void CopyValues(const uint8_t* source, uint8_t* target);
  uint8_t* DuplicateData(const uint8_t* source);
  // Copies every value that points into the image and drops the image.
  void LetGoOfImage();

  // Writing (TableWriter.cpp).
  bool FirstRecordLooksLikeAnnotation() const;

  TKerbaRecord* NewEntry();
  // A new entry in the state rsInserted; nil, with the reason in message,
  // when the AutoInc numbers are used up.
  TKerbaRecord* NewInsertedEntry(std::string& message);
  // Gives a new entry the next AutoInc number.
  void NumberEntry(TKerbaRecord* entry);
  // A new entry at the end of the list for record data the store owns; on a
  // failure the data is freed and the store stays as it was.
  TKerbaRecord* AdoptEntry(uint8_t* data);
  void DiscardEntry(TKerbaRecord* entry);
  bool CheckLiveEntry(const TKerbaRecord* entry, std::string& message) const;
  void ReportProgress(int64_t done, int64_t total, int& lastPercent) const;
  void ClearRecords();
  void ClearFields();

  TKerbaFieldList fields_;
  std::vector<TKerbaRecord*> records_;
  std::unique_ptr<TEntryArena> entries_;
  uint64_t generation_;
  TKerbaValueArena arena_;
  TSharedImage image_;  // the image values point into, while they do
  std::string descriptionText_;
  int32_t declaredFieldCount_ = 0;
  int32_t recordSize_ = 0;
  bool protected_ = false;
  std::optional<TKerbaCheckBlock> checkBlock_;
  int32_t lastAutoInc_ = 0;
  std::string autoIncName_;
  TKerbaField* autoIncField_ = nullptr;
  std::string annotation_;
};

}  // namespace kerba
