// Throughput of the storage layer, side by side with the floors it is judged
// against: memcpy of the same bytes, a byte-at-a-time RC4 loop (the cheapest
// serial stream cipher), and copying an image into freshly allocated memory.
//
//   memcpy / RC4 / TSapphire encipher and decipher        MB/s on 1 MiB
//   (the cipher beside its straightforward form, written here from the
//   cipher's description: the state in members, one call a byte; the
//   counter "vs_reference" is the engine's speed over that form's, and
//   floor_ns the time a byte of enciphering's chain of dependent reads
//   takes alone, its sums cut to eight bits as that form cuts them)
//   (a) 1,000,000 records of ten small fields             read and write, records/s and MB/s
//   (b) 2,000 records each holding a 100 KiB BLOB         read and write, records/s and MB/s,
//       beside a copy of the same bytes into fresh memory
//
// The images are built by hand in the table file format, so the reader is
// measured on its own; the writer writes the store the reader filled. A read
// is measured twice: from bytes the caller keeps (the store copies what it
// keeps), and from an image handed to the store, as a table file is read
// (image:1; the file's bytes are put into the image before the clock runs,
// as reading the file is I/O). A write goes to a sink that drops the bytes
// (the writer's own work) and to a file, through its temporary file.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "components/KerbaSession.h"
#include "platform/Files.h"
#include "platform/ImageBuffer.h"
#include "platform/LargePages.h"
#include "storage/ByteBuffer.h"
#include "storage/KerbaCursor.h"
#include "storage/Sapphire.h"

namespace {

using kerba::TKerbaCursor;

constexpr size_t kCipherBytes = 1 << 20;
constexpr int kSmallRecords = 1000000;
constexpr int kBlobRecords = 2000;
constexpr size_t kBlobSize = 100 * 1024;

// ---- Images --------------------------------------------------------------------

class TImageBuilder {
 public:
  TImageBuilder(int32_t recordCount, const std::vector<std::string>& entries) {
    std::string section;
    for (const std::string& e : entries) section += e + '\x12';
    section += '\x14';
    Put<int32_t>(0);
    bytes_.push_back('S');
    Put<int32_t>(recordCount);
    Put<int32_t>(static_cast<int32_t>(entries.size()));
    Put<int32_t>(static_cast<int32_t>(section.size()));
    bytes_.insert(bytes_.end(), section.begin(), section.end());
  }

  template <typename T>
  void Put(T value) {
    const size_t at = bytes_.size();
    bytes_.resize(at + sizeof value);
    std::memcpy(bytes_.data() + at, &value, sizeof value);
  }
  void PutBytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  // A record: its length table, then the values of the non-empty slots.
  void BeginRecord(size_t fieldCount) {
    lengths_ = bytes_.size();
    bytes_.resize(bytes_.size() + fieldCount, 0);
    field_ = 0;
  }
  template <typename T>
  void Number(T value) {
    if (value != 0) {
      bytes_[lengths_ + field_] = sizeof value;
      Put(value);
    }
    ++field_;
  }
  void SmallText(const std::string& text) {
    bytes_[lengths_ + field_++] = static_cast<uint8_t>(text.size());
    PutBytes(text.data(), text.size());
  }
  void Counted(const void* data, size_t size) {
    bytes_[lengths_ + field_++] = 4;
    Put(static_cast<int32_t>(size));
    PutBytes(data, size);
  }

