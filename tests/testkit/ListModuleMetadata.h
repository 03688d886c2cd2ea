#pragma once

#include <QString>

namespace module {
class Interface;
}

namespace talvix {
namespace test {

// What a list module says of itself to the client that lists and opens it.
struct ListModuleMetadata
{
    // Where the client offers the module.
    enum Place { Menu = 0x1, ToolBar = 0x2, HomePage = 0x4, Everywhere = Menu | ToolBar | HomePage };

    QString name;
    QString version;
    QString title;
    QString description;
    QString group;
    QString icon;
    int type;
    int order;
    int places; // Place values or'ed together
};

// The module answers as expected and, as every list, is neither modal nor of a single
// instance and has no settings. Fails the running test through QTest's macros.
void verifyListModuleMetadata(const module::Interface* module, const ListModuleMetadata& expected);

} // namespace test
} // namespace talvix
