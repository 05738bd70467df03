#include "treasury/ui/qzCX010D.h"

#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "portfolio/dmEfectos.h"
#include "treasury/pcCaja.h"

namespace treasury {

using namespace portfolio;

namespace {

TField* CampoLista(TDataSet* ds, const char* nombre) { return ds->FieldByName(QString::fromLatin1(nombre)); }

bool Editando(TDataSet* ds) { return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert; }

} // namespace

bool TqzCX010Lista::Enlazar()
{
    m_reglas = dynamic_cast<TpcMovimientoCaja*>(Link().Caller.data());
    if (!m_reglas) m_reglas = new TpcMovimientoCaja(this, Connection(), TTipoMovimientoCaja::Cobro);
    return m_reglas != nullptr;
}

void TqzCX010Lista::PostMovimiento()
{
    TdcCajasMovimientos& m = m_reglas->Movimientos();
    if (m_reglas->Registrado()) throw EAbort(QString());
    if (m.GetState() == TDataSetState::Edit || m.GetState() == TDataSetState::Insert) m.Post();
}

void TqzCX010Lista::Recalcular()
{
    if (m_reglas->AlCambiarLineas) m_reglas->AlCambiarLineas();
}

void TqzCX010Lista::OpenData() { Seleccionar(); }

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
    docs.OnMasterChange = [this](TkxDataComponent*) { Seleccionar(); };
    DataSets().Add(m.Query());
    DataSets().Add(docs.Query());
    SetDataSet(m.Query());
    SetSharedDataSet(true);
    SetGridDataSet(docs.Query());
    SetDefaultColumns(QStringLiteral("Efecto;Documento;Cuenta;Nombre;ImporteALiquidar;ImportePdte;TipoDocumento"));
    SetTitle(QStringLiteral("Liquidar"));

    TDataSet* ds = docs.DataSet();
    Enganchar(ds);
    ds->OnNewRecord = [this](TDataSet* d) {
        TdcCajasMovimientos& mov = m_reglas->Movimientos();
        const QString numero = mov.FieldByName(QStringLiteral("Numero"))->AsString();
        const QList<VariantList> filas = KxPreparedRows(
            *Connection(), QStringLiteral("SELECT MAX(Linea) FROM CajasMovimientosDocumentos WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
            {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("NUMERO"), Variant(numero)}});
        const int ultima = filas.isEmpty() || filas.first().first().IsNull() ? 0 : filas.first().first().ToInt();
        CampoLista(d, "Numero")->SetAsString(numero);
        CampoLista(d, "Linea")->SetAsInteger(ultima + 10000);
        CampoLista(d, "TipoMovimiento")->SetAsInteger(mov.FieldByName(QStringLiteral("TipoMovimiento"))->AsInteger());
        CampoLista(d, "TipoDocumento")->SetAsInteger(static_cast<int>(TTipoDocumentoCaja::Efecto));
        CampoLista(d, "ImporteALiquidar")->SetAsCurrency(Money());
    };
    ds->BeforePost = [this](TDataSet* d) {
        if (CampoLista(d, "Efecto")->AsInteger() != 0 && CampoLista(d, "ImportePdte")->AsCurrency() < CampoLista(d, "ImporteALiquidar")->AsCurrency())
            throw EStop(CampoLista(d, "ImporteALiquidar")->DisplayLabel() + QStringLiteral(" no puede ser superior a ") +
                        CampoLista(d, "ImportePdte")->DisplayLabel());
    };
    docs.FieldByName(QStringLiteral("Efecto"))->OnChange = [this](TField* f) { EfectoCambiado(f); };
    docs.FieldByName(QStringLiteral("ImportePdte"))->OnChange = [](TField* f) {
        f->DataSet()->FieldByName(QStringLiteral("ImporteALiquidar"))->SetAsCurrency(f->AsCurrency());
    };
}

