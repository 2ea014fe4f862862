// The whole host dataset framework in one include: datasets, fields, field
// definitions, variants, data sources and links, streams and errors.
#pragma once

#include "BlobFields.h"
#include "BooleanField.h"
#include "Component.h"
#include "DataLink.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DateTimeFields.h"
#include "DbConsts.h"
#include "DbErrors.h"
#include "DbTypes.h"
#include "Field.h"
#include "FieldDefs.h"
#include "Fields.h"
#include "FormatFloat.h"
#include "NumericFields.h"
#include "Sets.h"
#include "Stream.h"
#include "StringField.h"
#include "Variant.h"
