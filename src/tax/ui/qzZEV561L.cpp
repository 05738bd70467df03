/*
 * Edits the VAT lines of a book invoice and keeps the amounts of a line consistent while they are
 * typed. Data set events tie each line to its header, which is saved before a line is begun,
 * changed, deleted or posted. Field events run the calculations of dcIVA through Regla, which lets
 * one run at a time. A move of the header comes back through OnMasterChange to CargarLineas, which
 * posts a pending line and selects the lines of the new key. The subclasses change the title, the
 * default columns and, for issued invoices, which columns can be typed in.
 */
#include "tax/ui/qzZEV561L.h"

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsForm.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "tax/pcFacturaLibroIVA.h"
#include "tax/ui/qzZEV561.h"

#include <QStyledItemDelegate>

namespace tax {

namespace {

const QStringList kClaveZEV561L = {QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero")};

// A null field counts as zero, so a line not yet filled in can be calculated and painted.
Money ImporteZEV561L(const TField* f) { return f->IsNull() ? Money() : f->AsCurrency(); }

// Paints the deductible quota and its share red on the lines where the
// deductible is not the whole quota.
class TRojoDeducible : public QStyledItemDelegate {
public:
    TRojoDeducible(TkxDBGrid* grid, TDataSet* lineas) : QStyledItemDelegate(grid), m_grid(grid), m_lineas(lineas) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const TField* campo = m_grid->GetColumnField(index.column());
        if (!campo || !m_lineas || !m_lineas->Active()) return;
        const bool cuota = campo->FieldName().compare(QLatin1String("CuotaDeducible"), Qt::CaseInsensitive) == 0;
        const bool porc = campo->FieldName().compare(QLatin1String("PorcDeducible"), Qt::CaseInsensitive) == 0;
        if (!cuota && !porc) return;
        // The row's own values, read without moving the lines.
        const int fila = index.row();
        // Painting asks for rows other than the current one, so the data set is pointed at the
        // painted row for the reads and put back afterwards with the value PeekRecord returned. On
        // -2 nothing is put back, and the fields are read only if the painted row is the active
        // one, since they would otherwise show another line's values.
        const int vuelta = m_lineas->PeekRecord(fila);
        if (vuelta == -2 && fila != m_lineas->ActiveRecordIndex()) return;
        const auto valor = [this](const char* n) { return ImporteZEV561L(m_lineas->FieldByName(QString::fromLatin1(n))); };
        const bool rojo = cuota ? CuotaDeducibleParcial(valor("CuotaDeducible"), valor("CuotaIVA"), valor("CuotaRE"))
                                : PorcDeducibleParcial(valor("PorcDeducible"));
        if (vuelta != -2) m_lineas->PeekRecord(vuelta);
        if (!rojo) return;
        option->palette.setColor(QPalette::Text, Qt::red);
        // The highlighted text is a separate colour, so without this the red would vanish on a
        // selected row.
        option->palette.setColor(QPalette::HighlightedText, Qt::red);
    }

private:
    TkxDBGrid* m_grid;
    QPointer<TDataSet> m_lineas;
};

} // namespace

TqzZEV561L::TqzZEV561L(QObject* caller, bool embedded) : TkxModuleFormGrid(caller, embedded) {}

TqzZEV561L::~TqzZEV561L() = default;

void TqzZEV561L::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    dcCab = dynamic_cast<accounting::TdcZEVFacturasCab*>(Link().Caller.data());
    m_propia = dcCab == nullptr;
    if (m_propia) dcCab = CreateDataComponent<accounting::TdcZEVFacturasCab>(this, Connection());
    // The lines use the header's connection and not the window's own, so both work on the same one
    // when the header comes from another window.
    dcIVA = CreateDataComponent<accounting::TdcZEVFacturasIVA>(this, dcCab->Connection());
    dcIVA->SetMasterDataSet(dcCab->Query());
    dcIVA->OnMasterChange = [this](TkxDataComponent*) { CargarLineas(); };
    DataSets().Add(dcCab->Query());
    DataSets().Add(dcIVA->Query());
    SetDataSet(dcCab->Query());
    if (!m_propia) SetSharedDataSet(true);
    SetGridDataSet(dcIVA->Query());
    SetTitle(Titulo());
    SetDefaultColumns(Columnas());
    SetCaptionFields(QStringLiteral("Ejercicio;Numero;Nombre"));

