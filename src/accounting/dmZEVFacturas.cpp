/*
 * Holds the accounting invoices in four components: the invoice header, its VAT bases, the
 * collections and payments of cash-basis VAT, and the log of submissions to the SII. Each one
 * describes its columns and fills defaults and stamps in the hooks the framework calls around a
 * new record and a save. The header also guards dates against declared periods and navigates
 * within one book; the bases keep quotas, deductible percentage and deductible quota in step. The
 * functions at the end decide whether an invoice may still be registered on a given day.
 */
#include "accounting/dmZEVFacturas.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersCampos.h"
#include "masters/qzParametrosEmpresa.h"
#include "accounting/dmZEVCampos_p.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <climits>

namespace accounting {

namespace {

using namespace masters;

using campos::kFormatoImporte;
// Shows two decimals and up to two more when the value has them, so an amount kept with four
// decimals is not displayed as if it were rounded.
const QString kFormatoBase = QStringLiteral("#,##0.00##;;");

// The texts are read as UTF-8 because the captions carry accents. Field names are plain ASCII,
// which is why the helpers below can convert those as Latin-1.
QStringList Textos(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts) list << QString::fromUtf8(t);
    return list;
}

// The texts become the names of the numbers 0, 1, 2 and so on, in the order given, so reordering a
// list changes how stored rows are shown.
void Opciones(TkxDataComponent& dc, const char* name, std::initializer_list<const char*> texts)
{
    dc.FieldByName(QString::fromLatin1(name))->SetDisplayFormat(JoinOptions(Textos(texts)));
}

void Formato(TkxDataComponent& dc, const char* name, const QString& format)
{
    dc.FieldByName(QString::fromLatin1(name))->SetDisplayFormat(format);
}

void SoloFecha(TkxDataComponent& dc, const char* name)
{
    // A field without an annex is passed over and keeps its normal display.
    if (TkxFieldAnnex* annex = GetFieldAnnex(dc.FieldByName(QString::fromLatin1(name)))) annex->DateOnly = true;
}

void TextoLargo(TkxDataComponent& dc, const char* name)
{
    if (TkxFieldAnnex* annex = GetFieldAnnex(dc.FieldByName(QString::fromLatin1(name)))) annex->LongText = true;
}

// The caption of the SII state: "SII - Estado" and the program's title.
QString TituloEstadoSII()
{
    return QStringLiteral("SII - Estado ") + MessageApplicationTitle();
}

// Stored by position: 0 waits for its first registration and 3 is registered. RegistradaEnSII and
// RegistradoEnSII rest on 0 being the only state of something not yet sent. Invoices and
// cash-basis rows share the list.
const std::initializer_list<const char*> kEstadosSII = {"Pendiente Alta en SII", "Pendiente Modificar en SII",
                                                       "Pendiente Anular en SII", "Registrado en SII",
                                                       "No es necesario Registrar al SII"};

// The position is the value stored in Tipo, and its meaning depends on the book: 1 is "Exento"
// here and "No Deducible" among the received invoices.
const std::initializer_list<const char*> kTiposEmitidas = {
    "General", "Exento", "Intracomunitario Adquisición", "Exportación", "Intracomunitario Entrega",
    "Inv. Sujeto Pasivo Entrega", "Inv. Sujeto Pasivo Adquisición", "Criterio IVA de Caja", "Agencias de Viaje"};
// The cash criterion stands at position 7 in both lists, and EsCriterioCaja tests one constant for
// both books, so that position must stay the same in the two.
const std::initializer_list<const char*> kTiposRecibidas = {
    "General", "No Deducible", "Intracom. Adquisición", "Importación", "Bienes Inversión", "Especial",
    "Inv. Sujeto Pasivo Adquisición", "Criterio Caja", "Agencias de Viaje", "Intracom. B. Inv. Adquisición",
    "Importación B. Inv."};
// The blank first text stands for an invoice with no operation of this kind. The list serves the
// operation itself and the one being rectified.
const std::initializer_list<const char*> kTipos349 = {"",
                                                     "A - Adquisiciones Bienes",
                                                     "E - Entregas Bienes",
                                                     "T - Entregas en otro estado mienbro",
                                                     "S - Prestaciones Servicios",
                                                     "I - Adquisiciones Servicios",
                                                     "M - Entregas Bienes Art 27.12",
                                                     "H - Entregas Bienes Art. 27.12 Rep. Fiscal"};

// An empty field gives an invalid date, which the callers test with isValid. The time is dropped,
// so dates are compared by day.
QDate FechaDe(const TField* f)
{
    return f->IsNull() ? QDate() : f->AsDateTime().date();
}

// value × rate / 100, rounded half away from zero to `decimals` decimals,
// computed exactly on the four-decimal units.
Money PorcentajeDe(Money value, Money rate, int decimals)
{
    // The company sets the number of decimals; a value outside what Money can hold is brought back
    // to the nearest limit.
    decimals = std::clamp(decimals, 0, Money::Decimals);
    // units(value) × units(rate) is the result × 10^8 × 100; at `decimals`
    // decimals the result is that × 10^decimals / 10^10.
    __int128 n = static_cast<__int128>(value.Units()) * rate.Units();
    // With two decimals the divisor is 10^8. For 33.33 at 21 %, 333300 × 210000 is 69,993,000,000;
    // adding half the divisor and dividing gives 700, that is 7.00. The product needs 128 bits: at
    // 21 % it would leave 64 bits for amounts above some 4.39 billion.
    __int128 scale = 1;
    for (int i = decimals; i < 10; ++i) scale *= 10;
    // Integer division cuts towards zero, so the half is added to the positive value and the sign
    // put back later. At 21 %, -0.50 gives -0.11, just as 0.50 gives 0.11; adding the half to the
    // negative number would give -0.10.
    const bool negative = n < 0;
    if (negative) n = -n;
    __int128 q = (n + scale / 2) / scale;
    if (negative) q = -q;
    int64_t units = static_cast<int64_t>(q);
    // Brings the result back to four-decimal units: 700 hundredths become 70000.
    for (int i = decimals; i < Money::Decimals; ++i) units *= 10;
    return Money::FromUnits(units);
}

Money Abs(Money m) { return m < Money() ? -m : m; }

} // namespace

