/*
 * Defines how bills and remittance headers behave as data components: their fields, a new record's
 * defaults, the values stamped at each save, and navigation. A bill without a number passes
 * through BeforePost as 0, and the insert bracket set in AfterCreate replaces that 0 with the
 * result of SiguienteNumeroEfecto inside the insert's own transaction. The portfolio held by
 * TdcEfectos steers its captions, its lookups, the default of a new bill and the rows navigation
 * can reach. The two remittance classes share one base and differ in table, kinds and bank date. A
 * single process-wide callback lets the accounting code undo a bill's VAT movement without this
 * code depending on it.
 */
#include "portfolio/dmEfectos.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersCampos.h"
#include "masters/qzOpcionesEmpresa.h"
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioSchema.h"

#include <QDateTime>

namespace portfolio {

using namespace masters;

namespace {

// The one stored callback, shared by the register and the read function below. It starts as an
// empty std::function, so callers must test it before calling.
TAnularIVACajaEfecto& AnuladorIVACaja()
{
    // Being a local static, it is built on first use, so a registration made while other static
    // objects are still being initialised finds it ready.
    static TAnularIVACajaEfecto anular;
    return anular;
}

// Shorthand for a field that must exist: callers use the result without a null test. Where the
// fields may not be defined yet, FindField is used instead, as in SetTipoCartera.
TField* Ef(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

// Gives an integer field its option texts by position: the first text stands for 0, the second for
// 1 and so on. The order of each list is therefore part of the stored data's meaning and must
// follow the matching enum.
void OpcionesDe(const TkxDataComponent& dc, const char* name, const QStringList& texts)
{
    Ef(dc, name)->SetDisplayFormat(JoinOptions(texts));
}

} // namespace

// A later registration replaces the earlier one; callbacks are not chained. Registering an empty
// function turns the undo off again.
void RegisterAnularIVACajaEfecto(TAnularIVACajaEfecto anular) { AnuladorIVACaja() = std::move(anular); }
const TAnularIVACajaEfecto& AnularIVACajaEfecto() { return AnuladorIVACaja(); }

// ------------------------------------------------------------ bills

void TdcEfectos::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("Efectos"));
}

