// sd_http_upload_test.cpp - Tests of the SD upload through the machine's web server, on loopback.
#include "job/sd_http_upload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>

#include "job/http_test_server.h"
#include "platform/error.h"

namespace pelkor {
namespace {

using testing::HttpTestServer;
using testing::RefusingPort;
using Response = HttpTestServer::Response;

// The candidates' default port and port 80 reach `port80`, port 81 reaches `port81`; the URLs
// keep their text.
HttpLimits loopbackLimits(std::uint16_t port80, std::uint16_t port81) {
    // Starting from the uploader's own limits keeps its other settings under test; the ports are
    // all that is redirected.
    HttpLimits limits = sdUploadHttpLimits();
    // An entry reads as the host and port asked for, then the host and port really connected to.
    limits.connectTo = {"127.0.0.1:80:127.0.0.1:" + std::to_string(port80),
                        "127.0.0.1:81:127.0.0.1:" + std::to_string(port81)};
    return limits;
}

class SdHttpUpload : public ::testing::Test {
  protected:
    SdHttpAnswer upload(std::string_view host = "127.0.0.1", std::string_view fileName = "job_1.nc",
                        std::string_view body = "G0 X1\nG1 Y2\n") {
        return httpSdUpload(host, fileName, body, stopRequested, token, limits);
    }

    // Declared before limits, whose initializer needs the server's port; members are built in
    // declaration order.
    HttpTestServer server;
    HttpLimits limits = loopbackLimits(server.port(), server.port());
    // The uploader asks once before a candidate, so this counts the candidates reached, including
    // those whose connection was refused and which the server never saw.
    std::atomic<int> stopChecks{0};
    // Atomic because a request handler sets it while upload() is still running.
    std::atomic<bool> stop{false};
    std::function<bool()> stopRequested = [this] {
        ++stopChecks;
        return stop.load();
    };
    // Unlike stop, which is looked at between attempts, cancelling the token breaks off the
    // attempt in flight and surfaces as CancelledError.
    CancelToken token;
};

TEST_F(SdHttpUpload, AcceptedBodiesSucceedOnTheFirstCandidate) {
    const char* bodies[] = {R"({"status":"ok"})",
                            R"({"status": "ok","size":12})",
                            R"({"success":true})",
                            R"({"files":[],"success": true})",
                            "Upload Successful",
                            "",
                            " \r\n"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        // A fresh server for each body lets the request count below speak for this body alone.
        HttpTestServer each;
        each.onRequest([&](const auto&) { return Response{200, body, {}, false}; });
        // The null callback shows that a caller without a stop request is accepted.
        auto answer = httpSdUpload("127.0.0.1", "job_1.nc", "G0\n", nullptr, token,
                                   loopbackLimits(each.port(), each.port()));
        EXPECT_TRUE(answer.ok);
        EXPECT_EQ(answer.text, "HTTP 200 http://127.0.0.1/upload field=myfiles[]");
        EXPECT_EQ(each.requests().size(), 1u);
    }
}

TEST_F(SdHttpUpload, WebPageIsNoSuccessAndTheNextCandidateIsTried) {
    server.onRequest([&](const auto&) {
        // The request being answered is already recorded when the handler runs, so a size of 1
        // means the first attempt.
        if (server.requests().size() == 1) {
            return Response{200, "<html><body>ESP3D</body></html>", {}, false};
        }
        return Response{201, R"({"status":"ok"})", {}, false};
    });
    auto answer = upload();
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, "HTTP 201 http://127.0.0.1:80/upload field=myfiles[]");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(SdHttpUpload, PageInAnotherEncodingIsNoSuccess) {
    // A lone 0xE9 byte followed by < is no valid UTF-8. The page would be refused anyway; what
    // matters is that the text gives the reason instead of passing the raw byte on.
    server.onRequest([](const auto&) { return Response{200, "<html>Caf\xe9</html>", {}, false}; });
    auto answer = upload();
    EXPECT_FALSE(answer.ok);
    // Just the start is compared, because the later candidates get the same page and add their own
    // entries.
    EXPECT_EQ(answer.text.find("HTTP 200 http://127.0.0.1/upload: body is not UTF-8 · "), 0u)
        << answer.text;
}

TEST_F(SdHttpUpload, EveryCandidateInOrderWhenAllFail) {
    server.onRequest([&](const auto&) {
        if (server.requests().size() == 1) {
            // The body alone would count as success, so this answer shows that the status is
            // checked too.
            return Response{500, "upload successful", {}, false};
        }
        return Response{404, "", {}, false};
    });
    auto answer = upload();
    EXPECT_FALSE(answer.ok);
    // Eight attempts fail, but the text quotes the first four, which keeps the message short. An
    // empty body is reported as "no body".
    EXPECT_EQ(answer.text,
              "HTTP 500 http://127.0.0.1/upload: upload successful · "
              "HTTP 404 http://127.0.0.1:80/upload: no body · "
              "HTTP 404 http://127.0.0.1:81/upload: no body · "
              "HTTP 404 http://127.0.0.1/upload: no body");
    auto requests = server.requests();
    // The loop below indexes both lists with the same i, so their sizes have to agree before it
    // starts.
    ASSERT_EQ(requests.size(), kSdHttpCandidates.size());
    const char* targets[] = {"/upload", "/upload",   "/upload",   "/upload",
                             "/upload", "/sdupload", "/sdupload", "/files/upload"};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].target, targets[i]);
        const auto& candidate = kSdHttpCandidates[i];
        // Candidates that share a URL path can still differ in the form field that carries the
        // file.
        EXPECT_NE(requests[i].body.find("name=\"" + std::string(candidate.field) + "\"; filename="),
                  std::string::npos);
        // A part's value stands between the blank line after its headers and the next line break,
        // so this finds the candidate's target as a complete value.
        EXPECT_NE(requests[i].body.find("\r\n\r\n" + std::string(candidate.target) + "\r\n"),
                  std::string::npos);
    }
    EXPECT_EQ(stopChecks.load(), 8);
}