QString MensajeFueraPlazoSII()
{
    return QStringLiteral("La Fecha del Registro Contable de la Factura esta fuera del Plazo de Presentación del SII");
}

// ------------------------------------------------------------ the book invoice

void TdcZEVFacturasCab::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVFacturasCab"));
}

void TdcZEVFacturasCab::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Contabilidad"));
    AuditFieldNames = QStringLiteral("Documento;Cuenta");
    AplicarCampos(*this, {
        {"Ejercicio", "Ejercicio", kSoloNuevo, -1, "TluZEVEjercicios"},
        {"Libro", "Libro", kRequerido | kSoloLectura | kIzquierda},
        {"Numero", "Número"},
        {"Fecha", "Fecha Registro Fiscal", kRequerido},
        {"FechaEmision", "Fecha Emisión", kRequerido},
        {"Serie", "Serie"},
        {"Documento", "Documento", 0, 10},
        {"HastaDocumento", "Hasta Documento", 0, 10},
        {"Tipo", "Tipo", kRequerido | kIzquierda},
        {"CriterioIVA", "Criterio IVA"},
        {"Cuenta", "Cuenta", kNuloSiVacio | kCodigo, 10, nullptr, "TqzZEV512C"},
        {"Nombre", "Nombre", kNuloSiVacio},
        {"TipoNIF", "Tipo NIF"},
        {"NIF", "NIF", kNuloSiVacio},
        {"Pais", "País", kCodigo | kNuloSiVacio, -1, "TluPaises"},
        {"Naturaleza", "Rectificativa", kSiNo},
        {"Comentario", "Comentario", kNuloSiVacio, 30},
        {"IRPFPorc", "% IRPF"},
        {"IRPFBase", "Base IRPF"},
        {"IRPFImporte", "Importe IRPF"},
        {"Suplidos", "Suplidos"},
        {"ImporteMetalico", "Importe en Metálico"},
        {"PPagoImporte", "Pronto Pago"},
        {"FinanciacionImporte", "Financiación"},
        {"OtrosImpuestos", "Otros Impuestos"},
        {"ImporteFactura", "Importe Total Factura"},
        {"Origen", "Origen", kSoloLectura},
        {"OrigenDocumento", "Origen Documento", kSoloLectura},
        {"Asiento", "Asiento", kSoloLectura},
        {"NumeroVinculado", "Nº Vinculo Intracomunitario"},
        {"TipoOperacion349", "349 - TipoOperacion"},
        {"Rectificativa349TipoOperacion", "349 - Tipo Operación Rectificativa"},
        {"Rectificativa349Ejercicio", "349 - Ejercicio Rectificativa"},
        {"Rectificativa349Periodo", "349 - Periodo Rectificativa"},
        {"Rectificativa349Base", "349 - Base Rectificativa"},
        {"DescripcionOperacion", "Descripción Operación", 0, 30},
        {"SII_Estado", nullptr, kSoloLectura},
        {"SII_Anulado", "SII - Anulado", kSoloLectura | kSiNo},
        {"SII_EstadoHacienda", "SII - Estado Hacienda", kSoloLectura},
        {"SII_CSV", "SII - Cód. Seguro de Verificación (CSV)", kSoloLectura},
        {"SII_TS_Presentacion", "SII - Fecha Presentacion", kSoloLectura},
        {"SII_TS_UltModificacion", "SII - Fecha Últ. Modificación", kSoloLectura},
        {"SII_Ejercicio", "SII - Ejercicio", kSoloLectura},
        {"SII_Periodo", "SII - Periodo", kSoloLectura},
        {"SII_TipoFactura", "SII - Tipo Factura", kSoloLectura},
        {"SII_ClaveRegimen", "SII - Clave de Régimen Especial", kSoloLectura},
        {"SII_TipoNoExenta", "SII - Tipo No Exenta", kSoloLectura},
        {"SII_CausaExencion", "SII - Causa Exención", kSoloLectura},
        {"SII_TipoRectificativa", "SII - Tipo Rectificativa", kSoloLectura},
        {"CreadoPor", "Creado Por", kSoloLectura, -1, "TluUsuarios"},
        {"FechaCreado", "Fecha Creado", kSoloLectura},
        {"Actualizado", "Fecha Modificado", kSoloLectura},
        {"ActualizadoPor", "Modificado Por", kSoloLectura, -1, "TluUsuarios"},
        {"LibreTexto1", "Libre Texto 1", kCodigo},
        {"LibreTexto2", "Libre Texto 2"},
        {"LibreFecha1", "Libre Fecha 1"},
        {"LibreEntero1", "Libre Entero 1"},
        {"LibreNumerico1", "Libre Numérico 1"},
    });
    // The table above gives this column no caption because the caption contains the program's
    // title, which is asked for at run time.
    FieldByName(QStringLiteral("SII_Estado"))->SetDisplayLabel(TituloEstadoSII());
    SoloFecha(*this, "Fecha");
    SoloFecha(*this, "FechaEmision");
    TextoLargo(*this, "Comentario");
    TextoLargo(*this, "DescripcionOperacion");
    Opciones(*this, "Libro", {"Recibida", "Emitida"});
    Opciones(*this, "TipoNIF", {"", "NIF", "NIF-IVA (Intracomunitario)", "Pasaporte",
                                "Doc. Oficial Identif. País Residencia", "Cert. Residencia Fiscal", "Otro",
                                "No Censado"});
    Opciones(*this, "TipoOperacion349", kTipos349);
    Opciones(*this, "Rectificativa349TipoOperacion", kTipos349);
    Opciones(*this, "SII_Estado", kEstadosSII);
    Opciones(*this, "SII_EstadoHacienda", {"", "Aceptada", "Aceptada con Errores", "Anulada"});
    // The periods of the tax returns: quarters, months and the year.
    QStringList periodos{QStringLiteral("1T"), QStringLiteral("2T"), QStringLiteral("3T"), QStringLiteral("4T")};
    // Months take two digits, from "01" to "12", after the four quarters; with the annual entry
    // the list has 17 periods.
    for (int m = 1; m <= 12; ++m) periodos << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    periodos << QStringLiteral("0A (Anual)");
    *GetFieldAnnex(FieldByName(QStringLiteral("Rectificativa349Periodo")))->GetOptions() = periodos;
    const QString porcentaje = RegistroEmpresaActiva().FmtPorcImptos;
    // A company without a percentage format of its own leaves the field's format as it was.
    if (!porcentaje.isEmpty()) Formato(*this, "IRPFPorc", porcentaje);
    for (const char* name : {"IRPFBase", "IRPFImporte", "Suplidos", "ImporteMetalico", "PPagoImporte",
                             "FinanciacionImporte", "OtrosImpuestos", "ImporteFactura"})
        Formato(*this, name, kFormatoImporte);
}

