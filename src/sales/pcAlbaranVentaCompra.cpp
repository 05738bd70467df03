/*
 * Turns a purchase delivery note into a sales one. CrearAlbaranVentaCompra first asks the
 * customer's warnings, then runs AvcEscribir in a transaction, which has the sales-note builder
 * make the header and each line, adjusts them with the purchase data and finally links the
 * purchase note to the result. Each record is adjusted between its creation by the builder and its
 * Post, and the link comes last because it needs the new number.
 */
#include "sales/pcAlbaranVentaCompra.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/pcDocumentosAlbaranCompra.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/puCrearDocumentosVentas.h"

namespace sales {

const QString kMarcaAlbaranCompra = QStringLiteral("#AC#");

namespace {

TField* AvcCampo(const TkxDataComponent* dc, const char* nombre) { return dc->FieldByName(QString::fromLatin1(nombre)); }

QString AvcEscribir(TkxConnection& connection, const TAlbaranVentaCompra& d)
{
    // Owns the components of this run and frees them on return or on an exception. It is declared
    // before the builder, so the builder, destroyed first, never outlives its owner.
    QObject dueno;
    auto* compra = CreateDataComponent<purchases::TdcAlbaranesComprasCab>(&dueno, &connection);
    auto* compraLin = CreateDataComponent<purchases::TdcAlbaranesComprasLin>(&dueno, &connection);
    compra->SelectByPKOrRaise(Variant(d.AlbaranCompra));
    TpuAlbaranVenta albaranes(&dueno, &connection);
    // The sales rules price the product lines.
    albaranes.CalcularPrecios = true;
    // The customer's warnings were asked before the transaction.
    TdcAlbaranesVentasCab* cab = albaranes.NuevoAlbaran(d.Serie, d.Cliente, false, d.Fecha);
    // Replaces what the builder put in these fields with the purchase note's values, before the
    // header is posted and before any line is calculated from it.
    for (const char* nombre : {"Centro", "GrupoContable", "Moneda", "Cotizacion", "MonedaDecimales"})
        AvcCampo(cab, nombre)->SetValue(AvcCampo(compra, nombre)->Value());
    AvcCampo(cab, "Almacen")->SetAsString(d.Almacen);
    AvcCampo(cab, "LibreClave2")->SetAsString(kMarcaAlbaranCompra);
    AvcCampo(cab, "LibreTexto2")->SetAsString(d.AlbaranCompra);
    const QString numero = AvcCampo(cab, "Numero")->AsString();
    cab->Post();

    compraLin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VarArrayOf({Variant(d.AlbaranCompra)}),
                           VarArrayOf({Variant(QStringLiteral("="))}));
    for (compraLin->First(); !compraLin->Eof(); compraLin->Next()) {
        // Both read the purchase line current at the time of the call, so they follow the loop.
        const auto texto = [&](const char* nombre) { return AvcCampo(compraLin, nombre)->AsString(); };
        const auto importe = [&](const char* nombre) { return AvcCampo(compraLin, nombre)->AsCurrency(); };
        TdcAlbaranesVentasLin* lin =
            albaranes.AddLinea(texto("Producto"), texto("Atributo1"), texto("Atributo2"), texto("Atributo3"), texto("Descripcion"),
                               texto("Almacen"), importe("Cantidad"), importe("CantAFacturar"), importe("Unidades"), Money(), Money(),
                               Money(), Money(), QString());
        AvcCampo(lin, "GrupoContable")->SetValue(AvcCampo(compraLin, "GrupoContable")->Value());
        // A line bought in a unit of measure (its quantity counted in that
        // unit) goes on as the same units, its quantities counted in the
        // sales line's own unit.
        const Money factorCompra = importe("CantPorUnidadMedida");
        // Example: 5 boxes of 12 bought are Cantidad 5, Unidades 60. If the sales line counts in
        // packs of 6, Cantidad becomes 60 / 6 = 10, and a CantAFacturar of 5 becomes 5 * 12 / 6 =
        // 10. Without a sales unit both are 60.
        if (!texto("UnidadMedida").trimmed().isEmpty() && !factorCompra.IsZero()) {
            const Money factorVenta = AvcCampo(lin, "UnidadMedida")->AsString().trimmed().isEmpty()
                                          ? Money()
                                          : AvcCampo(lin, "CantPorUnidadMedida")->AsCurrency();
            // A zero factor stands for no sales unit, which also keeps the division from being
            // made by zero.
            const auto enVenta = [&](Money unidades) { return factorVenta.IsZero() ? unidades : unidades / factorVenta; };
            AvcCampo(lin, "Cantidad")->SetAsCurrency(enVenta(importe("Unidades")));
            AvcCampo(lin, "CantAFacturar")->SetAsCurrency(enVenta(importe("CantAFacturar") * factorCompra));
        }
        const Money precioCompra = importe("PrecioCompra");
        // Only a line without product and with a price above zero takes the purchase price;
        // product lines keep the one from the sales rules.
        if (texto("Producto").isEmpty() && precioCompra > Money()) lin->SetPrecioVenta(cab, precioCompra);
        // After the quantities and the price have been changed above, so that the amounts posted
        // agree with them.
        lin->CalcularImportes(cab);
        lin->Post();
        // An exception thrown from here leaves through the transaction and undoes the note written
        // so far.
        if (d.DespuesDeLinea) d.DespuesDeLinea(AvcCampo(lin, "Linea")->AsInteger());
    }
    purchases::VincularAlbaranCompra(&connection, d.AlbaranCompra, CurrentCompany(), purchases::kDestinoVenta, numero);
    return numero;
}

} // namespace

QString CrearAlbaranVentaCompra(TkxConnection& connection, const TAlbaranVentaCompra& datos)
{
    // The customer's warning, which a transaction would not ask, first: a
    // declined one stops before anything is written. A blocked or retired
    // customer is the builder's refusal.
    {
        // In a block of its own so that the customer's component is gone before the transaction
        // starts. A customer not found is passed over without a question here, as a blocked or
        // retired one is.
        QObject dueno;
        auto* clientes = CreateDataComponent<TdcClientes>(&dueno, &connection);
        if (clientes->SelectByPK(Variant(datos.Cliente)) && AvcCampo(clientes, "Bloqueado")->AsInteger() != 1 &&
            AvcCampo(clientes, "Estatus")->AsInteger() != 1)
            clientes->ConfirmClienteWarnings();
    }
    QString numero;
    RunInTransaction(connection, [&] { numero = AvcEscribir(connection, datos); });
    return numero;
}

} // namespace sales