    TDataSet* lineas = dcIVA->Query();
    // The header first: a new one gets its number, and its rules run
    // before a line is written.
    lineas->BeforeInsert = [this](TDataSet*) {
        // This must come before the key is read, because saving a new header is what gives it the
        // Numero used in the query below.
        dcIVA->RepostMaster();
        QHash<QString, Variant> clave{{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}};
        for (const QString& k : kClaveZEV561L) clave.insert(k.toUpper(), dcCab->FieldByName(k)->Value());
        const QList<VariantList> ultima = KxPreparedRows(
            *dcCab->Connection(),
            QStringLiteral("SELECT MAX(Lin) FROM ZEVFacturasIVA WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO "
                           "AND Libro = :LIBRO AND Numero = :NUMERO"),
            clave);
        // The number is worked out here and kept for OnNewRecordHandler, which runs once the
        // insert goes ahead. With no lines MAX is null and the result is 10000; with 10000 and
        // 20000 present it is 30000.
        m_siguienteLin = (ultima.isEmpty() || ultima[0][0].IsEmpty() ? 0 : ultima[0][0].ToInt()) + 10000;
    };
    const auto repost = [this](TDataSet*) { dcIVA->RepostMaster(); };
    lineas->BeforeEdit = repost;
    lineas->BeforeDelete = repost;
    lineas->BeforePost = [this](TDataSet*) {
        // While CargarLineas posts a pending line, the header is left alone, since that post can
        // come from a change of the header itself.
        if (!m_cargando) GrabarCabecera();
    };
    dcIVA->OnNewRecordHandler = [this](TkxDataComponent*) {
        for (const QString& k : kClaveZEV561L) dcIVA->FieldByName(k)->SetValue(dcCab->FieldByName(k)->Value());
        dcIVA->FieldByName(QStringLiteral("Lin"))->SetAsInteger(m_siguienteLin);
    };
    EnlazarCampos();
    PintarDeducible();
}

void TqzZEV561L::EnlazarCampos()
{
    // Each rule runs alone: what it writes starts no other rule.
    const auto regla = [this](void (accounting::TdcZEVFacturasIVA::*calculo)()) {
        return [this, calculo](TField*) { Regla([this, calculo] { (dcIVA->*calculo)(); }); };
    };
    const auto campo = [this](const char* n) { return dcIVA->FieldByName(QString::fromLatin1(n)); };
    campo("Base")->OnChange = regla(&accounting::TdcZEVFacturasIVA::RecalcularCuotas);
    campo("PorcRE")->OnChange = regla(&accounting::TdcZEVFacturasIVA::RecalcularCuotas);
    campo("CuotaIVA")->OnChange = regla(&accounting::TdcZEVFacturasIVA::RecalcularCuotaDeducible);
    campo("CuotaRE")->OnChange = regla(&accounting::TdcZEVFacturasIVA::RecalcularCuotaDeducible);
    campo("CuotaDeducible")->OnChange = regla(&accounting::TdcZEVFacturasIVA::RecalcularPorcDeducible);
    campo("PorcDeducible")->OnChange = regla(&accounting::TdcZEVFacturasIVA::RecalcularCuotaDeducible);
    // The rate: the base worked back from the amount to distribute, then
    // the quotas.
    campo("PorcIVA")->OnChange = [this, campo](TField* porcIVA) {
        Regla([&] {
            const std::optional<Money> base =
                BaseDesdeImporte(dcIVA->Query()->RecordCount(), ImporteADistribuir(), ImporteZEV561L(porcIVA),
                                 ImporteZEV561L(campo("PorcRE")), dcCab->FieldByName(QStringLiteral("Tipo"))->AsInteger(),
                                 masters::RegistroEmpresaActiva().Decimales);
            if (base) campo("Base")->SetAsCurrency(*base);
            dcIVA->RecalcularCuotas();
        });
    };
}

