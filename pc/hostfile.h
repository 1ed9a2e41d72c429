// Host files as the PC's devices open them: never waiting on the open, and only regular files.
#pragma once
#include <sys/types.h>

namespace pc {

// open(2) with `flags` that cannot block: a FIFO without a writer, a device or a socket is
// refused (as a missing file is) instead of hanging the PC. The descriptor comes back in
// blocking mode; -1 when the file cannot be opened or is not a regular file. Truncating is the
// caller's, after this check, so that nothing but a regular file is ever truncated.
int openregular(const char* path, int flags, mode_t mode = 0666);

}  // namespace pc
