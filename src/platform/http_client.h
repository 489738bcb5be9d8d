// http_client.h - One HTTP request on libcurl: bounded in time and size, cancellable.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cancel_token.h"

namespace pelkor {

// Why a request got no response. The first three say the host could not be reached at all.
enum class HttpFailure {
    none,
    couldNotConnect,  // refused, unknown host, nothing listening
    timedOut,
    noNetwork,  // no route to the host's network
    badUrl,
    redirectRefused,  // a redirect to another host or scheme, which is never followed
    other,            // the connection broke, the reply was not HTTP, ...
};

// True for the failures that mean the host does not answer at all.
bool isUnreachable(HttpFailure failure) noexcept;
// "could not connect", "timed out", ...
std::string_view httpFailureText(HttpFailure failure) noexcept;

struct HttpHeader {
    std::string name;
    std::string value;
};

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    // Sent as given; the client adds only Host and Content-Length of its own.
    std::vector<HttpHeader> headers;
    std::string_view body;  // must outlive the call
};

struct HttpLimits {
    std::chrono::milliseconds connectTimeout{12'000};
    // No byte moving in either direction for this long ends the request.
    std::chrono::milliseconds idleTimeout{60'000};
    std::chrono::milliseconds totalTimeout{90'000};
    // Redirects to the same host (any port) are followed, up to this many; a POST becomes a
    // GET after 301, 302 and 303 and is sent again as it was after 307 and 308.
    int maxRedirects = 5;
    // The response body is kept up to this size; the rest is read and dropped.
    std::size_t maxBodyBytes = 1 << 20;
    // curl's CONNECT_TO entries, "host:port:connect-host:connect-port": where a URL's host and
    // port are really reached, the URL itself (and the Host header) unchanged.
    std::vector<std::string> connectTo;
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

struct HttpOutcome {
    std::optional<HttpResponse> response;  // absent when the request failed
    HttpFailure failure = HttpFailure::none;
    std::string detail;  // libcurl's words for a failure

    bool answered() const { return response.has_value(); }
};

// Runs one request to its end on the calling thread. Never uses a proxy: the hosts it serves
// are on the local network. Throws CancelledError when `token` is cancelled meanwhile.
HttpOutcome httpRequest(const HttpRequest& request, const HttpLimits& limits,
                        const CancelToken& token);

}  // namespace pelkor