// Chooses the book the component works with. New records take their Libro from this flag and
// DoNavigate searches only that book, so it has to be set before either. The names of Tipo change
// with it; the Libro of a loaded row does not.
void TdcZEVFacturasCab::SetEmitidas(bool value)
{
    m_emitidas = value;
    FieldByName(QStringLiteral("Tipo"))->SetDisplayFormat(JoinOptions(NombresTiposFactura(value ? 1 : 0)));
}

void TdcZEVFacturasCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Libro"))->SetAsInteger(m_emitidas ? 1 : 0);
    FieldByName(QStringLiteral("Tipo"))->SetAsInteger(0);
    FieldByName(QStringLiteral("Naturaleza"))->SetAsInteger(0);
    // Position 1 in the list of TipoNIF, the ordinary "NIF".
    FieldByName(QStringLiteral("TipoNIF"))->SetAsInteger(1);
    FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(CurrentDateTime());
    FieldByName(QStringLiteral("CreadoPor"))->SetAsInteger(CurrentUserNumber());
    // These amounts start at zero. ImporteFactura and OtrosImpuestos are not among them, so this
    // method gives them no value.
    for (const char* name : {"IRPFPorc", "IRPFBase", "IRPFImporte", "Suplidos", "ImporteMetalico",
                             "FinanciacionImporte", "PPagoImporte"})
        FieldByName(QString::fromLatin1(name))->SetAsCurrency(Money());
}

