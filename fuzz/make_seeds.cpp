// Writes the seed corpora of the fuzz targets that need well-formed input:
// table images made by the engine's own writer, and JPEG pictures made by
// libjpeg's compressor. Usage: make_seeds CORPUS_DIR (the fuzz/corpus folder);
// it writes CORPUS_DIR/table_reader/*.d and CORPUS_DIR/jpeg_header/*.jpg.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../tests/app/JpegSamples.h"
#include "storage/KerbaCursor.h"
#include "storage/KerbaRecord.h"
#include "storage/TableImage.h"

namespace {

using kerba::TKerbaCursor;
using kerba::TKerbaField;
using kerba::TKerbaFieldKind;
using K = kerba::TKerbaFieldKind;

// The password of the protected seed: the one the table reader target tries.
constexpr const char* kPassword = "fuzz-password";

// Opens with truncation, so a rerun replaces earlier seeds. A single state check after the write
// also catches a failed open, because writing to an unopened stream sets its fail bit. Any failure
// ends the program with status 1.
void WriteBytes(const std::filesystem::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Width and alignment come from the engine's own KindWidth and KindAlignment, so seed layouts
// follow the engine's rules. Size is narrowed to int16_t. Offset is not set here: MakeImage passes
// SetValue the fields of the cursor that read the empty image, not these.
TKerbaField Field(const char* name, K kind, int size = 0) {
  TKerbaField field;
  field.Name = name;
  field.Kind = kind;
  field.Size = static_cast<int16_t>(size);
  field.Width = kerba::KindWidth(kind, size);
  field.Alignment = kerba::KindAlignment(kind);
  return field;
}

// Sets one value in record data by the field's kind: numbers from number,
// texts and BLOBs from text.
void SetValue(uint8_t* data, const TKerbaField& field, double number, const std::string& text) {
  // Offset is only meaningful on fields the cursor has laid out. MakeImage passes store.Fields(),
  // not the fields built by Field.
  uint8_t* slot = data + field.Offset;
  switch (field.Kind) {
    case K::SmallInt:
    case K::Boolean:
      // Booleans share the 16-bit slot of SmallInt, so any number converts. For example, 31.75 is
      // stored as 31.
      kerba::StoreSlot<int16_t>(slot, static_cast<int16_t>(number));
      break;
    case K::Integer:
    case K::Date:
    case K::Time:
    case K::AutoInc:
      kerba::StoreSlot<int32_t>(slot, static_cast<int32_t>(number));
      break;
    case K::Int64:
      kerba::StoreSlot<int64_t>(slot, static_cast<int64_t>(number));
      break;
    case K::Double:
    case K::Currency:
    case K::DateTime:
      kerba::StoreSlot<double>(slot, number);
      break;
    case K::SmallStr:
      // The copy is cut at field.Size and is not terminated. The zero bytes after it come from the
      // memset in MakeImage, so a text of exactly Size bytes fills the slot with no trailing zero.
      std::memcpy(slot, text.data(), std::min<size_t>(text.size(), field.Size));
      break;
    case K::String:
      kerba::SetSlotText(slot, text);
      break;
    // Every remaining kind goes here, which in the every-kind table means BLOB, Memo, FmtMemo and
    // Graphic. An empty text stores a value of length 0.
    default:
      kerba::SetSlotBlob(slot, text.data(), static_cast<int32_t>(text.size()));
      break;
  }
}

// One seed image: its fields, how many records to store, and the annotation and password that are
// set on the cursor before writing.
struct TSeedTable {
  std::vector<TKerbaField> fields;
  int records = 0;
  std::string annotation;
  std::string password;
};

// The image the engine writes for a table with these fields and records whose
// values vary with the record number.
std::vector<uint8_t> MakeImage(const TSeedTable& seed) {
  TKerbaCursor store;
  std::string message;
  // Reading an empty image of the fields first lets the cursor compute offsets and the record
  // size. The values are then set against the cursor's own field list.
  if (!store.ReadTable(kerba::EmptyTableImage(seed.fields), message)) {
    std::fprintf(stderr, "cannot read a new table: %s\n", message.c_str());
    std::exit(1);
  }
  std::vector<uint8_t> data(static_cast<size_t>(store.RecordSize()));
  for (int r = 0; r < seed.records; ++r) {
    // Each record starts from zeros. This keeps values from the previous record out of it and
    // gives SmallStr slots their zero padding.
    std::memset(data.data(), 0, data.size());
    for (const auto& field : store.Fields()) {
      // For example, record 2 of field "Kol" gets the text "Kol-15", because 2*7+1 is 15.
      const std::string text = field->Name + "-" + std::to_string(r * 7 + 1);
      // Numbers follow r*37-5.25, except that every third record (r%3==2) gets 0. Records 0, 1, 2
      // and 3 get -5.25, 31.75, 0 and 105.75, which integer kinds truncate to -5, 31, 0 and 105.
      // Texts are empty for r=3, 7 and so on.
      SetValue(data.data(), *field, r % 3 == 2 ? 0 : r * 37 - 5.25, r % 4 == 3 ? std::string() : text);
    }
    if (!store.StoreRecord(data.data(), nullptr, message)) {
      std::fprintf(stderr, "cannot store a record: %s\n", message.c_str());
      std::exit(1);
    }
    // Releases the values the record data owns once the record is stored, before the next memset
    // clears the buffer.
    kerba::FreeOwnedValues(store.Fields(), data.data());
  }
  // The annotation and password are set only after all records are stored; WriteTable then carries
  // them into the image.
  store.SetAnnotation(seed.annotation);
  store.Password = seed.password;
  std::vector<uint8_t> image;
  store.WriteTable(image);
  return image;
}

void TableSeeds(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  // Each of the fifteen kinds appears once, so one seed reaches every branch of SetValue.
  const std::vector<TKerbaField> everyKind = {
      Field("Small", K::SmallInt),    Field("Int", K::Integer),      Field("Big", K::Int64),
      Field("Flag", K::Boolean),      Field("Real", K::Double),      Field("Money", K::Currency),
      Field("Day", K::Date),          Field("Clock", K::Time),       Field("Stamp", K::DateTime),
      Field("Short", K::SmallStr, 20), Field("Title", K::String, 60), Field("Data", K::BLOB),
      Field("Note", K::Memo),         Field("Rich", K::FmtMemo),     Field("Picture", K::Graphic)};
  std::vector<TKerbaField> catalogue = {Field("N", K::AutoInc), Field("RegN", K::SmallStr, 15),
                                        Field("Title", K::String, 255), Field("Kol", K::Integer),
                                        Field("Img1", K::Graphic)};
  // The default and extra texts are the only field properties set besides name, kind and size.
  // They let the reader's handling of those texts start from a valid image.
  catalogue[2].DefaultText = "untitled";
  catalogue[3].ExtraText = "pieces~count";
  // The first field name holds a space, and the only qualifier among the seeds is set on it.
  std::vector<TKerbaField> qualified = {Field("Reg N", K::SmallStr, 35), Field("Wide", K::SmallStr, 9)};
  qualified[0].Qualifier = "TBL";

  const struct {
    const char* name;
    TSeedTable table;
  } seeds[] = {
      {"one_integer.d", {{Field("Kol", K::Integer)}, 1, "", ""}},
      {"empty_table.d", {{Field("Kol", K::Integer), Field("Title", K::String, 40)}, 0, "", ""}},
      {"empty_with_annotation.d", {{Field("Kol", K::Integer)}, 0, "notes", ""}},
      {"every_kind.d", {everyKind, 5, "", ""}},
      {"catalogue_autoinc.d", {catalogue, 6, "Kavri catalogue", ""}},
      {"names_and_qualifier.d", {qualified, 3, "", ""}},
      {"protected.d", {catalogue, 3, "", kPassword}},
  };
  // Each seed becomes its own file in the table_reader folder, named as listed.
  for (const auto& seed : seeds) {
    const std::vector<uint8_t> image = MakeImage(seed.table);
    WriteBytes(dir / seed.name, image.data(), image.size());
  }
  // A table cut short inside its last record, for the partial reads.
  const std::vector<uint8_t> full = MakeImage({everyKind, 3, "", ""});
  // Subtracting 7 cannot underflow, since an image with a header and three records of fifteen
  // fields is far longer than 7 bytes.
  WriteBytes(dir / "cut_short.d", full.data(), full.size() - 7);
}

void JpegSeeds(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  // As the file names show, the third argument picks baseline or progressive coding.
  const std::string baseline = kavri::test::MakeJpeg(8, 8, false);
  const std::string progressive = kavri::test::MakeJpeg(16, 8, true);
  WriteBytes(dir / "baseline.jpg", baseline.data(), baseline.size());
  WriteBytes(dir / "progressive.jpg", progressive.data(), progressive.size());
  // Only the header counts: a picture cut after its first scan header still passes.
  WriteBytes(dir / "cut_short.jpg", baseline.data(), baseline.size() / 2);
}

}  // namespace

// Exits with status 2 on a wrong argument count. WriteBytes and MakeImage exit with 1 on failure,
// and a complete run returns 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds CORPUS_DIR\n");
    return 2;
  }
  const std::filesystem::path corpus = argv[1];
  TableSeeds(corpus / "table_reader");
  JpegSeeds(corpus / "jpeg_header");
  return 0;
}