TEST_F(SdHttpUpload, MultipartRequestIsByteExact) {
    const std::string program = "G21\n; é comment\nG1 X10 F600\n";
    // The blanks, scheme, port 8080 and page path are all dropped from the host. The request still
    // arrives because the candidate's own port 80 is the one redirected to the server.
    auto answer = upload("  https://127.0.0.1:8080/index.html\t", "jobs/a/b.nc", program);
    ASSERT_TRUE(answer.ok) << answer.text;
    ASSERT_EQ(server.requests().size(), 1u);
    const auto request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/upload");

    // The match keeps iterators into this string, so it needs a name and must live until match[1]
    // has been read.
    const std::string contentType = request.header("content-type");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(
        contentType, match, std::regex("multipart/form-data; boundary=(----PELKOR[0-9A-F]{32})")))
        << contentType;
    // The boundary changes with each attempt, so the expected body is built around the one the
    // header announced.
    const std::string b = match[1];
    // Delimiter lines put two more dashes before the boundary, and the last one also has two after
    // it. The folders of jobs/a/b.nc are gone from the file name, while the program's bytes, é
    // included, are unchanged.
    EXPECT_EQ(request.body, "--" + b + "\r\n" +
                                "Content-Disposition: form-data; name=\"path\"\r\n\r\n"
                                "/\r\n" +
                                "--" + b + "\r\n" +
                                "Content-Disposition: form-data; name=\"target\"\r\n\r\n"
                                "SD\r\n" +
                                "--" + b + "\r\n" +
                                "Content-Disposition: form-data; name=\"myfiles[]\"; "
                                "filename=\"b.nc\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n" +
                                program + "\r\n--" + b + "--\r\n");

    // Only these headers: the program's three, and Host and Content-Length of HTTP itself.
    std::vector<std::string> names;
    for (const auto& header : request.headers) {
        names.push_back(header.first);
    }
    // Sorted because the order of headers has no meaning here, only which ones are present.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"accept", "connection", "content-length",
                                               "content-type", "host"}));
    EXPECT_EQ(request.header("accept"), "*/*");
    EXPECT_EQ(request.header("connection"), "close");
    EXPECT_EQ(request.header("content-length"), std::to_string(request.body.size()));
}

TEST_F(SdHttpUpload, EachAttemptHasItsOwnBoundary) {
    // A refused answer forces a second attempt, which the comparison needs.
    server.onRequest([](const auto&) { return Response{404, "", {}, false}; });
    upload();
    auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_NE(requests[0].header("content-type"), requests[1].header("content-type"));
}

TEST_F(SdHttpUpload, FourRefusedCandidatesEndTheUpload) {
    RefusingPort refusing;
    // The fixture's limits are read when upload() is called, so replacing them here is enough.
    limits = loopbackLimits(refusing.port(), refusing.port());
    auto answer = upload();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text,
              "could not connect http://127.0.0.1/upload · "
              "could not connect http://127.0.0.1:80/upload · "
              "could not connect http://127.0.0.1:81/upload · "
              "could not connect http://127.0.0.1/upload");
    // When the first four attempts all end without an HTTP answer, the machine counts as
    // unreachable.
    EXPECT_EQ(stopChecks.load(), 4);  // candidates 5 to 8 were never tried
}

// Port 80 refuses and port 81 answers 404. Candidate 3 thus gets an HTTP answer within the first
// four, which is enough to keep the upload going through all eight.
TEST_F(SdHttpUpload, RefusalsMixedWithAnswersTryEveryCandidate) {
    RefusingPort refusing;
    server.onRequest([](const auto&) { return Response{404, "", {}, false}; });
    limits = loopbackLimits(refusing.port(), server.port());
    auto answer = upload();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(stopChecks.load(), 8);
    EXPECT_EQ(server.requests().size(), 3u);  // candidates 3, 5 and 7 use port 81
    EXPECT_EQ(answer.text.find("could not connect http://127.0.0.1/upload · "), 0u) << answer.text;
}

