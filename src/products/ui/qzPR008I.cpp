/*
 * Shows the picture that belongs to the current code of dcOrigen and follows that dataset through
 * a listener. mfOnCreate settles whose record it is and which field (m_campo) holds the code;
 * OpenData selects the record if the window owns it and shows the first picture. From then on the
 * listener calls Mostrar on each move.
 */
#include "products/ui/qzPR008I.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/windows/kxDlgs.h"
#include "products/dmProductos.h"
#include "products/ui/qzProductoDetalle.h"

#include <QAction>
#include <QMenu>

namespace products {

namespace {
const QString kCodConjunto = QStringLiteral("CodConjunto");
}

void TqzPR008I::mfOnCreate()
{
    SetTitle(QStringLiteral("Producto Imagen"));
    auto* caller = dynamic_cast<TkxDataComponent*>(Link().Caller.data());
    dcProductos = dynamic_cast<TdcProductos*>(caller);
    if (dcProductos) {
        dcOrigen = dcProductos;
        m_campo = QStringLiteral("Codigo");
        SetSharedDataSet(true);
    } else if (caller && caller->FindField(kCodConjunto)) {
        // dcProductos stays null in this case, so code that serves all three cases has to go
        // through dcOrigen and m_campo.
        dcOrigen = caller;
        m_campo = kCodConjunto;
        SetSharedDataSet(true);
        m_soloVer = true;
    } else {
        dcProductos = CreateDataComponent<TdcProductos>(this, Connection());
        dcOrigen = dcProductos;
        m_campo = QStringLiteral("Codigo");
        m_propio = true;
    }
    DataSets().Add(dcOrigen->Query());
    SetDataSet(dcOrigen->Query());
    if (dcProductos) SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    // Every move of the record (not a change of a field) reads the picture.
    m_escuchado = dcOrigen->Query();
    m_listener = m_escuchado->AddListener([this](TDataChange change, TField*) {
        // Until OpenData has set m_abierta the signals are ignored, so the window's own SelectByPK
        // does not show the picture before the explicit call to Mostrar.
        if (m_abierta && (change == TDataChange::Opened || change == TDataChange::Scrolled ||
                          change == TDataChange::DataSetChanged))
            Mostrar();
    });
    if (m_soloVer || !PuedeModificarProductos()) HacerSoloVer();
}

TqzPR008I::~TqzPR008I()
{
    // The listener captures this window, and a shared dataset can outlive it, so it must be
    // removed here. The QPointer is null if the dataset went first, and then there is nothing to
    // remove.
    if (m_escuchado && m_listener) m_escuchado->RemoveListener(m_listener);
}

void TqzPR008I::HacerSoloVer()
{
    // Also set here for the user without permission, since CanDeleteImage and SoloVer read this
    // flag.
    m_soloVer = true;
    PopupMenu()->clear();
    for (const char* name : {"actPegar", "actBorrar"})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) {
            a->setEnabled(false);
            a->setVisible(false);
        }
}

void TqzPR008I::OpenData()
{
    if (m_propio) dcProductos->SelectByPK(Link().InputValue);
    // A production order's picture has no button panel (the menu's
    // toolbar is built after the window is made).
    if (m_campo == kCodConjunto) BottomBar()->hide();
    m_abierta = true;
    Mostrar();
}

void TqzPR008I::Navigate(int kind)
{
    if (!dcOrigen->Navigate(kind)) WarningBeep();
}

QString TqzPR008I::Codigo() const
{
    if (!dcOrigen->GetActive() || dcOrigen->IsEmpty()) return QString();
    return dcOrigen->FieldByName(m_campo)->AsString();
}

void TqzPR008I::Mostrar()
{
    if (!dcOrigen->GetActive()) return;
    // An open dataset with no rows passes an empty code on to ShowImage; a closed one leaves the
    // window unchanged.
    ShowImage(Codigo());
}

} // namespace products
