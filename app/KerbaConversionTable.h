// The conversion run's tables on top of the engine: a TKerbaDatabase naming
// the folder and a TKerbaTable loading its file from it.
#pragma once

#include <memory>

#include "ConversionTable.h"

namespace kavri {

// databaseName and tableName name the two components ("DatabaseFrom" and
// "TableFrom", "DatabaseTo" and "TableTo").
std::unique_ptr<TConversionTable> CreateKerbaConversionTable(const char* databaseName, const char* tableName);

}  // namespace kavri
