// sd_listing_test.cpp - Tests of the card listing's parsers, size texts and verdicts.
#include "job/sd_listing.h"

#include <gtest/gtest.h>

namespace pelkor {
namespace {

// Checks what is read out of a card listing and what is concluded from it. Parsers pull the free
// space and file names from a raw reply, and the summary and outcome functions turn such results
// into a verdict for the user. Much of it guards one distinction: an unknown or failed listing
// must not look like an empty or full card. Sizes use units of 1024 throughout.
constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = kKiB * 1024;
constexpr std::int64_t kGiB = kMiB * 1024;

TEST(SdListing, FreeSpaceForms) {
    struct Case {
        const char* name;
        const char* reply;
        // No value means the space is unknown, which is not the same as 0 bytes free.
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"bracketed GB", "[FILE:a.gcode|1024]\n[SD Free: 1.5 GB]", kGiB * 3 / 2},
        {"bracketed KiB", "[SD Free: 12 KiB]", 12 * kKiB},
        {"bracketed without unit", "[SD Free:2048]", 2048},
        {"bracketed TB", "[SD Free: 2 TB]", 2 * kGiB * 1024},
        {"free text MB", "Free space: 512 MB", 512 * kMiB},
        {"free text without unit", "Free space: 2048", 2048},
        {"equals sign", "SD Free=2048", 2048},
        {"lower case unit", "free: 3 mb", 3 * kMiB},
        {"bytes unit", "Free: 100 B", 100},
        {"fraction truncated", "Free: 1.5 KB", 1536},
        {"bare figure", "free 2048", 2048},
        {"bare figure after words", "Free blocks 123456", 123456},
        {"bare figure needs four digits", "free 204", std::nullopt},
        {"bare figure too far", "Free is at most this much: 12345", std::nullopt},
        {"bare figure too large", "free 99999999999999999999", std::nullopt},
        {"amount too large for bytes falls to the bare figure", "Free: 9999999999 TB", 9999999999},
        {"none", "ok\nBegin file list\nEnd file list", std::nullopt},
        {"blank", " \r\n ", std::nullopt},
    };
    // A figure with a unit or after a colon or equals sign may be short, but a bare one needs four
    // digits near the word: "free 2048" counts, "free 204" doesn't. 9999999999 TB is about 1.1e22
    // bytes, beyond 64 bits, so that row falls back to the bare number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseSdFree(c.reply), c.expected);
    }
}

TEST(SdListing, FileListSources) {
    struct Case {
        const char* name;
        const char* reply;
        // Names come without folders, sorted by lower case, and names differing just in case
        // appear once, in the spelling met first.
        std::vector<std::string> expected;
    } cases[] = {
        {"marlin block", "Begin file list\nJOB.GCO 1234\nEnd file list\nok", {"JOB.GCO"}},
        {"marlin block takes names without extension",
         "Begin file list\r\nREADME 12\r\nok\r\nEnd file list\r\n",
         {"README"}},
        {"lines outside the block are ignored", "README 12\nBegin file list\nEnd file list", {}},
        {"access point entries",
         "[FILE:b.nc|10]\n[FILE: \"a.gcode\"|1024]\n[SD Free: 1 GB]",
         {"a.gcode", "b.nc"}},
        {"entry with folder", "[FILE:/sd/jobs/x.txt|5]", {"x.txt"}},
        {"any G-code name anywhere",
         "echo: found C:\\cam\\part.NGC and /a/b/job.gcode",
         {"job.gcode", "part.NGC"}},
        {"duplicates ignoring case keep the first", "[FILE:Job.nc|1]\njob.NC", {"Job.nc"}},
        {"sorted by lower case",
         "[FILE:b.nc|1][FILE:A.nc|1][FILE:c.nc|1]",
         {"A.nc", "b.nc", "c.nc"}},
        {"brackets and ok are no names",
         "[FILE:[x]|1]\nBegin file list\nok 12\nOK\nEnd file list",
         {}},
        {"SD Free is no name", "[FILE:SD Free|1]", {}},
        {"other line breaks", "Begin file list\u2028a.g 1\u0085End file list", {"a.g"}},
        {"empty", "", {}},
    };
    // Where a name stands decides how strict the parser is. README counts inside the Begin/End
    // block and x.txt in a FILE entry, but elsewhere a G-code extension is needed. Status lines
    // such as ok are skipped even inside the block.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseSdFileList(c.reply), c.expected);
    }
}

TEST(SdListing, ByteSizeTexts) {
    // A negative size stands for an unknown one.
    EXPECT_EQ(formatByteSize(-1), "?");
    EXPECT_EQ(formatByteSize(0), "0 B");
    EXPECT_EQ(formatByteSize(512), "512 B");
    EXPECT_EQ(formatByteSize(1023), "1023 B");
    EXPECT_EQ(formatByteSize(1024), "1 KB");
    // 39192 / 1024 is 38.27. KB show no decimals, MB one and GB two.
    EXPECT_EQ(formatByteSize(39192), "38 KB");
    EXPECT_EQ(formatByteSize(kMiB * 3 / 2), "1.5 MB");
    EXPECT_EQ(formatByteSize(kGiB * 3 / 2), "1.50 GB");
    // GB is the largest unit, so 2 TB stays in GB.
    EXPECT_EQ(formatByteSize(kGiB * 2048), "2048.00 GB");
}

