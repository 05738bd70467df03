/*
 * Keeps the grid of cash-basis rows in step with a book invoice's header and guards what may be
 * written to them. The header comes from the link's caller or is created here, and the checks hang
 * on the row data set's events. A change of header arrives through OnMasterChange in CargarLineas,
 * which posts a row still being typed and then selects the rows of the new key. A new row depends
 * on an order: the header is posted first, then the row copies its key and takes its number.
 * m_cargando marks the post made while loading.
 */
#include "tax/ui/qzZEV561CI.h"

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "tax/pcFacturaLibroIVA.h"
#include "tax/ui/qzZEV561.h"

namespace tax {

namespace {
const QStringList kClaveZEV561CI = {QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero")};
}

TqzZEV561CI::TqzZEV561CI(QObject* caller, bool embedded) : TkxModuleFormGrid(caller, embedded) {}

// Defined here, where TpcFacturaLibroIVA is a complete type: the class header only
// forward-declares it, and unique_ptr needs the full type to delete it.
TqzZEV561CI::~TqzZEV561CI() = default;

TpcFacturaLibroIVA* TqzZEV561CI::Reglas() const
{
    if (auto* host = qobject_cast<TqzZEV561*>(HostWindow.data())) return host->Reglas();
    return m_reglasPropias.get();
}

void TqzZEV561CI::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    dcCab = dynamic_cast<accounting::TdcZEVFacturasCab*>(Link().Caller.data());
    m_propia = dcCab == nullptr;
    if (m_propia) {
        dcCab = CreateDataComponent<accounting::TdcZEVFacturasCab>(this, Connection());
        m_reglasPropias = std::make_unique<TpcFacturaLibroIVA>(dcCab);
    }
    dcCaja = CreateDataComponent<accounting::TdcZEVFacturasIVACaja>(this, dcCab->Connection());
    dcCaja->SetMasterDataSet(dcCab->Query());
    dcCaja->OnMasterChange = [this](TkxDataComponent*) { CargarLineas(); };
    DataSets().Add(dcCab->Query());
    DataSets().Add(dcCaja->Query());
    SetDataSet(dcCab->Query());
    if (!m_propia) SetSharedDataSet(true);
    SetGridDataSet(dcCaja->Query());
    SetTitle(QStringLiteral("IVA Caja"));
    SetDefaultColumns(QStringLiteral("Fecha;Importe;Base;IVA;Medio;IBAN;Comentario;"));
    SetCaptionFields(QStringLiteral("Ejercicio;Numero;Nombre"));

    TDataSet* caja = dcCaja->Query();
    // The check comes first, so an exception from it leaves the header unposted.
    caja->BeforeInsert = [this](TDataSet*) {
        Reglas()->ComprobarCriterioCaja();
        GrabarCabecera();
    };
    const auto cambio = [this](TDataSet*) {
        Reglas()->ComprobarCriterioCaja();
        dcCaja->ComprobarModificarSII();
    };
    caja->BeforeEdit = cambio;
    caja->BeforeDelete = cambio;
    dcCaja->OnNewRecordHandler = [this](TkxDataComponent*) {
        QHash<QString, Variant> clave{{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}};
        for (const QString& k : kClaveZEV561CI) {
            const Variant v = dcCab->FieldByName(k)->Value();
            dcCaja->FieldByName(k)->SetValue(v);
            clave.insert(k.toUpper(), v);
        }
        const QList<VariantList> ultima = KxPreparedRows(
            *dcCab->Connection(),
            QStringLiteral("SELECT MAX(Lin) FROM ZEVFacturasIVACaja WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO "
                           "AND Libro = :LIBRO AND Numero = :NUMERO"),
            clave);
        // MAX over no rows gives one row holding null, so an empty value counts as 0 just as an
        // empty list does: the first row gets 10000, and after 20000 comes 30000.
        const int lin = ultima.isEmpty() || ultima[0][0].IsEmpty() ? 0 : ultima[0][0].ToInt();
        dcCaja->FieldByName(QStringLiteral("Lin"))->SetAsInteger(lin + 10000);
    };
    // Base and IVA have no handler here, so writing them starts no further split; a null amount is
    // split as zero.
    dcCaja->FieldByName(QStringLiteral("Importe"))->OnChange = [this](TField* importe) {
        if (m_cargando) return;
        const TRepartoCajaLibro r = Reglas()->RepartirImporteCaja(importe->IsNull() ? Money() : importe->AsCurrency());
        dcCaja->FieldByName(QStringLiteral("Base"))->SetAsCurrency(r.Base);
        dcCaja->FieldByName(QStringLiteral("IVA"))->SetAsCurrency(r.IVA);
    };
    caja->BeforePost = [this](TDataSet* ds) {
        if (!m_cargando) GrabarCabecera();
        Reglas()->ComprobarLineaCaja(*ds);
    };
}

void TqzZEV561CI::GrabarCabecera()
{
    const TDataSetState s = dcCab->GetState();
    if (s == TDataSetState::Edit || s == TDataSetState::Insert) dcCab->Post();
}

void TqzZEV561CI::OpenData()
{
    if (m_propia && !Link().InputValue.IsEmpty()) dcCab->SelectByPK(Link().InputValue);
    CargarLineas();
}

void TqzZEV561CI::CargarLineas()
{
    const TDataSetState s = dcCaja->GetState();
    // The row took its key when it was begun, so it does not depend on where the header stands
    // now. The guard clears m_cargando even when Post throws; left set, it would switch off the
    // split of later amounts.
    if (s == TDataSetState::Edit || s == TDataSetState::Insert) {
        m_cargando = true;
        struct TFin {
            bool& b;
            ~TFin() { b = false; }
        } fin{m_cargando};
        dcCaja->Post();
    }
    VariantList clave;
    // A header being inserted may not have its number yet, so it is treated like no header: the
    // key becomes -1, -1, -1 and not the half-filled values.
    const bool hay = dcCab->GetActive() && !dcCab->IsEmpty() && dcCab->GetState() != TDataSetState::Insert;
    for (const QString& k : kClaveZEV561CI) clave << (hay ? dcCab->FieldByName(k)->Value() : Variant(-1));
    dcCaja->SelectWhere(kClaveZEV561CI, 0, QStringLiteral("Lin"), Variant(clave),
                        Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("=")),
                                            Variant(QStringLiteral("="))}));
    if (dcCab->GetActive())
        dcCaja->FieldByName(QStringLiteral("Importe"))
            ->SetDisplayLabel(dcCab->Emitidas() ? QStringLiteral("Importe Cobrado") : QStringLiteral("Importe Pagado"));
}

} // namespace tax
