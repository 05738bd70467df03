#include "products/ui/qzPR044.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/kxPrecios.h"
#include "products/puAumentarTarifas.h"
#include "products/ui/qzPR040.h"

#include <QFontMetrics>

#include <algorithm>

namespace products {

namespace {

// Runs the work unless the flag says it is running already.
template <class F> void Once(bool& flag, F&& work)
{
    if (flag) return;
    flag = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{flag};
    work();
}

// The narrowest width at which a column's title fits on the two lines of
// the title row, its words wrapped, 3 pixels off the side it leans on.
int AnchoTitulo(const QString& titulo, const QFontMetrics& metrics)
{
    int ancho = 0;
    for (const QString& palabra : titulo.split(u' ', Qt::SkipEmptyParts)) ancho = std::max(ancho, metrics.horizontalAdvance(palabra));
    const int entero = metrics.horizontalAdvance(titulo);
    while (ancho < entero &&
           metrics.boundingRect(QRect(0, 0, ancho, 10000), int(Qt::TextWordWrap | Qt::AlignLeft), titulo).height() >
               2 * metrics.lineSpacing())
        ++ancho;
    return ancho + 4;
}

} // namespace

void TqzPR044::mfOnCreate()
{
    SetTitle(QStringLiteral("Revisar Tarifas Productos Manualmente"));
    CheckPermisoCambiarTarifas();
    m_connection = new TkxConnection(this);
    m_connection->Open();
    dcProductos = CreateDataComponent<TdcProductos>(this, m_connection);
    DesignQueryMaker()->Sources.Add(dcProductos);
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Codigo", "Nombre"}) DesignQueryMaker()->Filters.Add(kTablaProductos, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kTablaProductos, QStringLiteral("Codigo"));
    }
    SetDefaultColumns(kRevisarTarifasColumnas);

    TDataSet* ds = dcProductos->DataSet();
    // No product is added or removed here.
    ds->BeforeInsert = [](TDataSet*) { throw EAbort(QString()); };
    ds->BeforeDelete = [](TDataSet*) { throw EAbort(QString()); };
    ds->BeforePost = [](TDataSet*) {};
    const auto field = [this](const char* name) { return dcProductos->FieldByName(QString::fromLatin1(name)); };
    field("Codigo")->SetReadOnly(true);
    for (const char* name : {"TCCosteEstandard", "TCDto1", "TCDto2", "TCRecargo1", "TCRecargo2", "UltimoCoste"})
        field(name)->OnChange = [this](TField*) { RecalcularCoste(); };
    for (const char* name : {"TVBaseCalculo", "TVMargen", "TVRedondeo"})
        field(name)->OnChange = [this](TField*) { RecalcularTarifa(); };
    field("TVMargen")->OnValidate = [this](TField*) { dcProductos->ValidateMargenVenta(); };
    field("TVTarifaVenta")->OnChange = [this](TField*) { dcProductos->RecalcMargen(); };
    field("TVTarifaVenta")->OnValidate = [this](TField*) { dcProductos->ConfirmCosteSobreTarifa(); };
    field("CALPrecioConIVA")->OnSetText = [this](TField*, const QString& text) { PrecioConIVA(text); };
    for (const char* name : {"TVTarifaVenta", "CALPrecioConIVA"})
        if (TkxFieldAnnex* annex = GetFieldAnnex(field(name))) annex->OnEditButton = [this](TkxFieldAnnex*) { TarifasEspeciales(); };
}

void TqzPR044::BuildQuery()
{
    const TDataSetState state = dcProductos->GetState();
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) dcProductos->Cancel();
    FiltroAccesoRestringido(*QueryMaker());
    LoadComponentQuery(dcProductos);
}

void TqzPR044::LoadViewUserData()
{
    // A layout the user stored keeps its widths; the default columns take
    // theirs from what they show.
    const bool porDefecto = gridQuery->Columns().FollowsDataSet() || gridQuery->Columns().Count() <= 1;
    TkxModuleQueryBrowse::LoadViewUserData();
    if (porDefecto) AjustarColumnas();
}

void TqzPR044::AjustarColumnas()
{
    // Each default column as wide as its title on two lines and as what it
    // shows: the longest option of a choice ("Coste Estandard"), an amount
    // up to 99.999,99, up to 25 characters of the field's width otherwise;
    // the whole row of costs, margin and tariffs then fits a maximized
    // window. Read from the fields: the columns are not bound yet.
    for (int i = 0; i < gridQuery->Columns().Count(); ++i) {
        TColumn* c = gridQuery->Columns().Item(i);
        const TField* f = dcProductos->DataSet()->FindField(c->FieldName());
        if (!f) continue;
        const QFontMetrics celdas(c->Font());
        const int margen = 14;
        int ancho = std::min(f->DisplayWidth(), 25) * celdas.horizontalAdvance(u'0') + margen;
        if (f->DisplayFormat().startsWith(u'|')) {
            QStringList opciones;
            SplitOptions(f->DisplayFormat(), opciones);
            ancho = 0;
            for (const QString& o : opciones) ancho = std::max(ancho, celdas.horizontalAdvance(o) + margen);
        } else if (f->DataType() == TFieldType::BCD || f->DataType() == TFieldType::Currency || f->DataType() == TFieldType::Float) {
            ancho = celdas.horizontalAdvance(QStringLiteral("99.999,99")) + margen;
        }
        c->SetWidth(std::max(ancho, AnchoTitulo(f->DisplayLabel(), QFontMetrics(c->Title().Font()))));
    }
}

void TqzPR044::ResultDoubleClick()
{
    if (!dcProductos->GetActive() || dcProductos->IsEmpty()) return;
    AbrirVentanaProducto(QStringLiteral("TqzPR002"), dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString(), this);
}

void TqzPR044::RecalcularCoste()
{
    Once(m_enCoste, [this] {
        if (dcProductos->GetBaseCalculo() != 0) dcProductos->RecalcTarifaVenta(true, true);
        dcProductos->RecalcTarifasEspeciales(true);
    });
}

void TqzPR044::RecalcularTarifa()
{
    if (dcProductos->GetBaseCalculo() != 0) dcProductos->RecalcTarifaVenta(true, true);
}

void TqzPR044::PrecioConIVA(const QString& text)
{
    Once(m_enPrecioConIVA, [this, &text] {
        const Money conIVA = TextToCurr(text);
        dcProductos->FieldByName(QStringLiteral("TVTarifaVenta"))
            ->SetAsCurrency(CalcBaseFromPrecioConIVA(conIVA, dcProductos->GetPctIVA(), Money(), Money()));
    });
}

void TqzPR044::TarifasEspeciales()
{
    const TDataSetState state = dcProductos->GetState();
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) dcProductos->Post();
    AbrirVentanaProducto(QStringLiteral("TqzPR006"), dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString(), this);
}

} // namespace products
