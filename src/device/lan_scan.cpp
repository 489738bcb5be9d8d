// lan_scan.cpp - Finding a GRBL-type machine on the computer's /24 network by probing every host.
#include "device/lan_scan.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "model/text/text_lines.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/local_address.h"

namespace pelkor {

namespace {

// Searches the computer's own network for a machine by probing host numbers in batches. The local
// address is turned into a plan of hosts, and scanLan walks that plan pass after pass, handing
// each batch to a worker, which starts a thread per host and waits for them all. The coroutine
// itself never blocks: it checks the deadline and the token between batches and reports progress
// there.
constexpr int kFirstHost = 1;
constexpr int kLastHost = 254;

// Probes every host of the batch on a thread of its own and waits for all of them; the host
// whose probe answered true first, if any.
std::optional<std::string> probeBatch(const std::vector<std::string>& hosts, std::uint16_t port,
                                      const HostProbe& probe, const CancelToken& token) {
    std::mutex mutex;
    std::optional<std::string> first;
    auto run = [&](const std::string& host) {
        bool found = false;
        // An exception leaving a thread's function would end the process, so a failed probe counts
        // as not found.
        try {
            found = probe(host, port, token);
        } catch (...) {
            found = false;
        }
        if (found) {
            // Several probes may succeed at once; the lock lets the first to finish keep its
            // place.
            std::lock_guard lock(mutex);
            if (!first) {
                first = host;
            }
        }
    };
    std::vector<std::thread> threads;
    // Room is made beforehand so that adding a thread never has to grow the vector while others
    // are running.
    threads.reserve(hosts.size());
    for (const std::string& host : hosts) {
        try {
            threads.emplace_back(run, std::cref(host));
        } catch (const std::system_error&) {
            run(host);  // no thread to be had: probe this one here
        }
    }
    // The threads refer to this function's locals and to `hosts`, so all must end before it
    // returns. A batch therefore lasts as long as its slowest probe, even after a hit.
    for (std::thread& thread : threads) {
        thread.join();
    }
    return first;
}

}  // namespace

std::optional<LanScanPlan> lanScanPlan(std::string_view localAddress) {
    const std::vector<std::string_view> pieces = nonEmptyPieces(localAddress, '.');
    if (pieces.size() != 4) {
        return std::nullopt;
    }
    const std::string_view last = pieces[3];
    long own = 0;
    const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), own);
    // The whole piece must be a number: "20x" stops at the "x" and gives no plan.
    if (error != std::errc() || end != last.data() + last.size()) {
        return std::nullopt;
    }
    LanScanPlan plan;
    plan.prefix =
        std::string(pieces[0]) + "." + std::string(pieces[1]) + "." + std::string(pieces[2]);
    for (int number = kFirstHost; number <= kLastHost; ++number) {
        if (number != own) {
            plan.hostNumbers.push_back(number);
        }
    }
    return plan;
}

LanScanServices defaultLanScanServices() {
    LanScanServices services;
    services.localAddress = [] { return localIPv4(); };
    services.probe = hostProbe();
    return services;
}

Task<std::optional<std::string>> scanLan(Executor& executor, WorkerGroup::Ref workers,
                                         std::uint16_t port, Millis deadline,
                                         std::shared_ptr<LanScanProgress> progress,
                                         LanScanServices services) {
    std::optional<LanScanPlan> plan;
    if (services.localAddress) {
        auto findAddress = onWorker(workers, [lookup = services.localAddress] { return lookup(); });
        try {
            if (std::optional<std::string> address = co_await findAddress) {
                plan = lanScanPlan(*address);
            }
        } catch (...) {
            co_return std::nullopt;
        }
    }
    if (!plan || !services.probe) {
        co_return std::nullopt;
    }
    // A batch size of 0 would leave `start` in place and repeat the inner loop forever.
    const std::size_t batchSize = std::max<std::size_t>(services.batchSize, 1);
    const CancelToken token = co_await currentToken();
    while (executor.now() < deadline && !token.cancelled()) {
        int probed = 0;
        for (std::size_t start = 0; start < plan->hostNumbers.size(); start += batchSize) {
            // Tested before a batch only, so a batch begun just in time may run past the deadline.
            if (token.cancelled() || executor.now() >= deadline) {
                co_return std::nullopt;
            }
            // The last batch may be shorter: 253 hosts in batches of 32 make seven full ones and
            // one of 29.
            const std::size_t end = std::min(start + batchSize, plan->hostNumbers.size());
            std::vector<std::string> hosts;
            for (std::size_t i = start; i < end; ++i) {
                hosts.push_back(plan->host(plan->hostNumbers[i]));
            }
            auto batch =
                onWorker(workers, [hosts, port, probe = services.probe](const CancelToken& t) {
                    return probeBatch(hosts, port, probe, t);
                });
            std::optional<std::string> found;
            try {
                found = co_await batch;
            } catch (...) {
                co_return std::nullopt;  // cancelled before the batch could start
            }
            // Counts whole batches and starts again from zero in each pass, so the progress shown
            // drops back when a new pass begins.
            probed += static_cast<int>(hosts.size());
            if (progress) {
                progress->setDone(probed);
            }
            // Comes before the next look at the token, so a host found by a batch that was
            // cancelled meanwhile still counts.
            if (found) {
                co_return found;
            }
        }
        try {
            co_await sleepFor(services.passPause);
        } catch (const CancelledError&) {
            // The loop's test ends the scan.
        }
    }
    co_return std::nullopt;
}

}  // namespace pelkor