  std::vector<uint8_t> Finish() {
    const auto total = static_cast<int32_t>(bytes_.size());
    std::memcpy(bytes_.data(), &total, sizeof total);
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t lengths_ = 0;
  size_t field_ = 0;
};

// (a): integers, a date, short texts, one String.
const std::vector<uint8_t>& SmallFieldsImage() {
  static const std::vector<uint8_t> image = [] {
    const std::vector<std::string> entries = {"XXX.Id i",     "XXX.Kol l",   "XXX.Num e",  "XXX.Day d",
                                              "XXX.Code 8",   "XXX.Name K",  "XXX.City F", "XXX.Price f",
                                              "XXX.Flag b",   "XXX.Title s60"};
    static const char* const kCities[] = {"Moscow", "Kazan", "Tver", "Omsk", "Samara", "Pskov", "Vologda"};
    TImageBuilder b(kSmallRecords, entries);
    char text[64];
    for (int i = 0; i < kSmallRecords; ++i) {
      b.BeginRecord(entries.size());
      b.Number<int32_t>(i + 1);
      b.Number<int16_t>(static_cast<int16_t>(i % 1000 + 1));
      b.Number<int64_t>(int64_t{i} * 7919 + 1);
      b.Number<int32_t>(738000 + i % 3650);
      std::snprintf(text, sizeof text, "C%07d", i);
      b.SmallText(text);
      std::snprintf(text, sizeof text, "Item %d", i * 13 % 100000);
      b.SmallText(text);
      b.SmallText(kCities[i % 7]);
      b.Number<double>(i * 0.25 + 1);
      b.Number<int16_t>(i % 2 ? -1 : 0);
      std::snprintf(text, sizeof text, "Title of record number %d", i);
      b.Counted(text, std::strlen(text));
    }
    return b.Finish();
  }();
  return image;
}

// (b): an integer and a 100 KiB BLOB per record.
const std::vector<uint8_t>& BlobImage() {
  static const std::vector<uint8_t> image = [] {
    TImageBuilder b(kBlobRecords, {"XXX.Id i", "XXX.Img o"});
    std::vector<uint8_t> blob(kBlobSize);
    uint32_t x = 12345;
    for (int i = 0; i < kBlobRecords; ++i) {
      for (auto& byte : blob) {
        x = x * 1103515245 + 12345;
        byte = static_cast<uint8_t>(x >> 24);
      }
      b.BeginRecord(2);
      b.Number<int32_t>(i + 1);
      b.Counted(blob.data(), blob.size());
    }
    return b.Finish();
  }();
  return image;
}

void SetByteRate(benchmark::State& state, int64_t bytesPerIteration) {
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytesPerIteration) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(bytesPerIteration * state.iterations());
}

void SetRates(benchmark::State& state, int64_t recordsPerIteration, int64_t bytesPerIteration) {
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(recordsPerIteration), benchmark::Counter::kIsIterationInvariantRate);
  SetByteRate(state, bytesPerIteration);
}

// ---- Floors and the cipher ---------------------------------------------------------

std::vector<uint8_t> CipherInput() {
  std::vector<uint8_t> data(kCipherBytes);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
  return data;
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<uint8_t> source = CipherInput();
  std::vector<uint8_t> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  SetByteRate(state, static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_Memcpy);

// Plain RC4, one byte at a time: the per-byte floor of a table-driven stream cipher.
class TRc4 {
 public:
  explicit TRc4(const std::string& key) {
    for (int k = 0; k < 256; ++k) s_[k] = static_cast<uint8_t>(k);
    uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
      j = static_cast<uint8_t>(j + s_[k] + static_cast<uint8_t>(key[k % key.size()]));
      std::swap(s_[k], s_[j]);
    }
  }
  void Apply(uint8_t* data, size_t size) {
    uint8_t i = i_, j = j_;
    for (size_t k = 0; k < size; ++k) {
      i = static_cast<uint8_t>(i + 1);
      const uint8_t si = s_[i];
      j = static_cast<uint8_t>(j + si);
      const uint8_t sj = s_[j];
      s_[i] = sj;
      s_[j] = si;
      data[k] ^= s_[static_cast<uint8_t>(si + sj)];
    }
    i_ = i;
    j_ = j;
  }

 private:
  uint8_t s_[256];
  uint8_t i_ = 0, j_ = 0;
};

// A key of the length and form the table images use.
constexpr char kCipherKey[] = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