// Runs in three steps: the stored fields with their captions and flags, then the option lists and
// mask, then the two calculated fields. The portfolio comes last because it relabels fields that
// must already exist.
void TdcEfectos::DefineFields()
{
    SetCaption(QStringLiteral("Efectos"));
    AuditFieldNames = QStringLiteral("Cartera;Documento;NumeroVto;Cuenta");
    // The bank account in use is the column CCC, shown with the caption "IBAN"; the column named
    // IBAN is hidden and captioned "Obsoleto". The required flags set here on Documento, Cuenta,
    // ImportePdte, FechaFra and FechaVto are only a starting point, since BeforePost decides them
    // again at each save.
    AplicarCampos(*this, {
                             {"Numero", "Número Efecto", kSoloLectura},
                             {"Cartera", "Cartera", kRequerido | kSoloNuevo | kIzquierda, 12},
                             {"Documento", "Documento", kRequerido, 10},
                             {"NumeroVto", "Nº Vto."},
                             {"Serie", "Serie", kIzquierda},
                             {"Factura", "Factura", 0, 10},
                             {"Proyecto", "Proyecto", kCodigo | kNuloSiVacio, 10, "TluProyectos", "TqzPY010"},
                             {"Cuenta", "Cuenta", kRequerido, -1, nullptr, "TqzZEV512C"},
                             {"Nombre", "Nombre", 0, 30},
                             {"TipoEfecto", "Tipo Efecto", kNuloSiVacio, 15, "TluTiposEfecto"},
                             {"Moneda", "Moneda", kNuloSiVacio, -1, "TluMonedas"},
                             {"Cotizacion", "Cotización"},
                             {"ImportePdte", "Importe", kRequerido, -1, nullptr, nullptr, "FmtMoneda"},
                             {"ImporteInicial", "Importe Inicial", 0, -1, nullptr, nullptr, "FmtMoneda"},
                             {"FechaFra", "Fecha Factura", kRequerido},
                             {"FechaVto", "Fecha Vencimiento", kRequerido},
                             {"Cancelado", "Cancelado", kSiNo},
                             {"FechaCancel", "Fecha Cancel.", kSoloLectura},
                             {"CanceladoEnFactura", "Cancelado en Factura", kCodigo | kNuloSiVacio | kSoloLectura},
                             {"FormaPago", "Forma Pago", kNuloSiVacio, -1, "TluFormasPago"},
                             {"Remesa", "Remesa"},
                             {"FechaCobroPago", "Fecha Registro Cobro/Pago", kSoloLectura},
                             {"Banco", "Banco / Gestor", 0, -1, "TluBancos"},
                             {"FechaImpago", "Fecha Impago"},
                             {"MotivoImpago", "Motivo Impago"},
                             {"GastosImpago", "Gastos Impago"},
                             {"FechaReclamacion", "Fecha Reclamación"},
                             {"ModelReclamacion", "Model Reclamación"},
                             {"IBAN", "Obsoleto", kOculto},
                             {"CCC", "IBAN", kCodigo | kMayusculas},
                             {"Swift", "BIC", kCodigo | kMayusculas, 18, "TluBancosBIC"},
                             {"SEPA_TipoMandato", "SEPA Tipo Mandato"},
                             {"SEPA_ReferenciaMandato", "SEPA Referencia Mandato", 0, 12},
                             {"SEPA_FechaFirmaMandato", "SEPA Fecha Firma Mandato"},
                             {"SEPA_TipoPago", "SEPA Tipo Pago"},
                             {"SEPA_TipoAdeudo", "SEPA Tipo Adeudo"},
                             {"SEPA_Sufijo", "SEPA Sufijo"},
                             {"VendedorComprador", "Vendedor", kNuloSiVacio},
                             {"Comentario", "Comentario", 0, 30},
                             {"Seleccionado", "Seleccionado", kSoloLectura},
                             {"Conforme", "Conforme", kSiNo},
                             {"Estado", "Estado", kIzquierda, 12},
                             {"Situacion", "Situación", kIzquierda, 12},
                             {"Interno", "Interno"},
                             {"FraContableLibro", "Factura Contable Libro", kSoloLectura},
                             {"FraContableEjercicio", "Factura Contable Ejercicio", kSoloLectura},
                             {"FraContableNumero", "Factura Contable Número", kSoloLectura},
                             {"FraContableIVACajaLinea", "Factura Contable IVA Caja Línea", kSoloLectura},
                             {"CancelacionAsientoEjercicio", "Cancelacion Asiento Ejercicio", kSoloLectura},
                             {"CancelacionAsientoNumero", "Cancelacion Asiento Numero", kSoloLectura},
                             {"ImpagoAsientoEjercicio", "Impago Asiento Ejercicio", kSoloLectura},
                             {"ImpagoAsientoNumero", "Impago Asiento Numero", kSoloLectura},
                             {"ImpagoNuevoEfecto", "Impago Nuevo Efecto", kSoloLectura},
                             {"ImpagoAnteriorEfecto", "Impago Anterior Efecto", kSoloLectura},
                             {"MedioCobroPago", "Medio Cobro/Pago", kNuloSiVacio},
                             {"ClienteProveedor", "Código Cliente/Proveedor"},
                             {"FechaCreado", "Fecha Creado", kSoloLectura},
                             {"FechaActualizado", "Fecha Actualizado", kSoloLectura},
                             {"Operador", "Operador", kSoloLectura, -1, "TluUsuarios"},
                             {"NumeroCheque", "Número Cheque"},
                             {"LibreTexto1", "Libre Texto 1"},
                             {"LibreTexto2", "Libre Texto 2"},
                             {"LibreFecha1", "Libre Fecha"},
                             {"LibreEntero1", "Libre Entero"},
                             {"LibreNumerico1", "Libre Numerico"},
                         });
    // Positions follow TCartera: 0 Cobro, 1 Pago.
    OpcionesDe(*this, "Cartera", {QStringLiteral("Cobro"), QStringLiteral("Pago")});
    Ef(*this, "NumeroVto")->SetDisplayFormat(QStringLiteral(";; "));
    OpcionesDe(*this, "Serie", ValoresSeries());
    // A new bill stores 0 in this field and in SEPA_TipoPago, which these lists show as "Directo"
    // and "Recurrente".
    OpcionesDe(*this, "SEPA_TipoMandato", {QStringLiteral("Directo"), QStringLiteral("B2B"), QStringLiteral("Otro")});
    // SEPA_TipoAdeudo, set next, works differently from its neighbours: it stores the sequence
    // code itself as text (a new bill gets "RCUR"), so its choices go into the annex's options and
    // their order carries no stored meaning.
    OpcionesDe(*this, "SEPA_TipoPago", {QStringLiteral("Recurrente"), QStringLiteral("Único")});
    *GetFieldAnnex(Ef(*this, "SEPA_TipoAdeudo"))->GetOptions() = {QStringLiteral("FRST"), QStringLiteral("RCUR"),
                                                                 QStringLiteral("FNAL"), QStringLiteral("OOFF")};
    // Positions follow TEstadoEfecto, so a bill with Estado 2 reads "Remesado".
    OpcionesDe(*this, "Estado",
             {QStringLiteral("Pdte. Imprimir"), QStringLiteral("Impreso"), QStringLiteral("Remesado"), QStringLiteral("Contabilizado")});
    // The first text is a single space so that a plain pending bill (0) looks empty while
    // "Impagado" keeps position 1, as in TSituacionEfecto.
    OpcionesDe(*this, "Situacion", {QStringLiteral(" "), QStringLiteral("Impagado"), QStringLiteral("Abono"), QStringLiteral("A Cuenta")});
    OpcionesDe(*this, "MedioCobroPago",
             {QStringLiteral("Cta. Bancaria"), QStringLiteral("Cheque"), QStringLiteral("Otros"), QStringLiteral("No se Cobra / Paga")});
    // The mask goes on CCC, the column that holds the IBAN in use.
    MascaraIBAN(Ef(*this, "CCC"));

    // Worked out as each bill is read.
    TField* dias = AddField(QStringLiteral("DiasVto"), TFieldType::Integer);
    dias->SetDisplayLabel(QStringLiteral("Dias para Vto."));
    GetFieldAnnex(dias)->InputKind = 1;
    // Holds the text OnCalcFields builds from Cancelado and Situacion. It is separate from the
    // stored Estado, which follows printing, remittance and posting.
    TField* calEstado = AddField(QStringLiteral("CALEstado"), TFieldType::String, 50);
    calEstado->SetDisplayLabel(QStringLiteral("Estado Efecto"));
    calEstado->SetDisplayWidth(15);
    // Applies the portfolio chosen before the fields existed; until now SetTipoCartera could only
    // remember it.
    SetTipoCartera(m_cartera);
}

