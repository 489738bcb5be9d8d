// live_job_runner_sd.cpp - The card's steps of a job: the upload (over HTTP or M28/M29), the
// check that the file arrived, and starting it on the machine.
#include <algorithm>
#include <chrono>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "job/live_job_runner.h"
#include "job/sd_file_name.h"
#include "job/sd_http_upload.h"
#include "job/sd_listing.h"
#include "job/worker_call.h"
#include "link/device_transport.h"
#include "link/line_text.h"
#include "model/device/machine_kind.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace pelkor {

namespace {

using std::chrono::milliseconds;

// It is also the size of one worker call in uploadOverLink: the upload is checked for a stop and
// the progress moves once per chunk, so a larger value makes both coarser.
constexpr std::size_t kUploadChunk = 8;  // lines between two progress publications

// Only the text is lowered, so the words must be given in lower case. They match anywhere in it:
// "error" is found in "Error:20". An empty text matches no word, which is why a silent reply
// counts as no rejection for the callers below.
bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
    const std::string lower = lowerCased(text);
    return std::ranges::any_of(
        words, [&lower](std::string_view word) { return lower.find(word) != std::string::npos; });
}

// Keeps a long reply from flooding the console or an error text; a shorter text comes back whole.
std::string headOf(std::string_view text, std::size_t count) {
    return std::string(text.substr(0, std::min(count, text.size())));
}

// A data line the card did not take leaves a damaged file there.
bool writeRejected(std::string_view reply) {
    return containsAny(reply, {"error", "fail"});
}

// Judges the reply to a select or start command. "fail" is not among the words, so a caller that
// has to catch it tests for it as well. An empty reply is not a rejection.
bool startRejected(std::string_view reply) {
    return containsAny(reply, {"error", "not found", "cannot", "unknown", "no sd"});
}

}  // namespace

// ---- Upload

void LiveJobRunner::publishUploadProgress(const std::string& name, std::int64_t sent,
                                          std::int64_t total, double fraction) {
    // The upload fills only a middle part of the preparation's progress. A fraction of 0.05 gives
    // 0.15 + 0.035 = 0.185, shown as 18% because the cast drops the rest; a fraction of 1 gives
    // about 0.85, leaving room for the closing step.
    const double p = std::clamp(0.15 + 0.7 * fraction, 0.15, 0.88);
    const auto pct = static_cast<std::int64_t>(100 * p);
    auto batch = store_.batch();
    store_.setJobPrepareProgress(p);
    // The record is changed as a copy and set back whole, so fields not named here keep what an
    // earlier step put there.
    SdUploadState upload = store_.sdUpload();
    upload.active = true;
    upload.fileName = name;
    upload.phase = "uploading";
    upload.sent = sent;
    upload.total = total;
    upload.progress = std::min(p, 1.0);
    upload.percent = pct;
    upload.toMachine = true;
    upload.message = "Uploading " + name + " \u00b7 " + std::to_string(pct) + "%";
    store_.setSdUpload(std::move(upload));
    store_.updateKeepAwake();
}

// Decides between the two ways to the card: a host means HTTP is tried first, nullopt means the
// file goes over the link. It needs a real transport whose type contains "wifi" or "tcp" in any
// case, and a host in the settings.
std::optional<std::string> LiveJobRunner::sdHttpHost() const {
    Transport transport = linkTransport();
    if (!transport || transport->isVirtual()) {
        return std::nullopt;
    }
    const std::string type = lowerCased(transport->type());
    if (type.find("wifi") == std::string::npos && type.find("tcp") == std::string::npos) {
        return std::nullopt;
    }
    // The host comes from the settings and not from the transport, so with an empty setting even a
    // network link uploads by M28/M29.
    std::string host = machineHostOf(store_.state().settings.wifiHost);
    if (host.empty()) {
        return std::nullopt;
    }
    return host;
}

// Keeps the list newest first with one entry per name, whatever its case: with A.nc and b.nc in
// it, remembering B.nc gives B.nc, A.nc. The latest spelling wins.
void LiveJobRunner::rememberSdFile(const std::string& name) {
    const std::string lower = lowerCased(name);
    store_.edit([&](AppState& s) {
        std::vector<std::string>& files = s.settings.sdFiles;
        std::erase_if(files,
                      [&lower](const std::string& file) { return lowerCased(file) == lower; });
        files.insert(files.begin(), name);
    });
}

