/*
 * Raises the framework's errors and shows those that cannot propagate. DatabaseErrorFmt formats
 * through FormatMessage and hands the text to DatabaseError, which puts the component's name in
 * front. ApplicationHandleCurrentException rethrows the exception in flight so that
 * ApplicationHandleException can sort it by kind.
 */
#include "DbErrors.h"

#include "Component.h"
#include "DbConsts.h"
#include "platform/PlatformMessages.h"
#include "platform/MessageTable.h"
#include "platform/UiHooks.h"

namespace kerba {

std::string FormatMessage(std::string_view fmt, std::initializer_list<std::string_view> args) {
  return FormatMessageText(fmt, args);
}

void DatabaseError(const std::string& message, const TComponent* component) {
  // The message is put in the installed language before the component's
  // name comes in front of it.
  if (component != nullptr && !component->Name().empty())
    throw EDatabaseError(component->Name() + ": " + LocalizeMessage(message));
  throw EDatabaseError(message);
}

void DatabaseErrorFmt(std::string_view fmt, std::initializer_list<std::string_view> args,
                      const TComponent* component) {
  // Placeholders are filled before the name prefix is added, so they apply only to the message
  // itself.
  DatabaseError(FormatMessage(fmt, args), component);
}

void ListIndexError(long long index) {
  throw EListError(FormatMessage(dbconsts::SListIndexError, {std::to_string(index)}));
}

void Abort() { throw EAbort(); }

void ApplicationHandleException(const std::exception& error) {
  // EAbort is the silent abort and is never shown.
  if (dynamic_cast<const EAbort*>(&error) != nullptr) return;
  // Without an installed ShowMessage hook the error is dropped.
  if (UiHooks().ShowMessage) UiHooks().ShowMessage(error.what());
}

void ApplicationHandleCurrentException() {
  try {
    // A bare rethrow needs an exception being handled; outside a catch block it terminates the
    // program.
    throw;
  } catch (const std::exception& e) {
    ApplicationHandleException(e);
  } catch (...) {
    // Exceptions not derived from std::exception are shown with the generic SUnknownError text.
    ApplicationHandleException(Exception(SUnknownError));
  }
}

}  // namespace kerba