// May be called before or after the fields are defined. It changes captions and links only: it
// neither reloads the rows nor alters the Cartera of a bill already loaded.
void TdcEfectos::SetTipoCartera(TCartera cartera)
{
    m_cartera = cartera;
    // One field stands for all of them: if it is missing, DefineFields has not run yet and will
    // call this method again at its end.
    if (!FindField(QStringLiteral("ClienteProveedor"))) return;
    const bool cobro = cartera == TCartera::Cobro;
    Ef(*this, "ClienteProveedor")->SetDisplayLabel(cobro ? QStringLiteral("Código Cliente") : QStringLiteral("Código Proveedor"));
    TField* vendedor = Ef(*this, "VendedorComprador");
    vendedor->SetDisplayLabel(cobro ? QStringLiteral("Vendedor") : QStringLiteral("Comprador"));
    // For payables an empty class is assigned on purpose, so that switching from receivables
    // removes the sales agents' list instead of leaving it on the buyer field.
    GetFieldAnnex(vendedor)->LookupListClass = cobro ? LookUpListClassByName(QStringLiteral("TluVendedores")) : TkxLookUpListClass();
    GetFieldAnnex(Ef(*this, "Documento"))->LookupModule = cobro ? QStringLiteral("TqzVE401") : QStringLiteral("TqzPV401");
}

bool TdcEfectos::ValidarIBAN(const QString& text) { return IsValidIBAN(text); }