void TdcZEVFacturasCab::BeforePost()
{
    for (const char* name : {"Documento", "HastaDocumento"}) {
        TField* f = FieldByName(QString::fromLatin1(name));
        // Outer spaces would make two equal document numbers look different. An empty field is
        // left alone so that it does not turn into an empty text.
        if (!f->IsNull()) f->SetAsString(f->AsString().trimmed());
    }
    TField* emision = FieldByName(QStringLiteral("FechaEmision"));
    // Without a date of issue the invoice counts as issued on the day it is registered.
    if (emision->IsNull()) emision->SetValue(FieldByName(QStringLiteral("Fecha"))->Value());
    TField* actualizado = FieldByName(QStringLiteral("Actualizado"));
    // An empty Actualizado marks the first save, which copies the creation stamp so that both
    // agree. Each later save writes the present moment and user.
    if (!actualizado->IsNull()) {
        actualizado->SetAsDateTime(CurrentDateTime());
        FieldByName(QStringLiteral("ActualizadoPor"))->SetAsInteger(CurrentUserNumber());
    } else {
        actualizado->SetValue(FieldByName(QStringLiteral("FechaCreado"))->Value());
        FieldByName(QStringLiteral("ActualizadoPor"))->SetValue(FieldByName(QStringLiteral("CreadoPor"))->Value());
    }
}

void TdcZEVFacturasCab::Validate()
{
    // A caller can clear the flag to save or delete without the test on the declared period; the
    // comparison of the two dates below still runs.
    if (ComprobarPeriodoDeclarado) ComprobarPeriodoCerrado();
    TField* fecha = FieldByName(QStringLiteral("Fecha"));
    TField* emision = FieldByName(QStringLiteral("FechaEmision"));
    TField* numero = FieldByName(QStringLiteral("Numero"));
    const QDate registro = FechaDe(fecha), emitida = FechaDe(emision);
    // With one of the dates missing there is nothing to compare.
    if (!registro.isValid() || !emitida.isValid()) return;
    const QString mensaje = QStringLiteral("El valor de este campo no puede ser inferior al campo %1");
    // The order of the dates depends on the book. A received invoice cannot be registered before
    // it was issued: issued on 28 April and registered on 3 May is accepted. An issued one cannot
    // bear a date of issue earlier than its registration. Equal dates pass in both, and the error
    // goes to the field that has the lower value.
    if (FieldByName(QStringLiteral("Libro"))->AsInteger() == 0) {
        if (emitida > registro) RaiseFieldError(fecha, mensaje.arg(emision->DisplayLabel()), numero);
    } else if (emitida < registro) {
        RaiseFieldError(emision, mensaje.arg(fecha->DisplayLabel()), numero);
    }
}

void TdcZEVFacturasCab::BeforeDelete()
{
    TkxDataComponent::BeforeDelete();
    // Deleting an invoice changes a declared period as much as editing it does, so the same test
    // applies.
    if (ComprobarPeriodoDeclarado) ComprobarPeriodoCerrado();
}

QDate TdcZEVFacturasCab::GetFechaLiquidacionIVA()
{
    // Asks for the date of the company active at the moment of the call, up to which VAT has been
    // settled.
    return GetLiquidacionIVAHastaFecha(Connection(), CurrentCompany()).date();
}

void TdcZEVFacturasCab::ComprobarPeriodoCerrado() { ComprobarPeriodoCerrado(GetFechaLiquidacionIVA()); }

QStringList NombresTiposFactura(int libro)
{
    // Any book number other than 1 gives the names for received invoices.
    return Textos(libro == 1 ? kTiposEmitidas : kTiposRecibidas);
}

QString MensajePeriodoCerrado(const QDate& liquidacion)
{
    return QStringLiteral("PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS \r\n\r\nNo es posible introducir, "
                          "modificar o borrar facturas con fecha anterior al %1 porque este periodo ya ha "
                          "sido declarado.")
        .arg(liquidacion.toString(QStringLiteral("dd/MM/yyyy")));
}

void TdcZEVFacturasCab::ComprobarPeriodoCerrado(const QDate& liquidacion)
{
    // No valid date means that no period has been declared yet, and nothing is refused. The
    // overload without arguments looks the date up each time; this one suits a caller that already
    // has it.
    if (!liquidacion.isValid()) return;
    const QDate fecha = FechaDe(FieldByName(QStringLiteral("Fecha")));
    // The limit day itself belongs to the closed period: with a date of 31 March, an invoice of
    // that day is refused and one of 1 April passes.
    if (fecha.isValid() && fecha <= liquidacion) throw EStop(MensajePeriodoCerrado(liquidacion));
}

bool TdcZEVFacturasCab::RegistradaEnSII() const
{
    // Any one trace is enough: a state other than 0, a verification code, or a date of submission
    // or modification. An invoice therefore counts as registered even if only some of these
    // columns were filled.
    return FieldByName(QStringLiteral("SII_Estado"))->AsInteger() != 0 ||
           !FieldByName(QStringLiteral("SII_CSV"))->AsString().isEmpty() ||
           !FieldByName(QStringLiteral("SII_TS_Presentacion"))->IsNull() ||
           !FieldByName(QStringLiteral("SII_TS_UltModificacion"))->IsNull();
}