void TqzCX010D::Seleccionar()
{
    TdcCajasMovimientos& m = m_reglas->Movimientos();
    const QString numero = m.GetActive() && !m.IsEmpty() ? m.FieldByName(QStringLiteral("Numero"))->AsString() : QString();
    m_reglas->Documentos().SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(numero),
                                       Variant(QStringLiteral("=")));
}

void TqzCX010D::EfectoCambiado(TField* efecto)
{
    TDataSet* d = efecto->DataSet();
    if (!Editando(d)) return;
    const int numero = efecto->AsInteger();
    if (numero == 0) {
        for (const char* c : {"Documento", "Cuenta", "Nombre"}) CampoLista(d, c)->Clear();
        for (const char* c : {"ImportePdte", "ImporteALiquidar"}) CampoLista(d, c)->SetAsCurrency(Money());
        CampoLista(d, "Serie")->SetAsInteger(0);
        return;
    }
    // The bill of either portfolio, checked against the movement's kind.
    const QList<VariantList> filas = KxPreparedRows(
        *Connection(),
        QStringLiteral("SELECT Cartera, Cancelado, Documento, Cuenta, Nombre, ImportePdte, Serie FROM Efectos "
                       "WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
        {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("NUMERO"), Variant(numero)}});
    if (filas.isEmpty()) throw EStop(QStringLiteral("No existe el efecto ") + QString::number(numero));
    const VariantList& e = filas.first();
    if (e[1].ToInt() == 1) throw EStop(QStringLiteral("Este efecto esta Cancelado"));
    const int tipo = m_reglas->Movimientos().FieldByName(QStringLiteral("TipoMovimiento"))->AsInteger();
    if ((e[0].ToInt() == 0 && tipo != 0) || (e[0].ToInt() == 1 && tipo != 1))
        throw EStop(QStringLiteral("Este Efecto no es correcto para este movimiento"));
    CampoLista(d, "Documento")->SetValue(e[2]);
    CampoLista(d, "Cuenta")->SetValue(e[3]);
    CampoLista(d, "Nombre")->SetValue(e[4]);
    CampoLista(d, "Serie")->SetValue(e[6]);
    CampoLista(d, "ImportePdte")->SetAsCurrency(e[5].ToMoney());
    CampoLista(d, "ImporteALiquidar")->SetAsCurrency(e[5].ToMoney());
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
    ds->OnNewRecord = [this](TDataSet* d) {
        TdcCajasMovimientos& mov = m_reglas->Movimientos();
        CampoLista(d, "Numero")->SetAsString(mov.FieldByName(QStringLiteral("Numero"))->AsString());
        CampoLista(d, "TipoOperacion")->SetAsInteger(mov.FieldByName(QStringLiteral("TipoOperacion"))->AsInteger());
        const TpcMovimientoCaja::TTotales t = m_reglas->Totales();
        const auto abs = [](Money v) { return v < Money() ? -v : v; };
        CampoLista(d, "Importe")->SetAsCurrency(abs(t.Entregado) < abs(t.Total) ? t.Total - t.Entregado : Money());
    };
    dinero.FieldByName(QStringLiteral("FormaPago"))->OnChange = [this](TField* f) {
        TdcCajasMovimientos& mov = m_reglas->Movimientos();
        const QString cuentaCaja = mov.FieldByName(QStringLiteral("CuentaCaja"))->AsString();
        if (cuentaCaja.trimmed().isEmpty())
            throw EStop(QStringLiteral("La cuenta de la caja esta en blanco. ¿Ha rellenado el campo \"Caja\"?"));
        std::unique_ptr<TdcCajasFormasPago> metodos(CreateDataComponent<TdcCajasFormasPago>(nullptr, Connection()));
        metodos->SelectByPKOrRaise(Variant(f->AsString()));
        const QString propia = metodos->FieldByName(QStringLiteral("Cuenta"))->AsString();
        f->DataSet()->FieldByName(QStringLiteral("Cuenta"))->SetAsString(propia.trimmed().isEmpty() ? cuentaCaja : propia);
    };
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
