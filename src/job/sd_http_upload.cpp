// sd_http_upload.cpp - A job file sent to the machine's SD card through its web server.
#include "job/sd_http_upload.h"

#include <algorithm>
#include <vector>

#include "link/line_text.h"
#include "model/text/text_lines.h"
#include "model/text/unicode_text.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

// Posts a program to a machine's web server as a multipart form, working through a table of ports,
// paths, field names and folders until one answer is accepted. httpSdUpload reduces the typed
// address to a bare host and the file name to its last piece, then calls attempt for each
// candidate. Each attempt builds its own boundary and form, sends them and judges the reply.
// Failure texts are gathered and joined into the final answer, while a cancelled token leaves as
// an exception.
constexpr std::size_t kDetailLength = 80;
constexpr std::size_t kFailuresShown = 4;
// The first four candidates cover ports 80 and 81, so both have been tried before the host is
// given up. Reordering the candidate table can break that.
constexpr std::size_t kUnreachableBeforeStop = 4;

// Compared with a lower-cased body, so a new marker must be written in lower case.
constexpr std::array<std::string_view, 5> kSuccessMarkers{R"("status":"ok")", R"("status": "ok")",
                                                          R"("success":true)", R"("success": true)",
                                                          "upload successful"};

// Cuts between grapheme clusters, so a character of several bytes is never split. The clusters are
// views into the text: the start of the first one left out, minus the start of the text, is the
// byte length to keep.
std::string firstCharactersOf(std::string_view text, std::size_t count) {
    auto characters = graphemeClusters(text);
    if (characters.size() <= count) {
        return std::string(text);
    }
    return std::string(
        text.substr(0, static_cast<std::size_t>(characters[count].data() - text.data())));
}

struct Failure {
    std::string text;
    bool unreachable = false;
};

}  // namespace

std::string machineHostOf(std::string_view address) {
    std::size_t begin = address.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return {};
    }
    // A last non-blank exists because a first one was found. For "  cnc " the first is at 2 and
    // the last at 4, which gives 4 + 1 - 2 = 3 characters.
    std::string_view host = address.substr(begin, address.find_last_not_of(" \t") + 1 - begin);
    if (startsWithIgnoringCase(host, "http://")) {
        host.remove_prefix(7);
    } else if (startsWithIgnoringCase(host, "https://")) {
        host.remove_prefix(8);
    }
    host = host.substr(0, host.find('/'));
    host = host.substr(0, host.find(':'));
    return std::string(host);
}

std::string sdUploadName(std::string_view fileName) {
    std::string_view last = lastNonEmptyPiece(fileName, '/');
    return last.empty() ? std::string("job.nc") : std::string(last);
}

std::string makeSdUploadBoundary() {
    std::string boundary = "----PELKOR";
    for (char c : makeUuid()) {
        if (c != '-') {
            boundary += c;
        }
    }
    return boundary;
}

std::string buildSdUploadForm(std::string_view boundary, std::string_view target,
                              std::string_view field, std::string_view uploadName,
                              std::string_view data) {
    const std::string_view crlf = "\r\n";
    std::string form;
    // The extra 512 bytes are room for the part headers; a longer form only costs another
    // allocation.
    form.reserve(data.size() + 512);
    // Leaves the quote after the name open, so the caller can either close it or go on with a
    // filename.
    auto part = [&](std::string_view disposition) {
        form.append("--").append(boundary).append(crlf);
        form.append("Content-Disposition: form-data; name=\"").append(disposition);
    };
    if (!target.empty()) {
        part("path");
        form.append("\"").append(crlf).append(crlf).append(target).append(crlf);
        part("target");
        form.append("\"").append(crlf).append(crlf).append("SD").append(crlf);
    }
    part(field);
    form.append("\"; filename=\"").append(uploadName).append("\"").append(crlf);
    form.append("Content-Type: application/octet-stream").append(crlf).append(crlf);
    form.append(data);
    // The line break before the dashes belongs to the delimiter and not to the file, so the data
    // arrives unchanged. The two dashes after the boundary end the form.
    form.append(crlf).append("--").append(boundary).append("--").append(crlf);
    return form;
}

