// resume_notice.h - What the desktop says at start of an interrupted job waiting to be resumed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelkor {

class AppStore;

// The notice's texts in the store's language.
struct ResumeNotice {
    std::string message;  // the job's project and how far it came
    std::string detail;   // where its resume card is
    std::string show;     // the button that opens the card
    std::string close;
};

// The notice while the job runner can resume a checkpoint (a job stopped part way, by a quit, a
// lost link or the program's end); none otherwise.
std::optional<ResumeNotice> resumeNotice(AppStore& store);

// Where the desktop keeps the resume card of an interrupted job, in the language of `setting`.
std::string resumePlaceText(std::string_view setting);

}  // namespace pelkor
