/*
 * Declares the purchase views that add up delivery notes and documents, by document and tax rate
 * or by supplier and state. The declarations are built once, on the first call to PurchasesViews,
 * and shared from then on. RegisterVistasCompras separately registers the two per-document totals
 * as kept views, naming them by the same strings, so a renamed view has to change in both places.
 */
#include "purchases/pcVistasCompras.h"

#include "framework/data/kxKeptViews.h"

namespace purchases {

namespace {

QStringList Columnas(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list) out << QString::fromLatin1(n);
    return out;
}

// The sums of money of the expressions, in order.
QString Sumas(std::initializer_list<const char*> list)
{
    // The result takes the place of %1 in a SELECT, so the order of the expressions decides which
    // view column each sum lands in.
    QStringList out;
    for (const char* c : list) out << ViewSumMoney(QString::fromLatin1(c));
    return out.join(QStringLiteral(", "));
}

QList<TkxViewDecl> ConstruirVistas()
{
    QList<TkxViewDecl> views;

    TkxViewDecl albaranesTotales;
    albaranesTotales.Name = QStringLiteral("VistaAlbaranesComprasTotales");
    // Names match the SELECT by position: the three sums fill Importe, Suplidos and ImporteConIVA,
    // and the count fills NumMovi. Here ImporteSuplidos appears as Suplidos, unlike in the other
    // views.
    albaranesTotales.Columns = Columnas({"Empresa", "Numero", "IVA", "RE", "Importe", "Suplidos", "ImporteConIVA", "NumMovi"});
    albaranesTotales.Select = QStringLiteral("SELECT Empresa, Numero, IVA, RE, %1, Count(*) FROM AlbaranesComprasLin "
                                             "GROUP BY Empresa, Numero, IVA, RE")
                                  .arg(Sumas({"Importe", "ImporteSuplidos", "ImporteConIVA"}));
    views << albaranesTotales;

    TkxViewDecl documentosTotales;
    documentosTotales.Name = QStringLiteral("VistaDocumentosComprasTotales");
    documentosTotales.Columns =
        Columnas({"Empresa", "TipoDoc", "Numero", "IVA", "RE", "Importe", "ImporteSuplidos", "ImporteConIVA", "NumMovi"});
    documentosTotales.Select = QStringLiteral("SELECT Empresa, TipoDoc, Numero, IVA, RE, %1, Count(*) FROM DocumentosComprasLin "
                                              "GROUP BY Empresa, TipoDoc, Numero, IVA, RE")
                                   .arg(Sumas({"Importe", "ImporteSuplidos", "ImporteConIVA"}));
    views << documentosTotales;

    TkxViewDecl albaranesProveedores;
    albaranesProveedores.Name = QStringLiteral("VistaAlbaranesComprasProveedores");
    albaranesProveedores.Columns =
        Columnas({"Empresa", "ComProveedor", "Estado", "Importe", "ImporteSuplidos", "ImporteConIVA", "NumMovi"});
    // Each line is multiplied by its note's Cotizacion inside the sum, since notes of one supplier
    // may have different rates: 100 at 1.1 and 50 at 1 add up to 160. The count is of lines, not
    // notes, and a note without lines does not appear.
    albaranesProveedores.Select =
        QStringLiteral("SELECT C.Empresa, C.ComProveedor, C.Estado, %1, Count(*) "
                       "FROM AlbaranesComprasLin L JOIN AlbaranesComprasCab C ON (C.Empresa = L.Empresa AND C.Numero = L.Numero) "
                       "GROUP BY C.Empresa, C.ComProveedor, C.Estado")
            .arg(Sumas({"L.Importe*C.Cotizacion", "L.ImporteSuplidos*C.Cotizacion", "L.ImporteConIVA*C.Cotizacion"}));
    views << albaranesProveedores;

    TkxViewDecl documentosProveedores;
    documentosProveedores.Name = QStringLiteral("VistaDocumentosComprasProveedores");
    documentosProveedores.Columns =
        Columnas({"Empresa", "ComProveedor", "TipoDoc", "Estado", "Importe", "ImporteSuplidos", "ImporteConIVA", "NumMovi"});
    // The join needs TipoDoc too, or lines would also match documents of another type with the
    // same number.
    documentosProveedores.Select =
        QStringLiteral("SELECT C.Empresa, C.ComProveedor, C.TipoDoc, C.Estado, %1, Count(*) "
                       "FROM DocumentosComprasLin L JOIN DocumentosComprasCab C "
                       "ON (C.Empresa = L.Empresa AND C.TipoDoc = L.TipoDoc AND C.Numero = L.Numero) "
                       "GROUP BY C.Empresa, C.ComProveedor, C.TipoDoc, C.Estado")
            .arg(Sumas({"L.Importe*C.Cotizacion", "L.ImporteSuplidos*C.Cotizacion", "L.ImporteConIVA*C.Cotizacion"}));
    views << documentosProveedores;
    return views;
}

} // namespace

const QList<TkxViewDecl>& PurchasesViews()
{
    // Built on first use and kept until the program ends, so the reference returned stays valid.
    static const QList<TkxViewDecl> views = ConstruirVistas();
    return views;
}

void RegisterVistasCompras()
{
    // What both totals read of a line besides its document: a receipt that
    // writes an order line's quantities leaves them alone.
    const QStringList leidas = Columnas({"IVA", "RE", "Importe", "ImporteSuplidos", "ImporteConIVA"});
    // The key names the note, not a single view row: the view also groups by IVA and RE, so a note
    // with two tax rates has two rows. A column newly read by either total has to be added to
    // leidas as well.
    RegisterKeptView(QStringLiteral("VistaAlbaranesComprasTotales"), QStringLiteral("AlbaranesComprasLin"),
                     {QStringLiteral("Empresa"), QStringLiteral("Numero")}, leidas);
    RegisterKeptView(QStringLiteral("VistaDocumentosComprasTotales"), QStringLiteral("DocumentosComprasLin"),
                     {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, leidas);
}

} // namespace purchases
