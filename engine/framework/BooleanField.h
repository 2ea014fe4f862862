// TBooleanField: a flag whose native value is 16 bits, 0 false and -1 true (any
// nonzero value reads as true). Its text is "True" or "False"; assigned texts
// are matched case-insensitively against a prefix of either.
#pragma once

#include "Field.h"

namespace kerba {

class TBooleanField : public TField {
 public:
  TBooleanField();

  int DataSize() const override { return 2; }
  TVariant AsVariant() const override;
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;

  // "True;False" unless set otherwise.
  const std::string& DisplayValues() const { return displayValues_; }
  void SetDisplayValues(std::string values);

 protected:
  void SetVarValue(const TVariant& value) override;

 private:
  std::string displayValues_ = "True;False";
  std::string trueText_ = "True";
  std::string falseText_ = "False";
};

}  // namespace kerba
