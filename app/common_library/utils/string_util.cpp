/*
 * Compares by length and code units, so two empty texts are equal.
 */
#include "common_library/utils/string_util.h"

bool StringUtil::isEqual(std::u16string_view a, std::u16string_view b) { return a == b; }
