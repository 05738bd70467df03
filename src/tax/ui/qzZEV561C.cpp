/*
 * Shows and edits the bills of one invoice in a grid, either docked in the invoice window or on
 * its own. Docked, it works on the host's header component; alone, it creates one and selects the
 * invoice by the key in its link. The bills are selected by the invoice's year and number, again
 * at each change of the master, and the header is posted before a bill is inserted or posted.
 * PorDistribuir, m_tipoEfecto and m_banco carry the remaining amount and the last choices from one
 * new bill to the next.
 */
#include "tax/ui/qzZEV561C.h"
#include "tax/ui/qzZEV561.h"

#include "accounting/dmZEVFacturas.h"
#include "accounting/qzBuscarContrapartida.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmEfectos.h"
#include "tax/pcFacturaLibroIVA.h"

namespace tax {

TqzZEV561C::TqzZEV561C(QObject* caller, bool embedded) : TkxModuleFormGrid(caller, embedded) {}

TqzZEV561C::~TqzZEV561C() = default;

void TqzZEV561C::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    // The type of the caller decides the mode: the invoice window passes its header component as
    // DockCaller, and with any other caller the cast gives null.
    dcCab = dynamic_cast<accounting::TdcZEVFacturasCab*>(Link().Caller.data());
    m_propia = dcCab == nullptr;
    if (m_propia) dcCab = CreateDataComponent<accounting::TdcZEVFacturasCab>(this, Connection());
    // On the header's connection: a bill written in the same session as
    // the invoice it belongs to.
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, dcCab->Connection());
    dcEfectos->SetMasterDataSet(dcCab->Query());
    // No master fields: a new bill takes its own number (the header's key
    // would have given it the invoice's year), and the bills are selected
    // by the invoice they belong to.
    dcEfectos->SetMasterFields(QString());
    dcEfectos->OnMasterChange = [this](TkxDataComponent*) { CargarEfectos(); };
    DataSets().Add(dcCab->Query());
    DataSets().Add(dcEfectos->Query());
    SetDataSet(dcCab->Query());
    if (!m_propia) SetSharedDataSet(true);
    SetGridDataSet(dcEfectos->Query());
    SetTitle(QStringLiteral("Efectos"));
    SetDefaultColumns(QStringLiteral("FechaVto;ImportePdte;TipoEfecto;Banco;CALEstado;Documento;FechaFra"));
    SetCaptionFields(QStringLiteral("Ejercicio;Numero;Nombre"));

    TDataSet* efectos = dcEfectos->Query();
    efectos->BeforeInsert = [this](TDataSet*) {
        GrabarCabecera();
        // Noted before the insert, because afterwards the new row itself makes the dataset
        // non-empty. The new-record handler reads it to recognise the first bill.
        m_sinEfectos = dcEfectos->IsEmpty();
    };
    const auto cambio = [](TDataSet* ds) { TpcFacturaLibroIVA::ComprobarEfectoModificable(*ds); };
    efectos->BeforeEdit = cambio;
    efectos->BeforeDelete = cambio;
    // The header may have been edited again since the bill was begun, so it is posted here too,
    // ahead of the bill.
    efectos->BeforePost = [this](TDataSet*) { GrabarCabecera(); };
    dcEfectos->OnNewRecordHandler = [this](TkxDataComponent*) {
        const auto cab = [this](const char* name) { return dcCab->FieldByName(QString::fromLatin1(name)); };
        const auto efecto = [this](const char* name) { return dcEfectos->FieldByName(QString::fromLatin1(name)); };
        if (m_sinEfectos) {
            // The first bill proposes the whole amount an entry line gave.
            if (auto* host = qobject_cast<TqzZEV561*>(HostWindow.data())) PorDistribuir = host->ImporteADistribuir();
            m_tipoEfecto.clear();
            m_banco.clear();
            // The first bill takes its type and bank from a search by the invoice's account; later
            // ones repeat those of the bill posted before.
            accounting::TqzBuscarDatosUltimoEfecto(nullptr, dcCab->Connection())
                .Buscar(cab("Cuenta")->AsString(), m_tipoEfecto, m_banco);
        }
        // A null header field is skipped, so it doesn't overwrite what the new bill already holds.
        for (const char* c : {"Documento", "Cuenta", "Nombre"})
            if (!cab(c)->IsNull()) efecto(c)->SetValue(cab(c)->Value());
        if (!cab("FechaEmision")->IsNull()) efecto("FechaFra")->SetValue(cab("FechaEmision")->Value());
        // Book, year and number tie the bill to its invoice. CargarEfectos selects by the year and
        // number, so a bill without them would be missing from the grid at the next load.
        efecto("FraContableLibro")->SetAsInteger(dcCab->Emitidas() ? 1 : 0);
        efecto("FraContableEjercicio")->SetValue(cab("Ejercicio")->Value());
        efecto("FraContableNumero")->SetValue(cab("Numero")->Value());
        if (!m_banco.isEmpty()) efecto("Banco")->SetAsString(m_banco);
        if (!m_tipoEfecto.isEmpty()) efecto("TipoEfecto")->SetAsString(m_tipoEfecto);
        efecto("ImportePdte")->SetAsCurrency(PorDistribuir);
    };
    efectos->AfterPost = [this](TDataSet*) {
        // What is left becomes the next proposal: from 1000, a bill of 400 leaves 600, and one of
        // 600 leaves 0, after which nothing more is subtracted.
        if (PorDistribuir > Money()) {
            const TField* pdte = dcEfectos->FieldByName(QStringLiteral("ImportePdte"));
            PorDistribuir -= pdte->IsNull() ? Money() : pdte->AsCurrency();
        }
        m_tipoEfecto = dcEfectos->FieldByName(QStringLiteral("TipoEfecto"))->AsString();
        m_banco = dcEfectos->FieldByName(QStringLiteral("Banco"))->AsString();
    };
}

