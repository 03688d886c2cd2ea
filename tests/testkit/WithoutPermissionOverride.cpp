/*
 * The constructor saves the calling thread's capability sets and applies a reduced copy; the
 * destructor puts the saved sets back.
 */
#include "testkit/WithoutPermissionOverride.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace talvix {
namespace test {

WithoutPermissionOverride::WithoutPermissionOverride()
{
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    syscall(SYS_capget, &header, saved);
    __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
    // Only the effective bits go; the permitted ones stay, so the destructor may raise them again.
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    syscall(SYS_capset, &header, reduced);
}

WithoutPermissionOverride::~WithoutPermissionOverride()
{
    syscall(SYS_capset, &header, saved);
}

} // namespace test
} // namespace talvix
