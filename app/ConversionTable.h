// The table operations that the conversion run needs, behind a small interface.
//
// The run sees each of its two tables (the old catalogue it reads, the new one
// it fills) only through this interface; the engine's table component
// implements it in KerbaConversionTable, the tests with a fake. Field names and
// texts are code page 1251, paths UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kavri {

// What a table reports progress of.
enum class TTableStep { tsReadFile, tsDecipher, tsReadRecords, tsWrite };

// A field's value as the dataset framework gives it: Null when the field has no
// value; a BLOB field's value is its content as text, never Null.
class TFieldValue {
 public:
  virtual ~TFieldValue() = default;
  virtual bool IsNull() const = 0;
  // The framework's comparison with the empty text, in which Null is unequal
  // to every value but Null; a value that is not text raises the framework's
  // conversion error.
  virtual bool EqualsEmptyText() const = 0;
  // The value converted to text; Null raises the framework's conversion error.
  virtual std::string AsText() const = 0;
  // Whether the two values are equal as the framework compares values (a
  // value of another table's field of another kind included). Both are not
  // Null. By default their texts are compared.
  virtual bool SameValue(const TFieldValue& other) const { return AsText() == other.AsText(); }
};

class TConversionTable {
 public:
  virtual ~TConversionTable() = default;

  // Names the table's file: the database folder (ending with "/") and the
  // table's file name. A new name closes an open table.
  virtual void SetLocation(const std::string& folder, const std::string& fileName) = 0;
  // Opens the table from its file; an open table stays as it is.
  virtual void Open() = 0;
  virtual void Close() = 0;

  virtual bool IsEmpty() = 0;
  // The number of records of an open table.
  virtual int64_t RecordCount() = 0;
  virtual void First() = 0;
  virtual bool Eof() = 0;
  virtual void Next() = 0;

  virtual void Append() = 0;
  virtual void Post() = 0;

  // The current record's value of the field; an unknown name raises the
  // framework's "Field '%s' not found".
  virtual std::unique_ptr<TFieldValue> GetValue(const std::string& field) = 0;
  // Sets the field to a value read from another table; the field converts it
  // to its own type as the framework does, and Null leaves it without a value.
  virtual void SetValue(const std::string& field, const TFieldValue& value) = 0;
  virtual void SetText(const std::string& field, const std::string& text) = 0;
  // The stored bytes of a BLOB field of the current record, read once through
  // a BLOB stream; nullopt when the field is of another kind. A BLOB field's
  // value is never Null and is the empty text exactly when it has no bytes, so
  // the bytes answer what its value would, without making text of them.
  virtual std::optional<std::vector<uint8_t>> ReadBlob(const std::string& field) = 0;
  // The number of bytes a BLOB field of the current record holds; nullopt
  // when the field is of another kind.
  virtual std::optional<int64_t> BlobSize(const std::string& field) = 0;

  // The most bytes a text field of an open table holds; nullopt when the
  // field holds text of any length (a memo) or is not a text field.
  virtual std::optional<size_t> TextFieldSize(const std::string& field) = 0;
  // Called while the table's file is read (bytes of the file's size), while
  // its records are parsed (records of all records) and while it is written (a
  // whole percentage of 100). It must not use the table; it may raise while
  // the table is read, and the open then fails with its error and leaves the
  // table closed.
  virtual void SetProgressHandler(std::function<void(TTableStep step, int64_t done, int64_t total)> handler) = 0;

  // Partial reading of a damaged table file: the next Open keeps the records
  // read before the damage, and DamageMessage tells why it stopped. A table
  // that cannot do that reads whole or fails.
  virtual void SetPartialOpen(bool partial) { (void)partial; }
  // Why the last open stopped reading early (code page 1251); empty when the
  // file was read whole.
  virtual std::string DamageMessage() { return {}; }

  // Writes the whole table to the file.
  virtual void SaveToFile(const std::string& path) = 0;
  // Posts a pending edit, then writes the table to its own file if changed.
  virtual void SaveChanges() = 0;
  // Marks every change as saved.
  virtual void CommitChanges() = 0;
};

}  // namespace kavri
