// What a library of the program brings, declared in one place. Each library
// has one descriptor (framework/data: FrameworkDataLibrary(), masters:
// masters::Library(), ...) with its tables and one function that registers
// by name what it brings: data components, lookup lists, procedures,
// company-settings loaders, window classes. The program keeps one list of
// its libraries in dependency order and registers it at start-up; a new
// database gets the tables of the registered libraries.
#pragma once

#include "framework/data/kxSchema.h"

#include <QList>
#include <QString>

struct TkxLibrary {
    QString Name;
    // Its tables in creation order (a table that references another follows
    // it), in a list that lives as long as the process; nullptr: none.
    const QList<TkxTableDecl>& (*Tables)() = nullptr;
    // Registers by name what the library brings; nullptr: nothing.
    void (*Register)() = nullptr;
};

using TkxLibraryList = QList<const TkxLibrary*>;

// Registers the libraries in the order given, each after those it builds on:
// its tables join the declared tables and its Register runs. A library
// registered before (by name) is left as it is, so that registering a list
// again, or a list that shares libraries with an earlier one, does nothing
// twice. Throws EDatabaseError when a table name is declared by two
// libraries; nothing of that library is registered then.
void RegisterLibraries(const TkxLibraryList& libraries);
// The registered libraries, in order of registration.
TkxLibraryList RegisteredLibraries();
// The tables of the registered libraries, library by library in order of
// registration: the order in which a database creates them.
QList<TkxTableDecl> DeclaredTables();
// A table of a registered library by name (letter case ignored); nullptr
// when no registered library declares it.
const TkxTableDecl* FindDeclaredTable(const QString& name);
