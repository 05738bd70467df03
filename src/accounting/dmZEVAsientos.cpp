/*
 * Gives journal-entry headers, their lines and the journals their behaviour as data components:
 * the columns offered, the checks and stamps of a save, and the values worked out for display.
 * GetParams names the table and DefineFields decorates its columns; the remaining overrides act on
 * the current record. On a header, the creation values set by OnNewRecord are the ones BeforePost
 * copies into the modification columns at the first save. On a line, Importe and Signo are the
 * source from which both display sides are derived. A line's CuentaError lasts until the line is
 * saved with an account, and CuentasErrorAsientos reports those that remain.
 */
#include "accounting/dmZEVAsientos.h"

#include "accounting/accountingSchema.h"
#include "accounting/dmZEVCampos_p.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSession.h"

#include <QDateTime>
#include <optional>

namespace accounting {

using namespace campos;

namespace {

// The audit stamps of a save: a first save copies the creation values, a
// later one takes now and the current user.
void Sellar(TkxDataComponent& dc)
{
    TField* actualizado = dc.FieldByName(QStringLiteral("Actualizado"));
    TField* actualizadoPor = dc.FieldByName(QStringLiteral("ActualizadoPor"));
    // A null Actualizado is what marks a first save, so it has to be tested before either
    // modification column is written.
    if (!actualizado->IsNull()) {
        actualizado->SetAsDateTime(QDateTime::currentDateTime());
        actualizadoPor->SetAsInteger(CurrentUserNumber());
    } else {
        // Copying leaves both pairs of stamps identical after the first save; a second clock
        // reading could differ from FechaCreado.
        actualizado->SetValue(dc.FieldByName(QStringLiteral("FechaCreado"))->Value());
        actualizadoPor->SetValue(dc.FieldByName(QStringLiteral("CreadoPor"))->Value());
    }
}

// One number of the company's entries: `aggregate` (MIN or MAX) of `column`
// under the condition; none when no row matches.
std::optional<int> Uno(TkxConnection* connection, const char* aggregate, const char* column, const QString& condition,
                       const VariantList& values)
{
    TkxQuery q;
    q.SetConnection(connection);
    // The aggregate, the column and the condition become part of the SQL text, so callers pass
    // fixed text there and hand over data through values. The company filter is built in, and a
    // condition only narrows it.
    q.SetSQLText(QStringLiteral("SELECT %1(%2) AS V FROM ZEVAsientosCab WHERE Empresa = :PARAM_EMPRESA%3")
                     .arg(QLatin1String(aggregate), QLatin1String(column),
                          condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition));
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    // Values are bound by position: the first goes to :P0, the second to :P1, so the condition
    // must number its parameters in that order.
    for (int k = 0; k < values.size(); ++k) q.ParamByName(QStringLiteral("P%1").arg(k)).SetValue(values[k]);
    q.Open();
    TField* v = q.FieldByName(QStringLiteral("V"));
    // MIN and MAX without GROUP BY return one row even when nothing matches, holding NULL. The
    // test is therefore on the value and not on the end of the result.
    if (v->IsNull()) return std::nullopt;
    return v->AsInteger();
}

} // namespace

// ------------------------------------------------------------ headers

void TdcZEVAsientosCab::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVAsientosCab"));
}

