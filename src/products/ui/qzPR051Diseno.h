// The design the sheet window PR051 ships with: the sheet's header fields
// above pages that dock the section grids, the nutrition grid and the
// four picture windows. data/designs/PR051.xml holds it for new databases
// (written from this text by the products window tests when
// KX_WRITE_DESIGNS names the designs folder); the window stores it itself
// when the database has none.
#pragma once

#include <QString>
#include <QStringList>

namespace products {

// The text of the design (the window's "Form", type 1).
QString DisenoPR051();
// The captions of its pages, in order.
QStringList PaginasPR051();

} // namespace products
