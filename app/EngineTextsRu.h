// The engine's messages in Russian, as the converter shows them: every text
// that KerbaConst lists, and the system's reasons for failed file operations.
#pragma once

#include "platform/MessageTable.h"

namespace kavri {

// The replacements, keyed by the engine's English texts, in code page 1251
// as the engine carries its texts. Each keeps its English text's placeholders
// in the same order.
kerba::TMessageTable RussianEngineTexts();

// Installs them as the engine's message table (platform/MessageTable.h).
void InstallRussianEngineTexts();

}  // namespace kavri
