/*
 * Edits the component lines of a kit and keeps its cost totals and price with VAT in step.
 * Handlers installed by the constructor carry much of the flow: a line change first saves a
 * pending kit edit, and a posted or deleted line runs CalcTotales, which ends in
 * CalcTarifaConIVALote. LoadLineas rereads the lines after selecting, stepping, inserting or
 * moving. m_busy and m_lookup hold handlers back while the code itself sets costs or looks up a
 * component. DuplicarConjunto stands apart, with data components of its own and a single
 * transaction.
 */
#include "products/pcEdicionConjuntos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "products/dmProductos.h"
#include "products/dmProductosConjuntos.h"
#include "products/kxPrecios.h"

#include <cmath>

namespace products {

const QString kConjuntoRestringido = QStringLiteral("Acceso Restringido a este Conjunto");
const QString kBorrarLinea = QStringLiteral("¿Borrar Línea?");
const QString kOrigenSinComponentes = QStringLiteral("El Conjunto de Origen no contiene Componentes");
const QString kDestinoIgualOrigen = QStringLiteral(
    "El Código del Conjunto Destino no puede ser igual al Conjunto Origen si la empresa de destino es la misma que la origen");
const QString kDestinoVacio = QStringLiteral("Indique el Código del Conjunto Destino");
const QString kSustituirComponentes = QStringLiteral("El conjunto de Destino ya tiene componentes ¿Desea sustituirlos?");

namespace {

const QString kLinea = QStringLiteral("Linea");
const QString kConjunto = QStringLiteral("Conjunto");
const QString kElemento = QStringLiteral("Elemento");

Money Rounded4(double value)
{
    return Money::FromDouble(value).Rounded(4);
}

} // namespace

TpcEdicionConjuntos::TpcEdicionConjuntos(QObject* owner, TkxConnection* connection) : TkxProcedureComponent(owner)
{
    m_connection = connection;
    if (!m_connection) {
        m_connection = new TkxConnection(this);
        m_connection->Open();
    }
    dcProductos = CreateDataComponent<TdcProductos>(this, m_connection);
    dcLineas = CreateDataComponent<TdcProductosConjuntos>(this, m_connection);
    dcLineas->CalcDatosElemento = true;
    // A second reader of the same lines lets CalcTotales select and walk them without moving
    // dcLineas from the user's row.
    dcTotales = CreateDataComponent<TdcProductosConjuntos>(this, m_connection);
    dcTotales->CalcDatosElemento = true;
    InstallEvents();
}

TpcEdicionConjuntos::~TpcEdicionConjuntos() = default;

void TpcEdicionConjuntos::Info(const QString& text) const
{
    // The callback is optional; without one the text is dropped.
    if (OnInfo) OnInfo(text);
}

void TpcEdicionConjuntos::SaveWindow() const
{
    if (OnSave) OnSave();
}

// Called before a line is inserted, edited or deleted, so the kit's own changes are saved first.
// It does nothing when the kit is not being edited.
void TpcEdicionConjuntos::PostKitIfEditing() const
{
    const TDataSetState st = dcProductos->GetState();
    if (st == TDataSetState::Edit || st == TDataSetState::Insert) dcProductos->Post();
}

// True only when a kit is loaded, its flag is 1 and the user lacks the right. Without a kit it is
// false, so it can be asked at any time.
bool TpcEdicionConjuntos::Restringido() const
{
    return dcProductos->GetActive() && !dcProductos->IsEmpty() &&
           dcProductos->FieldByName(QStringLiteral("AccesoRestringido"))->AsInteger() == 1 && SinAccesoRestringido();
}

// Created on first use and then kept, so it stays on the component looked up last.
TdcProductos* TpcEdicionConjuntos::Componente()
{
    if (!m_componente) m_componente = CreateDataComponent<TdcProductos>(this, m_connection);
    return m_componente;
}

// Must run after the data components exist, since the handlers attach to their datasets and
// fields. A Before handler refuses its operation by throwing EAbort with an empty text.
void TpcEdicionConjuntos::InstallEvents()
{
    TDataSet* kit = dcProductos->DataSet();
    // The kit product is neither created nor deleted here.
    kit->BeforeInsert = [](TDataSet*) { throw EAbort(QString()); };
    kit->BeforeDelete = [](TDataSet*) { throw EAbort(QString()); };
    kit->BeforeEdit = [this](TDataSet*) {
        if (Restringido()) {
            Info(kConjuntoRestringido);
            throw EAbort(QString());
        }
    };
    // Cost changes made during the edit have already altered the totals, so a cancel reads the
    // lines again and recomputes them from the restored kit.
    kit->AfterCancel = [this](TDataSet*) { LoadLineas(); };
    kit->AfterPost = [this](TDataSet*) { CalcTarifaConIVALote(); };

    // A typed kit code moves to that kit when it exists.
    dcProductos->FieldByName(QStringLiteral("Codigo"))->OnChange = [this](TField* field) {
        // The code field works as a search box while the kit is in edit. A separate component
        // checks the code, so dcProductos keeps its record meanwhile. Cancel comes before the
        // move, so the typed code is not posted as a new code for the current kit.
        if (dcProductos->GetState() != TDataSetState::Edit) return;
        const QString codigo = field->AsString().trimmed();
        if (!m_codigoCheck) m_codigoCheck = CreateDataComponent<TdcProductos>(this, m_connection);
        const bool existe = !codigo.isEmpty() && m_codigoCheck->SelectByPK(Variant(codigo));
        dcProductos->Cancel();
        if (existe) {
            dcProductos->SelectByPKOrRaise(Variant(codigo));
            LoadLineas();
        } else {
            ShowWarning(QStringLiteral("Codigo Inexistente: ") + codigo);
        }
    };
    for (const char* name : {"TCCosteEstandard", "TCDto1", "TCDto2", "TCRecargo1", "TCRecargo2", "UltimoCoste"}) {
        dcProductos->FieldByName(QString::fromLatin1(name))->OnChange = [this](TField*) {
            // ActualizarCosteConjunto writes TCCosteEstandard with m_busy set. Without this test
            // that write would start a second recalculation in the middle of its own.
            if (m_busy) return;
            CalcTotales();
            if (dcProductos->GetBaseCalculo() != 0) dcProductos->RecalcTarifaVenta(true, true);
        };
    }

    TDataSet* lineas = dcLineas->DataSet();
    lineas->BeforeInsert = [this, lineas](TDataSet*) {
        // The user's sort is dropped and the cursor sent to the last row before a number is
        // requested. The number waits in m_reservada until OnNewRecordHandler writes it into the
        // new record.
        if (!lineas->SortText().isEmpty()) {
            lineas->ClearSort();
            lineas->Last();
        }
        m_reservada = NextLineNumber(dcLineas->FieldByName(kLinea));
        PostKitIfEditing();
    };
    dcLineas->OnNewRecordHandler = [this](TkxDataComponent*) {
        dcLineas->FieldByName(kConjunto)->SetAsString(dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString());
        dcLineas->FieldByName(kLinea)->SetAsInteger(m_reservada);
    };
    lineas->AfterInsert = [this](TDataSet*) { m_elementoAnterior.clear(); };
    lineas->BeforeEdit = [this](TDataSet*) { PostKitIfEditing(); };
    lineas->AfterEdit = [this](TDataSet*) { m_elementoAnterior = dcLineas->FieldByName(kElemento)->AsString(); };
    lineas->BeforeDelete = [this](TDataSet*) { PostKitIfEditing(); };
    lineas->AfterPost = [this](TDataSet*) { CalcTotales(); };
    lineas->AfterDelete = [this](TDataSet*) { CalcTotales(); };

    TField* elemento = dcLineas->FieldByName(kElemento);
    elemento->OnValidate = [this](TField* field) {
        const QString codigo = field->AsString().trimmed();
        // m_lookup stays set while the lookup and its warnings run, so a validation arriving
        // meanwhile returns at once. It is cleared on the exception path too; left set, later
        // codes would go unchecked.
        if (codigo.isEmpty() || m_lookup) return;
        m_lookup = true;
        try {
            // An unknown code stops with the key-not-found message; a
            // blocked, discontinued or flagged one goes through the
            // product's warnings.
            Componente()->SelectByPKOrRaise(Variant(codigo));
            Componente()->ConfirmProductoWarnings();
        } catch (...) {
            m_lookup = false;
            throw;
        }
        m_lookup = false;
    };
    elemento->OnChange = [this](TField* field) {
        const QString codigo = field->AsString().trimmed();
        // A code that is not found raises nothing here; refusing it is the work of OnValidate.
        if (!codigo.isEmpty() && !m_lookup) Componente()->SelectByPK(Variant(codigo));
        m_elementoAnterior = codigo;
        // The quantity is entered again for the new component.
        dcLineas->FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(0);
    };
}

bool TpcEdicionConjuntos::SelectConjunto(const QString& codigo)
{
    // The lines are reloaded whether or not the kit is found, so those of the previous kit do not
    // stay on show under a failed search.
    const bool found = dcProductos->SelectByPK(Variant(codigo.trimmed()));
    LoadLineas();
    return found;
}

void TpcEdicionConjuntos::LoadLineas()
{
    // With no kit loaded the selection still runs, with a code of two spaces, so that dcLineas is
    // refreshed instead of keeping its old rows.
    const QString codigo = dcProductos->GetActive() && !dcProductos->IsEmpty()
                               ? dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString()
                               : QStringLiteral("  ");
    if (Restringido()) {
        dcLineas->SelectWhere({kConjunto}, 0, kLinea, Variant(QStringLiteral("  ")), Variant(QStringLiteral("=")));
        Info(kConjuntoRestringido);
    } else {
        // Restricted components stay hidden from a user without the right.
        const QString oculta = SinAccesoRestringido()
                                   ? QStringLiteral("NOT EXISTS (SELECT 1 FROM Productos p WHERE p.Empresa = ProductosConjuntos.Empresa "
                                                    "AND p.Codigo = ProductosConjuntos.Elemento AND p.AccesoRestringido = 1)")
                                   : QString();
        SelectWhereIn(*dcLineas, kConjunto, {codigo}, kLinea, oculta);
        // The empty text clears a restriction message left by the kit shown before.
        Info(QString());
    }
    CalcTotales();
}

void TpcEdicionConjuntos::CalcTotales()
{
    // Every line of the kit, those hidden from the user included.
    const QString codigo = dcProductos->GetActive() && !dcProductos->IsEmpty()
                               ? dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString()
                               : QStringLiteral("  ");
    dcTotales->SelectWhere({kConjunto}, 0, kLinea, Variant(codigo), Variant(QStringLiteral("=")));
    double s = 0;
    double u = 0;
    for (dcTotales->First(); !dcTotales->Eof(); dcTotales->Next()) {
        s += dcTotales->FieldByName(QStringLiteral("CALImporteCosteNeto"))->AsFloat();
        u += dcTotales->FieldByName(QStringLiteral("CALImporteCosteUltimo"))->AsFloat();
    }
    const bool hayKit = dcProductos->GetActive() && !dcProductos->IsEmpty();
    const Money neto = hayKit ? dcProductos->FieldByName(QStringLiteral("CALCosteNeto"))->AsCurrency() : Money();
    const Money ultimo = hayKit ? dcProductos->FieldByName(QStringLiteral("UltimoCoste"))->AsCurrency() : Money();
    m_totales.SumaEscandalloCoste = s;
    // When SameImporte takes the two costs as equal, the difference becomes exactly 0 and the sum
    // adopts the kit's own figure, which hides floating-point residue. Otherwise the difference is
    // kit minus lines: a net cost of 12.5 against lines of 10 gives 2.5, and it is negative when
    // the lines cost more.
    if (SameImporte(s, neto.ToDouble())) {
        m_totales.DiferenciaCoste = Money();
        m_totales.SumaEscandalloCoste = neto.ToDouble();
    } else {
        m_totales.DiferenciaCoste = Rounded4(neto.ToDouble() - s);
    }
    m_totales.TotalAUltimoCoste = u;
    // The same comparison against the last cost, except that TotalAUltimoCoste keeps the sum as
    // added even when the two match.
    m_totales.DiferenciaAUltimoCoste = SameImporte(u, ultimo.ToDouble()) ? Money() : Rounded4(ultimo.ToDouble() - u);
    CalcTarifaConIVALote();
}

void TpcEdicionConjuntos::CalcTarifaConIVALote()
{
    if (!dcProductos->GetActive() || dcProductos->IsEmpty()) {
        m_totales.PrecioConIVA = Money();
        return;
    }
    // A kit for which IsLote holds needs the price split by VAT type; any other takes the
    // calculated field of its own record.
    m_totales.PrecioConIVA = dcProductos->IsLote() ? dcProductos->GetPrecioConIVALote()
                                                   : dcProductos->FieldByName(QStringLiteral("CALPrecioConIVA"))->AsCurrency();
}

bool TpcEdicionConjuntos::NavigateConjunto(int direction)
{
    // Directions are 0 first, 1 previous, 2 next and 3 last, by kit code. Previous and last sort
    // descending so that the one row fetched is the nearest: with kits A, C and F, stepping back
    // from F asks for codes below F and gets C. Kits are found through their lines, so one without
    // components is passed over. At either end the query returns no row and the current kit stays.
    if (direction < 0 || direction > 3) return false;
    const bool hayKit = dcProductos->GetActive() && !dcProductos->IsEmpty();
    const QString actual = hayKit ? dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString() : QString();
    const bool stepping = direction == 1 || direction == 2;
    if (stepping && !hayKit) return false;
    QString sql = QStringLiteral("SELECT Conjunto FROM ProductosConjuntos WHERE Empresa = :PARAM_EMPRESA");
    if (stepping) sql += QStringLiteral(" AND Conjunto %1 :PARAM_CONJUNTO").arg(direction == 1 ? QStringLiteral("<") : QStringLiteral(">"));
    sql += QStringLiteral(" ORDER BY Conjunto") + (direction == 1 || direction == 3 ? QStringLiteral(" DESC") : QString());
    sql += QStringLiteral(" ") + m_connection->Dialect().Limit(1);
    TkxQuery query;
    query.SetConnection(m_connection);
    query.SetSQLText(sql);
    query.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    if (stepping) query.ParamByName(QStringLiteral("PARAM_CONJUNTO")).SetAsString(actual);
    query.Open();
    const QString found = query.Eof() ? QString() : query.FieldByName(kConjunto)->AsString();
    query.Close();
    if (found.isEmpty()) return false;
    if (!dcProductos->SelectByPK(Variant(found))) return false;
    LoadLineas();
    return true;
}

int TpcEdicionConjuntos::InsertarLinea()
{
    // Without a current line there is no place to insert at; -1 tells the caller that nothing was
    // done.
    if (!dcLineas->GetActive() || dcLineas->IsEmpty()) return -1;
    TDataSet* lineas = dcLineas->DataSet();
    const int actual = dcLineas->FieldByName(kLinea)->AsInteger();
    int nueva = -1;
    lineas->DisableControls();
    try {
        nueva = InsertLineBetween(dcLineas->FieldByName(kLinea), true);
    } catch (...) {
        // A row left half edited is cancelled before the controls come back and the exception goes
        // on.
        if (dcLineas->GetState() != TDataSetState::Browse) dcLineas->Cancel();
        lineas->EnableControls();
        throw;
    }
    lineas->EnableControls();
    // The reload loses the cursor, so it is placed again on the first line whose number is not
    // below the new one.
    if (nueva > 0) {
        LoadLineas();
        if (FindLinea(actual))
            for (dcLineas->First(); !dcLineas->Eof(); dcLineas->Next())
                if (dcLineas->FieldByName(kLinea)->AsInteger() >= nueva) break;
    }
    return nueva;
}

void TpcEdicionConjuntos::ActualizarCosteConjunto()
{
    if (m_busy) return;
    // The order matters: CalcTotales reads the lines through another component, so a line still
    // being edited must be posted to count in the sum. A restricted kit is refused at Edit, before
    // m_busy is set. The method does not post the kit itself.
    if (dcLineas->GetActive() && dcLineas->GetState() != TDataSetState::Browse) dcLineas->Post();
    if (dcProductos->GetState() == TDataSetState::Browse) dcProductos->Edit();
    CalcTotales();
    m_busy = true;
    try {
        const TDataSetState st = dcProductos->GetState();
        if (st == TDataSetState::Edit || st == TDataSetState::Insert)
            dcProductos->FieldByName(QStringLiteral("TCCosteEstandard"))
                ->SetAsCurrency(Money::FromDouble(m_totales.SumaEscandalloCoste).Rounded(4));
        dcProductos->RecalcTarifaVenta(true, true);
        dcProductos->RecalcTarifasEspeciales(true);
    } catch (...) {
        m_busy = false;
        throw;
    }
    m_busy = false;
    // The handler of the cost field was held back by m_busy, so the differences are recomputed
    // here against the new cost.
    CalcTotales();
}

// Also serves to move the cursor: it stays on the line found, or at the end when there is none.
bool TpcEdicionConjuntos::FindLinea(int linea)
{
    for (dcLineas->First(); !dcLineas->Eof(); dcLineas->Next())
        if (dcLineas->FieldByName(kLinea)->AsInteger() == linea) return true;
    return false;
}

// Moves a line by exchanging its number with that of its neighbour. Returns the number the line
// ends with: the old one when it is already first or last or no longer exists, and 0 when there
// are no lines.
int TpcEdicionConjuntos::MoverLinea(bool arriba)
{
    SaveWindow();
    if (!dcLineas->GetActive() || dcLineas->IsEmpty()) return 0;
    const int a = dcLineas->FieldByName(kLinea)->AsInteger();
    int movida = a;
    TDataSet* lineas = dcLineas->DataSet();
    lineas->DisableControls();
    // Shared ending of success and failure. Controls are enabled last, after the reload and the
    // repositioning, so the grid does not follow the steps between.
    auto terminar = [&] {
        LoadLineas();
        FindLinea(movida);
        lineas->EnableControls();
    };
    try {
        LoadLineas();
        if (!FindLinea(a)) {
            lineas->EnableControls();
            return a;
        }
        const int b = a;
        // The neighbour has to be the next one by line number, so a sort chosen by the user is
        // removed first.
        lineas->ClearSort();
        FindLinea(b);
        // A trial step tells whether there is a neighbour. Upwards, an unchanged number means the
        // cursor could not leave the first row; downwards, Eof shows that the line was the last.
        bool hayOtra = true;
        if (arriba) {
            lineas->Prior();
            hayOtra = dcLineas->FieldByName(kLinea)->AsInteger() != b;
        } else {
            dcLineas->Next();
            hayOtra = !dcLineas->Eof();
        }
        if (hayOtra) {
            FindLinea(b);
            RunInTransaction(*m_connection, [&] {
                dcLineas->Edit();
                dcLineas->FieldByName(kLinea)->SetAsInteger(-b);
                dcLineas->Post();
                FindLinea(-b);
                if (arriba) lineas->Prior();
                else dcLineas->Next();
                const int d = dcLineas->FieldByName(kLinea)->AsInteger();
                dcLineas->Edit();
                dcLineas->FieldByName(kLinea)->SetAsInteger(b);
                dcLineas->Post();
                if (!FindLinea(-b)) throw EkxBase(QStringLiteral("Error"));
                dcLineas->Edit();
                dcLineas->FieldByName(kLinea)->SetAsInteger(d);
                dcLineas->Post();
                movida = d;
            });
        }
    } catch (...) {
        if (dcLineas->GetState() != TDataSetState::Browse) dcLineas->Cancel();
        // The exchange did not go through, so the cursor returns to the line under its old number.
        movida = a;
        terminar();
        throw;
    }
    terminar();
    return movida;
}

QString TpcEdicionConjuntos::GetDeleteQuestion(const TDataSet* dataSet) const
{
    if (dataSet == dcLineas->DataSet()) return kBorrarLinea;
    return QString();
}

// ------------------------------------------------------------ duplication

void DuplicarConjunto(TkxConnection& connection, TDuplicacionConjunto& d)
{
    // The results are reset before anything can fail, so after an exception Copiado is false and
    // Incidencias holds nothing from an earlier run.
    d.Incidencias.clear();
    d.Copiado = false;
    const int actual = CurrentCompany();
    const int empresa = d.EmpresaDestino != 0 ? d.EmpresaDestino : actual;
    d.EmpresaUsada = empresa;
    // Owns the data components and the query, and deletes them on return or exception.
    QObject owner;
    auto* origen = CreateDataComponent<TdcProductosConjuntos>(&owner, &connection);
    auto* destino = CreateDataComponent<TdcProductosConjuntos>(&owner, &connection);
    auto* productos = CreateDataComponent<TdcProductos>(&owner, &connection);
    auto* empresas = new TkxQuery(&owner);
    empresas->SetConnection(&connection);
    connection.BeginTrans();
    try {
        empresas->SetSQLText(QStringLiteral("SELECT ID FROM Empresa WHERE ID = :ID"));
        empresas->ParamByName(QStringLiteral("ID")).SetAsInteger(empresa);
        empresas->Open();
        if (empresas->Eof()) throw EkxDCRecordNotFound(QStringLiteral("Empresa %1 inexistente").arg(empresa));
        empresas->Close();
        productos->SelectByPKOrRaise(Variant(d.Origen));
        if (!origen->SelectWhere({kConjunto}, 0, kLinea, Variant(d.Origen), Variant(QStringLiteral("="))) || origen->IsEmpty())
            throw EStop(kOrigenSinComponentes);
        QString destinoCodigo = d.Destino.trimmed();
        // Within one company the copy needs a code of its own, different from the source even in
        // more than letter case. In another company a blank code takes the source's, as the same
        // code there is a different product.
        if (empresa == actual) {
            if (destinoCodigo.isEmpty()) throw EStop(kDestinoVacio);
            if (destinoCodigo.compare(d.Origen.trimmed(), Qt::CaseInsensitive) == 0) throw EStop(kDestinoIgualOrigen);
        } else if (destinoCodigo.isEmpty()) {
            destinoCodigo = d.Origen.trimmed();
        }
        d.DestinoUsado = destinoCodigo;
        // The destination kit is a product of the destination company.
        productos->SelectByPKForCompanyOrRaise(empresa, Variant(destinoCodigo));
        if (destino->SelectWhereForCompany(empresa, {kConjunto}, 0, kLinea, Variant(destinoCodigo), Variant(QStringLiteral("="))) &&
            !destino->IsEmpty()) {
            // Declining throws, and the handler at the end rolls back. Accepting deletes the old
            // lines inside the transaction, so they come back if a later step fails.
            if (!WarningYesNo(kSustituirComponentes, QString(), 2)) throw EAbort(QString());
            while (!destino->IsEmpty()) {
                destino->First();
                destino->Delete();
            }
        }
        for (origen->First(); !origen->Eof(); origen->Next()) {
            const QString elemento = origen->FieldByName(kElemento)->AsString().trimmed();
            // Components are checked only when copying to another company. One that is missing
            // there is noted and the loop goes on, so the caller receives the full list of
            // problems from a single run.
            if (empresa != actual && !elemento.isEmpty()) {
                try {
                    productos->SelectByPKForCompanyOrRaise(empresa, Variant(elemento));
                } catch (const EkxBase& e) {
                    d.Incidencias << e.Message();
                    continue;
                }
            }
            destino->Append();
            CopyRecordFields(origen->DataSet(), destino->DataSet(), {kConjunto}, true);
            // Company and kit are written after the copy, so the destination's values replace
            // whatever the source record brought.
            destino->GetCompanyField()->SetAsInteger(empresa);
            destino->FieldByName(kConjunto)->SetAsString(destinoCodigo);
            destino->Post();
        }
        // A single missing component undoes everything, the deletion of the old destination lines
        // included. This path returns without an exception, so callers must look at Copiado and
        // Incidencias.
        if (!d.Incidencias.isEmpty()) {
            connection.RollbackTrans();
            return;
        }
        connection.CommitTrans();
        d.Copiado = true;
    } catch (...) {
        // The exception may arrive when the transaction has already ended, so it is rolled back
        // only if still open.
        if (connection.InTransaction()) connection.RollbackTrans();
        throw;
    }
}

} // namespace products
