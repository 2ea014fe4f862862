#include "DbErrors.h"

#include "Component.h"
#include "DbConsts.h"
#include "platform/UiHooks.h"

namespace kerba {

std::string FormatMessage(std::string_view fmt, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(fmt.size() + 32);
  auto next = args.begin();
  for (size_t i = 0; i < fmt.size(); ++i) {
    const char c = fmt[i];
    if (c == '%' && i + 1 < fmt.size()) {
      const char k = fmt[i + 1];
      if (k == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (k == 's' || k == 'd') {
        if (next != args.end()) out.append(*next++);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

void DatabaseError(const std::string& message, const TComponent* component) {
  if (component != nullptr && !component->Name().empty())
    throw EDatabaseError(component->Name() + ": " + message);
  throw EDatabaseError(message);
}

void DatabaseErrorFmt(std::string_view fmt, std::initializer_list<std::string_view> args,
                      const TComponent* component) {
  DatabaseError(FormatMessage(fmt, args), component);
}

void ListIndexError(long long index) {
  throw EListError(FormatMessage(dbconsts::SListIndexError, {std::to_string(index)}));
}

void Abort() { throw EAbort(); }

void ApplicationHandleException(const std::exception& error) {
  if (dynamic_cast<const EAbort*>(&error) != nullptr) return;
  if (UiHooks().ShowMessage) UiHooks().ShowMessage(error.what());
}

void ApplicationHandleCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    ApplicationHandleException(e);
  } catch (...) {
    ApplicationHandleException(Exception("Unknown error"));
  }
}

}  // namespace kerba
