// console_send.h - The console's typed command and its Send rule, and the log as shown.
#pragma once

#include <string>
#include <vector>

namespace pelkor {

class AppStore;
class MacWS;

// The command line of a console (the dock's panel and the console sheet). The device session
// checks and logs what is sent; this only holds the text, tells the workspace while the field
// has the keyboard, and clears the text after every send.
class ConsoleSend {
  public:
    // `ws` may be none (a console outside the workspace window).
    ConsoleSend(AppStore& store, MacWS* ws) : store_(store), ws_(ws) {}
    ~ConsoleSend();
    ConsoleSend(const ConsoleSend&) = delete;
    ConsoleSend& operator=(const ConsoleSend&) = delete;

    const std::string& command() const { return command_; }
    void setCommand(std::string command) { command_ = std::move(command); }
    bool focused() const { return focused_; }
    // Passed on to the workspace, so that its shortcuts leave the typing alone.
    void setFocused(bool focused);

    // The button: a machine connected and at least one character typed (blanks count).
    bool sendEnabled() const;
    // Return and the button: hands the command as typed to the device session, then clears it,
    // whatever the session made of it. Nothing when nothing is typed.
    void send();
    // The console sheet's Send: hands over whatever is typed, a blank command included (the
    // session then says why it refuses), and clears the text.
    void sendAsTyped();

  private:
    AppStore& store_;
    MacWS* ws_;
    std::string command_;
    bool focused_ = false;
};

// The rows of a console view from the store's log (newest first): oldest first, the newest
// last, at most the 300 newest.
std::vector<std::string> consoleRows(const std::vector<std::string>& newestFirst);

}  // namespace pelkor
