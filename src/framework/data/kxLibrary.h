// What a library of the program brings, declared in one place. Each library
// has one descriptor (framework/data: FrameworkDataLibrary(), masters:
// masters::Library(), ...) with the libraries it stands on, its tables and
// one function that registers by name what it brings: data components,
// lookup lists, procedures, company-settings loaders, window classes. The
// program names its top libraries (app::ProgramLibraries()); registering
// them registers every library they stand on first, and a new database gets
// the tables of the registered libraries.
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
    // The libraries it stands on: what its tables reference and its classes
    // use. They are registered before it.
    QList<const TkxLibrary*> Dependencies = {};
    // Its views over its tables and those of the libraries it stands on, in
    // a list that lives as long as the process; nullptr: none.
    const QList<TkxViewDecl>& (*Views)() = nullptr;
};

using TkxLibraryList = QList<const TkxLibrary*>;

// Registers the libraries given and, before each, the libraries it stands on
// (depth first, in the order they are listed): a library's tables join the
// declared tables and its Register runs. A library registered before (by
// name) is left as it is, so that registering a list again, or a list that
// shares libraries with an earlier one, does nothing twice.
// Throws EDatabaseError, and registers nothing of that library and those
// after it, when:
// - a table name is declared by two libraries;
// - a table references a table that neither its own library (declared
//   before it) nor a library it stands on declares;
// - libraries stand on each other in a circle.
void RegisterLibraries(const TkxLibraryList& libraries);
// The registered libraries, in order of registration.
TkxLibraryList RegisteredLibraries();
// The tables of the registered libraries, library by library in order of
// registration: the order in which a database creates them.
QList<TkxTableDecl> DeclaredTables();
// The views of the registered libraries, in order of registration: a new
// database creates them after the tables.
QList<TkxViewDecl> DeclaredViews();
// A table of a registered library by name (letter case ignored); nullptr
// when no registered library declares it.
const TkxTableDecl* FindDeclaredTable(const QString& name);
// The name of the library whose Register is running on this thread (empty
// when none): the registries name it when they refuse a name.
QString RegisteringLibraryName();