void TdcZEVAsientosCab::DefineFields()
{
    SetCaption(QStringLiteral("Cabecera Asientos"));
    ConLista(Campo(*this, "Ejercicio", QStringLiteral("Ejercicio"), -1, fInsertOnly), "TluZEVEjercicios");
    Campo(*this, "Numero", QStringLiteral("Numero"), -1, 0);
    // The position of each text is the stored value, 0 for Borrador and 1 for Diario, so
    // reordering the list would relabel existing entries.
    Campo(*this, "Estado", QStringLiteral("Estado"), -1, fReadOnly | fLeft, {QStringLiteral("Borrador"), QStringLiteral("Diario")});
    Campo(*this, "Tipo", QStringLiteral("Tipo Asiento"), -1, fRequired | fLeft,
          {QStringLiteral("Apertura"), QStringLiteral("Normal"), QStringLiteral("Cierre")});
    Campo(*this, "Fecha", QStringLiteral("Fecha"), -1, fRequired | fDateOnly);
    // Two digits are shown, so month 3 appears as 03.
    Campo(*this, "Mes", QStringLiteral("Mes"), -1, fReadOnly)->SetDisplayFormat(QStringLiteral("00"));
    ConLista(Campo(*this, "Diario", QStringLiteral("Diario"), -1, 0), "TluZEVDiarios");
    Campo(*this, "Justificante", QStringLiteral("Justificante"), -1, 0);
    Campo(*this, "Origen", QStringLiteral("Origen"), -1, fReadOnly | fLeft,
          {QString(), QStringLiteral("Factura Ventas"), QStringLiteral("Factura Compras"), QStringLiteral("Cartera Cobros"),
           QStringLiteral("Cartera Pagos"), QStringLiteral("Remesa Cobros"), QStringLiteral("Remesa Pagos"),
           QStringLiteral("Amortización"), QStringLiteral("Movimiento Caja"), QStringLiteral("Movimiento Arqueo Caja")});
    Campo(*this, "OrigenDocumento", QStringLiteral("Origen Documento"), -1, fReadOnly);
    Campo(*this, "FechaCreado", QStringLiteral("Fecha Creado"), -1, fReadOnly);
    ConLista(Campo(*this, "CreadoPor", QStringLiteral("Creado Por"), -1, fReadOnly), "TluUsuarios");
    Campo(*this, "Actualizado", QStringLiteral("Fecha Modificado"), -1, fReadOnly);
    ConLista(Campo(*this, "ActualizadoPor", QStringLiteral("Modificado Por"), -1, fReadOnly), "TluUsuarios");
    Campo(*this, "Comentario", QStringLiteral("Comentario"), 30, fNullIfBlank | fTextEditor);
    AuditFieldNames = QStringLiteral("Fecha");
}

void TdcZEVAsientosCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // New entries start as drafts, the only state in which Validate lets Mes 99 through. The
    // column is read-only in controls, so the value has to be set here.
    FieldByName(QStringLiteral("Estado"))->SetAsInteger(0);
    // These two must be filled before the first save, since Sellar copies them into Actualizado
    // and ActualizadoPor.
    FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(QDateTime::currentDateTime());
    FieldByName(QStringLiteral("CreadoPor"))->SetAsInteger(CurrentUserNumber());
}

void TdcZEVAsientosCab::BeforePost()
{
    Sellar(*this);
}

void TdcZEVAsientosCab::Validate()
{
    // A period of 99 (date outside the year) only on a draft; else 0 to 13.
    TField* mes = FieldByName(QStringLiteral("Mes"));
    // A draft with 99 leaves early; the same 99 with Estado 1 reaches the upper limit below and is
    // refused. In either state 13 passes and 14 raises the error, which also names the entry's
    // Numero.
    const int periodo = mes->AsInteger();
    const bool borrador = FieldByName(QStringLiteral("Estado"))->AsInteger() == 0;
    if (periodo == 99 && borrador) return;
    if (periodo > 13) RaiseFieldError(mes, QStringLiteral("Mes Asiento Incorrecto"), FieldByName(QStringLiteral("Numero")));
}

