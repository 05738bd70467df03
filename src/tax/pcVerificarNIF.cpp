/*
 * Puts an identifier and a name to the tax library and, as a separate step, rewrites the fiscal
 * name stored for that identifier. The check only hands back its answer; the caller decides
 * whether to go on and passes the name to store. The tables to rewrite are described by
 * TNombreFiscalNIF records from two lists, the registered one and the fixed one kept here, merged
 * and sorted when the replacement runs. Each table is then selected by NIF, narrowed by its
 * optional Condicion and Fila, and updated through its own data component, with one transaction
 * around them all.
 */
#include "tax/pcVerificarNIF.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVFacturas.h"
#include "accounting/qmZEV.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "tax/siiComunicacion.h"
#include "tax/siiLibreria.h"

#include <QDate>

#include <algorithm>
#include <memory>
#include <vector>

namespace tax {

namespace {

// The longest text the library takes.
constexpr int kMaximoTextoSII = 255;

std::vector<TNombreFiscalNIF>& TablasNombreFiscal()
{
    // Built at the first call, so a registration made while the program's other statics are still
    // being set up already finds a list to add to.
    static std::vector<TNombreFiscalNIF> tablas;
    return tablas;
}

// The chart of accounts and the VAT books, which tax reaches itself.
const std::vector<TNombreFiscalNIF>& TablasPropias()
{
    static const std::vector<TNombreFiscalNIF> tablas{
        {30, QStringLiteral("Plan Contable"), QStringLiteral("Titulo"),
         [](QObject* owner, TkxConnection* connection) -> TkxDataComponent* {
             return CreateDataComponent<accounting::TdcZEVCuentas>(owner, connection);
         },
         {},
         {}},
        // Invoices already in the SII (state 3) or that need not go (4) keep
        // their name, and so do those of closed years.
        {40, QStringLiteral("Libro de Facturas"), QStringLiteral("Nombre"),
         [](QObject* owner, TkxConnection* connection) -> TkxDataComponent* {
             return CreateDataComponent<accounting::TdcZEVFacturasCab>(owner, connection);
         },
         [](TkxConnection* connection, QStringList& campos, VariantList& operadores, VariantList& valores) {
             const int primero = accounting::TNURBuscarPrimerEjercicioActivo(nullptr, connection).Buscar();
             // From 1 January: after the last instant of the year before, which
             // holds for a date kept with or without its time. No open year:
             // no date is in one.
             campos << QStringLiteral("Fecha");
             operadores << Variant(QStringLiteral(">"));
             // With 2023 as the first open year the condition is Fecha > 31-12-2022 23:59:59.999:
             // an invoice of 01-01-2023 at 00:00 passes, one of 31-12-2022 at any hour does not.
             valores << Variant(primero > 0 ? QDateTime(QDate(primero - 1, 12, 31), QTime(23, 59, 59, 999))
                                            : QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
         },
         // A null state reads as "to register" (0).
         [](const TkxDataComponent& fila) {
             return fila.FieldByName(QStringLiteral("SII_Estado"))->AsInteger() <
                    static_cast<int>(accounting::TEstadoSII::Registrado);
         }},
    };
    return tablas;
}

// The rows of one table with the identifier take the name; how many.
int ActualizarTabla(TkxConnection* connection, const TNombreFiscalNIF& tabla, const QString& nif, const QString& nombre)
{
    // Created without an owner, so the unique_ptr alone frees it, also when a Post throws.
    std::unique_ptr<TkxDataComponent> dc(tabla.Componente(nullptr, connection));
    // One column changes: the record's other checks are not this change's.
    dc->SkipValidation = true;
    // Three parallel lists: position i of each makes up one condition. A Condicion must therefore
    // append to all three, and only append, since NIF holds the first place.
    QStringList campos{QStringLiteral("NIF")};
    VariantList operadores{Variant(QStringLiteral("="))};
    VariantList valores{Variant(nif)};
    if (tabla.Condicion) tabla.Condicion(connection, campos, operadores, valores);
    if (!dc->SelectWhereForCompany(CurrentCompany(), campos, 0, QString(), Variant(valores), Variant(operadores)))
        return 0;
    int filas = 0;
    TDataSet* ds = dc->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (tabla.Fila && !tabla.Fila(*dc)) continue;
        dc->Edit();
        dc->FieldByName(tabla.Columna)->SetAsString(nombre);
        dc->Post();
        // A row that already held this name is written and counted too, so the report line means
        // that rows matched, not that their text changed.
        ++filas;
    }
    return filas;
}

} // namespace

void ComprobarTipoNIFVerificable(int tipoNIF)
{
    if (tipoNIF > 2)
        throw EStop(QStringLiteral("Solo es posible verificar un NIF del estado Español o un NIF Intracomunitario"));
}

// Any kind but 2 gives 0, a refused kind such as 3 included, so ComprobarTipoNIFVerificable has to
// come first.
int TipoIDVerificacionNIF(int tipoNIF) { return tipoNIF == 2 ? 1 : 0; }

TVerificacionNIF VerificarNIFAgencia(TkxConnection* connection, int tipoID, const QString& nif, const QString& nombre,
                                     const QString& rotuloNIF)
{
    // Trimmed before the test, so an identifier made of blanks is refused as empty.
    const QString identificador = nif.trimmed();
    if (identificador.isEmpty()) throw EStop(rotuloNIF + QStringLiteral(" No puede quedarse sin rellenar."));
    // The holder, its certificate and the right to read its password.
    TqzZEVBaseComunicacionSII titular(connection);
    // Has to run before the library call, whose arguments read the holder's identifier,
    // certificate file and password from this object.
    titular.LoadDatosTitular();
    const QString nombrePlano = PlainVowelsText(nombre);
    const auto corto = [](const QString& texto) { return texto.left(kMaximoTextoSII); };
    TVerificacionNIF r;
    QString nombreAgencia;
    // The lambda turns the library's yes or no into the int that LlamarLibreria hands back, and
    // the call fills nombreAgencia through the captured reference.
    const bool identificado = titular.LlamarLibreria([&]() -> int {
        return (tipoID == 1 ? CallValidarNIF_IVA : CallValidarNIF)(
                   corto(identificador), corto(nombrePlano), corto(titular.TitularNIF()),
                   corto(titular.FicheroCertificado()), corto(titular.ContrasenyaCertificado()), nombreAgencia)
                   ? 1
                   : 0;
    }) != 0;
    // Not identified: the result keeps its defaults, NoIdentificado and an empty name.
    if (!identificado) return r;
    r.NombreAgencia = nombreAgencia;
    // Compared with the plain form that was sent, not with the name as typed: "PÉREZ" goes out as
    // "PEREZ", and an answer of "Perez" counts as Identificado.
    r.Resultado = nombreAgencia.compare(nombrePlano, Qt::CaseInsensitive) == 0 ? TResultadoVerificacionNIF::Identificado
                                                                              : TResultadoVerificacionNIF::OtroNombre;
    return r;
}

void RegisterNombreFiscalNIF(const TNombreFiscalNIF& tabla)
{
    std::vector<TNombreFiscalNIF>& tablas = TablasNombreFiscal();
    // Texto is the key of the list: registering the same text again changes nothing, and the first
    // record stays even if the other fields differ.
    const auto igual = [&](const TNombreFiscalNIF& t) { return t.Texto == tabla.Texto; };
    if (std::any_of(tablas.begin(), tablas.end(), igual)) return;
    tablas.push_back(tabla);
}

QString ActualizarNombreFiscalNIF(TkxConnection* connection, const QString& nif, const QString& nombre)
{
    if (!TienePermisoSII()) throw EStop(kxNoPermissionMessage);
    // A copy, so that adding the fixed tables below does not make the registered list grow with
    // each call.
    std::vector<TNombreFiscalNIF> tablas = TablasNombreFiscal();
    tablas.insert(tablas.end(), TablasPropias().begin(), TablasPropias().end());
    // Stable, so with the same Orden registered tables come before the fixed ones, and in the
    // order in which they were registered. This is also the order of the report lines.
    std::stable_sort(tablas.begin(), tablas.end(),
                     [](const TNombreFiscalNIF& a, const TNombreFiscalNIF& b) { return a.Orden < b.Orden; });
    QString lineas;
    // A failure in one table leaves by exception, so the lines gathered for earlier tables are not
    // returned as if they had been kept.
    RunInTransaction(*connection, [&] {
        for (const TNombreFiscalNIF& tabla : tablas)
            if (ActualizarTabla(connection, tabla, nif, nombre) > 0)
                lineas += QStringLiteral("· Actualizado en ") + tabla.Texto + QStringLiteral("\r\n");
    });
    return lineas;
}

} // namespace tax
