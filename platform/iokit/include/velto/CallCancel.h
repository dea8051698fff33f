// Cancelling the driver calls of one thread: a front end that quits while
// its driver thread waits on a slow or stopped driver must not wait for the
// call bound of every call that thread still has to make.
#pragma once

#include <memory>

namespace velto::io {

class CallCancel {
public:
    CallCancel();
    ~CallCancel();
    CallCancel(const CallCancel &) = delete;
    CallCancel &operator=(const CallCancel &) = delete;

    // Called on the thread whose calls this object may cancel, before its
    // first call; a thread adopts at most one.
    void adoptCurrentThread();
    // From any thread: the adopting thread's call in flight ends at once with
    // kIOReturnAborted, and so does every later call or connection it tries.
    void cancel();
    bool cancelled() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace velto::io
