/*
 * Checks the preference store behind SpUtil and the typed getters of Global that read from it.
 * Each test writes JSON to a temporary file, runs SpUtil::init() on the event loop and then reads.
 * Reads give absent until a load has succeeded, and a value of the wrong type throws instead of
 * being converted.
 */
#include "common_library/utils/sp_util.h"

#include <gtest/gtest.h>

#include "common_library/common/global.h"
#include "plovren/event_loop.h"
#include "plovren/run_until_complete.h"
#include "temp_preference_file.h"

using plovren::EventLoop;
using plovren::PreferenceLoadError;
using plovren::PreferenceTypeError;
using plovren::Task;

namespace {

class SpUtilTest : public ::testing::Test {
 protected:
  void SetUp() override { SpUtil::instance().resetForTesting(); }
  void TearDown() override { SpUtil::instance().resetForTesting(); }

  std::shared_ptr<plovren::Preferences> init() {
    return plovren::run_until_complete(loop_, [] { return SpUtil::instance().init(); });
  }

  TempPreferenceFile file_;
  EventLoop loop_;
};

}  // namespace

TEST_F(SpUtilTest, ReadsAreAbsentUntilInitHasCompleted) {
  file_.write(R"({"accessToken":"token","shopId":7})");
  EXPECT_FALSE(SpUtil::instance().getString("accessToken"));
  EXPECT_FALSE(Global::getShopId());
  plovren::run_until_complete(loop_, []() -> Task<void> {
    auto pending = SpUtil::instance().init();
    // The store is still loading: the accessors answer at once, with absent.
    EXPECT_FALSE(pending.done());
    EXPECT_FALSE(SpUtil::instance().getString("accessToken"));
    EXPECT_FALSE(Global::getShopId());
    // From here on the same reads that were absent a moment ago return the stored values.
    co_await pending;
    EXPECT_EQ(SpUtil::instance().getString("accessToken"), "token");
    EXPECT_EQ(Global::getShopId(), 7);
  });
}

TEST_F(SpUtilTest, EmptyStoreReadsAbsent) {
  file_.write("{}");
  ASSERT_TRUE(init());
  EXPECT_FALSE(SpUtil::instance().getString("accessToken"));
  EXPECT_FALSE(Global::getAccessToken());
  EXPECT_FALSE(Global::getShopId());
}

TEST_F(SpUtilTest, ShopIdMustBeStoredAsAnInteger) {
  file_.write(R"({"shopId":7})");
  init();
  EXPECT_EQ(Global::getShopId(), 7);

  // The same digit stored as JSON text: the integer getter throws, while getString() returns it
  // unchanged.
  TempPreferenceFile text;
  text.write(R"({"shopId":"7"})");
  init();
  EXPECT_THROW(Global::getShopId(), PreferenceTypeError);
  EXPECT_EQ(SpUtil::instance().getString("shopId"), "7");
}

TEST_F(SpUtilTest, OneInstanceAndOneStore) {
  EXPECT_EQ(&SpUtil::instance(), &SpUtil::instance());
  auto first = init();
  // A repeated init() hands back the store that is already open, the same one that spf() returns.
  auto second = init();
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(SpUtil::instance().spf(), first);
}

TEST_F(SpUtilTest, FailedInitLeavesReadsAbsentAndALaterInitSucceeds) {
  // Deliberately broken JSON, with a trailing comma and no closing brace.
  file_.write(R"({"shopId": 7,)");
  EXPECT_THROW(init(), PreferenceLoadError);
  EXPECT_FALSE(SpUtil::instance().spf());
  EXPECT_FALSE(Global::getShopId());
  // A failed load must leave the user's file as it was.
  EXPECT_EQ(file_.read(), R"({"shopId": 7,)");

  file_.write(R"({"shopId": 7})");
  // There is no reset in between, so this shows that a failed init() does not block the next one.
  ASSERT_TRUE(init());
  EXPECT_EQ(Global::getShopId(), 7);
}
