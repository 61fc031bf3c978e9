/*
 * Each accessor passes one key to SpUtil and hands its optional result through unchanged.
 */
#include "common_library/common/global.h"

#include "common_library/utils/sp_util.h"

std::optional<std::int64_t> Global::getShopId() { return SpUtil::instance().getInt(kShopIdKey); }

std::optional<std::string> Global::getAccessToken() { return SpUtil::instance().getString(kAccessTokenKey); }
