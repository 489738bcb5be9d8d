// work_inbox.h - Work handed from any thread to the thread a Qt object lives on.
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace pelkor {

// Runs work posted from any thread on the thread the inbox lives on, in the order posted and
// never inline, one piece per event of that thread's loop. The work itself is handed over under
// a lock of ours, so that a race checker sees the hand-over that Qt's event queue makes under
// locks of its own; Qt carries only an empty event, which no code of ours reads.
class WorkInbox final : public QObject {
    struct Core;

  public:
    // Posts to the inbox while it lives and drops the work afterwards. Copyable; any thread.
    class Sender {
      public:
        Sender() = default;
        // False when the inbox is gone and the work was dropped.
        bool post(std::function<void()> work) const;

      private:
        friend class WorkInbox;
        explicit Sender(std::shared_ptr<Core> core) : core_(std::move(core)) {}
        std::shared_ptr<Core> core_;
    };

    WorkInbox();
    ~WorkInbox() override;
    WorkInbox(const WorkInbox&) = delete;
    WorkInbox& operator=(const WorkInbox&) = delete;

    // Any thread, while the inbox lives.
    void post(std::function<void()> work) { sender_.post(std::move(work)); }
    const Sender& sender() const { return sender_; }

  protected:
    void customEvent(QEvent* event) override;

  private:
    struct Core {
        std::mutex mutex;
        WorkInbox* inbox = nullptr;
        std::deque<std::function<void()>> queue;
    };

    Sender sender_;
};

}  // namespace pelkor
