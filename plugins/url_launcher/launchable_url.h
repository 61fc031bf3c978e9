#pragma once
// Which links may be handed to the system's URL handler.

#include <string_view>

namespace plovren_plugins::url_launcher {

// True only for well-formed http, https and mailto links. Any other scheme
// (file, a registered program handler, a bare path or command) is refused,
// because the system would open it with whatever program claims it. Spaces,
// control characters and the characters a URI holds only percent-encoded
// (quotes, |, ^, ...) are refused too: a handler that passes the text on to
// a command line must never see a second argument or a shell operator.
bool is_launchable_url(std::string_view url);

}  // namespace plovren_plugins::url_launcher
