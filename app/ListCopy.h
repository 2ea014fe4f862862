// The list files of the old installation (spiski/from.txt, forma.txt, kol.txt)
// copied unchanged into the new installation's spiski folder.
#pragma once

#include <string>

#include "ConversionHost.h"

namespace kavri {

// Makes pathTo/spiski when it is missing (also when no list is ticked), then
// copies each ticked list that exists in pathFrom/spiski, asking the host
// before an existing file is replaced. Logs an empty line and then the list's
// line for each ticked list; returns the number of lists copied. Raises
// kerba::EInOutError when the folder cannot be made.
int CopyLists(const TConversionInputs& inputs, TConversionHost& host);

}  // namespace kavri