// Derives both calculated fields from the current row. Each path writes both of them, so no value
// from the previously read bill can remain.
void TdcEfectos::OnCalcFields()
{
    TField* dias = Ef(*this, "DiasVto");
    const TField* vto = Ef(*this, "FechaVto");
    // Without a due date the days are left null, because 0 would mean "due today". Only dates are
    // compared, so the time of day has no effect: on the 10th, a bill due on the 15th gives 5 and
    // one due on the 7th gives -3.
    if (vto->IsNull()) dias->Clear();
    else dias->SetAsInteger(CurrentDate().daysTo(vto->AsDateTime().date()));

    QString estado;
    // Settlement is tested first and wins over the situation: a bill with Cancelado 1 and
    // Situacion 1 reads "Cancelado", not "IMPAGADO Pendiente".
    if (Ef(*this, "Cancelado")->AsInteger() == 1) {
        estado = QStringLiteral("Cancelado");
    } else {
        switch (static_cast<TSituacionEfecto>(Ef(*this, "Situacion")->AsInteger())) {
        case TSituacionEfecto::Impagado: estado = QStringLiteral("IMPAGADO Pendiente"); break;
        case TSituacionEfecto::Abono: estado = QStringLiteral("ABONO Pendiente"); break;
        case TSituacionEfecto::ACuenta: estado = QStringLiteral("A CUENTA"); break;
        // Situation 0, and a value outside the enum, leave the text empty.
        default: break;
        }
    }
    Ef(*this, "CALEstado")->SetAsString(estado);
}

void TdcEfectos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // Uses the component's portfolio, so SetTipoCartera must be called before the record is
    // appended.
    Ef(*this, "Cartera")->SetAsInteger(static_cast<int>(m_cartera));
    Ef(*this, "Cotizacion")->SetAsFloat(1.0);
    // The clock is read once so that the creation and update stamps of a new bill are identical.
    const QDateTime now = CurrentDateTime();
    Ef(*this, "FechaCreado")->SetAsDateTime(now);
    Ef(*this, "FechaActualizado")->SetAsDateTime(now);
    Ef(*this, "Conforme")->SetAsInteger(1);
    Ef(*this, "SEPA_TipoMandato")->SetAsInteger(0);
    Ef(*this, "SEPA_TipoPago")->SetAsInteger(0);
    Ef(*this, "SEPA_Sufijo")->SetAsString(SufijoSEPAEmpresa());
    Ef(*this, "SEPA_TipoAdeudo")->SetAsString(QStringLiteral("RCUR"));
}

void TdcEfectos::BeforePost()
{
    // The bill's required values: a new bill, and a stored one that had the
    // value, may not be saved without it; a bill stored without one (an
    // older database's) is still saved by the operations that do not touch
    // it (a collection, a cash desk, a data cleaning).
    const bool editando = GetState() == TDataSetState::Edit;
    // OldValue is the value as stored, not as edited, so clearing a Documento that was filled
    // still fails, while one stored empty may stay empty. The flag is set again in both directions
    // at each save because the field object serves all rows: a relaxation made for one bill must
    // not carry over to the next.
    for (const char* campo : {"Documento", "Cuenta", "ImportePdte", "FechaFra", "FechaVto"}) {
        TField* f = Ef(*this, campo);
        f->SetRequired(!editando || !f->OldValue().IsEmpty());
    }
    const QDateTime now = CurrentDateTime();
    Ef(*this, "FechaActualizado")->SetAsDateTime(now);
    Ef(*this, "Operador")->SetAsInteger(CurrentUserNumber());
    // Keeps FechaCancel in step with Cancelado. A date already present is kept, so saving a
    // settled bill again does not move its settlement date; code that reopens a bill only needs to
    // set Cancelado to 0.
    TField* fechaCancel = Ef(*this, "FechaCancel");
    if (Ef(*this, "Cancelado")->AsInteger() == 1) {
        if (fechaCancel->IsNull()) fechaCancel->SetAsDateTime(now);
    } else if (!fechaCancel->IsNull()) {
        fechaCancel->Clear();
    }

    // Numbered as it is stored (AfterCreate's insert bracket).
    TField* numero = Ef(*this, "Numero");
    // 0 means "not numbered yet". The number is not drawn here, because another program could take
    // the same one before the insert; a number already given is left alone.
    if (numero->IsNull()) numero->SetAsInteger(0);
}

