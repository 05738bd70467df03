// The warehouse search window (module code GN014B): the company's
// warehouses found by a quick text or by the filters of a view, only the
// active ones unless the option "Estatus" says "Todos". In "LOOKUP" mode the
// chosen warehouse's code comes back as the link's "PK" result; otherwise
// the warehouse window opens on it.
//
// The quick text is matched, as a whole number, against the code; any other
// text against the description and the group, its words in that order with
// anything between them. The text only ever reaches the database as a bound
// value.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace products {
class TdcAlmacenes;
}

namespace masters {

// The LIKE pattern of the quick search: "%" + the trimmed text with every
// space turned into "%" + "%" ("central norte" gives "%central%norte%").
QString AlmacenesSearchPattern(const QString& text);

class TqzGN014B : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;
    products::TdcAlmacenes* dcAlmacenes = nullptr;
    QAction* actFicha = nullptr;
};

} // namespace masters