void TdcZEVFacturasCab::ComprobarBorrarSII() const
{
    // Kept apart from BeforeDelete, which tests only the declared period; code that deletes
    // invoices calls this one itself.
    if (RegistradaEnSII())
        throw EStop(QStringLiteral("FACTURA REGISTRADA AL SISTEMA SII \r\n\r\nNo es posible borrar esta factura porque "
                                   "ya se ha registrado en el sistema SII"));
}

bool TdcZEVFacturasCab::EsCriterioCaja() const
{
    return FieldByName(QStringLiteral("Tipo"))->AsInteger() == kTipoFacturaCriterioCaja;
}

bool TdcZEVFacturasCab::EsEmitidaSinNIF() const
{
    // All three conditions must hold: an issued invoice, no kind of identification chosen, and a
    // blank number. Spaces alone count as blank.
    return FieldByName(QStringLiteral("Libro"))->AsInteger() == 1 &&
           FieldByName(QStringLiteral("TipoNIF"))->AsInteger() == 0 &&
           FieldByName(QStringLiteral("NIF"))->AsString().trimmed().isEmpty();
}

bool TdcZEVFacturasCab::EsNacional() const
{
    const QString pais = FieldByName(QStringLiteral("Pais"))->AsString().trimmed();
    // An invoice without a country counts as domestic, like one marked ES in capitals or small
    // letters.
    return pais.isEmpty() || pais.compare(QLatin1String("ES"), Qt::CaseInsensitive) == 0;
}

bool TdcZEVFacturasCab::DoNavigate(int direction)
{
    // The year and number of the current row are the starting point for prior and next; first and
    // last do not use them.
    const int ejercicio = FieldByName(QStringLiteral("Ejercicio"))->AsInteger();
    const int numero = FieldByName(QStringLiteral("Numero"))->AsInteger();
    // One probe: the condition on the year and the number, and the order
    // whose first row is the one sought.
    const auto probe = [&](const QString& condition, const QString& order, int year, int number, int& outYear,
                           int& outNumber) {
        TkxQuery q;
        q.SetConnection(Connection());
        QStringList sql{QStringLiteral("SELECT Ejercicio, Numero FROM ZEVFacturasCab"),
                        QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Libro = :PARAM_LIBRO") + condition,
                        QStringLiteral("ORDER BY ") + order, Connection()->Dialect().Limit(1)};
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        q.ParamByName(QStringLiteral("PARAM_LIBRO")).SetAsInteger(m_emitidas ? 1 : 0);
        // The two parameters exist in the statement only when there is a condition, so for the
        // first and last invoice they must not be set.
        if (!condition.isEmpty()) {
            q.ParamByName(QStringLiteral("PARAM_EJERCICIO")).SetAsInteger(year);
            q.ParamByName(QStringLiteral("PARAM_NUMERO")).SetAsInteger(number);
        }
        q.Open();
        if (q.IsEmpty()) return false;
        outYear = q.FieldByName(QStringLiteral("Ejercicio"))->AsInteger();
        outNumber = q.FieldByName(QStringLiteral("Numero"))->AsInteger();
        return true;
    };
    const QString asc = QStringLiteral("Ejercicio, Numero"), desc = QStringLiteral("Ejercicio DESC, Numero DESC");
    int y = 0, n = 0;
    bool found = false;
    switch (direction) {
    case 0: found = probe(QString(), asc, 0, 0, y, n); break;
    case 3: found = probe(QString(), desc, 0, 0, y, n); break;
    // Looks for a lower number in the same year, then for the highest number of the nearest
    // earlier year. From invoice 1 of 2024 the first probe finds nothing and the second gives the
    // last invoice of 2023. INT_MAX only fills the number parameter, so that both probes can share
    // one shape.
    case 1:
        found = probe(QStringLiteral(" AND Ejercicio = :PARAM_EJERCICIO AND Numero < :PARAM_NUMERO"), desc, ejercicio,
                      numero, y, n) ||
                probe(QStringLiteral(" AND Ejercicio < :PARAM_EJERCICIO AND Numero < :PARAM_NUMERO"), desc, ejercicio,
                      INT_MAX, y, n);
        break;
    // The mirror of the case above: a higher number in this year, or else the lowest of the
    // nearest later year. Here -1 lets every number from 0 on pass.
    case 2:
        found = probe(QStringLiteral(" AND Ejercicio = :PARAM_EJERCICIO AND Numero > :PARAM_NUMERO"), asc, ejercicio,
                      numero, y, n) ||
                probe(QStringLiteral(" AND Ejercicio > :PARAM_EJERCICIO AND Numero > :PARAM_NUMERO"), asc, ejercicio,
                      -1, y, n);
        break;
    default: return false;
    }
    // At either end of the book the component stays on its row, since the probes ran on a query of
    // their own.
    if (!found) return false;
    // The values must follow the order of the table's key: year, book, number.
    return SelectByPK(Variant(VariantList{Variant(y), Variant(m_emitidas ? 1 : 0), Variant(n)}));
}