bool isSdUploadAccepted(long status, std::string_view body) {
    if (status < 200 || status > 299) {
        return false;
    }
    if (trimmed(body).empty()) {
        return true;
    }
    const std::string low = lowerCased(body);
    for (std::string_view marker : kSuccessMarkers) {
        // The marker may stand anywhere in the body: {"Status": "OK"} is lower-cased first and
        // then fits the second marker.
        if (low.find(marker) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// httpSdUpload passes the limits to each request anew, so eight candidates that each used the full
// 90 s would block for 12 minutes.
HttpLimits sdUploadHttpLimits() {
    HttpLimits limits;
    limits.connectTimeout = std::chrono::milliseconds(12'000);
    limits.idleTimeout = std::chrono::milliseconds(60'000);
    limits.totalTimeout = std::chrono::milliseconds(90'000);
    return limits;
}

namespace {

// Carries the unreachable flag next to the public answer, which has no field for it; httpSdUpload
// needs it to decide whether to go on.
struct AttemptResult {
    SdHttpAnswer answer;
    bool unreachable = false;
};

AttemptResult attempt(const std::string& url, std::string_view field, std::string_view uploadName,
                      std::string_view data, std::string_view target, const HttpLimits& limits,
                      const CancelToken& token) {
    const std::string boundary = makeSdUploadBoundary();
    const std::string form = buildSdUploadForm(boundary, target, field, uploadName, data);
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    // The header names the boundary as it is; in the body each delimiter puts two more dashes
    // before it.
    request.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary},
                       {"Accept", "*/*"},
                       {"Connection", "close"}};
    request.body = form;
    const HttpOutcome outcome = httpRequest(request, limits, token);
    if (!outcome.answered()) {
        // Not counted as unreachable, so a single bad URL among the failures keeps the early stop
        // in httpSdUpload from applying.
        if (outcome.failure == HttpFailure::badUrl) {
            return {{false, "bad url"}, false};
        }
        std::string text = std::string(httpFailureText(outcome.failure)) + " " + url;
        if (!isUnreachable(outcome.failure) && !outcome.detail.empty()) {
            text += ": " + firstCharactersOf(outcome.detail, kDetailLength);
        }
        return {{false, std::move(text)}, isUnreachable(outcome.failure)};
    }
    const long status = outcome.response->status;
    const std::string_view body = outcome.response->body;
    const std::string code = "HTTP " + std::to_string(status) + " " + url;
    // Judged on the bytes: a page in another encoding is still a page, not an empty answer.
    if (isSdUploadAccepted(status, body)) {
        return {{true, code + " field=" + std::string(field)}, false};
    }
    // The order matters: only text known to be valid UTF-8 is split into characters and shown to
    // the user.
    std::string detail = body.empty()         ? std::string("no body")
                         : !isValidUtf8(body) ? std::string("body is not UTF-8")
                                              : firstCharactersOf(body, kDetailLength);
    // Even a 404 proves that a host answered, so the flag stays false and the other candidates are
    // still worth trying.
    return {{false, code + ": " + detail}, false};
}

}  // namespace

SdHttpAnswer httpSdUploadAttempt(const std::string& url, std::string_view field,
                                 std::string_view uploadName, std::string_view data,
                                 std::string_view target, const HttpLimits& limits,
                                 const CancelToken& token) {
    return attempt(url, field, uploadName, data, target, limits, token).answer;
}

SdHttpAnswer httpSdUpload(std::string_view host, std::string_view fileName, std::string_view body,
                          const std::function<bool()>& stopRequested, const CancelToken& token,
                          const HttpLimits& limits) {
    const std::string bareHost = machineHostOf(host);
    if (bareHost.empty()) {
        return {false, "empty host"};
    }
    const std::string uploadName = sdUploadName(fileName);
    if (body.empty()) {
        return {false, "empty body"};
    }
    std::vector<Failure> failures;
    for (const SdHttpCandidate& candidate : kSdHttpCandidates) {
        // An empty function means there is nothing to ask. On a stop, the failure texts gathered
        // so far are dropped.
        if (stopRequested && stopRequested()) {
            return {false, "cancelled"};
        }
        // The scheme is plain http and the port comes from the candidate, whatever the user typed.
        const std::string url = "http://" + bareHost + std::string(candidate.afterHost);
        AttemptResult result =
            attempt(url, candidate.field, uploadName, body, candidate.target, limits, token);
        if (result.answer.ok) {
            return result.answer;
        }
        if (!result.answer.text.empty()) {
            failures.push_back({std::move(result.answer.text), result.unreachable});
        }
        const bool noHost = std::all_of(failures.begin(), failures.end(),
                                        [](const Failure& f) { return f.unreachable; });
        // The count is needed too, since all_of alone would give up after one unreachable port.
        // One failure with any other cause keeps the loop going to the last candidate.
        if (failures.size() >= kUnreachableBeforeStop && noHost) {
            break;  // the host does not answer at all
        }
    }
    if (failures.empty()) {
        return {false, "HTTP upload failed"};
    }
    std::string joined;
    // Shows the earliest failures only: after eight failed attempts, the texts of the first four
    // candidates appear.
    for (std::size_t i = 0; i < failures.size() && i < kFailuresShown; ++i) {
        if (i > 0) {
            joined += " · ";
        }
        joined += failures[i].text;
    }
    return {false, std::move(joined)};
}

}  // namespace pelkor
