/*
 * Keeps a customer's links in the detail grid, opens them and attaches documents to them. The
 * menu, the link field's pop-up, a double click and opening the record all end in Abrir, which
 * passes kind and target on to AbrirVinculoCliente. Attaching only fills the row in the data set
 * and leaves it unposted.
 */
#include "sales/ui/qzVE008.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "sales/dmClientes.h"
#include "sales/pcClientesDetalle.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace sales {

void TqzVE008::mfOnCreate()
{
    dcVinculos = CreateDataComponent<TdcClientesVinculos>(this, Connection());
    SetUp(dcVinculos, dcVinculos->GetCaption(), QStringLiteral("Nombre;Tipo;Vinculo"), QStringLiteral("Nombre"));
    QMenu* menu = AddMenu(QStringLiteral("&Vínculos"), QStringLiteral("mnuVinculos"));
    actAbrir = AddAction(QStringLiteral("&Abrir"), menu, 0, QStringLiteral("actAbrir"), QString(), [this] { Abrir(); });
    actAdjuntar = AddAction(QStringLiteral("Adjun&tar Documento..."), menu, 0, QStringLiteral("actAdjuntar"), QString(),
                            [this] { AdjuntarDocumento(); });
    auto* popup = new QMenu(this);
    popup->setDefaultAction(popup->addAction(QStringLiteral("&Abrir Vínculo"), this, [this] { Abrir(); }));
    popup->addAction(QStringLiteral("Adjun&tar Documento..."), this, [this] { AdjuntarDocumento(); });
    GetFieldAnnex(dcVinculos->FieldByName(QStringLiteral("Vinculo")))->PopupMenu = popup;
}

void TqzVE008::Abrir()
{
    if (!dcVinculos->GetActive() || dcVinculos->IsEmpty()) return;
    AbrirVinculoCliente(dcVinculos->FieldByName(QStringLiteral("Tipo"))->AsInteger(),
                        dcVinculos->FieldByName(QStringLiteral("Vinculo"))->AsString());
}

void TqzVE008::AdjuntarDocumento()
{
    if (!dcVinculos->GetActive()) return;
    const QString actual = dcVinculos->IsEmpty() ? QString() : dcVinculos->FieldByName(QStringLiteral("Vinculo"))->AsString().trimmed();
    // Serves as starting point and as result of the dialog: the row's own link if it has one, else
    // the company's links folder, since filePath with an empty name gives the folder itself.
    QString file = actual.isEmpty() ? QDir(CompanyOptions().CarpetaVinculos).filePath(QString()) : actual;
    // Cancelling leaves here, before the data set changes state, so no empty row is added.
    if (!SelectOpenFile(file, QString(), QString())) return;
    const TDataSetState st = dcVinculos->GetState();
    // A row already being edited or inserted is kept as it is. Otherwise an empty list gets a new
    // row and a filled one has its current row edited, as fields can be set only in those states.
    if (st != TDataSetState::Edit && st != TDataSetState::Insert) {
        if (dcVinculos->IsEmpty()) dcVinculos->Append();
        else dcVinculos->Edit();
    }
    dcVinculos->FieldByName(QStringLiteral("Vinculo"))->SetAsString(file);
    // Set together with the path, so that a row that held another kind of link is afterwards
    // opened as a document.
    dcVinculos->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(1);
}

} // namespace sales