// ------------------------------------------------------------ the VAT bases

void TdcZEVFacturasIVA::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVFacturasIVA"));
}

void TdcZEVFacturasIVA::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Contabilidad: Bases"));
    AuditFieldNames = QStringLiteral("Base");
    AplicarCampos(*this, {
        {"Ejercicio", "Ejercicio", kRequerido | kSoloLectura},
        {"Libro", "Libro", kRequerido},
        {"Numero", "Número", kRequerido},
        {"Lin", "Línea", kRequerido},
        {"Base", "Base"},
        {"PorcIVA", "% IVA", 0, 4},
        {"CuotaIVA", "Cuota IVA", 0, 7},
        {"PorcRE", "% RE", 0, 4},
        {"CuotaRE", "Cuota RE", 0, 7},
        {"TipoBase", "Tipo Operación"},
        {"BaseRectificada", "Base Rectificada", kNuloSiVacio},
        {"CuotaRectificada", "Cuota Rectificada", kNuloSiVacio, 7},
        {"PorcDeducible", "% Deducible", 0, 6},
        {"CuotaDeducible", "Cuota Deducible", 0, 9},
    });
    for (const char* name : {"Base", "PorcIVA", "CuotaIVA", "BaseRectificada", "CuotaRectificada", "CuotaDeducible"})
        Formato(*this, name, kFormatoBase);
    // The surcharge quota takes the amount format, unlike the columns above, which may show up to
    // four decimals.
    Formato(*this, "CuotaRE", kFormatoImporte);
    const QString porcentaje = RegistroEmpresaActiva().FmtPorcImptos;
    if (!porcentaje.isEmpty()) Formato(*this, "PorcRE", porcentaje);
    Formato(*this, "PorcDeducible", QStringLiteral("##0.0;;"));
    Opciones(*this, "TipoBase", {"Entrega Bienes", "Prestación Servicio"});
    TField* deducible = FieldByName(QStringLiteral("PorcDeducible"));
    // Both ends are allowed, 0 and 100. The test runs on the field itself, so it also stops a
    // value that RecalcularPorcDeducible works out beyond that range.
    deducible->OnValidate = [](TField* f) {
        const Money v = f->AsCurrency();
        if (v < Money() || v > Money::FromInt(100)) RaiseFieldError(f, QStringLiteral("Valor fuera de rango"));
    };
}

void TdcZEVFacturasIVA::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // A new base starts as wholly deductible. BeforePost relies on this to fill the deductible
    // quota when nobody has entered one.
    FieldByName(QStringLiteral("PorcDeducible"))->SetAsCurrency(Money::FromInt(100));
    FieldByName(QStringLiteral("TipoBase"))->SetAsInteger(0);
}

bool TdcZEVFacturasIVA::Emitida() const
{
    // Reads the book from the row itself, so Libro must be filled before the quotas are worked
    // out.
    return FieldByName(QStringLiteral("Libro"))->AsInteger() == 1;
}

// Meant to be called after a change of the base or of a rate; the save does not do it. With base
// 100.00, 21 % VAT and 5.2 % surcharge it writes 21.00 and 5.20, then has the deductible quota
// follow from their sum.
void TdcZEVFacturasIVA::RecalcularCuotas()
{
    const int decimales = RegistroEmpresaActiva().Decimales;
    const Money base = FieldByName(QStringLiteral("Base"))->AsCurrency();
    FieldByName(QStringLiteral("CuotaIVA"))
        ->SetAsCurrency(PorcentajeDe(base, FieldByName(QStringLiteral("PorcIVA"))->AsCurrency(), decimales));
    FieldByName(QStringLiteral("CuotaRE"))
        ->SetAsCurrency(PorcentajeDe(base, FieldByName(QStringLiteral("PorcRE"))->AsCurrency(), decimales));
    RecalcularCuotaDeducible();
}

void TdcZEVFacturasIVA::RecalcularCuotaDeducible()
{
    TField* deducible = FieldByName(QStringLiteral("CuotaDeducible"));
    // VAT on issued invoices is owed, not deducted, so the deductible quota is held at zero;
    // Validate refuses any other value.
    if (Emitida()) {
        deducible->SetAsCurrency(Money());
        return;
    }
    const Money cuotas =
        FieldByName(QStringLiteral("CuotaIVA"))->AsCurrency() + FieldByName(QStringLiteral("CuotaRE"))->AsCurrency();
    const Money porc = FieldByName(QStringLiteral("PorcDeducible"))->AsCurrency();
    // At 100 % the sum is copied as it is. Going through the percentage would round it to the
    // company's decimals and could differ from quotas entered with more. At 60 %, quotas of 26.20
    // give 15.72.
    if (porc == Money::FromInt(100))
        deducible->SetAsCurrency(cuotas);
    else
        deducible->SetAsCurrency(PorcentajeDe(cuotas, porc, RegistroEmpresaActiva().Decimales));
}

