/*
 * Fills the grid with one product's links and acts on the current row. mfOnCreate makes the data
 * component and the menus, LoadRows then selects the product's rows, and the two actions read or
 * write the current row through that same component.
 */
#include "products/ui/qzPR013.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxHourglass.h"
#include "products/dmProductosDescriptivos.h"
#include "products/pcProductosDetalle.h"

#include <QMenu>

namespace products {

namespace {
const QString kCampoVinculo = QStringLiteral("Vinculo");
}

void TqzPR013::mfOnCreate()
{
    dcVinculos = CreateDataComponent<TdcProductosVinculos>(this, Connection());
    SetUp(dcVinculos, dcVinculos->GetCaption(), QStringLiteral("Nombre;Tipo;Vinculo"));
    QMenu* menu = AddMenu(QStringLiteral("&Vínculos"), QStringLiteral("mnuVinculos"));
    AddAction(QStringLiteral("&Abrir"), menu, 0, QStringLiteral("actAbrir"), QString(), [this] { AbrirVinculo(); });
    QAction* adjuntar = AddAction(QStringLiteral("Adjun&tar Documento..."), menu, 0, QStringLiteral("actAdjuntar"), QString(),
                                  [this] { AdjuntarDocumento(); });
    VinculoPopup = new QMenu(this);
    VinculoPopup->setObjectName(QStringLiteral("PopupVinculo"));
    QAction* abrirVinculo = VinculoPopup->addAction(QStringLiteral("&Abrir Vínculo"), this, [this] { AbrirVinculo(); });
    VinculoPopup->setDefaultAction(abrirVinculo);
    VinculoPopup->addAction(adjuntar);
    // The popup belongs to the Vinculo column alone, and its second entry is the very action of
    // the main menu.
    GetFieldAnnex(dcVinculos->FieldByName(kCampoVinculo))->PopupMenu = VinculoPopup;
}

void TqzPR013::LoadRows(const QString& codigo)
{
    dcVinculos->SelectWhere({QStringLiteral("Producto")}, 0, QStringLiteral("Nombre"), Variant(codigo), QStringLiteral("="));
}

void TqzPR013::AbrirVinculo()
{
    // Without a current row there is neither a kind nor an address to open.
    if (!dcVinculos->GetActive() || dcVinculos->IsEmpty()) return;
    AbrirVinculoProducto(dcVinculos->FieldByName(QStringLiteral("Tipo"))->AsInteger(),
                         dcVinculos->FieldByName(kCampoVinculo)->AsString());
}

void TqzPR013::AdjuntarDocumento()
{
    if (!dcVinculos->GetActive()) return;
    QString file;
    {
        TkxHourglass hourglass;
        file = InicioAdjuntarDocumento(dcVinculos->IsEmpty() ? QString() : dcVinculos->FieldByName(kCampoVinculo)->AsString());
        // The string goes in as the starting place and comes back as the choice; a cancelled
        // dialog leaves before the row is touched.
        if (!SelectOpenFile(file, QString(), QStringLiteral("Todos los archivos (*)"))) return;
    }
    TDataSet* ds = dcVinculos->Query();
    // A row already being inserted or edited is written as it stands. From Browse, an empty grid
    // gets a new row, while otherwise the current row's link is replaced.
    if (ds->State() == TDataSetState::Browse) {
        if (dcVinculos->IsEmpty()) ds->Append();
        else ds->Edit();
    }
    // Nothing is posted here, so the change can still be cancelled with the row.
    ds->FieldByName(kCampoVinculo)->SetAsString(file);
    ds->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(int(TkxLinkKind::lkDocument));
}

} // namespace products
