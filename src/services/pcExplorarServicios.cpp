/*
 * Supplies the customer explorer with its service rows and opens the window behind each one. Sumar
 * runs grouped queries for the workshop, CRM and rentals, turns each group's state into a row
 * number and hands count, amount and latest date to the shared TConsultaExplorador. Abrir goes the
 * other way, from row number to a window module plus field filters. The row numbers tie the two
 * together: a state moved to another row in the totals needs the same move in the filters.
 */
#include "services/pcExplorarServicios.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxMoney.h"
#include "sales/pcExplorarClientes.h"

namespace services {

namespace {

using sales::TAperturaExplorador;
using sales::TConsultaExplorador;
using sales::TFiltrosExplorador;
using T = TFieldType;

int Tipo(T t) { return static_cast<int>(t); }

// The readers below turn a null column into an empty value, so callers can pass the result
// straight to Sumar. An amount can be null when a document has no lines to sum.
Money ImporteDe(const TkxQuery& q, int column)
{
    return q.Fields()[column]->IsNull() ? Money() : q.Fields()[column]->AsCurrency();
}

QDateTime FechaDe(const TkxQuery& q, int column)
{
    return q.Fields()[column]->IsNull() ? QDateTime() : q.Fields()[column]->AsDateTime();
}

qint64 RegistrosDe(const TkxQuery& q, int column)
{
    return q.Fields()[column]->IsNull() ? 0 : q.Fields()[column]->Value().ToInt64();
}

// Unqualified, so it suits queries over one table or view; the joined queries write their own
// WHERE because Empresa exists on both sides.
const QStringList kDesdeEmpresa{QStringLiteral("WHERE Empresa = :PAM_EMPRESA")};

// Workshop: class 0 appointment, 1 quote, 2 work order; state 0 open.
int FilaTaller(int clase, int estado)
{
    // Returning 0 means the explorer has no row for the group and the callers skip it. A quote
    // (class 1) in state 2 gives 0, while a work order in state 2 gives 94.
    if (clase == 0 && estado == 0) return 91;
    if (clase == 1 && estado == 0) return 92;
    if (clase == 2) return estado == 0 ? 93 : 94;
    return 0;
}

void SumarTaller(TConsultaExplorador& c)
{
    const QString cab = QStringLiteral("OTOrdenCab");
    // Counts and dates come from the headers alone: joined to the lines, an order with three lines
    // would be counted three times. The type list must follow the order of the SELECT, as the
    // columns are read by position.
    TkxQuery& q = c.Abrir(QStringList{QStringLiteral("SELECT Clase, Estado, COUNT(*), Max(Fecha)"),
                                      QStringLiteral("FROM  OTOrdenCab")} +
                              kDesdeEmpresa + c.Lineas(cab, QStringLiteral("OTOrdenCab.Numero"), QString(), QStringLiteral("VenCliente")) +
                              QStringList{QStringLiteral("GROUP BY Clase, Estado")},
                          {Tipo(T::Integer), Tipo(T::Integer), Tipo(T::Largeint), Tipo(T::DateTime)});
    for (q.First(); !q.Eof(); q.Next())
        if (const int k = FilaTaller(q.Fields()[0]->AsInteger(), q.Fields()[1]->AsInteger()))
            c.Sumar(k, RegistrosDe(q, 2), Money(), FechaDe(q, 3));
    TkxQuery* a = nullptr;
    // The view is already totalled by customer, class and state and has no document number, so it
    // serves only when no document is asked for. Otherwise the amounts are summed from the lines.
    if (!c.ConDocumento()) {
        a = &c.Abrir(QStringList{QStringLiteral("SELECT Clase, Estado, Importe"), QStringLiteral("FROM  VistaOT_Clientes")} +
                         kDesdeEmpresa + c.Lineas(QStringLiteral("VistaOT_Clientes"), QString(), QString(), QStringLiteral("VenCliente")),
                     {Tipo(T::Integer), Tipo(T::Integer), Tipo(T::BCD)});
    } else {
        // The LEFT JOIN keeps headers without lines. Clase belongs in the join because quote 15
        // and work order 15 can both exist, and their lines would mix without it.
        a = &c.Abrir(QStringList{QStringLiteral("SELECT OTOrdenCab.Clase, OTOrdenCab.Estado, ") + c.Suma(QStringLiteral("OTOrdenLin.Importe")),
                                 QStringLiteral("FROM  OTOrdenCab"),
                                 QStringLiteral("LEFT JOIN OTOrdenLin ON (OTOrdenCab.Empresa = OTOrdenLin.Empresa AND "
                                                "OTOrdenCab.Numero = OTOrdenLin.Numero AND OTOrdenCab.Clase = OTOrdenLin.Clase)"),
                                 QStringLiteral("WHERE OTOrdenCab.Empresa = :PAM_EMPRESA")} +
                         c.Lineas(cab, QStringLiteral("OTOrdenCab.Numero"), QString(), QStringLiteral("OTOrdenCab.VenCliente")) +
                         QStringList{QStringLiteral("GROUP BY OTOrdenCab.Clase, OTOrdenCab.Estado")},
                     {Tipo(T::Integer), Tipo(T::Integer), Tipo(T::BCD)});
    }
    // Count 0 and an empty date go with the amounts, since the first pass has already delivered
    // both. Several records may fall on one row: work orders in states 1 and 2 both arrive as
    // calls for 94.
    for (a->First(); !a->Eof(); a->Next())
        if (const int k = FilaTaller(a->Fields()[0]->AsInteger(), a->Fields()[1]->AsInteger()))
            c.Sumar(k, 0, ImporteDe(*a, 2), QDateTime());
}

// Activities carry no amount, so one query is enough. State 0 goes to row 81 and any other to 82,
// which may therefore receive several groups.
void SumarCRM(TConsultaExplorador& c)
{
    TkxQuery& q = c.Abrir(QStringList{QStringLiteral("SELECT Estado, COUNT(*), Max(FechaInicio)"),
                                      QStringLiteral("FROM  CRMActividades")} +
                              kDesdeEmpresa +
                              c.Lineas(QStringLiteral("CRMActividades"), QStringLiteral("VinculoDocumento"),
                                       QStringLiteral("Proyecto"), QStringLiteral("Cliente")) +
                              QStringList{QStringLiteral("GROUP BY Estado")},
                          {Tipo(T::Integer), Tipo(T::Largeint), Tipo(T::DateTime)});
    for (q.First(); !q.Eof(); q.Next())
        c.Sumar(q.Fields()[0]->AsInteger() == 0 ? 81 : 82, RegistrosDe(q, 1), Money(), FechaDe(q, 2));
}

// Contracts (Estado above 1 finished: 103, else 102) or quotes (only
// Estado 0, pending: 101).
void SumarAlquiler(TConsultaExplorador& c, const QString& cab, const QString& lin, const QString& vista, bool contratos)
{
    // Contracts in states 0 and 1 go to 102 and from 2 on to 103. Quotes past state 0 return 0 and
    // are left out of both passes.
    const auto fila = [contratos](int estado) -> int {
        if (contratos) return estado > 1 ? 103 : 102;
        return estado == 0 ? 101 : 0;
    };
    TkxQuery& q = c.Abrir(QStringList{QStringLiteral("SELECT Estado, COUNT(*), Max(Fecha)"), QStringLiteral("FROM  ") + cab} +
                              kDesdeEmpresa +
                              c.Lineas(cab, cab + QStringLiteral(".Numero"), cab + QStringLiteral(".Proyecto"),
                                       QStringLiteral("VenCliente")) +
                              QStringList{QStringLiteral("GROUP BY Estado")},
                          {Tipo(T::Integer), Tipo(T::Largeint), Tipo(T::DateTime)});
    for (q.First(); !q.Eof(); q.Next())
        if (const int k = fila(q.Fields()[0]->AsInteger())) c.Sumar(k, RegistrosDe(q, 1), Money(), FechaDe(q, 2));
    TkxQuery* a = nullptr;
    // The rental views hold neither number nor project, so either filter forces the sum over the
    // lines.
    if (!c.ConDocumento() && !c.ConProyecto()) {
        a = &c.Abrir(QStringList{QStringLiteral("SELECT Estado, Importe"), QStringLiteral("FROM  ") + vista} + kDesdeEmpresa +
                         c.Lineas(vista, QString(), QString(), QStringLiteral("Vencliente")),
                     {Tipo(T::Integer), Tipo(T::BCD)});
    } else {
        // The same product as in the view, so both branches value a line alike: price 10, 3 units
        // to invoice and rate 1.5 give 45.
        a = &c.Abrir(QStringList{QStringLiteral("SELECT %1.Estado, ").arg(cab) +
                                     c.Suma(QStringLiteral("%2.Precio * %2.CantAFacturar * %1.Cotizacion").arg(cab, lin)),
                                 QStringLiteral("FROM  ") + cab,
                                 QStringLiteral("LEFT JOIN %2 ON (%1.Empresa = %2.Empresa AND %1.Numero = %2.Numero)").arg(cab, lin),
                                 QStringLiteral("WHERE %1.Empresa = :PAM_EMPRESA").arg(cab)} +
                         c.Lineas(cab, cab + QStringLiteral(".Numero"), cab + QStringLiteral(".Proyecto"),
                                  cab + QStringLiteral(".VenCliente")) +
                         QStringList{QStringLiteral("GROUP BY %1.Estado").arg(cab)},
                     {Tipo(T::Integer), Tipo(T::BCD)});
    }
    for (a->First(); !a->Eof(); a->Next())
        if (const int k = fila(a->Fields()[0]->AsInteger())) c.Sumar(k, 0, ImporteDe(*a, 1), QDateTime());
}

void Sumar(TConsultaExplorador& c)
{
    // With a project in the filter only the rentals are totalled; the workshop header has no
    // project column to filter on.
    if (!c.ConProyecto()) {
        SumarTaller(c);
        SumarCRM(c);
    }
    SumarAlquiler(c, QStringLiteral("ALContratosCab"), QStringLiteral("ALContratosLin"),
                  QStringLiteral("VistaALContratosClientes"), true);
    SumarAlquiler(c, QStringLiteral("ALPresupuestosCab"), QStringLiteral("ALPresupuestosLin"),
                  QStringLiteral("VistaALPresupuestosClientes"), false);
}

bool Abrir(int codigo, const TFiltrosExplorador& f, TAperturaExplorador& a)
{
    // An empty expression adds no filter, so the window opens unrestricted on that field instead
    // of searching for blanks.
    const auto add = [&a](const char* tabla, const char* campo, const QString& expresion) {
        if (!expresion.isEmpty()) a.Filtros.append({QString::fromLatin1(tabla), QString::fromLatin1(campo), expresion});
    };
    switch (codigo) {
    case 81:
    case 82:
        a.Modulo = QStringLiteral("TqzCRM004");
        add("CRMActividades", "Cliente", f.Cliente);
        add("CRMActividades", "VinculoDocumento", f.Documento);
        add("CRMActividades", "Proyecto", f.Proyecto);
        add("CRMActividades", "Estado", codigo == 81 ? QStringLiteral("Pendiente") : QStringLiteral("Finalizada"));
        return true;
    case 91:
    case 92:
    case 93:
    case 94: {
        // Both arrays are indexed by codigo - 91 and must keep the order of the rows. Rows 93 and
        // 94 open the same module and differ only in the state filter.
        static const char* const modulos[] = {"TqzOT006", "TqzOT016", "TqzOT001", "TqzOT001"};
        static const char* const estados[] = {"Pendiente", "Edición", "Abierta", ">=Cerrada"};
        a.Modulo = QString::fromLatin1(modulos[codigo - 91]);
        add("OTOrdenCab", "Vencliente", f.Cliente);
        add("OTOrdenCab", "Numero", f.Documento);
        add("OTOrdenCab", "Estado", QString::fromUtf8(estados[codigo - 91]));
        return true;
    }
    case 101:
        a.Modulo = QStringLiteral("TqzAL202");
        add("ALPresupuestosCab", "Vencliente", f.Cliente);
        add("ALPresupuestosCab", "Numero", f.Documento);
        add("ALPresupuestosCab", "Estado", QString::fromUtf8("Edición"));
        add("ALPresupuestosCab", "Proyecto", f.Proyecto);
        return true;
    case 102:
    case 103:
        a.Modulo = QStringLiteral("TqzAL302");
        add("ALContratosCab", "Vencliente", f.Cliente);
        add("ALContratosCab", "Numero", f.Documento);
        add("ALContratosCab", "Proyecto", f.Proyecto);
        // Row 102 gathers more than one state, hence a "<=" expression and not a single value.
        add("ALContratosCab", "Estado", codigo == 102 ? QStringLiteral("<=Vigente") : QStringLiteral("Finalizado"));
        return true;
    // An unknown code leaves the opening data untouched and returns false.
    default: return false;
    }
}

} // namespace

// Sales receives the two functions as a pair, so its explorer needs no dependency on this library.
void RegisterExploradorServicios() { sales::RegisterSumarioExplorador({&Sumar, &Abrir}); }

} // namespace services
