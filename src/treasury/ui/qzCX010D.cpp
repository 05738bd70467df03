/*
 * Feeds the two grids docked in the cash movement window, one with the documents to settle and one
 * with the money by payment method. Each first fetches the window's rules object through Enlazar
 * and then hangs its rows on the movement as master, so that a change of movement runs Seleccionar
 * and reloads them by Numero. Enganchar places PostMovimiento before a row is inserted, edited or
 * deleted and Recalcular after it is posted or deleted. Rows are thus added only to a stored
 * movement, a registered one rejects changes, and the window's totals keep up.
 */
#include "treasury/ui/qzCX010D.h"

#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "portfolio/dmEfectos.h"
#include "framework/windows/kxModulsFactory.h"
#include "treasury/pcCaja.h"
#include "treasury/ui/qzCA644.h"

namespace treasury {

using namespace portfolio;

namespace {

TField* CampoLista(TDataSet* ds, const char* nombre) { return ds->FieldByName(QString::fromLatin1(nombre)); }

bool Editando(TDataSet* ds) { return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert; }

} // namespace

// Uses the caller's rules object when there is one. Otherwise the list makes its own, of kind
// Cobro, so m_reglas is set either way and the other methods use it without a test.
bool TqzCX010Lista::Enlazar()
{
    m_reglas = dynamic_cast<TpcMovimientoCaja*>(Link().Caller.data());
    if (!m_reglas) m_reglas = new TpcMovimientoCaja(this, Connection(), TTipoMovimientoCaja::Cobro);
    return m_reglas != nullptr;
}

// A registered movement ends the row operation here by exception. If not, a movement still being
// typed is posted, which gives a new one the number its rows are stored under.
void TqzCX010Lista::PostMovimiento()
{
    TdcCajasMovimientos& m = m_reglas->Movimientos();
    if (m_reglas->Registrado()) throw EAbort(QString());
    if (m.GetState() == TDataSetState::Edit || m.GetState() == TDataSetState::Insert) m.Post();
}

void TqzCX010Lista::Recalcular()
{
    // The window sets this callback; a list working on its own rules object has none, hence the
    // test.
    if (m_reglas->AlCambiarLineas) m_reglas->AlCambiarLineas();
}

void TqzCX010Lista::OpenData() { Seleccionar(); }

// Leaves BeforePost and OnNewRecord free, and TqzCX010E sets its own handlers there.
void TqzCX010Lista::Enganchar(TDataSet* ds)
{
    ds->BeforeInsert = [this](TDataSet*) { PostMovimiento(); };
    ds->BeforeEdit = [this](TDataSet*) { PostMovimiento(); };
    ds->BeforeDelete = [this](TDataSet*) { PostMovimiento(); };
    ds->AfterPost = [this](TDataSet*) { Recalcular(); };
    ds->AfterDelete = [this](TDataSet*) { Recalcular(); };
}

// ------------------------------------------------------------ Liquidar

TqzCX010D::~TqzCX010D() = default;

void TqzCX010D::mfOnCreate()
{
    Enlazar();
    TdcCajasMovimientosDocumentos& docs = m_reglas->Documentos();
    TdcCajasMovimientos& m = m_reglas->Movimientos();
    docs.SetMasterDataSet(m.Query());
    // The rows are selected by hand through Seleccionar whenever the movement changes, with the
    // same selection OpenData makes.
    docs.OnMasterChange = [this](TkxDataComponent*) { Seleccionar(); };
    DataSets().Add(m.Query());
    DataSets().Add(docs.Query());
    SetDataSet(m.Query());
    SetSharedDataSet(true);
    SetGridDataSet(docs.Query());
    SetDefaultColumns(QStringLiteral("Efecto;Documento;Cuenta;Nombre;ImporteALiquidar;ImportePdte;SaldoCuenta;TipoDocumento"));
    SetTitle(QStringLiteral("Liquidar"));

    Enganchar(docs.DataSet());
    m_reglas->ReglasLineas();
    // Lets the rules ask for an account without knowing any window: the text typed goes in, the
    // code chosen comes back. It gives true only when the search was accepted with a code that is
    // not empty, and on cancel codigo keeps its value.
    m_reglas->BuscarSubcuenta = [](const QString& texto, QString& codigo) {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV512C"));
        if (!w) return false;
        struct Liberar {
            TkxModuleForm* w;
            ~Liberar() { FreeModule(w); }
        } liberar{w};
        w->Link().SetMode(QStringLiteral("LOOKUP"));
        w->Link().InputValue = Variant(texto);
        if (w->ShowModuleModal() != mrOk) return false;
        codigo = w->Link().ResultValue.ToString();
        return !codigo.isEmpty();
    };
    // The search button (F2) of "Efecto" and "Documento": the bills to pick.
    for (const char* campo : {"Efecto", "Documento"})
        GetFieldAnnex(docs.FieldByName(QString::fromLatin1(campo)))->OnEditButton = [this](TkxFieldAnnex*) { ElegirEfectos(); };
}

// Lets the user tick bills and adds them as lines. It goes on only if the current line's type is 0
// or 1, an empty list counting as 0, and the movement's type is 0 or 1; that second value picks
// the window, TqzCA644C for 0 and TqzCA644P for 1.
void TqzCX010D::ElegirEfectos()
{
    TdcCajasMovimientosDocumentos& docs = m_reglas->Documentos();
    const int tipoDocumento = docs.GetActive() && !docs.IsEmpty() ? docs.FieldByName(QStringLiteral("TipoDocumento"))->AsInteger() : 0;
    if (tipoDocumento != 0 && tipoDocumento != 1) return;
    const int tipo = m_reglas->Movimientos().FieldByName(QStringLiteral("TipoMovimiento"))->AsInteger();
    if (tipo != 0 && tipo != 1) return;
    // Posted before the picker opens, so the new lines have a movement to belong to and a
    // registered movement stops before the user has ticked anything.
    PostMovimiento();
    auto* w = dynamic_cast<TqzCA644*>(CreateModule(tipo == 0 ? QStringLiteral("TqzCA644C") : QStringLiteral("TqzCA644P")));
    if (!w) return;
    struct Liberar {
        TkxModuleForm* w;
        ~Liberar() { FreeModule(w); }
    } liberar{w};
    if (w->ShowModuleModal() != mrOk) return;
    const QList<int> efectos = w->EfectosElegidos();
    if (!efectos.isEmpty()) m_reglas->AnadirEfectos(efectos);
}

void TqzCX010D::Seleccionar()
{
    TdcCajasMovimientos& m = m_reglas->Movimientos();
    const QString numero = m.GetActive() && !m.IsEmpty() ? m.FieldByName(QStringLiteral("Numero"))->AsString() : QString();
    m_reglas->Documentos().SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(numero),
                                       Variant(QStringLiteral("=")));
}

