// The --help texts of kerbatool and its commands.
#pragma once

namespace kerba::tool {

extern const char* const kToolHelp;
extern const char* const kInfoHelp;
extern const char* const kDumpHelp;
extern const char* const kFindHelp;
extern const char* const kCreateHelp;
extern const char* const kPasswdHelp;
extern const char* const kSalvageHelp;

}  // namespace kerba::tool