// Every way out of an upload that returns a result passes here. The heartbeat comes back only when
// nothing else claims the link: no streaming job, no aborted upload and no card steps still under
// way. In that last case runSdJob restarts it itself once the file runs.
void LiveJobRunner::clearSdUploading() {
    sdUploading_ = false;
    if (linkUsable() && !store_.jobStreaming() && !uploadAborted_ && !cardSteps_) {
        store_.device().restartHeartbeat();
    }
}

Task<bool> LiveJobRunner::uploadToSd(Transport transport, std::string fileName, Lines lines) {
    // A name that cannot be cleaned does not stop the upload: a name made from "job" and the
    // current time takes its place.
    std::string name = cleanSdFileName(fileName).value_or(sanitizeSdFileName("job", nowMs()));
    const auto count = static_cast<std::int64_t>(lines->size());
    // At least 1, because the progress divides by it; an empty program would otherwise divide by
    // zero.
    const std::int64_t total = std::max<std::int64_t>(count, 1);
    // The session's heartbeat stands aside while this is set.
    sdUploading_ = true;
    forgetSentCommands();  // those of an earlier upload closed another file

    std::optional<std::string> host = sdHttpHost();
    // Marlin machines skip HTTP even on a network link and go straight to M28/M29.
    if (host && !isMarlin()) {
        {
            auto batch = store_.batch();
            SdUploadState upload = store_.sdUpload();
            upload.active = true;
            upload.phase = "uploading";
            upload.progress = 0.2;
            upload.percent = 20;
            upload.toMachine = true;
            upload.message = "HTTP \u2192 machine SD: " + name;
            store_.setSdUpload(std::move(upload));
            store_.updateKeepAwake();
            store_.appendConsole("> HTTP SD upload " + name + " \u2192 " + *host + " (" +
                                 std::to_string(count) + " lines)");
            publishUploadProgress(name, 0, total, 0.05);
        }
        // The whole program is joined into one body, each line closed by a newline: G21 and M5
        // become "G21\nM5\n". It is then moved into the worker's call, so the text is not held
        // twice.
        std::string body;
        for (const std::string& line : *lines) {
            body += line;
            body += '\n';
        }
        // An empty program still posts one newline, so the request never has an empty body.
        if (lines->empty()) {
            body = "\n";
        }
        // The call captures the shared flags by value, so they outlive this object if it goes
        // while the post runs. The post can be ended in two ways: by the aborted flag it polls and
        // by the worker's token.
        auto posting = whileAlive(workers_, aliveFlag(),
                                  [host = *host, name, body = std::move(body),
                                   shared = shared_](const CancelToken& token) {
                                      return httpSdUpload(
                                          host, name, body,
                                          [shared] { return shared->aborted.load(); }, token);
                                  });
        SdHttpAnswer answer;
        try {
            answer = co_await posting;
        } catch (const CancelledError&) {
            // A cancelled post is treated like a failed one; the abort flags below then decide
            // whether M28 is tried.
            answer = {false, "cancelled"};
        }
        if (answer.ok) {
            auto batch = store_.batch();
            publishUploadProgress(name, total, total, 1.0);
            rememberSdFile(name);
            store_.device().setSdPresentCached(true);
            store_.appendConsole("> HTTP SD ok: " + answer.text);
            clearSdUploading();
            co_return true;
        }
        store_.appendConsole("> HTTP SD failed (" + answer.text + ") \u2014 try M28");
        // Must come before the fallback: without it, an upload the user stopped would begin again
        // over the link.
        if (uploadAborted_ || shared_->aborted) {
            store_.appendConsole("> SD upload cancelled: " + name);
            clearSdUploading();
            co_return false;
        }
    }
    auto overLink = uploadOverLink(std::move(transport), std::move(name), std::move(lines));
    co_return co_await overLink;
}