// ------------------------------------------------------------ Entregado

void TqzCX010E::mfOnCreate()
{
    Enlazar();
    TdcCajasMovimientosFormasPago& dinero = m_reglas->FormasPago();
    TdcCajasMovimientos& m = m_reglas->Movimientos();
    dinero.SetMasterDataSet(m.Query());
    dinero.OnMasterChange = [this](TkxDataComponent*) { Seleccionar(); };
    DataSets().Add(m.Query());
    DataSets().Add(dinero.Query());
    SetDataSet(m.Query());
    SetSharedDataSet(true);
    SetGridDataSet(dinero.Query());
    SetDefaultColumns(QStringLiteral("FormaPago;Importe;"));
    SetTitle(QStringLiteral("Entregado"));
    GetFieldAnnex(dinero.FieldByName(QStringLiteral("FormaPago")))->LookupListClass = LookUpListClassOf<TluCajasFormasPagoNoCredito>();

    TDataSet* ds = dinero.DataSet();
    Enganchar(ds);
    // Runs after BeforeInsert, which has posted the movement, so Numero is already there to copy.
    ds->OnNewRecord = [this](TDataSet* d) {
        TdcCajasMovimientos& mov = m_reglas->Movimientos();
        CampoLista(d, "Numero")->SetAsString(mov.FieldByName(QStringLiteral("Numero"))->AsString());
        CampoLista(d, "TipoOperacion")->SetAsInteger(mov.FieldByName(QStringLiteral("TipoOperacion"))->AsInteger());
        const TpcMovimientoCaja::TTotales t = m_reglas->Totales();
        const auto abs = [](Money v) { return v < Money() ? -v : v; };
        // Sizes are compared without sign, so the proposal also works for negative totals. With a
        // total of 100 and 60 handed over it proposes 40, with -100 and -60 it proposes -40, and
        // with 100 and 120 it proposes zero.
        CampoLista(d, "Importe")->SetAsCurrency(abs(t.Entregado) < abs(t.Total) ? t.Total - t.Entregado : Money());
    };
    dinero.FieldByName(QStringLiteral("FormaPago"))->OnChange = [this](TField* f) {
        TdcCajasMovimientos& mov = m_reglas->Movimientos();
        const QString cuentaCaja = mov.FieldByName(QStringLiteral("CuentaCaja"))->AsString();
        // The desk's account is required even when the method turns out to have its own, so the
        // desk has to be chosen before any money is entered.
        if (cuentaCaja.trimmed().isEmpty())
            throw EStop(QStringLiteral("La cuenta de la caja esta en blanco. ¿Ha rellenado el campo \"Caja\"?"));
        std::unique_ptr<TdcCajasFormasPago> metodos(CreateDataComponent<TdcCajasFormasPago>(nullptr, Connection()));
        metodos->SelectByPKOrRaise(Variant(f->AsString()));
        const QString propia = metodos->FieldByName(QStringLiteral("Cuenta"))->AsString();
        // The method's own account goes first, and the desk's account stands in when the method
        // has none.
        f->DataSet()->FieldByName(QStringLiteral("Cuenta"))->SetAsString(propia.trimmed().isEmpty() ? cuentaCaja : propia);
    };
    // Checked before the row is written, so a method over its limit is refused while the row is
    // still being edited.
    ds->BeforePost = [this](TDataSet* d) { m_reglas->ComprobarLimite(CampoLista(d, "FormaPago")->AsString(), CampoLista(d, "Importe")->AsCurrency()); };
}

void TqzCX010E::Seleccionar()
{
    TdcCajasMovimientos& m = m_reglas->Movimientos();
    const QString numero = m.GetActive() && !m.IsEmpty() ? m.FieldByName(QStringLiteral("Numero"))->AsString() : QString();
    m_reglas->FormasPago().SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("FormaPago"), Variant(numero),
                                       Variant(QStringLiteral("=")));
}

} // namespace treasury
