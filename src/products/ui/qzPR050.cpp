#include "products/ui/qzPR050.h"

#include "framework/data/kxDataSet.h"
#include "products/dmProductos.h"
#include "products/dmProductosFichaTecnica.h"

namespace products {

void TqzPR050::mfOnCreate()
{
    dcFicha = CreateDataComponent<TdcProductosFichaTecnica>(this, ConexionPropia());
    SetUp(dcFicha, QStringLiteral("Ficha Técnica"), QStringLiteral("Revision;FechaRevision;Estado;Comentario;"),
          QStringLiteral("Codigo;Nombre"));
    SetGridMode(1);
    SetReadOnly(1);
}

void TqzPR050::LoadRows(const QString& codigo)
{
    SelectWhereIn(*dcFicha, QStringLiteral("CodProducto"), {codigo}, QStringLiteral("Revision DESC"));
    // On the revision in force when there is one.
    TDataSet* ds = dcFicha->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->FieldByName(QStringLiteral("Estado"))->AsInteger() == kFichaVigente) return;
    ds->First();
}

} // namespace products