void TdcEfectos::AfterCreate()
{
    TkxDataComponent::AfterCreate();
    // The bracket receives the row's values and the function that performs the insert, and must
    // call it for the bill to be stored.
    Query()->InsertBracket = [this](TRowValues& values, const std::function<void()>& insert) {
        // Values are addressed by field index, looked up at each insert.
        const int indiceNumero = Ef(*this, "Numero")->Index();
        const TField* empresa = GetCompanyField();
        const int indiceEmpresa = empresa ? empresa->Index() : -1;
        // The number and the insert share one transaction, so the numbering lock lasts until the
        // bill is stored. If they were separate, two programs could read the same highest number.
        RunInTransaction(*Connection(), [&] {
            if (values[indiceNumero].IsEmpty() || values[indiceNumero].ToInt() == 0) {
                // The row's own company comes first and the session's is only the fallback: a bill
                // for company 2 created while working in company 1 takes its number from company
                // 2.
                const int compania = indiceEmpresa >= 0 && !values[indiceEmpresa].IsEmpty() ? values[indiceEmpresa].ToInt() : CurrentCompany();
                // Written into the values by reference, so the insert that follows stores it.
                values[indiceNumero] = Variant(SiguienteNumeroEfecto(*Connection(), compania));
            }
            insert();
        });
    };
}