// Runs apply over the cipher input in place, once an iteration.
template <typename TApply>
void RunCipher(benchmark::State& state, TApply apply) {
  std::vector<uint8_t> data = CipherInput();
  for (auto _ : state) {
    apply(data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  SetByteRate(state, static_cast<int64_t>(data.size()));
}

void BM_Rc4(benchmark::State& state) {
  TRc4 rc4(kCipherKey);
  RunCipher(state, [&rc4](uint8_t* data, size_t size) { rc4.Apply(data, size); });
}
BENCHMARK(BM_Rc4);

// The cipher as its description reads, step by step: the state in members,
// one call a byte. It starts from the state the engine's key setup made.
class TReferenceSapphire {
 public:
  explicit TReferenceSapphire(const kerba::TSapphire& keyed)
      : rotor_(keyed.Rotor()), ratchet_(keyed.Ratchet()), avalanche_(keyed.Avalanche()),
        lastPlain_(keyed.LastPlain()), lastCipher_(keyed.LastCipher()) {
    std::memcpy(cards_, keyed.Cards(), sizeof cards_);
  }

  uint8_t EncryptByte(uint8_t b) {
    const uint8_t c = static_cast<uint8_t>(b ^ KeyByte());
    lastPlain_ = b;
    lastCipher_ = c;
    return c;
  }
  uint8_t DecryptByte(uint8_t c) {
    const uint8_t b = static_cast<uint8_t>(c ^ KeyByte());
    lastCipher_ = c;
    lastPlain_ = b;
    return b;
  }
  void EncryptBuffer(uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) data[i] = EncryptByte(data[i]);
  }
  void DecryptBuffer(uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) data[i] = DecryptByte(data[i]);
  }

 private:
  // Steps 1 to 3, and the two cards of step 4.
  uint8_t KeyByte() {
    ratchet_ = static_cast<uint8_t>(ratchet_ + cards_[rotor_]);
    rotor_ = static_cast<uint8_t>(rotor_ + 1);
    const uint8_t t = cards_[lastCipher_];
    cards_[lastCipher_] = cards_[ratchet_];
    cards_[ratchet_] = cards_[lastPlain_];
    cards_[lastPlain_] = cards_[rotor_];
    cards_[rotor_] = t;
    avalanche_ = static_cast<uint8_t>(avalanche_ + cards_[t]);
    return static_cast<uint8_t>(cards_[static_cast<uint8_t>(cards_[ratchet_] + cards_[rotor_])] ^
                                cards_[cards_[static_cast<uint8_t>(cards_[lastPlain_] + cards_[lastCipher_] +
                                                                   cards_[avalanche_])]]);
  }

  uint8_t rotor_, ratchet_, avalanche_, lastPlain_, lastCipher_;
  uint8_t cards_[256];
};

// The floor of enciphering on this machine: the one chain of reads each
// cipher byte waits for (the card at the last cipher byte, the card at that,
// the card at the avalanche, the card at the inner sum and the card at that:
// five dependent reads of the cards), with no cards turned and each sum cut
// to eight bits. Deciphering's chain is shorter: the cipher byte it starts
// from is known in advance. The engine's cipher keeps the cards twice over,
// so that its sums need no cut and its chain can come below this one.
__attribute__((noinline)) uint8_t CipherChainFloor(const uint8_t* cards, const uint8_t* data, size_t count) {
  uint8_t c = 0, avalanche = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t swap = cards[c];
    avalanche = static_cast<uint8_t>(avalanche + cards[swap]);
    const auto inner = static_cast<uint8_t>(data[i] + cards[avalanche]);
    c = static_cast<uint8_t>(data[i] ^ cards[cards[inner]]);
  }
  return c;
}

