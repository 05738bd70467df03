// The tables of the companies and their general data: the company record
// and the document counters.
#pragma once

#include "kxSchema.h"

const QList<TkxTableDecl>& MastersTables();
