#include "ImageExport.h"

#include "JpegHeader.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MessageTable.h"
#include "platform/PlatformMessages.h"

namespace kavri {
namespace {

[[noreturn]] void CannotCreate(const std::string& filePath, const std::string& reason) {
  throw EFCreateError(kerba::FormatMessageText(kerba::SCannotCreateFile, {kerba::Utf8ToCp1251(filePath), reason}));
}

// A registration number is used as a file name as it stands; one that could
// name a folder or reach outside the image folder is no file name at all.
// (An empty RegN leaves "-1.jpg", a name like any other.)
bool ValidFileNamePart(const std::string& regN) { return regN.empty() || kerba::IsPlainFileName(regN); }

// The picture goes to disk through the engine's file layer, like every file
// the converter writes; its failures reach the run as the picture's error.
void WriteAll(const std::string& filePath, const unsigned char* data, size_t size) {
  try {
    kerba::WriteWholeFile(filePath, data, size);
  } catch (const kerba::EInOutError& e) {
    throw EFCreateError(e.Message);
  }
}

}  // namespace

TImageFileName ImageFileName(const std::string& pathImg, const std::string& regN, int n) {
  std::string suffix = "-";
  suffix += std::to_string(n);
  suffix += ".jpg";
  TImageFileName name;
  // The system's separator: the stored path is what Kavri 3.x on it opens.
  const char delimiter = kerba::PathDelimiter();
  name.FilePath = pathImg + delimiter + kerba::Cp1251ToUtf8(regN) + suffix;
  name.StoredPath = kerba::Utf8ToCp1251(pathImg) + delimiter + regN + suffix;
  name.Valid = ValidFileNamePart(regN);
  return name;
}

bool ExportImage(const TImageFileName& name, const unsigned char* data, size_t size) {
  if (!JpegHeaderReadable(data, size)) return false;
  if (!name.Valid) CannotCreate(name.FilePath, std::string(kerba::LoadMessage(SInvalidFileName)));
  WriteAll(name.FilePath, data, size);
  return true;
}

}  // namespace kavri