TEST(SdListing, ProbeSummary) {
    // 4096 bytes would cover the 10 needed, but a missing card outranks the free space.
    EXPECT_EQ(sdProbeSummary(false, 4096, 10).text, "no SD card");
    EXPECT_FALSE(sdProbeSummary(false, 4096, 10).ok);
    auto unknown = sdProbeSummary(true, std::nullopt, 10);
    // Unknown space does not block the upload, since many replies carry no figure.
    EXPECT_TRUE(unknown.ok);
    EXPECT_EQ(unknown.text, "SD present · free space unknown");
    auto room = sdProbeSummary(true, kGiB * 3 / 2, 39192);
    EXPECT_TRUE(room.ok);
    EXPECT_EQ(room.text, "SD ok · free 1.50 GB · need 38 KB");
    // A program that fills the card to the last byte still fits.
    auto exact = sdProbeSummary(true, 39192, 39192);
    EXPECT_TRUE(exact.ok);
    auto full = sdProbeSummary(true, 2048, 39192);
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.text, "SD full · need 38 KB · free 2 KB");
}

TEST(SdListing, NameMatches) {
    struct Case {
        // As the machine lists it, so it may carry a folder, a size or a shortened extension.
        // Stems are compared without case up to the last dot: a.b.nc and A.B.gcode share a.b.
        const char* entry;
        const char* expected;
        bool matches;
    } cases[] = {
        {"JOB.GCO", "job.gcode", true},        // same stem: Marlin's short name
        {"dir/job.gcode", "job.gcode", true},  // holds the name
        {"job.gcode 1234", "job.gcode", true},
        {"JOB.GCODE", "job.gcode", true},
        {"job.nc", "job2.nc", false},
        {"a.b.nc", "A.B.gcode", true},
        {"job", "job", true},      // holds the name
        {"other", "job", false},   // no stems to compare
        {".nc", ".gcode", false},  // empty stems never match
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " / " + c.expected);
        EXPECT_EQ(sdNameMatches(c.entry, c.expected), c.matches);
    }
}

TEST(SdListing, ListingOutcomesTellAFailureFromAnEmptyCard) {
    using Outcome = SdCardListing::Outcome;
    struct Case {
        const char* name;
        // Holds whether the request failed, the reply text and the error text, in that order.
        SdListingReply reply;
        MachineKind kind;
        // Empty needs proof that a listing came: the free space line from an access point, or both
        // Begin and End from Marlin. Silence, a bare ok or a block cut off before its end gives
        // noListing instead.
        Outcome outcome;
        std::size_t files;
    } cases[] = {
        {"access point files",
         {false, "[FILE:a.nc|1]\n[SD Free: 1 GB]", ""},
         MachineKind::accessPoint,
         Outcome::files,
         1},
        {"access point empty card",
         {false, "[SD Free: 1 GB]", ""},
         MachineKind::accessPoint,
         Outcome::empty,
         0},
        {"access point request failed",
         {true, "", "Not connected"},
         MachineKind::accessPoint,
         Outcome::failed,
         0},
        {"access point silence", {false, "", ""}, MachineKind::accessPoint, Outcome::noListing, 0},
        {"access point unrelated reply",
         {false, "ok", ""},
         MachineKind::accessPoint,
         Outcome::noListing,
         0},
        {"access point card error",
         {false, "[FILE:a.nc|1]\nNo SD card", ""},
         MachineKind::accessPoint,
         Outcome::cardError,
         0},
        {"marlin empty card",
         {false, "Begin file list\nEnd file list\nok", ""},
         MachineKind::marlin,
         Outcome::empty,
         0},
        {"marlin cut off",
         {false, "Begin file list\n", ""},
         MachineKind::marlin,
         Outcome::noListing,
         0},
        {"marlin card error",
         {false, "echo:No SD card", ""},
         MachineKind::marlin,
         Outcome::cardError,
         0},
        {"marlin failed",
         {true, "", "Device response timed out"},
         MachineKind::marlin,
         Outcome::failed,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SdCardListing listing = readSdListing(c.reply, c.kind);
        EXPECT_EQ(listing.outcome, c.outcome);
        // The card error row has a FILE entry in its reply and still expects 0 files, so an error
        // discards the names read beside it.
        EXPECT_EQ(listing.files.size(), c.files);
    }
}

TEST(SdListing, CommandsPerMachineKind) {
    EXPECT_EQ(sdListingCommand(MachineKind::marlin).command, "M20");
    // Waiting for the closing line lets the query end early with a complete block; without that
    // line an empty card could not be told from a cut-off reply.
    EXPECT_EQ(sdListingCommand(MachineKind::marlin).until, "End file list");
    EXPECT_EQ(sdListingCommand(MachineKind::accessPoint).command, "[ESP210]");
    EXPECT_EQ(sdListingCommand(MachineKind::accessPoint).until, "[SD Free:");
    EXPECT_EQ(machineKindOf("MarLin"), MachineKind::marlin);
    EXPECT_EQ(machineKindOf(""), MachineKind::accessPoint);
    // The whole name must match, ignoring case; anything else is treated as an access point.
    EXPECT_EQ(machineKindOf("marlin2"), MachineKind::accessPoint);
}

}  // namespace
}  // namespace pelkor
