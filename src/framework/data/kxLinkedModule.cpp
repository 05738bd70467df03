#include "framework/data/kxLinkedModule.h"

TkxShowLinkedModuleHook& ShowLinkedModuleHook()
{
    static TkxShowLinkedModuleHook hook;
    return hook;
}

bool ShowLinkedModule(const QString& className, QObject* link)
{
    if (!ShowLinkedModuleHook()) return false;
    ShowLinkedModuleHook()(className, link);
    return true;
}
