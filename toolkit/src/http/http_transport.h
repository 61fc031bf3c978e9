#pragma once
// The platform transport behind HttpClient: one blocking exchange, run on a
// worker thread. WinHTTP on Windows (winhttp_transport.cpp), libcurl
// elsewhere (curl_transport.cpp).

#include "plovren_toolkit/http_error.h"
#include "plovren_toolkit/http_request.h"
#include "plovren_toolkit/http_response.h"

namespace plovren::http_transport {

// Sends a prepared request (absolute address, merged headers) and waits for
// the whole response, honouring its time-outs. Throws HttpError.
HttpResponse perform(const HttpRequest& request);

}  // namespace plovren::http_transport
