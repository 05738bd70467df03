// The tables of the administration (database properties, users, groups and
// their rights), and the creation of every table of the program.
#pragma once

#include "kxSchema.h"

const QList<TkxTableDecl>& AdministrationTables();

// Creates the tables of the framework, the administration and the company
// data that do not exist yet.
void CreateProgramTables(TkxConnection& connection);
