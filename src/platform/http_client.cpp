// http_client.cpp - One HTTP request on libcurl: bounded in time and size, cancellable.
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/error.h"

namespace pelkor {

namespace {

// curl_global_init must come before other libcurl use. call_once also makes a second thread wait
// until the first has finished it.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Reached by both curl callbacks through their void* argument. It lives on the stack of
// httpRequest and merely points at the token, so both must outlast curl_easy_perform.
struct Transfer {
    std::string body;
    std::size_t maxBody = 0;
    const CancelToken* token = nullptr;
};

// Keeps at most maxBody bytes and drops the rest, yet reports the whole piece as taken, since a
// smaller count would make curl fail the transfer. With maxBody 10 and 8 bytes held, a piece of 5
// adds 2 and returns 5. An overlong body therefore arrives cut off, not as a failure.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    std::size_t room = transfer.maxBody - std::min(transfer.maxBody, transfer.body.size());
    transfer.body.append(data, std::min(bytes, room));
    return bytes;
}

// A non-zero result makes curl_easy_perform stop with CURLE_ABORTED_BY_CALLBACK, which httpRequest
// turns into CancelledError. curl also calls this while no data moves, though then only about once
// a second.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->token->cancelled() ? 1 : 0;
}

// Changes A to Z alone, whatever the locale, so that schemes and hosts can be compared with ==.
std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

// Scheme and host of a URL, lower-cased; nothing when it does not parse.
std::optional<std::pair<std::string, std::string>> schemeAndHost(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    char* scheme = nullptr;
    char* host = nullptr;
    std::optional<std::pair<std::string, std::string>> parts;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        parts.emplace(lowerAscii(scheme), lowerAscii(host));
    }
    // Both strings belong to curl and were copied above. curl_free accepts null, so this also
    // serves when one of the lookups failed.
    curl_free(scheme);
    curl_free(host);
    return parts;
}

// The system's errno is consulted only for a refused or failed connection, to tell a missing route
// or interface from a host that does not answer.
HttpFailure failureOf(CURLcode code, long osErrno) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
            if (osErrno == ENETUNREACH || osErrno == ENETDOWN || osErrno == EHOSTUNREACH) {
                return HttpFailure::noNetwork;
            }
            return HttpFailure::couldNotConnect;
        case CURLE_COULDNT_RESOLVE_HOST:
            return HttpFailure::couldNotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::timedOut;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpFailure::badUrl;
        default:
            return HttpFailure::other;
    }
}

HttpOutcome failed(HttpFailure failure, std::string detail) {
    HttpOutcome outcome;
    outcome.failure = failure;
    outcome.detail = std::move(detail);
    return outcome;
}

}  // namespace

// timedOut counts as well, although it also covers a transfer that began and then stalled, so true
// does not prove that the server never saw the request.
bool isUnreachable(HttpFailure failure) noexcept {
    return failure == HttpFailure::couldNotConnect || failure == HttpFailure::timedOut ||
           failure == HttpFailure::noNetwork;
}

std::string_view httpFailureText(HttpFailure failure) noexcept {
    switch (failure) {
        case HttpFailure::none:
            return "no failure";
        case HttpFailure::couldNotConnect:
            return "could not connect";
        case HttpFailure::timedOut:
            return "timed out";
        case HttpFailure::noNetwork:
            return "no network";
        case HttpFailure::badUrl:
            return "bad url";
        case HttpFailure::redirectRefused:
            return "redirect refused";
        case HttpFailure::other:
            break;
    }
    return "network error";
}

