// The date and time field kinds. TDateTimeField (native: double of
// milliseconds, day number * 86400000 + ms), TDateField (int32 day number, 1
// January of year 1 is day 1) and TTimeField (int32 milliseconds since
// midnight). AsDateTime is the framework's TDateTime (days since 1899-12-30);
// texts follow the format settings' short date and long time formats, or
// DisplayFormat (FormatDateTimePattern notation) for display.
#pragma once

#include "Field.h"
#include "platform/DateTime.h"

namespace kerba {

class TDateTimeField : public TField {
 public:
  TDateTimeField() : TDateTimeField(ftDateTime) {}

  int DataSize() const override;
  TVariant AsVariant() const override;
  std::string AsString() const override;
  // The empty text clears; otherwise a date, a time or both as the kind needs;
  // a text that is none raises "'%s' is not a valid date" (time, date and time).
  void SetAsString(const std::string& value) override;
  double AsFloat() const override { return AsDateTime(); }
  void SetAsFloat(double value) override { SetAsDateTime(value); }
  TDateTime AsDateTime() const override;
  // A date field keeps the date part, a time field the time part.
  void SetAsDateTime(TDateTime value) override;
  std::string DisplayText() const override;

  // The value as the engine's time stamp (day number and milliseconds).
  bool GetTimeStamp(TTimeStamp& stamp) const;

 protected:
  explicit TDateTimeField(TFieldType type);
  void SetVarValue(const TVariant& value) override;
  std::string FormatValue(const TTimeStamp& stamp, bool display) const;
};

class TDateField : public TDateTimeField {
 public:
  TDateField() : TDateTimeField(ftDate) {}
};

class TTimeField : public TDateTimeField {
 public:
  TTimeField() : TDateTimeField(ftTime) {}
};

}  // namespace kerba
