// Builds the installations that bench/convert_bench.sh converts, and the image
// files of its I/O floor.
//
//   make_installation install DIR [--records N] [--image-kib K]
//       DIR/Kavri2/Table/delmo2table.d   the old catalogue: N records with two
//                                        JPEG pictures of about K KiB each
//       DIR/Kavri2/spiski/*.txt          the three list files
//       DIR/Kavri3/Table/delmo3table.d   the new catalogue, no records
//       DIR/images/                      an empty folder for the pictures
//   make_installation images DIR [--records N] [--image-kib K]
//       writes the same picture bytes as files into DIR, named as the converter
//       names them, and prints the seconds the writing took
//   make_installation read FILE
//       reads FILE into fresh memory advised for 2 MiB pages, with one plain
//       read per gigabyte, and prints the seconds, the minor page faults and the
//       kilobytes of AnonHugePages the process then holds: how cheaply the old
//       table can come into memory at all, the converter's in-memory floor
//
// The tables' headers and field descriptions come from the engine itself (an
// empty table made from field definitions); the records of the old table are
// then streamed into the file in the table format, so a gigabyte table is
// written without holding it in memory.
//
// The pictures are real JPEG data compressed by libjpeg (through the
// compressor of the converter's tests, tests/app/JpegSamples.h): a few
// distinct pictures are made once, and every record's copy gets its own
// comment segment right after the start marker, so no two files are alike.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "JpegSamples.h"
#include "components/KerbaTable.h"
#include "platform/Cp1251.h"
#include "platform/DateTime.h"
#include "storage/KerbaCursor.h"

namespace {

namespace fs = std::filesystem;
using kerba::TKerbaFieldKind;

// ---- Options -------------------------------------------------------------------

struct TOptions {
  std::string Mode;
  std::string Dir;
  int Records = 10000;
  int ImageKib = 50;
};

[[noreturn]] void Usage(const char* problem) {
  std::fprintf(stderr,
               "make_installation: %s\n"
               "usage: make_installation install|images DIR [--records N] [--image-kib K]\n"
               "       make_installation read FILE\n",
               problem);
  std::exit(2);
}

TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  if (argc < 3) Usage("missing arguments");
  options.Mode = argv[1];
  options.Dir = argv[2];
  if (options.Mode != "install" && options.Mode != "images") Usage("unknown mode");
  for (int i = 3; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) Usage("option needs a value");
    const int value = std::atoi(argv[++i]);
    if (name == "--records") {
      options.Records = value;
    } else if (name == "--image-kib") {
      options.ImageKib = value;
    } else {
      Usage("unknown option");
    }
  }
  if (options.Records < 0 || options.ImageKib < 1 || options.ImageKib > 4096) Usage("value out of range");
  return options;
}

// ---- JPEG pictures -----------------------------------------------------------

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// A 400 × 300 colour picture: a gradient and a few rings of the seed's own
// colours, with grain of the given strength, which sets the compressed size.
std::string CompressPicture(int seed, int grain, bool progressive) {
  constexpr int kWidth = 400;
  constexpr int kHeight = 300;
  const double cx = 80 + 60 * seed;
  const double cy = 90 + 30 * seed;
  return kavri::test::CompressJpeg(kWidth, kHeight, progressive, [&](int y, unsigned char* row) {
    for (int x = 0; x < kWidth; ++x) {
      const double ring = std::sin(std::hypot(x - cx, y - cy) / (6.0 + seed)) * 60;
      const uint32_t noise = Hash(static_cast<uint32_t>((seed * kHeight + y) * kWidth + x));
      for (int c = 0; c < 3; ++c) {
        const int base = (c == seed % 3 ? x * 255 / kWidth : y * 255 / kHeight) / 2 + 64;
        const int grainValue = grain == 0 ? 0 : static_cast<int>((noise >> (c * 8)) & 0xFF) % (2 * grain + 1) - grain;
        const int value = base + static_cast<int>(ring) * (c + 1) / 3 + grainValue;
        row[x * 3 + c] = static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
      }
    }
  });
}

// The room the per-copy comment segment takes: marker, length, text.
constexpr size_t kCommentText = 48;
constexpr size_t kCommentSegment = 4 + kCommentText;

