/*
 * Keeps two process-wide hooks in function-local statics, created at first use so that they can be
 * installed at any moment, and answers false or an empty list while they are unset.
 */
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

TkxPickKeysHook& PickKeysHook()
{
    static TkxPickKeysHook hook;
    return hook;
}

QStringList PickKeys(const QString& className)
{
    if (!PickKeysHook()) return {};
    return PickKeysHook()(className);
}
