// The database unit: the connection, queries, commands and the SQL trace.
// Each part has a header of its own; this one brings them all.
#pragma once

#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDBTrace.h"
