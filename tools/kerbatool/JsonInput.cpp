#include "JsonInput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "Json.h"
#include "ToolError.h"

namespace kerba::tool {
namespace {

// The size of a large page of the system: inputs from this size on ask for them.
constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace


const char* JsonTypeName(TJsonType type) {
  switch (type) {
    case TJsonType::null: return "null";
    case TJsonType::boolean: return "a boolean";
    case TJsonType::number: return "a number";
    case TJsonType::string: return "a string";
    case TJsonType::array: return "an array";
    case TJsonType::object: return "an object";
  }
  return "a value";
}

std::string JsonErrorText(simdjson::error_code code) {
  std::string text = simdjson::error_message(code);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string_view JsonNumberText(TJsonValue& value) {
  std::string_view text = value.raw_json_token();
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

bool JsonDouble(TJsonValue& value, double& result) {
  if (value.get_double().get(result) == simdjson::SUCCESS) return true;
  const std::string_view text = JsonNumberText(value);
  return IsJsonNumber(text) && JsonNumberToDouble(text, result);
}

TJsonInput::TJsonInput(size_t size) : size_(size) {
  mapped_ = size + simdjson::SIMDJSON_PADDING;
  void* memory = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  if (mapped_ >= kLargePage) ::madvise(memory, mapped_, MADV_HUGEPAGE);  // only a hint
  data_ = static_cast<char*>(memory);
}

TJsonInput::TJsonInput(std::string_view text) : TJsonInput(text.size()) {
  if (!text.empty()) std::memcpy(data_, text.data(), text.size());  // an empty view may hold no address
  DropByteOrderMark();
}

TJsonInput TJsonInput::FromFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    throw TToolError("Cannot open file \"" + path + "\". " + reason);
  }
  TJsonInput input(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < input.size_) {
    const ssize_t n = ::read(fd, input.data_ + done, input.size_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string reason = std::strerror(errno);
      ::close(fd);
      throw TToolError("Cannot read file \"" + path + "\". " + reason);
    }
    if (n == 0) break;  // the file became shorter meanwhile
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  input.size_ = done;
  input.DropByteOrderMark();
  return input;
}

TJsonInput::~TJsonInput() {
  if (data_ != nullptr) ::munmap(data_, mapped_);
}

TJsonInput::TJsonInput(TJsonInput&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(other.size_), mapped_(other.mapped_), start_(other.start_) {}

void TJsonInput::DropByteOrderMark() {
  if (std::string_view(data_, size_).substr(0, 3) == "\xEF\xBB\xBF") start_ = 3;
}

simdjson::error_code IterateJson(simdjson::ondemand::parser& parser, const TJsonInput& input, size_t offset,
                                 size_t length, simdjson::ondemand::document& document) {
  return parser.iterate(input.Data() + offset, length, input.Capacity(offset)).get(document);
}

bool JsonDocumentEnded(simdjson::ondemand::document& document) {
  const char* at = nullptr;
  // The parser reports no location once it has read past the last token.
  return document.current_location().get(at) != simdjson::SUCCESS;
}

}  // namespace kerba::tool