// Writes the file in three steps: M28 opens it, the lines follow as plain commands, M29 closes it.
// Errors and cancellation are only noted in the try block and handled after it, because C++ does
// not allow co_await inside a catch handler.
Task<bool> LiveJobRunner::uploadOverLink(Transport transport, std::string name, Lines lines) {
    const auto count = static_cast<std::int64_t>(lines->size());
    const std::int64_t total = std::max<std::int64_t>(count, 1);
    // True while the machine may still be writing what it receives into the file. A failure in
    // that state has to send M29, or later commands would land in the file instead of being
    // carried out.
    bool opened = false;
    bool cancelled = false;
    std::string failure;
    try {
        auto open = whileAlive(workers_, aliveFlag(), [transport, name](const CancelToken& token) {
            const std::string command = "M28 " + name;
            try {
                // Waits up to 1500 ms for "ok". If that throws an Error, the command is sent once
                // more without waiting for "ok", and only a failure of that send ends the upload.
                // The empty string then returned passes the rejection test below.
                return transport->query(command, milliseconds(1500), "ok", token);
            } catch (const Error&) {
            }
            try {
                transport->send(command, token);
            } catch (const Error& error) {
                throw Error(-20, "M28 open failed: " + error.description());
            }
            return std::string();
        });
        const std::string reply = co_await open;
        // Set before the reply is judged, so even a refused M28 is followed by an M29 in the
        // failure path.
        opened = true;
        if (containsAny(reply, {"error", "fail", "no sd"})) {
            throw Error(-21, "M28 rejected: " + headOf(reply, 120));
        }
        // Each chunk is awaited before the next is handed out, which keeps the lines in order.
        // With 20 lines the ranges are 0-8, 8-16 and 16-20; with none the loop is skipped and M29
        // follows M28 directly.
        for (std::int64_t from = 0; from < count; from += kUploadChunk) {
            if (uploadAborted_ || shared_->aborted) {
                throw CancelledError();
            }
            const std::int64_t to = std::min<std::int64_t>(from + kUploadChunk, count);
            auto chunk = whileAlive(
                workers_, aliveFlag(),
                [transport, lines, from, to, shared = shared_](const CancelToken& token) {
                    for (std::int64_t i = from; i < to; ++i) {
                        const std::string_view line =
                            trimmed((*lines)[static_cast<std::size_t>(i)]);
                        // Blank lines are not sent, but they still count in the progress and in
                        // the line numbers of an error.
                        if (line.empty()) {
                            continue;
                        }
                        // The flag is read and the line sent under one lock. Whoever sets aborted
                        // and then takes this lock knows that no line is half sent and that none
                        // will follow, so an M29 sent after that really comes last.
                        std::lock_guard write(shared->cardWrite);
                        if (shared->aborted) {
                            throw CancelledError();
                        }
                        const std::string reply = transport->send(line, token);
                        if (writeRejected(reply)) {
                            throw Error(-24, "line " + std::to_string(i + 1) +
                                                 " not written: " + headOf(reply, 120));
                        }
                    }
                    return true;
                });
            co_await chunk;
            // The cast comes before the division, as two integers would give 0 until the last
            // chunk. After 8 of 20 lines the fraction is 0.4.
            publishUploadProgress(name, to, total, static_cast<double>(to) / total);
        }
        {
            auto batch = store_.batch();
            SdUploadState upload = store_.sdUpload();
            upload.active = true;
            upload.phase = "closing";
            upload.progress = 0.97;
            upload.percent = 97;
            upload.message = "Closing file\u2026";
            store_.setSdUpload(std::move(upload));
            store_.updateKeepAwake();
        }
        auto close = whileAlive(workers_, aliveFlag(), [transport](const CancelToken& token) {
            try {
                return transport->send("M29", token);
            } catch (const Error& error) {
                throw Error(-22, "M29 close failed: " + error.description());
            }
        });
        const std::string closed = co_await close;
        // Cleared once M29 got an answer, even a refusal, so the failure path does not send it
        // again. If the send itself throws, the flag stays set and M29 gets one more try.
        opened = false;
        if (writeRejected(closed)) {
            throw Error(-22, "M29 close failed: " + headOf(closed, 120));
        }
    } catch (const CancelledError&) {
        cancelled = true;
    } catch (const Error& error) {
        failure = error.description();
    }

    if (!cancelled && failure.empty()) {
        auto pause = sleepWhileAlive(aliveFlag(), milliseconds(80));
        co_await pause;
        // The batch begins only after the pause, so it is not held open while the coroutine is
        // suspended.
        auto batch = store_.batch();
        rememberSdFile(name);
        store_.device().setSdPresentCached(true);
        store_.appendConsole("> M28/M29 " + name + " (" + std::to_string(count) + " lines)");
        publishUploadProgress(name, count, total, 1.0);
        clearSdUploading();
        co_return true;
    }
    if (cancelled) {
        // The stop or cancel that ended it closes the card's file itself.
        store_.appendConsole("> SD upload cancelled: " + name);
    } else {
        store_.appendConsole("> SD upload failed: " + failure);
        if (opened) {
            // A last attempt to close the file. Its errors are swallowed because the upload has
            // already failed, and the reason is on the console.
            auto closing = whileAlive(workers_, aliveFlag(), [transport](const CancelToken& token) {
                try {
                    transport->send("M29", token);
                } catch (const Error&) {
                } catch (const CancelledError&) {
                }
                return true;
            });
            try {
                co_await closing;
            } catch (const CancelledError&) {
            }
        }
    }
    clearSdUploading();
    co_return false;
}

