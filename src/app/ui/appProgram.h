// The top libraries of the program VURaru: those no other library of it
// stands on. The program registers them once at start-up
// (RegisterLibraries), which first registers every library they stand on,
// each after its own dependencies: that brings every table, data component,
// lookup list, procedure and window class, and a new database gets the
// tables of all of them. A new area joins the program here with its top
// library (its _ui library, once it has windows).
#pragma once

#include "framework/data/kxLibrary.h"

namespace app {

const TkxLibraryList& ProgramLibraries();

} // namespace app