// The way back: the user enters the deductible quota and the percentage is derived from it. A
// quota of 13.10 out of 26.20 gives 50.
void TdcZEVFacturasIVA::RecalcularPorcDeducible()
{
    if (Emitida()) return;
    const Money cuotas =
        FieldByName(QStringLiteral("CuotaIVA"))->AsCurrency() + FieldByName(QStringLiteral("CuotaRE"))->AsCurrency();
    const Money deducible = FieldByName(QStringLiteral("CuotaDeducible"))->AsCurrency();
    TField* porc = FieldByName(QStringLiteral("PorcDeducible"));
    // Testing equality first keeps an exact 100 and also covers the case where both are zero. If
    // only the sum of quotas is zero, the percentage stays as it was, since dividing would fail.
    if (deducible == cuotas)
        porc->SetAsCurrency(Money::FromInt(100));
    else if (cuotas != Money())
        porc->SetAsCurrency(deducible * Money::FromInt(100) / cuotas);
}

void TdcZEVFacturasIVA::BeforePost()
{
    TField* deducible = FieldByName(QStringLiteral("CuotaDeducible"));
    if (Emitida()) {
        deducible->SetAsCurrency(Money());
        return;
    }
    // Zero together with 100 % is read as "not entered", and the whole quota is deducted. To
    // deduct nothing, the percentage has to be 0; then the zero is kept.
    if (deducible->AsCurrency() == Money() &&
        FieldByName(QStringLiteral("PorcDeducible"))->AsCurrency() == Money::FromInt(100))
        deducible->SetAsCurrency(FieldByName(QStringLiteral("CuotaIVA"))->AsCurrency() +
                                 FieldByName(QStringLiteral("CuotaRE"))->AsCurrency());
}

void TdcZEVFacturasIVA::Validate()
{
    TField* deducible = FieldByName(QStringLiteral("CuotaDeducible"));
    const Money valor = deducible->AsCurrency();
    if (Emitida()) {
        if (valor != Money())
            throw EStop(QStringLiteral("El valor de ") + deducible->DisplayLabel() + QStringLiteral(" debe ser cero"));
        return;
    }
    const Money cuotas =
        FieldByName(QStringLiteral("CuotaIVA"))->AsCurrency() + FieldByName(QStringLiteral("CuotaRE"))->AsCurrency();
    // Sizes are compared without their sign so that rectifying invoices work: against quotas of
    // -21.00, a deductible of -21.00 passes and -22.00 is refused.
    if (Abs(valor) > Abs(cuotas))
        throw EStop(QStringLiteral("El valor de ") + deducible->DisplayLabel() +
                    QStringLiteral(" no puede ser superior a la cuota"));
}

// ------------------------------------------------------------ cash-basis rows

void TdcZEVFacturasIVACaja::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVFacturasIVACaja"));
}

void TdcZEVFacturasIVACaja::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Contabilidad: IVA Caja"));
    AplicarCampos(*this, {
        {"Ejercicio", "Ejercicio", kRequerido | kSoloLectura},
        {"Libro", "Libro", kRequerido | kSoloLectura},
        {"Numero", "Número", kRequerido | kSoloLectura},
        {"Lin", "Lín.", kRequerido},
        {"Fecha", "Fecha"},
        {"Importe", "Importe"},
        {"Base", "Base"},
        {"IVA", "Cuota IVA"},
        {"Medio", "Medio", kNuloSiVacio},
        {"IBAN", "Cuenta Bancaria o Medio Utilizado", 0, 24},
        {"Comentario", "Comentario", 0, 30},
        {"Efecto", "Nº Efecto"},
        {"SII_Estado", nullptr, kSoloLectura},
        {"SII_CSV", "SII - Cód. Seguro de Verificación (CSV)", kSoloLectura},
        {"SII_TS_Presentacion", "SII - Fecha Presentacion", kSoloLectura},
        {"FechaCreado", "Fecha Creado", kRequerido | kSoloLectura},
        {"FechaModificado", "Fecha Modificado", kRequerido | kSoloLectura},
        {"Operador", "Usuario", kRequerido | kSoloLectura, -1, "TluUsuarios"},
    });
    FieldByName(QStringLiteral("SII_Estado"))->SetDisplayLabel(TituloEstadoSII());
    Opciones(*this, "Libro", {"Recibida", "Emitida"});
    Opciones(*this, "Medio", {"Cta. Bancaria", "Cheque", "Otros", "No se Cobra / Paga"});
    Opciones(*this, "SII_Estado", kEstadosSII);
    for (const char* name : {"Importe", "Base", "IVA"}) Formato(*this, name, kFormatoBase);
}

void TdcZEVFacturasIVACaja::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // A new row starts with zero amounts, so sums over the rows need not allow for empty ones
    // created here.
    for (const char* name : {"Importe", "Base", "IVA"}) FieldByName(QString::fromLatin1(name))->SetAsCurrency(Money());
}