// ---- Check

Task<bool> LiveJobRunner::verifySdFile(Transport transport, std::string fileName,
                                       std::int64_t lineCount) {
    // A view into fileName, which stays valid across the waits because the coroutine keeps its own
    // copy of the parameter. Slashes at both ends are dropped: "/job.nc/" is checked as "job.nc".
    std::string_view bare = trimmed(fileName);
    while (!bare.empty() && bare.front() == '/') {
        bare.remove_prefix(1);
    }
    while (!bare.empty() && bare.back() == '/') {
        bare.remove_suffix(1);
    }
    // The name may go into an M23: only one that cannot change the command is checked.
    const std::optional<std::string> clean = cleanSdFileName(bare);
    if (bare.empty() || !clean) {
        co_return false;
    }
    const std::string name = *clean;
    const MachineKind kind = isMarlin() ? MachineKind::marlin : MachineKind::accessPoint;
    auto listing = whileAlive(workers_, aliveFlag(), [transport, kind](const CancelToken& token) {
        return requestSdListing(*transport, kind, kSdVerifyTimeLimit, token);
    });
    const SdListingReply reply = co_await listing;
    const SdCardListing card = readSdListing(reply, kind);
    // The local line count is only printed. The check looks for the name on the card and does not
    // compare the file's length or content.
    const std::string expect = std::to_string(lineCount);
    // The names are searched before the outcome is looked at, so a file that was listed counts as
    // found even if the listing did not end properly.
    for (const std::string& entry : card.files) {
        if (sdNameMatches(entry, name)) {
            store_.appendConsole("> SD verify ok: " + name + " found \u00b7 " + expect +
                                 " lines local");
            co_return true;
        }
    }
    using Outcome = SdCardListing::Outcome;
    if (card.outcome == Outcome::failed) {
        store_.appendConsole("> SD verify error: " + reply.error);
        co_return false;
    }
    if (card.outcome == Outcome::cardError) {
        store_.appendConsole("> SD verify: card error \u00b7 " + headOf(trimmed(reply.text), 100));
        co_return false;
    }
    // Reached only when the listing neither failed nor reported a card error; in those cases
    // Marlin is not asked by M23 either.
    if (kind == MachineKind::marlin) {
        auto select = selectMarlinSdFile(std::move(transport), name, lineCount);
        co_return co_await select;
    }
    store_.appendConsole("> SD verify: " + name + " not in list (" +
                         std::to_string(card.files.size()) + " files) \u00b7 expect " + expect +
                         " lines");
    if (card.outcome != Outcome::empty) {
        // Files without this one, or a reply that never completed: nothing says it arrived.
        co_return false;
    }
    auto wait = sleepWhileAlive(aliveFlag(), milliseconds(300));
    co_await wait;
    store_.appendConsole("> SD verify soft-ok (list empty after upload)");
    co_return true;
}

// Marlin shortens names in its listing, so a file not found there is selected directly.
Task<bool> LiveJobRunner::selectMarlinSdFile(Transport transport, std::string name,
                                             std::int64_t lineCount) {
    // Gives nullopt only when both the query and the plain send threw. An empty reply is
    // different: the command went out and nothing was refused, so it counts as selected.
    auto select =
        whileAlive(workers_, aliveFlag(),
                   [transport, name](const CancelToken& token) -> std::optional<std::string> {
                       const std::string command = "M23 " + name;
                       try {
                           return transport->query(command, milliseconds(1500), "ok", token);
                       } catch (const Error&) {
                       }
                       try {
                           return transport->send(command, token);
                       } catch (const Error&) {
                       }
                       return std::nullopt;
                   });
    const std::optional<std::string> reply = co_await select;
    // A link that answered nothing at all has not shown the file either.
    if (!reply || containsAny(*reply, {"error", "fail", "not found"})) {
        store_.appendConsole("> SD verify M23 failed: " +
                             (reply ? headOf(*reply, 100) : std::string("no answer")));
        co_return false;
    }
    store_.appendConsole("> SD verify M23 ok \u00b7 " + name + " \u00b7 " +
                         std::to_string(lineCount) + " lines");
    co_return true;
}

