/*
 * Writes the dataset's current view to a file in one of three forms, reading each row through the
 * view, so the dataset's current record stays where it is. CSV and JSON Lines build text in a
 * string that is flushed to the atomic writer whenever it reaches about a megabyte, and once more
 * at the end. The table export instead builds a new cursor in memory and writes it in one call.
 * All three report progress through Report.
 */
#include "ViewExport.h"

#include <algorithm>
#include <cstring>

#include "RecordLines.h"
#include "dataset/KerbaDataset.h"
#include "framework/BlobFields.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "storage/TableImage.h"

namespace kerbaview {

using kerba::TField;
using kerba::TKerbaDataset;

namespace {

// Output goes to the file in pieces of about this size, and progress is told
// as often.
constexpr size_t kPieceSize = 1 << 20;
constexpr int kProgressStep = 4096;

void Report(const TExportProgress& progress, int done, int total) {
  // With 10000 rows the callback runs at 4096, 8192 and 10000; an empty view never calls it.
  if (progress && (done % kProgressStep == 0 || done == total)) progress(done, total);
}

void Flush(kerba::TFileWriter& file, std::string& out) {
  file.Write(out.data(), out.size());
  out.clear();
}

}  // namespace

std::string ExportText(TKerbaDataset& dataset, int row, TField* field) {
  switch (field->DataType()) {
    // A binary value becomes an empty cell, so a picture field exports as blank.
    case kerba::ftBlob:
    case kerba::ftGraphic:
      return {};
    case kerba::ftMemo:
    case kerba::ftFmtMemo:
      return dataset.ViewFieldValue(row, field).AsString();
    case kerba::ftBoolean: {
      const kerba::TVariant value = dataset.ViewFieldValue(row, field);
      if (value.IsNull()) return {};
      // Converted to 1251 so the Boolean words are in the same code page as every other value
      // ExportText returns.
      return kerba::Utf8ToCp1251(value.AsBoolean() ? "Да" : "Нет");
    }
    default:
      // Checked for null first, so an empty value yields the empty text rather than the field's
      // display text.
      if (dataset.ViewFieldValue(row, field).IsNull()) return {};
      return dataset.ViewFieldText(row, field);
  }
}

void ExportViewCsv(TKerbaDataset& dataset, const std::vector<TField*>& fields, const std::string& path,
                   const TCsvOptions& options, const TExportProgress& progress) {
  const int total = dataset.ViewCount();
  kerba::WriteFileAtomic(path, [&](kerba::TFileWriter& file) {
    std::string out = CsvPrologue(options);
    // One vector serves the header and every row; its size is fixed by the field count.
    std::vector<std::string> values(fields.size());
    if (options.Header) {
      for (size_t i = 0; i < fields.size(); ++i) values[i] = fields[i]->DisplayName();
      AppendCsvLine(out, values, options);
    }
    for (int row = 0; row < total; ++row) {
      for (size_t i = 0; i < fields.size(); ++i) values[i] = ExportText(dataset, row, fields[i]);
      AppendCsvLine(out, values, options);
      if (out.size() >= kPieceSize) Flush(file, out);
      Report(progress, row + 1, total);
    }
    Flush(file, out);
  });
}

void ExportViewJsonLines(TKerbaDataset& dataset, const std::string& path, const TExportProgress& progress) {
  dataset.CheckOpen();
  // Built once from the store and reused for every row; each row is appended from its raw record
  // bytes.
  const kerba::tool::TRecordLines lines(*dataset.Store());
  const int total = dataset.ViewCount();
  kerba::WriteFileAtomic(path, [&](kerba::TFileWriter& file) {
    std::string out;
    for (int row = 0; row < total; ++row) {
      lines.Append(out, dataset.ViewRecord(row)->Data);
      if (out.size() >= kPieceSize) Flush(file, out);
      Report(progress, row + 1, total);
    }
    Flush(file, out);
  });
}

void ExportViewTable(TKerbaDataset& dataset, const std::string& path, const TExportProgress& progress) {
  dataset.CheckOpen();
  const kerba::TKerbaCursor& source = *dataset.Store();
  std::vector<kerba::TKerbaField> fields;
  // The new table is built from copies of the source's field definitions, starting with no
  // records.
  for (int i = 0; i < source.FieldCount(); ++i) fields.push_back(*source.FieldAt(i));
  kerba::TKerbaCursor copy;
  std::string message;
  if (!copy.ReadTable(kerba::EmptyTableImage(fields), message)) throw kerba::Exception(message);
  // The record data is copied slot for slot: the new table must lay its
  // fields out as the source does.
  bool sameLayout = copy.RecordSize() == source.RecordSize() && copy.FieldCount() == source.FieldCount();
  for (int i = 0; sameLayout && i < copy.FieldCount(); ++i)
    sameLayout = copy.FieldAt(i)->Offset == source.FieldAt(i)->Offset && copy.FieldAt(i)->Kind == source.FieldAt(i)->Kind;
  if (!sameLayout) throw kerba::Exception(kerba::Utf8ToCp1251("Поля новой таблицы легли в запись не так, как в исходной"));
  copy.SetAnnotation(source.Annotation());

  const kerba::TKerbaField* autoInc = copy.AutoIncField();
  int32_t lastAutoInc = 0;
  const int total = dataset.ViewCount();
  for (int row = 0; row < total; ++row) {
    const uint8_t* data = dataset.ViewRecord(row)->Data;
    kerba::TKerbaRecord* entry = copy.StoreRecordEntry(data, nullptr, message);
    if (entry == nullptr) throw kerba::Exception(message);
    // The store numbers a new entry; the exported record keeps its own number.
    if (autoInc != nullptr) {
      int32_t number = 0;
      std::memcpy(&number, data + autoInc->Offset, sizeof number);
      std::memcpy(entry->Data + autoInc->Offset, &number, sizeof number);
      // Tracks the highest number kept: rows numbered 5, 2, 9 leave 9, so the copy's counter
      // continues after the largest number, not after the last row's.
      lastAutoInc = std::max(lastAutoInc, number);
    }
    Report(progress, row + 1, total);
  }
  if (autoInc != nullptr) copy.SetLastAutoInc(lastAutoInc);
  // Nothing reaches the disk until every record has been stored, so an error, or an abort raised
  // from the progress callback, before this point writes no file.
  if (!copy.WriteFile(path, 0, false, "", message)) throw kerba::Exception(message);
}

}  // namespace kerbaview
