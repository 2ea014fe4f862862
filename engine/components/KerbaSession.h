// TKerbaSession: the one engine-wide object, EngineSession().
//
// It knows every database component, owns the engine's cipher object,
// remembers the passwords that opened or protected tables during the run, and
// finds the password of a protected table when its image is read: the table's
// own password, then the remembered ones, then the user, asked through the
// platform's UI hooks (or OnPassword). While it exists it is the password
// check of every record store.
//
// It exists from program start, before any component, to the program's end.
// It does not own the database components, but when it ends it destroys those
// still in existence that were made by a plain `new` (a database on the stack,
// in static storage or inside another object is never deleted by it).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/CheckBlock.h"
#include "storage/Sapphire.h"

namespace kerba {

class TKerbaDatabase;

class TKerbaSession {
 public:
  TKerbaSession();
  virtual ~TKerbaSession();
  TKerbaSession(const TKerbaSession&) = delete;
  TKerbaSession& operator=(const TKerbaSession&) = delete;

  // The engine's one cipher; keyed anew for every use.
  TSapphire Cipher;
  // How many times the user is asked for a password; below 1 counts as 3.
  int RetryCount = 3;
  // Supplies a password instead of the prompt; true: try the password it leaves.
  std::function<bool(std::string& password)> OnPassword;
  // Told of each wrong password the user gave, instead of the message.
  std::function<void(const std::string& password, bool& mayRetry)> OnPasswordInvalid;

  // Remembered passwords, sorted and unique without regard to letter case.
  void AddPassword(std::string_view password);
  void RemovePassword(std::string_view password);
  const std::vector<std::string>& Passwords() const { return passwords_; }

  // Finds the password of a check block: password, the remembered passwords,
  // then the user. On true block holds the deciphered block and password the
  // password that worked.
  bool CheckPassword(TKerbaCheckBlock& block, std::string& password);
  // One test of candidate; on success block and password are updated.
  bool TryPassword(TKerbaCheckBlock& block, std::string& password, const std::string& candidate);
  // OnPassword when set, else the platform's password prompt.
  bool AskPassword(std::string& password);
  // The table whose password is being looked for (code page 1251), shown by
  // the prompt; set by the table component while it reads its image.
  std::string PasswordSubject;

  // Every database component in existence, in the order of creation; each
  // registers itself when it is made and leaves when it is destroyed.
  void RegisterDatabase(TKerbaDatabase* database);
  void UnregisterDatabase(TKerbaDatabase* database);
  const std::vector<TKerbaDatabase*>& Databases() const { return databases_; }
  // The program's end for the databases: those made by `new` are destroyed,
  // the last registered first (each leaves the list as it goes); the tables
  // that named them close and forget them. The destructor calls it. A
  // database made by `new` that still exists then is the session's to
  // delete: a smart pointer that outlives the session must not own one.
  void DestroyDatabases();

 private:
  std::vector<std::string> passwords_;
  std::vector<TKerbaDatabase*> databases_;
};

// The engine-wide session; it exists from the first use (at the latest at
// program start) to the program's end.
TKerbaSession& EngineSession();
// The engine-wide session, or nil once it has ended (for components that end
// after it, during the program's end).
TKerbaSession* LiveEngineSession();

}  // namespace kerba