// A picture whose size with the comment segment comes near target bytes: the
// grain is searched, as the compressed size grows with it.
std::string PictureNear(int seed, size_t target, bool progressive) {
  int low = 0;
  int high = 128;
  std::string best = CompressPicture(seed, high, progressive);
  while (low < high) {
    const int grain = (low + high) / 2;
    std::string picture = CompressPicture(seed, grain, progressive);
    const bool small = picture.size() + kCommentSegment < target;
    auto distance = [target](const std::string& p) {
      return std::llabs(static_cast<long long>(p.size() + kCommentSegment) - static_cast<long long>(target));
    };
    if (distance(picture) < distance(best)) best = std::move(picture);
    if (small) {
      low = grain + 1;
    } else {
      high = grain;
    }
  }
  return best;
}

class TPictures {
 public:
  TPictures(int imageKib) {
    const size_t target = static_cast<size_t>(imageKib) * 1024;
    // One of the four is progressive, as some Kavri pictures are.
    for (int seed = 0; seed < 4; ++seed) seeds_.push_back(PictureNear(seed, target, seed == 3));
  }

  // Picture n (1 or 2) of record i: a seed picture with a comment segment
  // naming the record right after the start marker.
  std::string Picture(int i, int n) const {
    const std::string& seed = Seed(i, n);
    std::string picture;
    picture.reserve(seed.size() + kCommentSegment);
    picture.append(seed, 0, 2);  // SOI
    picture += Comment(i, n);
    picture.append(seed, 2, std::string::npos);
    return picture;
  }
  const std::string& Seed(int i, int n) const { return seeds_[static_cast<size_t>(i * 2 + n) % seeds_.size()]; }
  static std::string Comment(int i, int n) {
    char text[64];
    std::snprintf(text, sizeof text, "Kavri benchmark record %010d picture %d", i + 1, n);
    std::string segment = {'\xFF', '\xFE', static_cast<char>((kCommentText + 2) >> 8),
                           static_cast<char>((kCommentText + 2) & 0xFF)};
    segment += text;
    segment.resize(kCommentSegment, ' ');
    return segment;
  }

  const std::vector<std::string>& Seeds() const { return seeds_; }

 private:
  std::vector<std::string> seeds_;
};

// ---- The catalogue -------------------------------------------------------------

struct TFieldSpec {
  const char* Name;
  kerba::TFieldType Type;
  int Size;
};

std::vector<TFieldSpec> CatalogueFields(bool oldTable) {
  using namespace kerba;
  std::vector<TFieldSpec> fields = {
      {"RegN", ftString, 20},   {"Title", ftString, 255}, {"Material", ftString, 100}, {"Tech", ftString, 100},
      {"Razmer", ftString, 60}, {"Mass", ftString, 30},   {"Descr", ftMemo, 0},        {"Datir", ftString, 60},
      {"Sost", ftString, 100},  {"Act", ftString, 30},    {"DAct", ftDate, 0},         {"From", ftString, 100},
      {"Forma", ftString, 100}, {"DReg", ftDate, 0},      {"Kol", ftString, 100},      {"Kolvo", ftInteger, 0},
      {"Note", ftMemo, 0},      {"AppDate", ftDateTime, 0},
  };
  if (oldTable) {
    fields.push_back({"Img1", ftGraphic, 0});
    fields.push_back({"Img2", ftGraphic, 0});
  } else {
    fields.insert(fields.begin(), {"Nom", ftAutoInc, 0});
    fields.push_back({"Img1", ftString, 255});
    fields.push_back({"Img2", ftString, 255});
  }
  return fields;
}

// An empty table made by the engine from the field definitions.
void OpenEmptyTable(kerba::TKerbaTable& table, bool oldTable) {
  for (const TFieldSpec& field : CatalogueFields(oldTable)) table.FieldDefs().Add(field.Name, field.Type, field.Size);
  table.Open();
}

std::string Cp(const char* utf8) { return kerba::Utf8ToCp1251(utf8); }

// The registration number of record i, in code page 1251.
std::string RegN(int i) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06d", i + 1);
  return Cp("КП-") + digits;
}

