// The screen-information plugin. Channel "plovren/screen_info":
//   getScreenSize -> {"width": int, "height": int}   primary screen, physical
//                    pixels; error "no-screen" when there is none

#include "plovren/plugin.h"
#include "plugin_entries.h"
#include "primary_screen.h"

extern "C" PLOVREN_PLUGIN_EXPORT void ScreenInfoPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar) {
  plovren::plugin::set_method_handler(
      registrar, "plovren/screen_info",
      [](const std::string& method, const nlohmann::json&, plovren::plugin::Reply& reply) {
        if (method != "getScreenSize") {
          reply.not_implemented();
          return;
        }
        if (auto size = plovren_plugins::screen_info::primary_screen_size())
          reply.success({{"width", size->width}, {"height", size->height}});
        else
          reply.error("no-screen", "no screen to ask");
      });
}