void TdcZEVFacturasIVACaja::BeforePost()
{
    // The time is taken once, so that on the first save both stamps are exactly equal. FechaCreado
    // is then kept, while FechaModificado and the user change with each save.
    const QDateTime now = CurrentDateTime();
    FieldByName(QStringLiteral("FechaModificado"))->SetAsDateTime(now);
    TField* creado = FieldByName(QStringLiteral("FechaCreado"));
    if (creado->IsNull()) creado->SetAsDateTime(now);
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

bool TdcZEVFacturasIVACaja::RegistradoEnSII() const
{
    // The same idea as for the invoice, with one sign fewer: these rows have no date of last
    // modification. Any of the three is enough.
    return FieldByName(QStringLiteral("SII_Estado"))->AsInteger() != 0 ||
           !FieldByName(QStringLiteral("SII_CSV"))->AsString().isEmpty() ||
           !FieldByName(QStringLiteral("SII_TS_Presentacion"))->IsNull();
}

void TdcZEVFacturasIVACaja::ComprobarModificarSII() const
{
    // The save does not call this, so code that edits or deletes such a row asks here first.
    if (RegistradoEnSII())
        throw EStop(QStringLiteral("COBRO / PAGO REGISTRADO AL SISTEMA SII \r\n\r\nNo es posible Modificar/Borrar porque "
                                   "ya se ha registrado en el sistema SII"));
}

// ------------------------------------------------------------ the SII log

void TdcZEVFacturasSIILog::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVFacturasSIILog"));
}

void TdcZEVFacturasSIILog::DefineFields()
{
    SetCaption(QStringLiteral("ZEV Facturas Log SII"));
    Audited = false;
    AplicarCampos(*this, {
        {"Ejercicio", "Ejercicio", kSoloLectura},
        {"Libro", "Libro", kSoloLectura},
        {"Numero", "Número", kSoloLectura},
        {"FechaEnvio", "Fecha Envio", kSoloLectura, 12},
        {"Accion", "Acción", kSoloLectura, 12},
        {"Resultado", "Resultado", kSoloLectura, 100},
        {"Usuario", "Usuario", kRequerido | kSoloLectura, -1, "TluUsuarios"},
    });
    TextoLargo(*this, "Resultado");
    Opciones(*this, "Accion", {"Alta", "Modificación", "Anulación", "Consulta"});
}

void TdcZEVFacturasSIILog::BeforePost()
{
    // The column is required and read-only, so the user who caused the submission is filled in by
    // code.
    FieldByName(QStringLiteral("Usuario"))->SetAsInteger(CurrentUserNumber());
}

// ------------------------------------------------------------ unit functions

int MesesEntre(const QDate& a, const QDate& b)
{
    // Counts calendar months and ignores the days: 31 January and 1 February are one month apart,
    // and so are December 2023 and January 2024 (24288 and 24289). The order of the dates does not
    // matter.
    const int ma = a.year() * 12 + a.month(), mb = b.year() * 12 + b.month();
    return std::abs(ma - mb);
}

bool EnPlazoPresentacionSII(int dias, const QDate& registro, const QDate& factura)
{
    // Zero days means that there is no time limit, and the month rule below is skipped as well.
    if (dias == 0) return true;
    QDate limite = CurrentDate();
    // Goes back from today until the given number of weekdays has been counted; Saturdays and
    // Sundays are stepped over, public holidays are not. With 4 days and today a Monday, the limit
    // is Tuesday of the week before, and a registration on that very day is still in time.
    for (int contados = 0; contados < dias;) {
        limite = limite.addDays(-1);
        if (limite.dayOfWeek() <= 5) ++contados;
    }
    if (registro < limite) return false;
    if (factura.isValid() && factura != registro) {
        // When registration and invoice fall in different months, only neighbouring months are
        // accepted and only up to day 15. An invoice of 20 March may be registered on 15 April but
        // no longer on the 16th.
        const int meses = MesesEntre(registro, factura);
        if (meses == 0) return true;
        if (meses == 1) return registro.day() < 16;
        return false;
    }
    return true;
}

void ComprobarFechasRegistroSII(bool siiActivo, int dias, TLibroIVA libro, const QDate& fechaFactura)
{
    const QDate hoy = CurrentDate();
    if (siiActivo && dias > 0) {
        // A received invoice is registered today, so the count of weekdays never stops it and only
        // the month rule can. An issued one is registered on its own date, so the month rule has
        // nothing to compare and only the count of weekdays matters.
        const QDate registro = libro == TLibroIVA::Recibidas ? hoy : fechaFactura;
        if (!EnPlazoPresentacionSII(dias, registro, fechaFactura)) throw EkxException(MensajeFueraPlazoSII());
    }
    // Holds whether or not the SII is in use. An invoice dated today passes, and a missing date is
    // not tested.
    if (libro == TLibroIVA::Recibidas && fechaFactura.isValid() && fechaFactura > hoy)
        throw EkxException(QStringLiteral("La Fecha del Registro de unaa Factura de Recibida no puede ser del Futuro"));
}


} // namespace accounting