using TValue = std::variant<int64_t, double, std::string>;
using TRecordValues = std::map<std::string, TValue>;

// Record i: varied texts, some empty or missing values, two pictures.
TRecordValues CatalogueRecord(int i, const TPictures& pictures) {
  static const char* const kMaterials[] = {"фарфор", "серебро", "бумага, тушь", "дерево", "", "бронза", " "};
  static const char* const kFrom[] = {"Дар", "Покупка", "Находка"};
  static const char* const kKol[] = {"Керамика", "Иконы", "Нумизматика", "Графика"};
  static const int32_t day2004 = [] {
    int32_t day = 0;
    kerba::TryEncodeDate(2004, 1, 1, day);
    return day;
  }();
  TRecordValues values;
  values["RegN"] = RegN(i);
  values["Title"] = Cp("Предмет коллекции № ") + std::to_string(i + 1) + Cp(", из собрания музея");
  values["Material"] = Cp(kMaterials[i % 7]);
  values["Tech"] = Cp(i % 2 ? "роспись" : "литьё");
  values["Razmer"] = std::to_string(10 + i % 40) + " x " + std::to_string(5 + i % 30);
  if (i % 3 == 0) values["Mass"] = std::to_string(i % 500) + Cp(" г");
  values["Descr"] = Cp("Описание предмета: форма, цвет, состояние поверхности, надписи и клейма. ") +
                    std::string(static_cast<size_t>(i % 200), '.');
  values["Datir"] = Cp(i % 2 ? "XIX век" : "начало XX века");
  values["Sost"] = Cp("удовлетворительное");
  values["Act"] = std::to_string(i / 50 + 1);
  if (i % 4 != 0) values["DAct"] = int64_t{day2004 + i % 3000};
  values["From"] = Cp(kFrom[i % 3]);
  values["Forma"] = Cp(kFrom[(i + 1) % 3]);
  values["DReg"] = int64_t{day2004 - 2000 + i % 5000};
  values["Kol"] = Cp(kKol[i % 4]);
  if (i % 5 != 0) values["Kolvo"] = int64_t{1 + i % 9};
  if (i % 6 == 0) values["Note"] = Cp("Найдено при раскопках");
  values["AppDate"] = (day2004 + i % 3000) * 86400000.0 + (i % 86400) * 1000.0;
  values["Img1"] = pictures.Picture(i, 1);
  values["Img2"] = pictures.Picture(i, 2);
  return values;
}

// One record in the table format: a length byte per field, then the values of
// the fields that are not empty, in field order.
class TRecordEncoder {
 public:
  explicit TRecordEncoder(const kerba::TKerbaFieldList& fields) : fields_(fields) {}

  const std::string& Encode(const TRecordValues& values) {
    bytes_.assign(fields_.size(), '\0');
    for (size_t f = 0; f < fields_.size(); ++f) {
      const kerba::TKerbaField& field = *fields_[f];
      const auto found = values.find(field.Name);
      if (found != values.end()) Put(f, field, found->second);
    }
    return bytes_;
  }

 private:
  void Put(size_t f, const kerba::TKerbaField& field, const TValue& value) {
    switch (field.Kind) {
      case TKerbaFieldKind::SmallInt:
      case TKerbaFieldKind::Boolean: Number<int16_t>(f, std::get<int64_t>(value)); break;
      case TKerbaFieldKind::Integer:
      case TKerbaFieldKind::Date:
      case TKerbaFieldKind::Time:
      case TKerbaFieldKind::AutoInc: Number<int32_t>(f, std::get<int64_t>(value)); break;
      case TKerbaFieldKind::Int64: Number<int64_t>(f, std::get<int64_t>(value)); break;
      case TKerbaFieldKind::Double:
      case TKerbaFieldKind::Currency:
      case TKerbaFieldKind::DateTime: Number<double>(f, std::get<double>(value)); break;
      case TKerbaFieldKind::SmallStr: {
        const std::string& text = std::get<std::string>(value);
        if (text.size() > static_cast<size_t>(field.Size)) throw std::runtime_error("text too long for " + field.Name);
        bytes_[f] = static_cast<char>(text.size());
        bytes_ += text;
        break;
      }
      case TKerbaFieldKind::String:
      case TKerbaFieldKind::BLOB:
      case TKerbaFieldKind::Memo:
      case TKerbaFieldKind::FmtMemo:
      case TKerbaFieldKind::Graphic: Counted(f, std::get<std::string>(value)); break;
      case TKerbaFieldKind::Unknown: break;
    }
  }