bool TdcZEVAsientosCab::DoNavigate(int direction)
{
    // Directions are 0 first, 1 prior, 2 next and 3 last. The target key is worked out with
    // queries on the component's connection rather than by moving through loaded rows, so it can
    // lie outside them.
    TkxConnection* c = Connection();
    const Variant ejercicioActual = FieldByName(QStringLiteral("Ejercicio"))->Value();
    const Variant numeroActual = FieldByName(QStringLiteral("Numero"))->Value();
    const bool hayActual = GetActive() && !IsEmpty() && !ejercicioActual.IsEmpty() && !numeroActual.IsEmpty();
    const QString delEjercicio = QStringLiteral("Ejercicio = :P0");
    std::optional<int> ejercicio, numero;
    // The lowest (highest) number of a year found by `aggregate` over the years.
    const auto extremo = [&](const char* aggregate, const QString& condicion, const VariantList& valores) {
        // One aggregate serves both queries: MIN gives the lowest number of the lowest year, MAX
        // the highest number of the highest. When no year matches, numero stays unset.
        ejercicio = Uno(c, aggregate, "Ejercicio", condicion, valores);
        // The condition received applies to the choice of year only; the number is then sought
        // among all the company's entries of that year.
        if (ejercicio) numero = Uno(c, aggregate, "Numero", delEjercicio, {Variant(*ejercicio)});
    };
    switch (direction) {
    case 0: extremo("MIN", QString(), {}); break;
    case 3: extremo("MAX", QString(), {}); break;
    case 1:
    case 2: {
        // Prior and next are relative to a complete current key, so they fail without an active
        // record; first and last don't need one.
        if (!hayActual) return false;
        const bool prior = direction == 1;
        // The same year is tried first. With entries 1 to 5 in 2023 and 1 to 3 in 2024, prior from
        // 2024/1 finds no number below 1, falls through to year 2023 and takes its highest number,
        // 5.
        numero = Uno(c, prior ? "MAX" : "MIN", "Numero",
                     QStringLiteral("Ejercicio = :P0 AND Numero %1 :P1").arg(prior ? QChar(u'<') : QChar(u'>')),
                     {ejercicioActual, numeroActual});
        if (numero) {
            ejercicio = ejercicioActual.ToInt();
            break;
        }
        // Into the nearest earlier (later) year that has entries.
        extremo(prior ? "MAX" : "MIN",
                prior ? QStringLiteral("Ejercicio < :P0 AND Numero < 2147483647") : QStringLiteral("Ejercicio > :P0 AND Numero > -1"),
                {ejercicioActual});
        break;
    }
    default: return false;
    }
    // No target exists when the company has no entries, or when prior or next is asked for at
    // either end; the current record is then left where it is.
    if (!ejercicio || !numero) return false;
    // The values must follow the key order, Ejercicio and then Numero.
    return SelectByPK(VarArrayOf({Variant(*ejercicio), Variant(*numero)}));
}

// ------------------------------------------------------------ lines

void TdcZEVAsientosLin::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVAsientosLin"));
}