// Directions are 0 first, 1 previous, 2 next and 3 last; other values return false. With bills 3,
// 5 and 9 and the component on 5, they lead to 3, 3, 9 and 9.
bool TdcEfectos::DoNavigate(int direction)
{
    if (direction < 0 || direction > 3) return false;
    const bool stepping = direction == 1 || direction == 2;
    // Previous and next start from the current bill, so they need an open, non-empty component;
    // first and last work without one.
    if (stepping && (!GetActive() || IsEmpty())) return false;
    const bool backwards = direction == 1 || direction == 3;
    // Backward moves take the highest number and forward moves the lowest. The limit added below
    // for stepping turns that into the nearest neighbour, so gaps in the numbering are skipped.
    QString sql = QStringLiteral("SELECT %1(Numero) FROM Efectos WHERE Empresa = :EMPRESA AND Cartera = :CARTERA")
                      .arg(backwards ? QStringLiteral("MAX") : QStringLiteral("MIN"));
    QHash<QString, Variant> params{{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
                                   {QStringLiteral("CARTERA"), Variant(static_cast<int>(m_cartera))}};
    if (stepping) {
        sql += direction == 1 ? QStringLiteral(" AND Numero < :NUMERO") : QStringLiteral(" AND Numero > :NUMERO");
        params.insert(QStringLiteral("NUMERO"), Variant(Ef(*this, "Numero")->AsInteger()));
    }
    const QList<VariantList> rows = KxPreparedRows(*Connection(), sql, params);
    // MAX and MIN return one row holding null when nothing matches. That is how the end of the
    // portfolio shows: the result is false and the component stays on its bill.
    if (rows.isEmpty() || rows.first().isEmpty() || rows.first().first().IsNull()) return false;
    return SelectByPK(rows.first().first());
}

// Must run inside the caller's transaction and before its insert. Outside one, PostgreSQL would
// release the lock as soon as the locking statement ended, and the number would no longer be
// reserved.
int SiguienteNumeroEfecto(TkxConnection& connection, int empresa)
{
    // The lock of PostgreSQL's transaction: a class of its own and the
    // company of this database's schema. Advisory locks hold for the whole
    // server database, so the schema is part of the key: the companies of
    // other schemas (other profiles on the same server) number on unhindered.
    constexpr int kNumeracionEfectos = 0x45464543;
    // The lock is a statement of its own ahead of the MAX: at PostgreSQL's default isolation level
    // a program that had to wait then reads the number its predecessor committed. Two keys with
    // the same hash would merely wait for each other. The COUNT wraps the lock function's void
    // result in an ordinary number.
    if (connection.Backend() == TkxBackend::PostgreSQL)
        KxPreparedRows(connection,
                       QStringLiteral("SELECT COUNT(*) FROM (SELECT pg_advisory_xact_lock(CAST(:CLASE AS INTEGER), "
                                      "hashtext(current_schema() || '/' || CAST(CAST(:EMPRESA AS INTEGER) AS TEXT)))) l"),
                       {{QStringLiteral("CLASE"), Variant(kNumeracionEfectos)}, {QStringLiteral("EMPRESA"), Variant(empresa)}});
    // There is no filter by Cartera: receivables and payables of a company share one series. If
    // the highest receivable is 7 and the highest payable 8, the next bill of either portfolio is
    // 9.
    const QList<VariantList> filas = KxPreparedRows(
        connection, QStringLiteral("SELECT MAX(Numero) FROM Efectos WHERE Empresa = :EMPRESA"), {{QStringLiteral("EMPRESA"), Variant(empresa)}});
    // For a company without bills MAX gives null, and numbering starts at 1.
    const bool hay = !filas.isEmpty() && !filas.first().isEmpty() && !filas.first().first().IsNull();
    return hay ? filas.first().first().ToInt() + 1 : 1;
}

void TdcEfectos::ComprobarImpagado()
{
    // Both null and 0 count as "no unpaid entry"; any other number refuses the bill.
    const TField* impago = Ef(*this, "ImpagoAsientoNumero");
    if (!impago->IsNull() && impago->AsInteger() != 0)
        throw EStop(QStringLiteral("Error: Apunte con efecto relacionado con un Impagado en el Asiento: ") +
                    QString::number(impago->AsInteger()));
}

// Both refusals come before the question, so the user is not asked to confirm something that
// cannot be done, and nothing is changed until the answer is yes.
void TdcEfectos::DejarPendienteDesdeApunte()
{
    ComprobarImpagado();
    // Trimmed so that a remittance number of blanks counts as none.
    const QString remesa = Ef(*this, "Remesa")->AsString().trimmed();
    if (!remesa.isEmpty())
        throw EStop(QStringLiteral("No es posible borrar este apunte porque esa relacionado con la Remesa: ") + remesa);
    if (!ConfirmYesNo(QStringLiteral("¿Confirma que desea dejar como pendiente el efecto relacionado con este apunte?")))
        throw EAbort(QString());
    // Runs while the component is still on the settled bill, before its settlement data is
    // cleared. With nothing registered the step is skipped.
    if (const TAnularIVACajaEfecto& anular = AnularIVACajaEfecto()) anular(*this);
    // Reads the bill again by its number, so the edit starts from what is stored after the undo.
    // If it can no longer be found this raises, and no edit begins.
    SelectByPKOrRaise(Ef(*this, "Numero")->Value());
    Edit();
    // FechaCancel is not in the list cleared below because Post runs BeforePost, which removes
    // that date once Cancelado is 0.
    Ef(*this, "Cancelado")->SetAsInteger(0);
    Ef(*this, "Estado")->SetAsInteger(static_cast<int>(TEstadoEfecto::PdteImprimir));
    for (const char* name : {"FechaCobroPago", "MedioCobroPago", "CancelacionAsientoEjercicio", "CancelacionAsientoNumero"})
        Ef(*this, name)->Clear();
    Post();
}

// ------------------------------------------------------------ remittances

const QStringList& TiposRemesaCobros()
{
    // The position in this list is the Tipo stored in each remittance, so 3 is "Papel". The
    // obsolete kinds must keep their places, and a new one belongs at the end: inserting it
    // earlier would change what stored remittances mean.
    static const QStringList tipos{
        QStringLiteral("SEPA CORE - XML (Norma 19.14)"),
        QStringLiteral("SEPA B2B - XML (Norma 19.44)"),
        QStringLiteral("SEPA COR1 - XML (Norma 19.15)"),
        QStringLiteral("Papel"),
        QStringLiteral("OBSOLETA - SEPA CORE - TXT (Norma 19.14)"),
        QStringLiteral("OBSOLETA - SEPA B2B - TXT (Norma 19.44)"),
        QStringLiteral("OBSOLETA - SEPA COR1 - TXT (Norma 19.15)"),
        QStringLiteral("OBSOLETA - Norma 19"),
        QStringLiteral("OBSOLETA - Norma 58 (al descuento)"),
    };
    return tipos;
}

const QStringList& TiposRemesaPagos()
{
    // Stored by position too: 0 is cheques, 1 is SEPA transfers.
    static const QStringList tipos{QStringLiteral("Cheques/Pagares"), QStringLiteral("Transferencias SEPA (Norma 34.14)")};
    return tipos;
}

// Called from each derived DefineFields. The bank date's column name comes from the virtual
// FechaBanco, so one field table serves both kinds although their columns differ.
void TdcRemesas::DefineRemesa(const QString& caption, const QString& fechaLabel, const QString& fechaBancoLabel,
                              const QStringList& tipos)
{
    SetCaption(caption);
    AuditFieldNames = QStringLiteral("Banco");
    AplicarCampos(*this, {
                             {"Numero", "Número"},
                             {"Serie", "Serie", kRequerido | kIzquierda},
                             {"Banco", "Banco / Gestor", kRequerido, -1, "TluBancos"},
                             {"Fecha", nullptr, kRequerido},
                             {FechaBanco(), nullptr},
                             {"Tipo", "Tipo", kRequerido | kIzquierda},
                             {"Estado", "Estado", kSoloLectura | kIzquierda, 12},
                             {"Sufijo", "Sufijo"},
                             {"AsientoEjercicio", "Asiento Ejercicio", kSoloLectura},
                             {"AsientoNumero", "Asiento Numero", kSoloLectura},
                             {"FechaCreada", "Fecha Creada", kSoloLectura},
                             {"FechaActualizada", "Fecha Actualizada", kSoloLectura},
                             {"Comentario", "Comentario", 0, 30},
                             {"Operador", "Operador", kSoloLectura, -1, "TluUsuarios"},
                             {"LibreTexto1", "Libre Texto 1"},
                             {"LibreTexto2", "Libre Texto 2"},
                             {"LibreFecha1", "Libre Fecha"},
                             {"LibreEntero1", "Libre Entero"},
                             {"LibreNumerico1", "Libre Numerico"},
                         });
    // The two dates have no caption in the table above because their wording depends on the kind;
    // they get it here.
    Ef(*this, "Fecha")->SetDisplayLabel(fechaLabel);
    Ef(*this, FechaBanco())->SetDisplayLabel(fechaBancoLabel);
    OpcionesDe(*this, "Serie", ValoresSeries());
    OpcionesDe(*this, "Tipo", tipos);
    // Positions follow TEstadoRemesa: 0 Borrador, 1 Procesada, 2 Contabilizada.
    OpcionesDe(*this, "Estado", {QStringLiteral("Borrador"), QStringLiteral("Procesada"), QStringLiteral("Contabilizada")});
}

void TdcRemesas::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    const QDateTime now = CurrentDateTime();
    // Today at midnight, so Fecha and the bank date carry no time, while the creation and update
    // stamps keep it.
    const QDateTime today(now.date(), QTime(0, 0));
    // Kind 0 depends on the class: "SEPA CORE - XML (Norma 19.14)" for collections,
    // "Cheques/Pagares" for payments.
    Ef(*this, "Tipo")->SetAsInteger(0);
    Ef(*this, "Fecha")->SetAsDateTime(today);
    Ef(*this, "FechaCreada")->SetAsDateTime(now);
    Ef(*this, "FechaActualizada")->SetAsDateTime(now);
    // Calendar days, with weekends counted: a collection remittance created on 28 January gets 31
    // January as its discount date, and a payment one gets 28 January.
    Ef(*this, FechaBanco())->SetAsDateTime(today.addDays(DiasFechaBanco()));
}

