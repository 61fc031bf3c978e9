#include "common_library/routes/base/base_no_title_page.h"

#include <vector>

#include "plovren_toolkit/ui/asset_image.h"
#include "plovren_toolkit/ui/box.h"
#include "plovren_toolkit/ui/safe_area.h"
#include "plovren_toolkit/ui/scaffold.h"
#include "plovren_toolkit/ui/sized_box.h"
#include "plovren_toolkit/ui/stack.h"

using namespace plovren::ui;

ElementPtr BaseNoTitlePageState::build(BuildContext&) {
  BoxDecoration frame{plovren::Color(0xFFEDEFF2), plovren::Color(0x00000000), 0, 0};
  auto body = std::make_shared<Box>(frame, buildBody());
  return std::make_shared<Scaffold>(plovren::Color(0x00000000), std::make_shared<SafeArea>(body));
}

ElementPtr BaseNoTitlePageState::buildBody() {
  // Both layers get the whole page area: the picture is stretched over it
  // and the content lays itself out in it (a centred column is centred on
  // the page).
  std::vector<ElementPtr> layers{std::make_shared<AssetImage>(kBackgroundAsset, kUnbounded, kUnbounded),
                                 buildContent()};
  auto stack = std::make_shared<Stack>(std::move(layers), StackFit::expand);
  return std::make_shared<Box>(BoxDecoration{plovren::Color(0xFFFFFFFF)}, stack, kUnbounded);
}

ElementPtr BaseNoTitlePageState::buildContent() { return std::make_shared<SizedBox>(0.f, 0.f); }
