// Host files opened without waiting: O_NONBLOCK only for the open itself, then the kind checked
// on the open descriptor, so that nothing can be swapped in between the check and the use.
#include "pc/hostfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

int openregular(const char* path, int flags, mode_t mode) {
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    struct stat st {};
    const int status = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 ||
        fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace pc
