#pragma once

#include <QString>

// Root interface of every plug-in, core modules included. The order of the virtual
// operations is the binary contract between separately built plug-ins and the client:
// never reorder, insert or remove one. Nothing is deleted through an interface pointer,
// so there is no virtual destructor (it would shift the table); the protected
// destructor keeps anyone from trying.
class CommonCoreModIface
{
public:
    virtual QString name() const = 0;
    virtual QString author() const = 0;
    virtual QString description() const = 0;
    virtual QString version() const = 0;
    // Implemented by the plug-in object as a Qt signal: asks it to abandon running work.
    virtual void cancel() = 0;

protected:
    ~CommonCoreModIface() = default;
};
