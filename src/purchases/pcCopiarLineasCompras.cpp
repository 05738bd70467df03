/*
 * Appends copies of one purchase document's lines to another document of the same type and returns
 * how many were added. The target's header is read first, for its existence and its delivery date.
 * Source and target lines are held in two components, so reading one does not disturb appending to
 * the other, and all the copies are posted inside one transaction.
 */
#include "purchases/pcCopiarLineasCompras.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "purchases/dmDocumentosCompras.h"

#include <memory>

namespace purchases {

int CopiarLineasDocumentoCompra(TkxConnection* connection, int tipo, const QString& origen, const QString& destino)
{
    std::unique_ptr<TdcDocumentosComprasCab> cab(CreateDataComponent<TdcDocumentosComprasCab>(nullptr, connection));
    cab->SetTipoDoc(tipo);
    // A missing target returns 0, the same result as a source without lines.
    if (!cab->SelectByPK(VariantList{Variant(tipo), Variant(destino)})) return 0;
    const Variant entrega = cab->FieldByName(QStringLiteral("FechaEntrega"))->Value();
    const auto lineas = [&](const QString& numero) {
        // Created without an owner, so the unique_ptr alone frees the component.
        std::unique_ptr<TdcDocumentosComprasLin> lin(CreateDataComponent<TdcDocumentosComprasLin>(nullptr, connection));
        lin->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                         VariantList{Variant(tipo), Variant(numero)}, VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
        return lin;
    };
    std::unique_ptr<TdcDocumentosComprasLin> fuente = lineas(origen);
    std::unique_ptr<TdcDocumentosComprasLin> destinoLin = lineas(destino);
    // Stays 0 when the target has no lines, which makes the first copy number 10000.
    int ultima = 0;
    for (destinoLin->First(); !destinoLin->Eof(); destinoLin->Next())
        ultima = std::max(ultima, destinoLin->FieldByName(QStringLiteral("Linea"))->AsInteger());
    int copiadas = 0;
    RunInTransaction(*connection, [&] {
        for (fuente->First(); !fuente->Eof(); fuente->Next()) {
            destinoLin->Append();
            // The fields named here are the ones not taken from the source; those set below must
            // be written after this copy, or it would overwrite some of them.
            CopyRecordFields(fuente->DataSet(), destinoLin->DataSet(),
                             {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Linea"),
                              QStringLiteral("FechaEntrega"), QStringLiteral("TotUnidadesRecibidas"), QStringLiteral("TotCantRecibida"),
                              QStringLiteral("PedidoVentaNumero"), QStringLiteral("PedidoVentaLinea")},
                             true);
            auto poner = [&](const char* campo, const Variant& valor) {
                destinoLin->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
            };
            // A target whose highest line is 30000 receives 40000, 50000 and so on, after its
            // existing lines and in source order.
            ultima += 10000;
            poner("TipoDoc", Variant(tipo));
            poner("Numero", Variant(destino));
            poner("Linea", Variant(ultima));
            poner("FechaEntrega", entrega);
            // A copy starts with nothing received and without the source line's links to other
            // documents.
            for (const char* cero : {"TotCantRecibida", "TotUnidadesRecibidas", "TotEnvasesRecibidos", "PedidoVentaLinea", "LineaOP", "LineaOT"})
                poner(cero, Variant(0));
            for (const char* vacio : {"PedidoVentaNumero", "NumeroOP", "NumeroOT"}) destinoLin->FieldByName(QString::fromLatin1(vacio))->Clear();
            destinoLin->Post();
            ++copiadas;
        }
    });
    return copiadas;
}

} // namespace purchases