// ---- Start

Task<std::string> LiveJobRunner::startSdFile(Transport transport, std::string fileName) {
    std::optional<std::string> clean = cleanSdFileName(fileName);
    if (!clean) {
        throw Error(-23, "Invalid SD file name");
    }
    const std::string path = *clean;
    // Read here and captured by value, so the worker does not touch this object.
    const bool marlin = isMarlin();
    auto starting =
        whileAlive(workers_, aliveFlag(), [transport, path, marlin](const CancelToken& token) {
            const std::string select = "M23 " + path;
            if (marlin) {
                const std::string selected = transport->send(select, token);
                // Marlin can answer M23 with "open failed", which holds none of startRejected's
                // words, hence the extra "fail". M24 is sent only after this test, as it starts
                // whatever file is selected.
                if (startRejected(selected) || containsAny(selected, {"fail"})) {
                    throw Error(-25, "SD start rejected: " + headOf(selected, 120));
                }
                const std::string started = transport->send("M24", token);
                if (startRejected(started)) {
                    throw Error(-25, "SD start rejected: " + headOf(started, 120));
                }
                return select + " / M24";
            }
            // A reply that does not come in time holds no rejection: the command counts as taken.
            // A failing link does not: the machine never heard it.
            for (const std::string& command :
                 {"[ESP220]/" + path, "[ESP220]" + path, "$SD/Run=" + path}) {
                const std::string reply =
                    transport->query(command, milliseconds(2200), "ok", token);
                if (!startRejected(reply)) {
                    return command;
                }
            }
            const std::string selected = transport->query(select, milliseconds(1500), "ok", token);
            const std::string started = transport->query("M24", milliseconds(1500), "ok", token);
            if (startRejected(selected) || startRejected(started)) {
                throw Error(-25, "SD start rejected: " +
                                     headOf(startRejected(started) ? started : selected, 120));
            }
            return select + " / M24";
        });
    co_return co_await starting;
}

// Starts the file first and changes the job's state only afterwards. If the start throws, the
// checkpoint and the shown job are left as they were, and the error goes to the caller.
Task<void> LiveJobRunner::runSdJob(Transport transport, std::string fileName, StartSnap snap,
                                   std::int64_t lineCount) {
    std::optional<std::string> clean = cleanSdFileName(fileName);
    if (!clean) {
        throw Error(-23, "Invalid SD file name");
    }
    const std::string path = *clean;
    // The transport is passed as a copy because its type is still needed for the job record below.
    auto starting = startSdFile(transport, path);
    const std::string command = co_await starting;

    auto batch = store_.batch();
    store_.appendConsole("> " + command);
    shared_->paused = false;
    shared_->aborted = false;
    keepCheckpointOnStop_ = false;
    machineJobSeenMotion_ = false;
    cardRun_ = {};
    // The place of an earlier interrupted job is given up only now that the new one has started.
    clearCheckpoint();
    JobState job;
    job.projectId = snap.project->id;
    job.projectName = snap.project->name;
    job.status = "running";
    // A negative count becomes 0 here, and the console line below leaves the count out when it is
    // under 1.
    job.total = std::max<std::int64_t>(lineCount, 0);
    job.params = snap.params;
    job.materialPresetId = snap.presetId;
    job.materialName = snap.matName;
    job.transport = std::string(transport->type()) + "+sd";
    job.startedAtMs = nowMs();
    // The idle wait counts from the start command; a progress counts for this file only.
    cardRun_.fileName = path;
    cardRun_.idleSinceMs = steadyMs();
    // Moves the project out of the snapshot, so it has to come after the job's id and name were
    // read through it.
    store_.setJobProject(std::move(snap.project));
    store_.edit([&job](AppState& s) { s.job = std::move(job); });
    store_.appendConsole(
        "> job on SD: " + path +
        (lineCount >= 1 ? " \u00b7 " + std::to_string(lineCount) + " lines" : std::string()));
    // The machine now reads the file from its card, so the link carries no program and the
    // heartbeat may return. Both flags are cleared before it is restarted.
    store_.setJobStreaming(false);
    cardSteps_ = false;
    if (linkUsable()) {
        store_.device().restartHeartbeat();
    }
    store_.flashWith("flashSdJob", {{"{name}", path}});
    store_.updateKeepAwake();
    // Comes last, so that the new job, the remembered project and the cleared checkpoint are all
    // in place when the state is saved.
    store_.persist(false);
}

}  // namespace pelkor
