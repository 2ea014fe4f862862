// Ctrl-C on the command line: the first one asks the run to stop where it
// can (at once while a table is read, between records while they are copied,
// once the new table is written while it is written) so that the log can say
// what was left; a second one ends the program as Ctrl-C always does.
#pragma once

namespace kavri {

// Installs the handler for SIGINT.
void CatchInterrupt();
// Whether Ctrl-C was pressed since CatchInterrupt (or the last Reset).
bool Interrupted();
// Forgets a Ctrl-C (tests); the handler stays as it is.
void ResetInterrupted();

}  // namespace kavri
