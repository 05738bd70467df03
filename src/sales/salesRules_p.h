// What the sales rule objects share: the connection they read through.
#pragma once

#include "framework/data/kxDBConnection.h"

#include <memory>

namespace sales {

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

} // namespace sales