// A completed exchange gives a response whatever its status, 404 or 500 included. Failures of the
// transfer come back in the outcome, while cancellation is thrown. Redirects are followed by the
// loop at the end, one curl_easy_perform per hop on the same handle.
HttpOutcome httpRequest(const HttpRequest& request, const HttpLimits& limits,
                        const CancelToken& token) {
    initCurlOnce();
    token.throwIfCancelled();
    // Stays that of the first URL throughout, so each redirect is measured against it and not
    // against the hop before.
    const auto origin = schemeAndHost(request.url);
    if (!origin || (origin->first != "http" && origin->first != "https")) {
        return failed(HttpFailure::badUrl, "bad url");
    }

    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        return failed(HttpFailure::other, "libcurl could not start");
    }
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const auto& header : request.headers) {
        std::string line = header.name + ": " + header.value;
        // release() gives up the list before curl extends it; otherwise reset() would free the old
        // head, which is still part of the new list.
        headers.reset(curl_slist_append(headers.release(), line.c_str()));
    }
    // curl would otherwise ask large bodies to wait for "100 Continue", a header of its own.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    std::unique_ptr<curl_slist, ListDeleter> connectTo;
    for (const auto& entry : limits.connectTo) {
        connectTo.reset(curl_slist_append(connectTo.release(), entry.c_str()));
    }

    Transfer transfer;
    transfer.maxBody = limits.maxBodyBytes;
    transfer.token = &token;
    CURL* h = curl.get();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    // Keeps curl from using signals for its timeouts, which would not suit a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Left to curl, redirects would be followed without the host check in the loop below.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // curl keeps the pointer and does not copy the list, so the owners of both lists must live
    // until the last transfer is over.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_CONNECT_TO, connectTo.get());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(limits.connectTimeout.count()));
    // Counts for each curl_easy_perform, so every hop starts with the full time again.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Together with the limit of 1 byte per second this ends a stalled transfer. curl takes whole
    // seconds: 2500 ms becomes 2, and 400 ms would become 0, which switches the check off, so it
    // is raised to 1.
    curl_easy_setopt(
        h, CURLOPT_LOW_SPEED_TIME,
        static_cast<long>(std::max<std::int64_t>(1, limits.idleTimeout.count() / 1000)));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default; without this line onProgress would never run and a cancel
    // could not interrupt a transfer.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    std::string url = request.url;
    bool post = request.method == "POST";
    // `hop` is the number of redirects followed so far. With maxRedirects 2, hops 0 and 1 may
    // follow one, and a redirect answered at hop 2 is returned as the response.
    for (int hop = 0;; ++hop) {
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        if (post) {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            // curl reads the body from this memory during the transfer without copying it. The
            // explicit size below lets it contain zero bytes.
            curl_easy_setopt(h, CURLOPT_POSTFIELDS,
                             request.body.empty() ? "" : request.body.data());
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
        } else {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        }
        // Drops what the redirect answer carried, so that its text does not precede the final body
        // or use up its room.
        transfer.body.clear();
        errorText[0] = '\0';
        CURLcode code = curl_easy_perform(h);
        // The token is asked as well, since a cancel may come after the last progress call; even a
        // complete response is then discarded.
        if (code == CURLE_ABORTED_BY_CALLBACK || token.cancelled()) {
            throw CancelledError();
        }
        if (code != CURLE_OK) {
            long osErrno = 0;
            curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
            std::string detail = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
            return failed(failureOf(code, osErrno), std::move(detail));
        }
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        // curl gives the absolute URL, with a relative Location already resolved. The string
        // belongs to the handle, so it is copied before the next transfer. A 3xx status without a
        // target, such as 304, leaves it null and counts as a normal response.
        curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
        bool redirect = status >= 300 && status < 400 && location != nullptr;
        if (!redirect || hop >= limits.maxRedirects) {
            HttpOutcome outcome;
            outcome.response = HttpResponse{status, std::move(transfer.body)};
            return outcome;
        }
        std::string target = location;
        const auto next = schemeAndHost(target);
        // The request's headers are sent again on each hop, and this check keeps them with the
        // host first asked.
        if (!next || next->second != origin->second ||
            (next->first != "http" && next->first != "https")) {
            return failed(HttpFailure::redirectRefused, "redirect to another host: " + target);
        }
        // After these the next hop is a GET without a body, and later hops stay so. Other
        // redirects, such as 307 and 308, repeat the POST with its body.
        if (status == 301 || status == 302 || status == 303) {
            post = false;
        }
        url = std::move(target);
    }
}

}  // namespace pelkor
