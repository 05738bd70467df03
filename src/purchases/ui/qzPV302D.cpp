/*
 * Edits one delivery-note line on a record form with its analyses in a grid below, and prints it.
 * mfOnCreate borrows the caller's lines component or creates one and links the analyses to it;
 * LoadUserSettings then supplies a default design built from both queries. OpenData selects the
 * line when the window has its own component, and CargarAnalisis reloads the detail there and on
 * each master change.
 */
#include "purchases/ui/qzPV302D.h"

#include "accounting/ui/zevDisenos_p.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsFactory.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/ui/qzPV302Filtros_p.h"

#include <QAction>
#include <QMenu>

namespace purchases {

namespace {

namespace disenos = accounting::disenos;

const QString kLineasPV302D = QStringLiteral("AlbaranesComprasLin");

} // namespace

QString DisenoLineaAlbaranCompra(TDataSet* lineas, TDataSet* analisis)
{
    // Each inner list is one row of the line panel, given as field name and width; the first row
    // takes 90 + 60 + 110 + 300 = 560 of the 900 available.
    const QList<QList<disenos::TCampoAncho>> filas = {
        {{"Numero", 90}, {"Linea", 60}, {"Producto", 110}, {"Descripcion", 300}},
        {{"Almacen", 80}, {"Cantidad", 80}, {"Unidades", 80}, {"CantAFacturar", 80}, {"PrecioCompra", 80}, {"Importe", 90}},
        {{"Humeded", 60}, {"Impurezas", 60}, {"CALTotalHumedImpur", 60}},
        {{"ToleranciaHumedImpur", 60}, {"PorcDtoHumedImpur", 60}, {"CantDtoPorHumedImpur", 80}},
        {{"Acidez", 60}, {"ToleranciaAcidez", 60}, {"PorcDtoAcidez", 60}, {"CantDtoPorAcidez", 80}},
    };
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(QStringLiteral("TqzPV302D"), 900, 460);
    disenos::PanelFilas(t, QStringLiteral("PanelLinea"), QStringLiteral("alTop"), 900, 140, lineas, disenos::FilasDeCampos(lineas, filas),
                        QString(), orden);
    // The first 140 repeats the height given to the line panel above, so a change to one needs the
    // same change to the other.
    disenos::PanelRejilla(t, 140, 900, 300, orden++, QStringLiteral("Analisis;Valor"), analisis);
    t.Fin();
    return t.Texto();
}

void TqzPV302D::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Línea"));
    SetCaptionFields(QStringLiteral("Producto;Descripcion"));
    dcLineas = dynamic_cast<TdcAlbaranesComprasLin*>(Link().Caller.data());
    m_lineaPropia = dcLineas == nullptr;
    if (m_lineaPropia) dcLineas = CreateDataComponent<TdcAlbaranesComprasLin>(this, Connection());
    // The analyses use the connection of the lines component, which may be the caller's, so that
    // master and detail are read through the same one.
    dcAnalisis = CreateDataComponent<TdcAlbaranesComprasLinAnalisis>(this, dcLineas->Connection());
    dcAnalisis->SetMasterDataSet(dcLineas->Query());
    dcAnalisis->SetMasterFields(QStringLiteral("Numero;Linea"));
    dcAnalisis->OnMasterChange = [this](TkxDataComponent*) { CargarAnalisis(); };
    DataSets().Add(dcLineas->Query());
    DataSets().Add(dcAnalisis->Query());
    SetDataSet(dcLineas->Query());
    if (!m_lineaPropia) SetSharedDataSet(true);
    DockCaller = dcLineas;
    QMenu* imprimir = AddMenu(QStringLiteral("&Imprimir"), QStringLiteral("mnuImprimir"));
    // No entries are added to this menu; the action of its own title starts the printing.
    connect(imprimir->menuAction(), &QAction::triggered, this, [this] { ImprimirLinea(); });
}

// The design has to be in place before the base method loads the settings. The lambda reads both
// queries, so mfOnCreate must have run by then.
void TqzPV302D::LoadUserSettings()
{
    // The window's own design, when the database has none.
    disenos::AsegurarDiseno(Connection(), ClassName(), [this] { return DisenoLineaAlbaranCompra(dcLineas->Query(), dcAnalisis->Query()); });
    TkxMFData::LoadUserSettings();
}

void TqzPV302D::OpenData()
{
    if (m_lineaPropia && !Link().InputValue.IsEmpty()) {
        const VariantList clave = Link().InputValue.IsArray() ? Link().InputValue.Elements() : VariantList{Link().InputValue};
        dcLineas->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VariantList{clave.value(0)},
                              VariantList{Variant(QStringLiteral("="))});
        if (clave.size() > 1) dcLineas->LocatePK(Link().InputValue);
    }
    // This runs even when no key was given and nothing was selected, so the analyses are opened in
    // that case too.
    CargarAnalisis();
}

void TqzPV302D::CargarAnalisis()
{
    const bool hay = dcLineas->GetActive() && !dcLineas->IsEmpty() && dcLineas->GetState() != TDataSetState::Insert;
    // Without a line, or while one is being inserted, the select still runs with an empty number
    // and line -1. Returning early instead would leave the previous line's analyses in the grid.
    // No rows are added here when a line has none.
    dcAnalisis->SelectWhere({QStringLiteral("AlbaranNumero"), QStringLiteral("AlbaranLinea")}, 0, QStringLiteral("Analisis"),
                            VariantList{Variant(hay ? dcLineas->FieldByName(QStringLiteral("Numero"))->AsString() : QString()),
                                        Variant(hay ? dcLineas->FieldByName(QStringLiteral("Linea"))->AsInteger() : -1)},
                            VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
}

void TqzPV302D::Navigate(int kind)
{
    TDataSet* ds = dcLineas->Query();
    switch (kind) {
    case 0: ds->First(); break;
    case 1: ds->Prior(); break;
    case 2: ds->Next(); break;
    case 3: ds->Last(); break;
    default: break;
    }
}

void TqzPV302D::ImprimirLinea()
{
    // The print window reads through a connection of its own, so edits still pending in this
    // window have to be saved first to appear on paper.
    SaveData();
    TDataSet* l = dcLineas->Query();
    if (!l->Active() || l->IsEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPV302DI"), this);
    // Both filters are needed to reach a single line: Numero alone would print the whole note.
    // They must be added before the window is shown.
    for (const char* campo : {"Numero", "Linea"})
        FiltrarVentanaAlbaranCompra(w, kLineasPV302D, QString::fromLatin1(campo), l->FieldByName(QString::fromLatin1(campo))->AsString());
    w->ShowModuleModal();
    FreeModule(w);
}

} // namespace purchases
