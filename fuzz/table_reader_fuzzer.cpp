// The table reader on any bytes.
//
// Every input is read four ways: as it stands and as a protected image made
// from it (its type byte "S" turned into "P" with a check block and the data
// enciphered under a fixed password), each in normal and in partial mode. A
// read must never touch memory it does not own; a failed read must leave the
// store empty; a successful one without partial mode carries no message.
//
// Whatever a read accepts, the writer must write back into an image that reads
// again, without a message, into the same fields (name, kind, size) and the
// same values in every live record, with the same default and extra texts
// and the same annotation. A round trip that changes data aborts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "storage/ByteBuffer.h"
#include "storage/CheckBlock.h"
#include "storage/KerbaCursor.h"
#include "storage/KerbaRecord.h"
#include "storage/Sapphire.h"
#include "StoreCompare.h"

namespace {

using kerba::TKerbaCheckBlock;
using kerba::TKerbaCursor;
using kerba::TKerbaField;
using kerba::TKerbaFieldKind;
using kerba::TKerbaRecord;
using kerba::fuzz::CompareStores;
using kerba::fuzz::Fault;

constexpr std::string_view kPassword = "fuzz-password";
// The check text of the protected images this target makes; any braced
// identifier text serves, as long as it stays the same from run to run.
constexpr std::string_view kCheckText = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

// The password check of a session that knows the one fixed password.
bool CheckFixedPassword(TKerbaCheckBlock& block, std::string& password) {
  kerba::TSapphire cipher;
  TKerbaCheckBlock plain;
  if (!kerba::TryCheckBlock(cipher, block, kPassword, plain)) return false;
  block = plain;
  password = std::string(kPassword);
  return true;
}

// The protected image with the same header, descriptions and data as an
// unprotected one: the check block goes in after the type byte and everything
// after the descriptions is enciphered under the check text. Empty when the
// input is not an unprotected image.
std::vector<uint8_t> Protect(const uint8_t* data, size_t size) {
  if (size < 5 || data[4] != 'S') return {};
  std::vector<uint8_t> image(data, data + 5);
  image[4] = 'P';
  TKerbaCheckBlock block = kerba::MakeCheckBlock(kCheckText);
  kerba::TSapphire cipher;
  cipher.SetKey(kPassword);
  cipher.EncryptBuffer(block.data(), kerba::kCheckTextSize);
  image.insert(image.end(), block.begin(), block.end());
  image.insert(image.end(), data + 5, data + size);

  // The data begins after the 12 bytes of counts and the descriptions; a
  // header cut short or a length out of range leaves nothing to encipher.
  size_t dataOffset = image.size();
  if (size >= 17) {
    int32_t length = 0;
    std::memcpy(&length, data + 13, 4);
    if (length >= 0 && static_cast<size_t>(length) <= size - 17) dataOffset = 57 + static_cast<size_t>(length);
  }
  cipher.SetKey(kCheckText);
  cipher.EncryptBuffer(image.data() + dataOffset, image.size() - dataOffset);
  return image;
}

// ---- One read -------------------------------------------------------------

void Configure(TKerbaCursor& store, bool partial, bool withPassword) {
  store.PartialOpen = partial;
  if (withPassword) store.Password = std::string(kPassword);
  store.PasswordCheck = CheckFixedPassword;
  store.OnProgress = [](int percent) {
    if (percent < 0 || percent > 100) Fault("progress out of range", std::to_string(percent));
  };
}

void ReadAndRoundTrip(const uint8_t* data, size_t size, bool partial, bool withPassword) {
  TKerbaCursor store;
  Configure(store, partial, withPassword);
  std::string message;
  if (!store.ReadTable(data, size, message)) {
    // Only an error image may give no reason: its text is the reason, and it can be empty.
    if (message.empty() && !(size > 4 && data[4] == 'E')) Fault("a failed read gives no reason");
    if (store.FieldCount() != 0 || store.RecordCount() != 0) Fault("a failed read leaves a table behind");
    return;
  }
  if (!partial && !message.empty()) Fault("a successful read gives a message", message);

  kerba::TKerbaByteBuffer buffer(static_cast<size_t>(std::max<int64_t>(store.EstimateImageSize(), 0)));
  if (!store.WriteTable(buffer, message)) {
    // Records without fields are all an image cannot carry of what a read
    // gives; the writer refuses them rather than write what reads otherwise.
    if (store.FieldCount() == 0 && store.RecordCount() > 0) return;
    Fault("the writer refuses what the reader accepted", message);
  }
  const std::vector<uint8_t> image(buffer.Data(), buffer.Data() + buffer.Size());
  int32_t stated = -1;
  if (image.size() >= 4) std::memcpy(&stated, image.data(), 4);
  if (static_cast<size_t>(stated) != image.size()) Fault("written image length disagrees with its header");

  TKerbaCursor again;
  Configure(again, false, withPassword);
  if (!again.ReadTable(image, message)) Fault("written image does not read", message);
  if (!message.empty()) Fault("written image reads with a message", message);
  if (again.Protected() != !store.Password.empty()) Fault("protection changed by a round trip");
  CompareStores(store, again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const bool partial : {false, true}) ReadAndRoundTrip(data, size, partial, false);
  const std::vector<uint8_t> protectedImage = Protect(data, size);
  if (!protectedImage.empty()) {
    for (const bool partial : {false, true})
      ReadAndRoundTrip(protectedImage.data(), protectedImage.size(), partial, true);
  }
  return 0;
}
