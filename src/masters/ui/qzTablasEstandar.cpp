/*
 * Fills a table through the caller's component, optionally after a question, and returns to its
 * first row afterwards; the cursor is restored by a destructor, so an error from
 * AppendStandardRows cannot leave the hourglass on.
 */
#include "masters/ui/qzTablasEstandar.h"

#include "framework/data/kxMessages.h"
#include "masters/dmIntrastat.h"

#include <QApplication>
#include <QCursor>

namespace masters {

int FillEmptyTable(TkxDataComponent& dc, const TStandardRows& rows, TFillQuestion question)
{
    if (question == TFillQuestion::Ask &&
        !ConfirmYesNo(QStringLiteral("La tabla \"%1\" esta vacia. ¿Desea cargarla con datos de ejemplo?").arg(dc.GetCaption())))
        return 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const int written = AppendStandardRows(dc, rows);
    dc.First();
    return written;
}

} // namespace masters
