// The libraries of the program VURaru, in dependency order: each follows
// those it builds on. The program registers them once at start-up
// (RegisterLibraries), which brings every table, data component, lookup
// list, procedure and window class; a new database gets the tables of all
// of them. A new library joins the program here, and only here.
#pragma once

#include "framework/data/kxLibrary.h"

namespace app {

const TkxLibraryList& ProgramLibraries();

} // namespace app