void TdcZEVAsientosLin::DefineFields()
{
    SetCaption(QStringLiteral("Lineas Asiento"));
    Campo(*this, "Ejercicio", QStringLiteral("Ejercicio"), -1, fRequired | fReadOnly);
    Campo(*this, "Numero", QStringLiteral("Numero"), -1, fRequired | fReadOnly);
    Campo(*this, "Linea", QStringLiteral("Linea"), -1, fRequired | fReadOnly);
    ConLista(Campo(*this, "Modelo", QStringLiteral("Modelo"), -1, fNullIfBlank | fLeft), "TluZEVModelosAsientoCab");
    Campo(*this, "ModeloLinea", QStringLiteral("Modelo Línea"), -1, 0);
    // Not required: a line may be stored without an account, for instance while its code sits in
    // CuentaError.
    Campo(*this, "Cuenta", QStringLiteral("Cuenta"), 10, fNullIfBlank | fCode, {}, "TqzZEV512C");
    Campo(*this, "CuentaError", QStringLiteral("Cuenta Error"), 10, fNullIfBlank | fCode | fHidden);
    Campo(*this, "Centro", QStringLiteral("Centro"), -1, fNullIfBlank, {}, "TqzZEV582");
    Campo(*this, "Proyecto", QStringLiteral("Proyecto"), -1, 0, {}, "TqzPY010");
    Campo(*this, "Concepto", QStringLiteral("Concepto"), 25, fNullIfBlank);
    Campo(*this, "Documento", QStringLiteral("Documento"), 8, fNullIfBlank);
    // Required only with an account (Validate).
    TField* signo = Campo(*this, "Signo", QStringLiteral("Signo"), -1, 0);
    // Only "D" and "H" can be typed: every other character is refused.
    QString rechazados;
    // Covers the printable ASCII characters, codes 32 to 126. Lower-case d and h are let through
    // because BeforePost turns them into capitals.
    for (int code = 32; code < 127; ++code)
        if (code != 'D' && code != 'H' && code != 'd' && code != 'h') rechazados += QChar(code);
    signo->SetRejectedChars(rechazados);
    // Hidden because the amount is shown through CALDebe or CALHaber, according to Signo.
    Campo(*this, "Importe", QStringLiteral("Importe"), -1, fRequired | fReadOnly | fHidden)->SetDisplayFormat(kFormatoImporte);
    Campo(*this, "Debe", QStringLiteral("Debe"), -1, fReadOnly)->SetDisplayFormat(kFormatoImporte);
    Campo(*this, "Haber", QStringLiteral("Haber"), -1, fReadOnly)->SetDisplayFormat(kFormatoImporte);
    Campo(*this, "FacturaLibro", QStringLiteral("Libro Factura"), -1, fReadOnly | fLeft,
          {QString(), QStringLiteral("Recibida"), QStringLiteral("Emitida"), QStringLiteral("Recibida (IVA Pago)"),
           QStringLiteral("Emitida (IVA Cobro)")});
    Campo(*this, "FacturaNumero", QStringLiteral("Nº Registro Factura"), -1, fReadOnly | fNullIfBlank);
    Campo(*this, "Efecto", QStringLiteral("Nº Efecto"), -1, fNullIfBlank);
    Campo(*this, "Punteo", QStringLiteral("Punteo"), -1, fReadOnly | fYesNo);
    Campo(*this, "FechaValor", QStringLiteral("Fecha Punteado"), -1, fReadOnly | fDateOnly);
    ConLista(Campo(*this, "LibreClave1", QStringLiteral("Clave Libre"), -1, 0), "TluZEVTablaLibre1");
    // These two are not columns of the table but fields added here and filled by OnCalcFields.
    for (const char* name : {"CALDebe", "CALHaber"}) {
        TField* f = AddField(QString::fromLatin1(name), TFieldType::BCD);
        // Index 3 is the first letter after the CAL prefix, D or H, which picks the caption.
        f->SetDisplayLabel(name[3] == 'D' ? QStringLiteral("Debe") : QStringLiteral("Haber"));
        f->SetDisplayFormat(kFormatoImporte);
        // OnCalcFields overwrites both fields from Importe and Signo, so a value entered in one is
        // lost at the next calculation unless it is carried into those two columns.
        if (TkxFieldAnnex* annex = GetFieldAnnex(f)) annex->EditableCalculated = true;
    }
    AuditFieldNames = QStringLiteral("Cuenta");
    // Switched on last, once the fields that OnCalcFields looks up exist. A value given to
    // SetCalcularDebeHaber before this point is overwritten.
    m_calcularDebeHaber = true;
}

void TdcZEVAsientosLin::BeforePost()
{
    TField* signo = FieldByName(QStringLiteral("Signo"));
    // A null Signo stays null instead of becoming an empty string.
    if (!signo->IsNull()) signo->SetAsString(signo->AsString().toUpper());
    TField* cuentaError = FieldByName(QStringLiteral("CuentaError"));
    // Once the line has a real account the failed code is dropped, and CuentasErrorAsientos stops
    // listing it. While Cuenta is empty the code is kept.
    if (!cuentaError->AsString().isEmpty() && !FieldByName(QStringLiteral("Cuenta"))->AsString().isEmpty()) cuentaError->Clear();
}