void TqzZEV561L::Regla(const std::function<void()>& calculo)
{
    // A nested call is dropped, not queued. The guard below resets the flag even if the
    // calculation throws; otherwise no rule would run again in this window.
    if (m_calculando || m_cargando) return;
    m_calculando = true;
    struct TFin {
        bool& b;
        ~TFin() { b = false; }
    } fin{m_calculando};
    calculo();
}

void TqzZEV561L::PintarDeducible()
{
    // A view does not take ownership of its delegate, so the grid is given as its parent and
    // deletes it.
    if (TkxDBGrid* grid = Grid()) grid->setItemDelegate(new TRojoDeducible(grid, dcIVA->Query()));
}

Money TqzZEV561L::ImporteADistribuir() const
{
    if (auto* host = qobject_cast<TqzZEV561*>(HostWindow.data())) return host->ImporteADistribuir();
    return Money();
}

void TqzZEV561L::GrabarCabecera()
{
    const TDataSetState s = dcCab->GetState();
    if (s == TDataSetState::Edit || s == TDataSetState::Insert) dcCab->Post();
}

void TqzZEV561L::OpenData()
{
    if (m_propia && !Link().InputValue.IsEmpty()) dcCab->SelectByPK(Link().InputValue);
    CargarLineas();
}

void TqzZEV561L::Navigate(int kind)
{
    // Only the header is moved here; the lines follow through OnMasterChange.
    if (!dcCab->Navigate(kind)) WarningBeep();
}

void TqzZEV561L::CargarLineas()
{
    const TDataSetState s = dcIVA->GetState();
    // A line left in edit is posted before the selection below replaces the rows. The test of
    // m_cargando keeps a call that arrives during that post from posting again.
    if ((s == TDataSetState::Edit || s == TDataSetState::Insert) && !m_cargando) {
        m_cargando = true;
        struct TFin {
            bool& b;
            ~TFin() { b = false; }
        } fin{m_cargando};
        dcIVA->Post();
    }
    VariantList clave;
    // Without a saved header the key is -1, -1, -1. On invoice 5 of book 0 in 2026 it is 2026, 0,
    // 5, each compared with "=".
    const bool hay = dcCab->GetActive() && !dcCab->IsEmpty() && dcCab->GetState() != TDataSetState::Insert;
    for (const QString& k : kClaveZEV561L) clave << (hay ? dcCab->FieldByName(k)->Value() : Variant(-1));
    dcIVA->SelectWhere(kClaveZEV561L, 0, QStringLiteral("Lin"), Variant(clave),
                       Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("=")),
                                           Variant(QStringLiteral("="))}));
}

void TqzZEV561LE::LoadUserSettings()
{
    // The base runs first so that the loop works on the columns as the settings leave them. The
    // default columns here include neither field, so this matters when the user has added one.
    TqzZEV561L::LoadUserSettings();
    // An issued invoice deducts nothing: the user does not type its
    // deductible quota or share (the rules still write them).
    TkxDBGrid* grid = Grid();
    if (!grid) return;
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        TColumn* c = grid->Columns().Item(i);
        if (c->FieldName().compare(QLatin1String("CuotaDeducible"), Qt::CaseInsensitive) == 0 ||
            c->FieldName().compare(QLatin1String("PorcDeducible"), Qt::CaseInsensitive) == 0)
            c->SetReadOnly(true);
    }
}

} // namespace tax