// Posts only a header being edited or inserted; in other states there is nothing pending.
void TqzZEV561C::GrabarCabecera()
{
    const TDataSetState s = dcCab->GetState();
    if (s == TDataSetState::Edit || s == TDataSetState::Insert) dcCab->Post();
}

void TqzZEV561C::OpenData()
{
    // Docked, the host has already chosen the invoice, so only the bills are loaded.
    if (m_propia && !Link().InputValue.IsEmpty()) dcCab->SelectByPK(Link().InputValue);
    CargarEfectos();
}

void TqzZEV561C::CargarEfectos()
{
    const bool emitidas = dcCab->Emitidas();
    dcEfectos->SetTipoCartera(emitidas ? portfolio::TCartera::Cobro : portfolio::TCartera::Pago);
    // With no invoice, or one still being inserted, -1 replaces year and number, so the grid
    // doesn't keep showing another invoice's bills.
    const bool hay = dcCab->GetActive() && !dcCab->IsEmpty() && dcCab->GetState() != TDataSetState::Insert;
    const QStringList campos{QStringLiteral("Cartera"), QStringLiteral("FraContableEjercicio"), QStringLiteral("FraContableNumero")};
    // Cartera is 0 for issued and 1 for received, the reverse of FraContableLibro. Issued invoice
    // 12 of 2024 selects Cartera = 0, year 2024, number 12.
    const VariantList valores{Variant(emitidas ? 0 : 1), hay ? dcCab->FieldByName(QStringLiteral("Ejercicio"))->Value() : Variant(-1),
                              hay ? dcCab->FieldByName(QStringLiteral("Numero"))->Value() : Variant(-1)};
    dcEfectos->SelectWhere(campos, 0, QStringLiteral("FechaVto"), Variant(valores),
                           Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("=")),
                                               Variant(QStringLiteral("="))}));
}

void TqzZEV561C::GridDblClick()
{
    if (!dcEfectos->GetActive() || dcEfectos->IsEmpty()) return;
    PostPendingChanges();
    // The number is kept because the reload after the modal window loses the grid's position;
    // Locate then returns to the same bill if it is still there.
    const Variant numero = dcEfectos->FieldByName(QStringLiteral("Numero"))->Value();
    ShowModuleModalWithKey(dcCab->Emitidas() ? QStringLiteral("TqzCA601") : QStringLiteral("TqzCA401"), numero);
    CargarEfectos();
    dcEfectos->DataSet()->Locate(QStringLiteral("Numero"), numero);
}

} // namespace tax
