// libjpeg reports a fatal error by calling error_exit, whose default prints and
// calls exit(). The handler below jumps back into ReadHeader instead. The jump
// only crosses C frames of libjpeg and this function, which holds nothing with
// a destructor, so no C++ object is skipped.
#include "JpegHeader.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace kavri {
namespace {

struct THeaderErrorManager {
  jpeg_error_mgr Public;  // first, so libjpeg's pointer is also ours
  std::jmp_buf Return;
};

void JumpBack(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<THeaderErrorManager*>(cinfo->err);
  std::longjmp(manager->Return, 1);
}

void Silent(j_common_ptr) {}

bool ReadHeader(const unsigned char* data, size_t size) {
  jpeg_decompress_struct cinfo;
  THeaderErrorManager errors;
  cinfo.err = jpeg_std_error(&errors.Public);
  errors.Public.error_exit = JumpBack;
  errors.Public.output_message = Silent;
  if (setjmp(errors.Return) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  const int result = jpeg_read_header(&cinfo, TRUE);
  // A stream cut short is padded with a fake end marker and only warned
  // about; a header read that way is still the complete header.
  const bool ok = result == JPEG_HEADER_OK && cinfo.image_width > 0 && cinfo.image_height > 0;
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

}  // namespace

bool JpegHeaderReadable(const unsigned char* data, size_t size) {
  if (data == nullptr || size == 0) return false;
  return ReadHeader(data, size);
}

}  // namespace kavri