// The engine's cipher and the reference form over the same bytes, each
// timed over kCipherBytes a round, alternately; the outputs must agree.
// Beside them, in nanoseconds a byte: ours, the reference form's, and the
// chain floor above.
template <bool Encipher>
void RunSapphire(benchmark::State& state) {
  kerba::TSapphire cipher;
  cipher.SetKey(kCipherKey);
  TReferenceSapphire reference(cipher);
  std::vector<uint8_t> ours = CipherInput();
  std::vector<uint8_t> theirs = ours;
  double oursSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (Encipher) cipher.EncryptBuffer(ours.data(), ours.size()); else cipher.DecryptBuffer(ours.data(), ours.size());
    benchmark::ClobberMemory();
    auto middle = std::chrono::steady_clock::now();
    state.PauseTiming();
    if (Encipher) reference.EncryptBuffer(theirs.data(), theirs.size());
    else reference.DecryptBuffer(theirs.data(), theirs.size());
    benchmark::ClobberMemory();
    const auto end = std::chrono::steady_clock::now();
    state.ResumeTiming();
    oursSeconds += std::chrono::duration<double>(middle - start).count();
    referenceSeconds += std::chrono::duration<double>(end - middle).count();
  }
  if (ours != theirs) state.SkipWithError("the engine's cipher and the reference form disagree");
  state.counters["vs_reference"] = oursSeconds > 0 ? referenceSeconds / oursSeconds : 0;
  const double bytes = static_cast<double>(ours.size()) * static_cast<double>(state.iterations());
  state.counters["ns_per_byte"] = oursSeconds * 1e9 / bytes;
  state.counters["reference_ns"] = referenceSeconds * 1e9 / bytes;
  double floorSeconds = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(CipherChainFloor(cipher.Cards(), ours.data(), ours.size()));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    floorSeconds = std::min(floorSeconds, took.count());
  }
  state.counters["floor_ns"] = floorSeconds * 1e9 / static_cast<double>(ours.size());
  SetByteRate(state, static_cast<int64_t>(ours.size()));
}

void BM_SapphireEncrypt(benchmark::State& state) { RunSapphire<true>(state); }
BENCHMARK(BM_SapphireEncrypt);

void BM_SapphireDecrypt(benchmark::State& state) { RunSapphire<false>(state); }
BENCHMARK(BM_SapphireDecrypt);

// ---- Tables --------------------------------------------------------------------

// With the argument fresh_memory:1, the memory freed by the last iteration
// goes back to the system, so that every iteration touches fresh pages, as a
// program that reads a table once does; with 0 the allocator hands the same
// warm pages out again, which shows the cost of the code alone.
void ReturnFreedMemory(const benchmark::State& state) {
  if (state.range(0) != 0) {
    malloc_trim(0);
    kerba::ReleaseKeptLargeBlocks();
  }
}