void TdcZEVAsientosLin::Validate()
{
    // A line without an account needs no sign.
    if (FieldByName(QStringLiteral("Cuenta"))->AsString().isEmpty()) return;
    TField* signo = FieldByName(QStringLiteral("Signo"));
    const QString s = signo->AsString();
    // The comparison is case-sensitive, so a typed d passes only after BeforePost has made it a
    // capital.
    if (s != QLatin1String("D") && s != QLatin1String("H"))
        RaiseFieldError(signo, QStringLiteral("Signo Incorrecto"), FieldByName(QStringLiteral("Linea")));
}

void TdcZEVAsientosLin::OnCalcFields()
{
    if (!m_calcularDebeHaber) return;
    const Money importe = FieldByName(QStringLiteral("Importe"))->AsCurrency();
    // Whatever is not D, a missing sign included, counts as credit. An Importe of 120.50 with D
    // gives CALDebe 120.50 and CALHaber 0; with H the two swap. A negative amount stays on its own
    // side with its sign.
    const bool debe = FieldByName(QStringLiteral("Signo"))->AsString() == QLatin1String("D");
    FieldByName(QStringLiteral("CALDebe"))->SetAsCurrency(debe ? importe : Money());
    FieldByName(QStringLiteral("CALHaber"))->SetAsCurrency(debe ? Money() : importe);
}

int TdcZEVAsientosLin::GetLibroFactura() const
{
    // The column counts books from 1 while the invoice key counts them from 0, hence the shift.
    switch (FieldByName(QStringLiteral("FacturaLibro"))->AsInteger()) {
    case 1: return 0;
    case 2: return 1;
    default: return -1;
    }
}

void TdcZEVAsientosLin::GetClaveFactura(Variant& key) const
{
    TField* numero = FieldByName(QStringLiteral("FacturaNumero"));
    // Only the number decides whether there is a link. With Ejercicio 2024, FacturaLibro 2 and
    // FacturaNumero 37 the key is [2024, 1, 37].
    if (numero->IsNull()) {
        key = Variant();
        return;
    }
    key = VarArrayOf({FieldByName(QStringLiteral("Ejercicio"))->Value(), Variant(GetLibroFactura()), numero->Value()});
}

// ------------------------------------------------------------ journals

void TdcZEVDiarios::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVDiarios"));
}

void TdcZEVDiarios::DefineFields()
{
    SetCaption(QStringLiteral("Diarios"));
    Campo(*this, "Codigo", QStringLiteral("Código"), -1, fRequired);
    Campo(*this, "Descripcion", QStringLiteral("Descripción"), 30, 0);
}

TluZEVDiarios::TluZEVDiarios(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcZEVDiarios>(o, c); },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzZEV523"));
}

QMap<int, QStringList> CuentasErrorAsientos(TkxConnection& connection, int empresa, int ejercicio)
{
    TkxQuery q;
    q.SetConnection(&connection);
    // The order matters: it is what puts each entry's codes in line order in the result. The loop
    // reads the columns by position, so the SELECT list must stay Numero, CuentaError.
    q.SetSQL({QStringLiteral("SELECT Numero, CuentaError FROM ZEVAsientosLin"),
              QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Ejercicio = :PARAM_EJERCICIO AND CuentaError IS NOT NULL"),
              QStringLiteral("ORDER BY Numero, Linea")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("PARAM_EJERCICIO")).SetAsInteger(ejercicio);
    q.Open();
    QMap<int, QStringList> cuentas;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString cuenta = q.Fields()[1]->AsString();
        // Blank codes are skipped before the map is touched, because indexing it would create an
        // empty list for an entry with no failed account.
        if (cuenta.isEmpty()) continue;
        QStringList& lista = cuentas[static_cast<int>(q.Fields()[0]->AsInteger())];
        // Only the first appearance is kept: lines holding 4300, 5720 and 4300 give 4300, 5720.
        if (!lista.contains(cuenta)) lista << cuenta;
    }
    return cuentas;
}

} // namespace accounting
