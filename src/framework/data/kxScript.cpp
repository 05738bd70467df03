/*
 * Keeps one replaceable factory that makes the script objects.
 */
#include "framework/data/kxScript.h"

namespace {
TScriptEngineFactory& Engine()
{
    // Built on first call, so static initializers can register.
    static TScriptEngineFactory factory;
    return factory;
}
} // namespace

void SetScriptEngine(TScriptEngineFactory factory)
{
    Engine() = std::move(factory);
}

TScriptCompiler* CreateScriptCompiler(QObject* owner)
{
    // Calling an empty std::function would throw.
    return Engine() ? Engine()(owner) : nullptr;
}