TEST_F(SdHttpUpload, HostsThatNeverAnswerTimeOutAndEndTheUpload) {
    // The last field holds the answer back, so the client's time limit has to end the attempt.
    server.onRequest([](const auto&) { return Response{0, "", {}, true}; });
    // The limit holds for one attempt; four of them make the test wait about 0.8 seconds.
    limits.totalTimeout = std::chrono::milliseconds(200);
    auto answer = upload();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text.find("timed out http://127.0.0.1/upload · timed out"), 0u) << answer.text;
    // Timeouts count like refused connections towards giving up after four.
    EXPECT_EQ(stopChecks.load(), 4);
}

TEST_F(SdHttpUpload, StopDuringAnAttemptLetsItAnswerThenCancels) {
    server.onRequest([&](const auto&) {
        if (server.requests().size() == 3) {
            // Set before the third answer leaves. That attempt still finishes, its page is no
            // success, and the check before the fourth candidate ends the upload.
            stop = true;
        }
        return Response{200, "<html></html>", {}, false};
    });
    auto answer = upload();
    EXPECT_FALSE(answer.ok);
    // The cancel replaces the list of failed attempts instead of being added to it.
    EXPECT_EQ(answer.text, "cancelled");
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(SdHttpUpload, StopBeforeTheFirstAttemptSendsNothing) {
    stop = true;
    EXPECT_EQ(upload().text, "cancelled");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SdHttpUpload, CancelledTokenAbortsTheAttemptInFlight) {
    server.onRequest([&](const auto&) {
        token.cancel();
        return Response{0, "", {}, true};  // the answer never comes; only the cancel ends it
    });
    // A cancelled token throws, whereas a stop request returns an ordinary answer with ok false.
    EXPECT_THROW(upload(), CancelledError);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SdHttpUpload, EmptyHostOrBodyAnswersAtOnce) {
    EXPECT_EQ(upload(" \t", "a.nc", "G0\n").text, "empty host");
    // Between the scheme and the path there is nothing left to serve as a host.
    EXPECT_EQ(upload("http:///x", "a.nc", "G0\n").text, "empty host");
    EXPECT_EQ(upload("127.0.0.1", "a.nc", "").text, "empty body");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SdHttpUpload, RedirectsStayOnTheHost) {
    server.onRequest([&](const HttpTestServer::Request& request) {
        if (request.target == "/upload" && server.requests().size() == 1) {
            // Names under .invalid never resolve, so following this redirect could not succeed.
            // The attempt counts as failed and the second candidate is tried.
            return Response{302, "", {{"Location", "http://pelkor.invalid/upload"}}, false};
        }
        if (request.target == "/upload") {
            // 307 asks for the same method and body again, unlike 302, after which clients may
            // switch to GET.
            return Response{307, "", {{"Location", "/real"}}, false};
        }
        return Response{200, R"({"success":true})", {}, false};
    });
    auto answer = upload();
    ASSERT_TRUE(answer.ok) << answer.text;
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);  // refused redirect, then a redirect kept on the host
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].target, "/real");
    // Equal bodies include equal boundaries, so the redirect repeated the same attempt and did not
    // start a new one.
    EXPECT_EQ(requests[2].body, requests[1].body);
}

TEST(SdHttpUploadText, HostAndUploadName) {
    EXPECT_EQ(machineHostOf("https://10.0.0.5:8080/index.html"), "10.0.0.5");
    EXPECT_EQ(machineHostOf("HTTP://192.168.4.1:8080/"), "192.168.4.1");
    EXPECT_EQ(machineHostOf(" \tlaser.local "), "laser.local");
    EXPECT_EQ(machineHostOf("http://"), "");
    EXPECT_EQ(sdUploadName("jobs/a/b.nc"), "b.nc");
    // A path with no name after its last slash falls back to job.nc, as an empty one does.
    EXPECT_EQ(sdUploadName("///"), "job.nc");
    EXPECT_EQ(sdUploadName(""), "job.nc");
}

TEST(SdHttpUploadText, AcceptanceRule) {
    EXPECT_TRUE(isSdUploadAccepted(200, R"({"STATUS":"OK"})"));
    EXPECT_TRUE(isSdUploadAccepted(299, ""));
    EXPECT_FALSE(isSdUploadAccepted(300, ""));
    EXPECT_FALSE(isSdUploadAccepted(199, ""));
    EXPECT_FALSE(isSdUploadAccepted(500, "upload successful"));
    // A blank before the colon isn't recognised, though one after it is, as the accepted bodies
    // above show. The rule looks for text and does not parse JSON.
    EXPECT_FALSE(isSdUploadAccepted(200, R"({"status" : "ok"})"));
    EXPECT_FALSE(isSdUploadAccepted(200, "<html>ok</html>"));
}

}  // namespace
}  // namespace pelkor
