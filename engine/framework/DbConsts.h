// The message texts of the host framework, worded as users of such a framework
// know them. Placeholders: %s a text, %d a number (see FormatMessage).
#pragma once

namespace kerba::dbconsts {

// Datasets and fields.
inline constexpr const char* SFieldNotFound = "Field '%s' not found";
// These three have no placeholders and go to DatabaseError as they are.
inline constexpr const char* SDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* SDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* SDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* SNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* SRecordNotFound = "Record not found";
inline constexpr const char* SFieldRequired = "Field '%s' must have a value";
inline constexpr const char* SFieldReadOnly = "Field '%s' cannot be modified";
inline constexpr const char* SDataSetMissing = "Field '%s' has no dataset";
// Arguments in order: the field's display name, then the type name the accessor asked for, as
// TField::AccessError passes them.
inline constexpr const char* SFieldAccessError = "Cannot access field '%s' as type %s";
// Arguments in order: the rejected value, the field name, the lowest and the highest allowed
// value.
inline constexpr const char* SFieldRangeError =
    "%s is not a valid value for field '%s'. The allowed range is %s to %s";
inline constexpr const char* SInvalidIntegerValue = "'%s' is not a valid integer value for field '%s'";
inline constexpr const char* SInvalidFloatValue = "'%s' is not a valid floating point value for field '%s'";
inline constexpr const char* SInvalidBoolValue = "'%s' is not a valid boolean value for field '%s'";
// Arguments in order: the field name, the expected type, the actual type.
inline constexpr const char* SFieldTypeMismatch = "Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr const char* SUnknownFieldType = "Field '%s' is of an unknown type";
// Raised by TFieldDef::SetName and TFieldDefs::Add for an empty name.
inline constexpr const char* SFieldNameMissing = "Field name missing";
inline constexpr const char* SDuplicateFieldName = "Duplicate field name '%s'";
// The name, then the kind of list holding it; the field definitions pass the text "TFieldDefs".
inline constexpr const char* SDuplicateName = "Duplicate name '%s' in %s";
// Raised without a component by TField::SetSize and TFieldDef::CreateField for a negative size.
inline constexpr const char* SInvalidFieldSize = "Invalid field size";
inline constexpr const char* SNoBlobStream = "Field '%s' cannot be read or written as a BLOB";
inline constexpr const char* SCircularDataLink = "Circular datalinks are not allowed";
inline constexpr const char* SDataSourceChange = "DataSource cannot be changed";
inline constexpr const char* SIntegerOverflow = "Integer overflow";

// General conversions (the system unit's texts).
inline constexpr const char* SInvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* SInvalidFloat = "'%s' is not a valid floating point value";
// Each takes the rejected text; TDateTimeField::SetAsString raises these three as EConvertError,
// and SetAsDateTime also uses the last one with an out-of-range TDateTime written by FloatToStr.
inline constexpr const char* SInvalidDate = "'%s' is not a valid date";
inline constexpr const char* SInvalidTime = "'%s' is not a valid time";
inline constexpr const char* SInvalidDateTime = "'%s' is not a valid date and time";
inline constexpr const char* SInvalidBoolean = "'%s' is not a valid boolean value";
// The %d receives the index already written as decimal text by std::to_string.
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";

// Variants.
inline constexpr const char* SVarTypeCouldNotConvert = "Could not convert variant of type (%s) into type (%s)";
inline constexpr const char* SVarTypeRangeCheck2 =
    "Range check error while converting variant of type (%s) into type (%s)";
inline constexpr const char* SVarArrayBounds = "Variant or safe array index out of bounds";
inline constexpr const char* SVarNotArray = "Variant is not an array";

// Streams.
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SInvalidStreamSize = "Invalid stream size";

}  // namespace kerba::dbconsts
