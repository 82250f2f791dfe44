#include "platform/StopEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

StopEvent::StopEvent() : m_fd(::eventfd(0, EFD_CLOEXEC)) {}

StopEvent::~StopEvent() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void StopEvent::set() {
    uint64_t one = 1;
    (void)!::write(m_fd, &one, sizeof(one));
}

bool StopEvent::isSet() const {
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

WaitResult waitReadable(int fd, const StopEvent& stop, int timeoutMs) {
    while (true) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        int rc = ::poll(fds, 2, timeoutMs);
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        if (rc < 0) {
            return WaitResult::Failed;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return WaitResult::Stopped;
        }
        if (rc == 0) {
            return WaitResult::TimedOut;
        }
        return (fds[0].revents & POLLIN) != 0 ? WaitResult::Readable : WaitResult::Closed;
    }
}

}  // namespace platform
