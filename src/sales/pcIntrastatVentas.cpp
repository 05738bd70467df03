/*
 * Builds one joined SELECT over delivery-note headers, their lines and their invoices, and turns
 * its rows into Intrastat lines. The period text becomes a condition plus bound values first,
 * since both the statement and its value table depend on them. The function keeps no state between
 * calls. The registration at the end hands its address to the tax module, which can then call it
 * without depending on the sales library.
 */
#include "sales/pcIntrastatVentas.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxSession.h"

namespace sales {

// A blank period means no date condition, so notes of any date are returned.
QList<tax::TLineaIntrastat> LineasIntrastatVentas(TkxConnection& connection, const QString& periodo, bool porFechaAlbaran)
{
    TkxSQLParamList params(QStringLiteral("intrastat"));
    QString condicion;
    if (!periodo.trimmed().isEmpty()) {
        // The parser writes the values into params and returns the text that refers to them, so
        // the two must reach the statement together.
        condicion = DateFilterToSQL(connection.Dialect(), periodo,
                                    porFechaAlbaran ? QStringLiteral("AlbaranesVentasCab") : QStringLiteral("FacturasVentas"),
                                    QStringLiteral("Fecha"), params);
        // Text that yields no condition is refused; otherwise it would pass as a blank period and
        // read every date.
        if (condicion.isEmpty()) throw EStop(QStringLiteral("Período Incorrecto: ") + periodo);
    }
    // The column order here fixes the indexes f[0] to f[15] below, so change both together. With
    // the left joins, a note without lines still gives one row, its line columns null.
    QString sql = QStringLiteral(
        "SELECT AlbaranesVentasCab.Numero, AlbaranesVentasCab.Estado, AlbaranesVentasCab.IntrastatDeclarar, "
        "AlbaranesVentasCab.VenPais, AlbaranesVentasCab.IncotermsCodigo, AlbaranesVentasCab.IntrastatNaturaleza, "
        "AlbaranesVentasCab.IntrastatModoTransporte, AlbaranesVentasCab.IntrastatPuerto, "
        "AlbaranesVentasLin.IntrastatCodigoNC, AlbaranesVentasLin.IntrastatPaisOrigen, AlbaranesVentasLin.Descripcion, "
        "AlbaranesVentasLin.IntrastatRegimenEstadistico, AlbaranesVentasLin.IntrastatMasaNeta, "
        "AlbaranesVentasLin.IntrastatUnidadSuplementaria, AlbaranesVentasLin.IntrastatImporteFacturado, "
        "AlbaranesVentasLin.IntrastatValorEstadistico "
        "FROM AlbaranesVentasCab LEFT JOIN AlbaranesVentasLin ON AlbaranesVentasLin.Empresa = AlbaranesVentasCab.Empresa "
        "AND AlbaranesVentasLin.Numero = AlbaranesVentasCab.Numero "
        "LEFT JOIN FacturasVentas ON FacturasVentas.Empresa = AlbaranesVentasCab.Empresa "
        "AND FacturasVentas.Numero = AlbaranesVentasCab.NumFactura "
        "WHERE AlbaranesVentasCab.Empresa = :PARAM_EMPRESA AND AlbaranesVentasCab.RegimenIVA = 4");
    // The parentheses keep an OR inside the period from escaping the company and regime
    // conditions.
    if (!condicion.isEmpty()) sql += QStringLiteral(" AND (") + condicion + u')';
    sql += QStringLiteral(" ORDER BY AlbaranesVentasCab.Fecha, AlbaranesVentasCab.Numero, AlbaranesVentasLin.Linea");
    QHash<QString, Variant> valores{{QStringLiteral("PARAM_EMPRESA"), Variant(CurrentCompany())}};
    for (const auto& p : params.Items()) {
        QString nombre = p.first;
        // Names are stored without the colon and in capitals, like PARAM_EMPRESA; a parameter :abc
        // is stored as ABC.
        if (nombre.startsWith(u':')) nombre.remove(0, 1);
        valores.insert(nombre.toUpper(), p.second);
    }
    QList<tax::TLineaIntrastat> lineas;
    // Null columns become an empty text or a zero amount, so a note without lines still fills a
    // whole record.
    const auto texto = [](const Variant& v) { return v.IsEmpty() ? QString() : v.ToString().trimmed(); };
    const auto dinero = [](const Variant& v) { return v.IsEmpty() ? Money() : v.ToMoney(); };
    for (const VariantList& f : KxPreparedRows(connection, sql, valores)) {
        tax::TLineaIntrastat l;
        l.Numero = texto(f[0]);
        l.Estado = f[1].IsEmpty() ? 0 : f[1].ToInt();
        l.Declarar = f[2].IsEmpty() ? 0 : f[2].ToInt();
        l.EstadoMiembro = texto(f[3]);
        l.Incoterms = texto(f[4]);
        l.Naturaleza = texto(f[5]);
        l.ModoTransporte = texto(f[6]);
        l.Puerto = texto(f[7]);
        l.CodigoNC = texto(f[8]);
        l.PaisOrigen = texto(f[9]);
        l.Descripcion = texto(f[10]);
        l.RegimenEstadistico = f[11].IsEmpty() ? 0 : f[11].ToInt();
        l.MasaNeta = dinero(f[12]);
        l.UnidadSuplementaria = dinero(f[13]);
        l.ImporteFacturado = dinero(f[14]);
        l.ValorEstadistico = dinero(f[15]);
        lineas << l;
    }
    return lineas;
}

void RegisterIntrastatVentas()
{
    tax::RegisterLectorIntrastat(tax::TFlujoIntrastat::Expedicion, &LineasIntrastatVentas);
}

} // namespace sales