void TdcRemesas::BeforePost()
{
    TkxDataComponent::BeforePost();
    // FechaCreada is left as OnNewRecord set it; only the update stamp moves with each save.
    Ef(*this, "FechaActualizada")->SetAsDateTime(CurrentDateTime());
    Ef(*this, "Operador")->SetAsInteger(CurrentUserNumber());
}

// Key order is enough here because each kind of remittance has its own table, so no portfolio
// filter is needed as it is for bills.
bool TdcRemesas::DoNavigate(int direction) { return NavigateByKey(direction); }

void TdcRemesasCobros::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("RemesasCobros"));
}

void TdcRemesasCobros::DefineFields()
{
    DefineRemesa(QStringLiteral("Remesas Cobros"), QStringLiteral("Fecha Presentación"), QStringLiteral("Fecha Descuento"),
                 TiposRemesaCobros());
}

void TdcRemesasPagos::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("RemesasPagos"));
}

void TdcRemesasPagos::DefineFields()
{
    DefineRemesa(QStringLiteral("Remesas Pagos"), QStringLiteral("Fecha"), QStringLiteral("Fecha Pago"), TiposRemesaPagos());
    // The shared definition leaves the bank date optional, which suits collections; payments
    // require it. This has to follow DefineRemesa, which sets up the field.
    Ef(*this, "FechaPago")->SetRequired(true);
}

} // namespace portfolio
