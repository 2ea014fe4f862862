// Counts in Russian texts: the number with its thousands apart ("12 345") and
// the noun in the form the number asks for (1 запись, 2 записи, 5 записей).
#pragma once

#include <cstdint>
#include <string>

namespace kavri {

// The three forms of a noun: after 1 (21, 101...), after 2-4 (22-24...), and
// after the rest (0, 5-20, 25...).
struct TNounForms {
  const char* One;
  const char* Few;
  const char* Many;
};

inline constexpr TNounForms kRecordsNoun{"запись", "записи", "записей"};
inline constexpr TNounForms kPicturesNoun{"изображение", "изображения", "изображений"};
inline constexpr TNounForms kDifferencesNoun{"расхождение", "расхождения", "расхождений"};
inline constexpr TNounForms kWarningsNoun{"предупреждение", "предупреждения", "предупреждений"};
inline constexpr TNounForms kProblemsNoun{"проблема", "проблемы", "проблем"};

// The number with a space between groups of three digits from 10 000 on, as
// Russian texts write it ("1234", "12 345").
std::string GroupedNumber(int64_t value);
// The form of the noun that goes with the number.
const char* NounForm(int64_t count, const TNounForms& forms);
// "12 345 записей".
std::string CountText(int64_t count, const TNounForms& forms);

}  // namespace kavri
