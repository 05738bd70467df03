// The interface through which data components load and run customer event
// scripts. The script engine registers itself with SetScriptEngine; until
// one is registered, scripts are read but nothing runs.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;
class TField;

class TScriptCompiler : public QObject {
public:
    explicit TScriptCompiler(QObject* owner = nullptr) : QObject(owner) {}
    QString Source;
    // Objects the script sees; set by the caller before each run.
    TDataSet* DataSet = nullptr;
    TDataSet* MasterDataSet = nullptr;
    TField* ChangedField = nullptr;
    // Compiles when asked or when there is no compiled code, then runs.
    // False on failure, with one line per error in Messages.
    virtual bool Run(bool recompile) = 0;
    QStringList Messages;
};

// Makes a script object of the registered engine, or nullptr without one.
using TScriptEngineFactory = std::function<TScriptCompiler*(QObject* owner)>;
void SetScriptEngine(TScriptEngineFactory factory);
TScriptCompiler* CreateScriptCompiler(QObject* owner);