// Reads run once warm and once on fresh memory, timed by the clock on the
// wall: first touches of memory are paid partly outside the process.
void ReadArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"fresh_memory", "image"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void WriteArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"fresh_memory", "file"})->ArgsProduct({{1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// An image buffer or a copy as large as these always comes fresh from the
// system, so there is no warm run to make.
void FreshArguments(benchmark::internal::Benchmark* b) {
  b->ArgName("fresh_memory")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Reads the image into a fresh store per iteration; destroying the store is
// not timed. With image:1 the store is handed an image of its own.
void ReadTableBenchmark(benchmark::State& state, const std::vector<uint8_t>& image, int records) {
  const bool handOver = state.range(1) != 0;
  for (auto _ : state) {
    kerba::TSharedImage own;
    if (handOver) {
      state.PauseTiming();
      own = kerba::CopyImage(image.data(), image.size());
      state.ResumeTiming();
    }
    auto store = std::make_unique<TKerbaCursor>();
    std::string message;
    const bool read = handOver ? store->ReadTable(std::move(own), message) : store->ReadTable(image, message);
    if (!read || store->RecordCount() != records) {
      state.SkipWithError(("read failed: " + message).c_str());
      break;
    }
    benchmark::DoNotOptimize(store.get());
    state.PauseTiming();
    store.reset();
    ReturnFreedMemory(state);
    state.ResumeTiming();
  }
  SetRates(state, records, static_cast<int64_t>(image.size()));
}

// Drops what it is given: the writer's own work, without a file.
class TNullSink final : public kerba::TKerbaImageSink {
 public:
  void Put(const void* data, size_t size) override {
    benchmark::DoNotOptimize(data);
    size_ += size;
  }
  void PutAt(uint64_t, const void*, size_t) override {}
  uint64_t size_ = 0;
};

// Writes the store per iteration, to a sink that drops the bytes (file:0) or
// to a file through its temporary file, as a save does (file:1).
void WriteTableBenchmark(benchmark::State& state, const std::vector<uint8_t>& image, int records) {
  TKerbaCursor store;
  std::string message;
  if (!store.ReadTable(image, message)) {
    state.SkipWithError(("read failed: " + message).c_str());
    return;
  }
  const bool toFile = state.range(1) != 0;
  char folder[] = "/tmp/kerba-bench-XXXXXX";
  const std::string path = toFile && mkdtemp(folder) ? std::string(folder) + "/table.d" : std::string();
  int64_t length = 0;
  for (auto _ : state) {
    if (toFile) {
      std::string message;
      if (!store.WriteFile(path, 0, false, "", message)) {
        state.SkipWithError(message.c_str());
        break;
      }
      length = static_cast<int64_t>(std::filesystem::file_size(path));
    } else {
      TNullSink sink;
      length = store.WriteTable(sink);
    }
    state.PauseTiming();
    ReturnFreedMemory(state);
    state.ResumeTiming();
  }
  if (toFile) {
    std::remove(path.c_str());
    std::remove(folder);
  }
  if (length != static_cast<int64_t>(image.size())) state.SkipWithError("the image written differs in length");
  SetRates(state, records, length);
}

void BM_ReadSmallFields(benchmark::State& state) {
  ReadTableBenchmark(state, SmallFieldsImage(), kSmallRecords);
}
BENCHMARK(BM_ReadSmallFields)->Apply(ReadArguments);

void BM_WriteSmallFields(benchmark::State& state) {
  WriteTableBenchmark(state, SmallFieldsImage(), kSmallRecords);
}
BENCHMARK(BM_WriteSmallFields)->Apply(WriteArguments);

void BM_ReadBlobs(benchmark::State& state) { ReadTableBenchmark(state, BlobImage(), kBlobRecords); }
BENCHMARK(BM_ReadBlobs)->Apply(ReadArguments);

// The floor for reading (b): the same bytes copied into memory freshly taken
// from the system, whose pages are touched for the first time.
void BM_FreshCopyBlobs(benchmark::State& state) {
  const std::vector<uint8_t>& image = BlobImage();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[image.size()]);
    std::memcpy(copy.get(), image.data(), image.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
    state.PauseTiming();
    copy.reset();
    ReturnFreedMemory(state);
    state.ResumeTiming();
  }
  SetRates(state, kBlobRecords, static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_FreshCopyBlobs)->Apply(FreshArguments);

// The same copy in one 100 KiB block per record, as a reader that gives
// each BLOB its own block must allocate.
void BM_FreshCopyBlobsPerRecord(benchmark::State& state) {
  const std::vector<uint8_t>& image = BlobImage();
  const size_t stride = image.size() / kBlobRecords;
  std::vector<uint8_t*> blocks(kBlobRecords);
  for (auto _ : state) {
    for (int i = 0; i < kBlobRecords; ++i) {
      blocks[i] = static_cast<uint8_t*>(std::malloc(kBlobSize));
      std::memcpy(blocks[i], image.data() + i * stride, kBlobSize);
    }
    benchmark::DoNotOptimize(blocks.data());
    benchmark::ClobberMemory();
    state.PauseTiming();
    for (uint8_t* block : blocks) std::free(block);
    ReturnFreedMemory(state);
    state.ResumeTiming();
  }
  SetRates(state, kBlobRecords, static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_FreshCopyBlobsPerRecord)->ArgName("fresh_memory")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteBlobs(benchmark::State& state) { WriteTableBenchmark(state, BlobImage(), kBlobRecords); }
BENCHMARK(BM_WriteBlobs)->Apply(WriteArguments);

}  // namespace

int main(int argc, char** argv) {
  kerba::EngineSession();  // the cipher and the password check exist before any table is read
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
