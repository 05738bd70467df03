/*
 * Declares four sales views as data, each with a name, its column names and its select. Build puts
 * them together from two small helpers, and SalesViews hands out the one list. Two views total
 * each document by tax rates from the lines alone; the other two join the header to total by
 * customer and state.
 */
#include "sales/pcVistasVentas.h"

namespace sales {

namespace {

QList<TkxViewDecl> Build()
{
    const auto names = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* n : list) out << QString::fromLatin1(n);
        return out;
    };
    // The sums of money of the columns, in order.
    const auto sumas = [](std::initializer_list<const char*> list) {
        QStringList out;
        // The joined sums fill the single %1 of a select, so their order here is their order in
        // the view.
        for (const char* c : list) out << ViewSumMoney(QString::fromLatin1(c));
        return out.join(QStringLiteral(", "));
    };
    QList<TkxViewDecl> views;

    TkxViewDecl albaranesTotales;
    albaranesTotales.Name = QStringLiteral("VistaAlbaranesVentasTotales");
    // The select has no aliases, so these names must stand in the order of its expressions. Here
    // that is four grouping columns, four sums and the count, nine in all; Suplidos is the sum of
    // ImporteSuplidos and NumMovi is the count.
    albaranesTotales.Columns = names({"Empresa", "Numero", "IVA", "RE", "Importe", "Suplidos", "ImporteConIVA", "Coste", "NumMovi"});
    albaranesTotales.Select = QStringLiteral("SELECT Empresa, Numero, IVA, RE, %1, Count(*) FROM AlbaranesVentasLin "
                                             "GROUP BY Empresa, Numero, IVA, RE")
                                  .arg(sumas({"Importe", "ImporteSuplidos", "ImporteConIVA", "ImporteCoste"}));
    views << albaranesTotales;

    TkxViewDecl albaranesClientes;
    albaranesClientes.Name = QStringLiteral("VistaAlbaranesVentasClientes");
    albaranesClientes.Columns =
        names({"Empresa", "VenCliente", "Estado", "Importe", "ImporteSuplidos", "ImporteConIVA", "Coste", "NumMovi"});
    // Each amount is multiplied by its own header's Cotizacion before it is summed, as one
    // customer's notes may differ in it: 100 at 1.10 and 50 at 1 give 160. ImporteCoste is summed
    // without it.
    albaranesClientes.Select = QStringLiteral(
        "SELECT C.Empresa, C.VenCliente, C.Estado, %1, Count(*) "
        "FROM AlbaranesVentasLin L JOIN AlbaranesVentasCab C ON (C.Empresa = L.Empresa AND C.Numero = L.Numero) "
        "GROUP BY C.Empresa, C.VenCliente, C.Estado")
                                   .arg(sumas({"L.Importe*C.Cotizacion", "L.ImporteSuplidos*C.Cotizacion",
                                               "L.ImporteConIVA*C.Cotizacion", "L.ImporteCoste"}));
    views << albaranesClientes;

    TkxViewDecl documentosTotales;
    documentosTotales.Name = QStringLiteral("VistaDocumentosVentasTotales");
    documentosTotales.Columns =
        names({"Empresa", "TipoDoc", "Numero", "IVA", "RE", "Importe", "Suplidos", "ImporteConIVA", "Coste", "NumMovi"});
    // TipoDoc is part of the grouping, so documents of different types that share a number keep
    // separate totals.
    documentosTotales.Select = QStringLiteral("SELECT Empresa, TipoDoc, Numero, IVA, RE, %1, Count(*) FROM DocumentosVentasLin "
                                              "GROUP BY Empresa, TipoDoc, Numero, IVA, RE")
                                   .arg(sumas({"Importe", "ImporteSuplidos", "ImporteConIVA", "ImporteCoste"}));
    views << documentosTotales;

    TkxViewDecl documentosClientes;
    documentosClientes.Name = QStringLiteral("VistaDocumentosVentasClientes");
    documentosClientes.Columns = names(
        {"Empresa", "VenCliente", "TipoDoc", "Estado", "Importe", "ImporteSuplidos", "ImporteConIVA", "Coste", "NumMovi"});
    // The join needs TipoDoc as well: without it a line would also match headers of other types
    // with its number and be counted more than once.
    documentosClientes.Select = QStringLiteral(
        "SELECT C.Empresa, C.VenCliente, C.TipoDoc, C.Estado, %1, Count(*) "
        "FROM DocumentosVentasLin L JOIN DocumentosVentasCab C "
        "ON (C.Empresa = L.Empresa AND C.TipoDoc = L.TipoDoc AND C.Numero = L.Numero) "
        "GROUP BY C.Empresa, C.VenCliente, C.TipoDoc, C.Estado")
                                    .arg(sumas({"L.Importe*C.Cotizacion", "L.ImporteSuplidos*C.Cotizacion",
                                                "L.ImporteConIVA*C.Cotizacion", "L.ImporteCoste"}));
    views << documentosClientes;
    return views;
}

} // namespace

const QList<TkxViewDecl>& SalesViews()
{
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid.
    static const QList<TkxViewDecl> views = Build();
    return views;
}

} // namespace sales
