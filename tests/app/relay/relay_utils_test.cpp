// The small helpers the relay relies on: integer parsing of one-character
// texts, exact text comparison, and the virtual keys' codes and names.

#include <gtest/gtest.h>

#include "common_library/utils/list_util.h"
#include "common_library/utils/safe_util.h"
#include "common_library/utils/string_util.h"
#include "service/virtual_key.h"

TEST(SafeUtil, StringToIntMaybeNull) {
  struct Case {
    std::u16string text;
    std::optional<std::int64_t> value;
    bool reported;  // a parse failure goes to the console
  };
  // The sign is part of the range check: INT64_MIN parses although its digits without the minus
  // exceed INT64_MAX, while 9223372036854775808, one above INT64_MAX, has to come back absent
  // instead of wrapping to a negative number.
  const std::vector<Case> cases = {
      {u"0", 0, false},
      {u"9", 9, false},
      {u"-12", -12, false},
      {u"+7", 7, false},
      {u"9223372036854775807", INT64_MAX, false},
      {u"-9223372036854775808", INT64_MIN, false},
      {u"", std::nullopt, false},  // empty: absent without a report
      {u"A", std::nullopt, true},
      {u"-", std::nullopt, true},
      {u"+-1", std::nullopt, true},
      {u" 1", std::nullopt, true},
      {u"1 ", std::nullopt, true},
      {u"１", std::nullopt, true},  // a full-width digit is no ASCII digit
      {u"\xD83D", std::nullopt, true},
      {u"9223372036854775808", std::nullopt, true},
  };
  for (const auto& c : cases) {
    // Captured anew for each text, so a report counts only for the case that caused it. GoogleTest
    // allows one stderr capture at a time, so each must be fetched before the next begins.
    testing::internal::CaptureStderr();
    const auto value = SafeUtil::stringToIntMaybeNull(c.text);
    const auto report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(value, c.value) << testing::PrintToString(c.text);
    EXPECT_EQ(!report.empty(), c.reported) << testing::PrintToString(c.text) << ": " << report;
  }
}

TEST(SafeUtil, ReportShowsTheTextReadably) {
  testing::internal::CaptureStderr();
  // A high surrogate without its partner has no valid UTF-8 form, so the report has to spell the
  // unit out as a backslash, u and four hex digits, while the plain x stays as it is.
  SafeUtil::stringToIntMaybeNull(u"x\xD83D");
  const auto report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("\"x\\uD83D\""), std::string::npos) << report;
}

TEST(StringUtil, IsEqualComparesCodeUnitsExactly) {
  struct Case {
    std::u16string a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {u"BARCODE", u"BARCODE", true},
      {u"", u"", true},
      {u"barcode", u"BARCODE", false},
      {u" BARCODE", u"BARCODE", false},
      {u"ＢＡＲＣＯＤＥ", u"BARCODE", false},
      // Same character, different code units (precomposed and combining).
      {u"\u00C5", u"A\u030A", false},
  };
  for (const auto& c : cases) EXPECT_EQ(StringUtil::isEqual(c.a, c.b), c.equal) << testing::PrintToString(c.a);
}

TEST(ListUtil, IsEmpty) {
  EXPECT_TRUE(ListUtil::isEmpty(std::vector<std::u16string>{}));
  // One empty text is still an element: the list's length decides, not its content.
  EXPECT_FALSE(ListUtil::isEmpty(std::vector<std::u16string>{u""}));
}

TEST(VirtualKey, CodesAndTextForms) {
  EXPECT_EQ(vkCode(VirtualKey::VK_RETURN), 0x0D);
  EXPECT_EQ(vkCode(VirtualKey::VK_0), 0x30);
  EXPECT_EQ(vkCode(VirtualKey::VK_9), 0x39);
  EXPECT_EQ(toString(VirtualKey::VK_0), "VirtualKey.VK_0");
  EXPECT_EQ(toString(VirtualKey::VK_RETURN), "VirtualKey.VK_RETURN");
  // The name form has no "VirtualKey." prefix, unlike toString: 7 gives "VK_7".
  for (int digit = 0; digit <= 9; ++digit) EXPECT_EQ(keyName(*digitKey(digit)), "VK_" + std::to_string(digit));
  // The nearest values on both sides of 0 to 9 give no key, so callers must check before
  // dereferencing.
  EXPECT_FALSE(digitKey(10).has_value());
  EXPECT_FALSE(digitKey(-1).has_value());
}
