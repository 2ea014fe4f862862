// The pictures of an old catalogue record become files in the image folder.
//
// Kavri 2.x keeps up to two JPEG pictures inside each record (fields Img1 and
// Img2); Kavri 3.x keeps files and stores their paths. The file of picture n of
// a record is named after the record's registration number: "<RegN>-<n>.jpg".
#pragma once

#include <cstddef>
#include <string>

#include "platform/Exceptions.h"

namespace kavri {

// A file that cannot be created or written; the message is "Cannot create file
// "%s". %s" (code page 1251, as every engine message, and replaced by the
// engine's message table as the platform's file errors are).
class EFCreateError : public kerba::Exception {
 public:
  using kerba::Exception::Exception;
};

// The reason for a RegN that names no file of the image folder; the engine's
// message table may replace it.
inline constexpr char SInvalidFileName[] = "The file name is not valid";

struct TImageFileName {
  std::string FilePath;    // UTF-8, the file on disk
  std::string StoredPath;  // code page 1251, the text stored in the new record
  bool Valid = true;       // false when RegN cannot be part of a file name
};

// pathImg, the system's separator ("/", or "\" on Windows), RegN, "-", n,
// ".jpg". pathImg is UTF-8 and used as it stands; regN is the record's
// registration number as code page 1251 text. A RegN that would name a file
// outside the image folder (a separator or NUL in it, "." or "..")
// gives a name that is not Valid: storing it is harmless, writing it is refused.
TImageFileName ImageFileName(const std::string& pathImg, const std::string& regN, int n);

// Writes the picture's bytes unchanged to the file, replacing an existing one,
// when libjpeg accepts them as JPEG data; returns whether a file was written.
// Bytes that are not JPEG are skipped silently. Raises EFCreateError when the
// file cannot be created or written, or its name is not Valid.
bool ExportImage(const TImageFileName& name, const unsigned char* data, size_t size);

}  // namespace kavri
