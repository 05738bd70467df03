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
    QList<TkxViewDecl> views;

    TkxViewDecl albaranesTotales;
    albaranesTotales.Name = QStringLiteral("VistaAlbaranesVentasTotales");
    albaranesTotales.Columns = names({"Empresa", "Numero", "IVA", "RE", "Importe", "Suplidos", "ImporteConIVA", "Coste", "NumMovi"});
    albaranesTotales.Select = QStringLiteral(
        "SELECT Empresa, Numero, IVA, RE, Sum(Importe), Sum(ImporteSuplidos), Sum(ImporteConIVA), Sum(ImporteCoste), "
        "Count(*) FROM AlbaranesVentasLin GROUP BY Empresa, Numero, IVA, RE");
    views << albaranesTotales;

    TkxViewDecl albaranesClientes;
    albaranesClientes.Name = QStringLiteral("VistaAlbaranesVentasClientes");
    albaranesClientes.Columns =
        names({"Empresa", "VenCliente", "Estado", "Importe", "ImporteSuplidos", "ImporteConIVA", "Coste", "NumMovi"});
    albaranesClientes.Select = QStringLiteral(
        "SELECT C.Empresa, C.VenCliente, C.Estado, Sum(L.Importe*C.Cotizacion), Sum(L.ImporteSuplidos*C.Cotizacion), "
        "Sum(L.ImporteConIVA*C.Cotizacion), Sum(L.ImporteCoste), Count(*) "
        "FROM AlbaranesVentasLin L JOIN AlbaranesVentasCab C ON (C.Empresa = L.Empresa AND C.Numero = L.Numero) "
        "GROUP BY C.Empresa, C.VenCliente, C.Estado");
    views << albaranesClientes;

    TkxViewDecl documentosTotales;
    documentosTotales.Name = QStringLiteral("VistaDocumentosVentasTotales");
    documentosTotales.Columns =
        names({"Empresa", "TipoDoc", "Numero", "IVA", "RE", "Importe", "Suplidos", "ImporteConIVA", "Coste", "NumMovi"});
    documentosTotales.Select = QStringLiteral(
        "SELECT Empresa, TipoDoc, Numero, IVA, RE, Sum(Importe), Sum(ImporteSuplidos), Sum(ImporteConIVA), "
        "Sum(ImporteCoste), Count(*) FROM DocumentosVentasLin GROUP BY Empresa, TipoDoc, Numero, IVA, RE");
    views << documentosTotales;

    TkxViewDecl documentosClientes;
    documentosClientes.Name = QStringLiteral("VistaDocumentosVentasClientes");
    documentosClientes.Columns = names(
        {"Empresa", "VenCliente", "TipoDoc", "Estado", "Importe", "ImporteSuplidos", "ImporteConIVA", "Coste", "NumMovi"});
    documentosClientes.Select = QStringLiteral(
        "SELECT C.Empresa, C.VenCliente, C.TipoDoc, C.Estado, Sum(L.Importe*C.Cotizacion), "
        "Sum(L.ImporteSuplidos*C.Cotizacion), Sum(L.ImporteConIVA*C.Cotizacion), Sum(L.ImporteCoste), Count(*) "
        "FROM DocumentosVentasLin L JOIN DocumentosVentasCab C "
        "ON (C.Empresa = L.Empresa AND C.TipoDoc = L.TipoDoc AND C.Numero = L.Numero) "
        "GROUP BY C.Empresa, C.VenCliente, C.TipoDoc, C.Estado");
    views << documentosClientes;
    return views;
}

} // namespace

const QList<TkxViewDecl>& SalesViews()
{
    static const QList<TkxViewDecl> views = Build();
    return views;
}

} // namespace sales
