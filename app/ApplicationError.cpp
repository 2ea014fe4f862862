/*
 * Rethrows the error to match its type: the silent abort gives no text, engine exceptions have
 * their code page 1251 message converted, standard exceptions give what(), anything else a
 * localized unknown-error text.
 */
#include "ApplicationError.h"

#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/MessageTable.h"
#include "platform/PlatformMessages.h"

namespace kavri {

std::optional<std::string> ApplicationErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const kerba::EAbort&) {
    return std::nullopt;
  } catch (const kerba::Exception& e) {
    return kerba::Cp1251ToUtf8(e.Message);
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return kerba::Cp1251ToUtf8(kerba::LocalizeMessage(kerba::SUnknownError));
  }
}

}  // namespace kavri