  template <typename T, typename V>
  void Number(size_t f, V value) {
    const T slot = static_cast<T>(value);
    if (slot == 0) return;
    bytes_[f] = sizeof slot;
    bytes_.append(reinterpret_cast<const char*>(&slot), sizeof slot);
  }

  void Counted(size_t f, const std::string& data) {
    if (data.empty()) return;
    const auto length = static_cast<int32_t>(data.size());
    bytes_[f] = 4;
    bytes_.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes_ += data;
  }

  const kerba::TKerbaFieldList& fields_;
  std::string bytes_;
};

// ---- Files -----------------------------------------------------------------------

class TFile {
 public:
  explicit TFile(const fs::path& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
  }
  ~TFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  void Write(const void* data, size_t size) {
    if (std::fwrite(data, 1, size, file_) != size) Fail();
  }
  void WriteAt(long offset, const void* data, size_t size) {
    if (std::fseek(file_, offset, SEEK_SET) != 0) Fail();
    Write(data, size);
  }
  void Close() {
    const int result = std::fclose(file_);
    file_ = nullptr;
    if (result != 0) Fail();
  }

 private:
  [[noreturn]] void Fail() { throw std::runtime_error("cannot write " + path_.string() + ": " + std::strerror(errno)); }

  fs::path path_;
  FILE* file_;
};

void WriteTextFile(const fs::path& path, const std::string& bytes) {
  TFile file(path);
  file.Write(bytes.data(), bytes.size());
  file.Close();
}

// The old table: the engine's empty image of the fields, then the records
// streamed after it; the record count and the total length are filled in last.
void WriteOldTable(const fs::path& path, int records, const TPictures& pictures) {
  kerba::TKerbaTable table;
  OpenEmptyTable(table, true);
  std::vector<uint8_t> image;
  const int32_t headerLength = table.Store()->WriteTable(image);
  if (image[4] != 'S') throw std::runtime_error("the engine made a protected image");
  TRecordEncoder encoder(table.Store()->Fields());

  TFile file(path);
  file.Write(image.data(), static_cast<size_t>(headerLength));
  int64_t total = headerLength;
  for (int i = 0; i < records; ++i) {
    const std::string& record = encoder.Encode(CatalogueRecord(i, pictures));
    total += static_cast<int64_t>(record.size());
    if (total > INT32_MAX) throw std::runtime_error("a table image holds at most 2 GiB; use fewer records");
    file.Write(record.data(), record.size());
  }
  const auto total32 = static_cast<int32_t>(total);
  const auto count32 = static_cast<int32_t>(records);
  file.WriteAt(0, &total32, sizeof total32);
  file.WriteAt(5, &count32, sizeof count32);
  file.Close();
  table.Close();
}

// The new table: no records, and the default of Material that Kavri 3.x has.
void WriteNewTable(const fs::path& path) {
  kerba::TKerbaTable table;
  OpenEmptyTable(table, false);
  table.Store()->FindField("Material")->DefaultText = Cp("не указан");
  table.SaveToFile(path.string());
  table.Close();
}

void MakeInstallation(const TOptions& options, const TPictures& pictures) {
  const fs::path dir = options.Dir;
  fs::create_directories(dir / "Kavri2" / "Table");
  fs::create_directories(dir / "Kavri2" / "spiski");
  fs::create_directories(dir / "Kavri3" / "Table");
  fs::create_directories(dir / "images");
  WriteOldTable(dir / "Kavri2" / "Table" / "delmo2table.d", options.Records, pictures);
  WriteNewTable(dir / "Kavri3" / "Table" / "delmo3table.d");
  WriteTextFile(dir / "Kavri2" / "spiski" / "from.txt", Cp("Дар\r\nПокупка\r\nНаходка\r\n"));
  WriteTextFile(dir / "Kavri2" / "spiski" / "forma.txt", Cp("Покупка\r\nПередача\r\n"));
  WriteTextFile(dir / "Kavri2" / "spiski" / "kol.txt", Cp("Керамика\r\nИконы\r\nНумизматика\r\n"));
}

