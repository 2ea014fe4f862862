#include "ImageExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "JpegHeader.h"
#include "platform/Cp1251.h"

namespace kavri {
namespace {

constexpr char kInvalidName[] = "The file name is not valid";

[[noreturn]] void CannotCreate(const std::string& filePath, const std::string& reason) {
  throw EFCreateError("Cannot create file \"" + kerba::Utf8ToCp1251(filePath) + "\". " + reason);
}

// A registration number is used as a file name as it stands; one that could
// name a folder or reach outside the image folder is no file name at all.
bool ValidFileNamePart(const std::string& regN) {
  if (regN == "." || regN == "..") return false;
  return regN.find('/') == std::string::npos && regN.find('\0') == std::string::npos;
}

class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : fd_(fd) {}
  ~TFileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

void WriteAll(const std::string& filePath, const unsigned char* data, size_t size) {
  TFileDescriptor file(::open(filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.Get() < 0) CannotCreate(filePath, std::strerror(errno));
  while (size > 0) {
    const ssize_t written = ::write(file.Get(), data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) CannotCreate(filePath, std::strerror(written < 0 ? errno : ENOSPC));
    data += written;
    size -= static_cast<size_t>(written);
  }
  if (::close(file.Release()) != 0) CannotCreate(filePath, std::strerror(errno));
}

}  // namespace

TImageFileName ImageFileName(const std::string& pathImg, const std::string& regN, int n) {
  std::string suffix = "-";
  suffix += std::to_string(n);
  suffix += ".jpg";
  TImageFileName name;
  name.FilePath = pathImg + "/" + kerba::Cp1251ToUtf8(regN) + suffix;
  name.StoredPath = kerba::Utf8ToCp1251(pathImg) + "/" + regN + suffix;
  name.Valid = ValidFileNamePart(regN);
  return name;
}

bool ExportImage(const TImageFileName& name, const unsigned char* data, size_t size) {
  if (!JpegHeaderReadable(data, size)) return false;
  if (!name.Valid) CannotCreate(name.FilePath, kInvalidName);
  WriteAll(name.FilePath, data, size);
  return true;
}

}  // namespace kavri
