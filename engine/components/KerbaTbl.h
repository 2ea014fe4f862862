// KerbaTbl: the engine's main header, "KerbaDB Engine v5.10".
//
// Everything a program needs to work with table files: the table, database
// and session components, the dataset and its BLOB stream, the framework's
// fields, data sources and streams, the engine's options and every message
// text of the engine.
#pragma once

#include "components/KerbaConst.h"
#include "components/KerbaDatabase.h"
#include "components/KerbaSession.h"
#include "components/KerbaTable.h"
#include "components/KerbaTablePath.h"
#include "dataset/KerbaBlobStream.h"
#include "dataset/KerbaDataset.h"
#include "framework/DB.h"
#include "storage/KerbaCompare.h"
#include "storage/KerbaCursor.h"
