// The URL-launching plugin. Channel "plovren/url_launcher":
//   canLaunch {"url": string} -> bool   whether the link is one the system
//                                        may open (http, https, mailto)
// Nothing here opens links: the application never asks for it.

#include "launchable_url.h"
#include "plovren/plugin.h"
#include "plugin_entries.h"

extern "C" PLOVREN_PLUGIN_EXPORT void UrlLauncherPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar) {
  plovren::plugin::set_method_handler(
      registrar, "plovren/url_launcher",
      [](const std::string& method, const nlohmann::json& arguments, plovren::plugin::Reply& reply) {
        if (method != "canLaunch") {
          reply.not_implemented();
          return;
        }
        if (!arguments.is_object() || !arguments.contains("url") || !arguments["url"].is_string()) {
          reply.error("bad-arguments", "canLaunch needs {\"url\": string}");
          return;
        }
        reply.success(plovren_plugins::url_launcher::is_launchable_url(arguments["url"].get<std::string>()));
      });
}
