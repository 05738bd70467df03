// The connection a document rule object reads through, for the rules of
// either side.
#pragma once

#include "framework/data/kxDBConnection.h"

#include <memory>

namespace documents {

// The given connection; without one, a read-only connection of the rule's
// own to the program's database, kept in `own`.
inline TkxConnection* RuleConnection(TkxConnection* given, std::unique_ptr<TkxConnection>& own)
{
    if (given) return given;
    if (!own) {
        own = std::make_unique<TkxConnection>();
        own->SetMode(1); // the rule only reads
    }
    return own.get();
}

} // namespace documents