// The floor of the image export: the same bytes into files of the same names,
// each created, written with one call and closed, as the converter does.
void WritePictureFiles(const TOptions& options, const TPictures& pictures) {
  fs::create_directories(options.Dir);
  // Prepared before the clock starts, so that only the writing is measured.
  std::vector<std::string> names;
  const int images = options.Records * 2;
  names.reserve(static_cast<size_t>(images));
  for (int i = 0; i < options.Records; ++i)
    for (int n = 1; n <= 2; ++n)
      names.push_back(options.Dir + "/" + kerba::Cp1251ToUtf8(RegN(i)) + "-" + std::to_string(n) + ".jpg");
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < images; ++k) {
    // The picture goes out in one call from its three parts, so that no copy of
    // it is made here.
    const int i = k / 2;
    const int n = k % 2 + 1;
    const std::string& seed = pictures.Seed(i, n);
    const std::string comment = TPictures::Comment(i, n);
    iovec parts[] = {{const_cast<char*>(seed.data()), 2},
                     {const_cast<char*>(comment.data()), comment.size()},
                     {const_cast<char*>(seed.data()) + 2, seed.size() - 2}};
    const auto size = static_cast<ssize_t>(seed.size() + comment.size());
    const int fd = ::open(names[static_cast<size_t>(k)].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::writev(fd, parts, 3) != size || ::close(fd) != 0)
      throw std::runtime_error("cannot write " + names[static_cast<size_t>(k)] + ": " + std::strerror(errno));
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("%.3f\n", seconds.count());
}

// The AnonHugePages line of the process's memory summary, in KiB (0 when the
// system has no such line).
long AnonHugeKib() {
  FILE* smaps = std::fopen("/proc/self/smaps_rollup", "r");
  if (smaps == nullptr) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, smaps) != nullptr)
    if (std::sscanf(line, "AnonHugePages: %ld kB", &kib) == 1) break;
  std::fclose(smaps);
  return kib;
}

void ReadIntoLargePages(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) throw std::runtime_error(std::string("cannot open ") + path);
  const auto size = static_cast<size_t>(info.st_size);
  constexpr size_t kPage = size_t{2} << 20;
  const size_t rounded = (size + kPage - 1) / kPage * kPage;
  rusage before {};
  ::getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  // One large page more, so that the block can start on a large-page boundary.
  void* mapped = ::mmap(nullptr, rounded + kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::runtime_error("out of memory");
  auto* block = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(mapped) + kPage - 1) / kPage * kPage);
  ::madvise(block, rounded, MADV_HUGEPAGE);
  for (size_t done = 0; done < size;) {
    const ssize_t got = ::read(fd, block + done, std::min<size_t>(size - done, size_t{1} << 30));
    if (got <= 0) throw std::runtime_error(std::string("cannot read ") + path);
    done += static_cast<size_t>(got);
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  rusage after {};
  ::getrusage(RUSAGE_SELF, &after);
  std::printf("%.3f %ld %ld\n", seconds.count(), after.ru_minflt - before.ru_minflt, AnonHugeKib());
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "read") {
      ReadIntoLargePages(argv[2]);
      return 0;
    }
    const TOptions options = ParseOptions(argc, argv);
    const TPictures pictures(options.ImageKib);
    if (options.Mode == "install") {
      MakeInstallation(options, pictures);
      size_t smallest = SIZE_MAX;
      size_t largest = 0;
      for (const std::string& seed : pictures.Seeds()) {
        smallest = std::min(smallest, seed.size() + kCommentSegment);
        largest = std::max(largest, seed.size() + kCommentSegment);
      }
      std::printf("made %s: %d records, pictures of %zu to %zu bytes\n", options.Dir.c_str(),
                  options.Records, smallest, largest);
    } else {
      WritePictureFiles(options, pictures);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_installation: %s\n", e.what());
    return 1;
  }
}
