#pragma once

#include <linux/capability.h>

namespace talvix {
namespace test {

// Takes away root's right to ignore file permissions for as long as it lives, so a
// read-only folder stops a write as it would stop an ordinary user.
class WithoutPermissionOverride
{
public:
    WithoutPermissionOverride();
    ~WithoutPermissionOverride();
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct header;
    __user_cap_data_struct saved[2] = {};
};

} // namespace test
} // namespace talvix
