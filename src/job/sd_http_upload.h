// sd_http_upload.h - A job file sent to the machine's SD card through its web server.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/cancel_token.h"
#include "platform/http_client.h"

namespace pelkor {

// One place a machine's web server may take an upload.
struct SdHttpCandidate {
    std::string_view afterHost;  // port and path: ":81/upload"
    std::string_view field;      // the file's form field
    std::string_view target;     // the "path" form field: the folder on the card
};

// Tried in this order until one takes the file.
inline constexpr std::array<SdHttpCandidate, 8> kSdHttpCandidates{{
    {"/upload", "myfiles[]", "/"},
    {":80/upload", "myfiles[]", "/"},
    {":81/upload", "myfiles[]", "/"},
    {"/upload", "file", "/sd/"},
    {":81/upload", "myfiles[]", "/sd/"},
    {"/sdupload", "file", "/"},
    {":81/sdupload", "myfiles[]", "/"},
    {"/files/upload", "file", "/"},
}};

struct SdHttpAnswer {
    bool ok = false;
    std::string text;  // for the console
};

// The bare host of an address typed by the user: outer spaces and tabs, an "http://" or
// "https://" scheme, a path and a port dropped ("https://10.0.0.5:8080/x" gives "10.0.0.5").
std::string machineHostOf(std::string_view address);

// The file name the form carries: the last piece of a path, "job.nc" when there is none.
std::string sdUploadName(std::string_view fileName);

// "----PELKOR" and 32 upper-case hex digits of a fresh UUID.
std::string makeSdUploadBoundary();

// The multipart form of one attempt: the fields "path" and "target" ("SD") when `target` is
// not empty, then the file under `field`.
std::string buildSdUploadForm(std::string_view boundary, std::string_view target,
                              std::string_view field, std::string_view uploadName,
                              std::string_view data);

// A 2xx answer whose body is empty or says so: {"status":"ok"}, {"success":true} (with or
// without a space after the colon), or "upload successful". A web page is no success.
bool isSdUploadAccepted(long status, std::string_view body);

// The time limits of an upload: 12 s to connect, 60 s without progress, 90 s in all.
HttpLimits sdUploadHttpLimits();

// One multipart POST of `data` to `url`. Throws CancelledError when `token` is cancelled.
SdHttpAnswer httpSdUploadAttempt(const std::string& url, std::string_view field,
                                 std::string_view uploadName, std::string_view data,
                                 std::string_view target, const HttpLimits& limits,
                                 const CancelToken& token);

// Uploads `body` (the program text) as `fileName` to the machine at `host`, trying the
// candidates in order. `stopRequested` is asked before each attempt (a stop during an attempt
// lets that attempt answer first); the answer is then "cancelled". Once more than three
// attempts failed and every one found no host at all, the rest are not tried. Blocks; throws
// CancelledError when `token` is cancelled.
SdHttpAnswer httpSdUpload(std::string_view host, std::string_view fileName, std::string_view body,
                          const std::function<bool()>& stopRequested, const CancelToken& token,
                          const HttpLimits& limits = sdUploadHttpLimits());

}  // namespace pelkor
