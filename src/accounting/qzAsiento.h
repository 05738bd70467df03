// Journal entries built in memory and posted. The entry in memory (the
// TAsiento family, with the accumulations of a builder) lives in
// qzAsientoMemoria.h; the posting engine is declared below it.
#pragma once

#include "accounting/qzAsientoMemoria.h"
