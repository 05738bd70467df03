/*
 * Ties a picture window to one technical sheet and shows the picture from the folder of its
 * product code and revision. mfOnCreate picks the sheet component and starts listening to its
 * query, OpenData selects the sheet if the component is the window's own, and from then on the
 * listener calls Mostrar as the sheet moves.
 */
#include "products/ui/qzPR051I.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/windows/kxDlgs.h"
#include "products/dmProductosFichaTecnica.h"

namespace products {

void TqzPR051I::mfOnCreate()
{
    SetTitle(Titulo());
    dcFichaTecnica = dynamic_cast<TdcProductosFichaTecnica*>(Link().Caller.data());
    if (dcFichaTecnica) {
        SetSharedDataSet(true);
    } else {
        dcFichaTecnica = CreateDataComponent<TdcProductosFichaTecnica>(this, Connection());
        m_propio = true;
    }
    DataSets().Add(dcFichaTecnica->Query());
    SetDataSet(dcFichaTecnica->Query());
    SetCaptionFields(QStringLiteral("Revision"));
    // Every move of the sheet (not a change of a field) reads the picture.
    m_escuchado = dcFichaTecnica->Query();
    // Until OpenData sets m_abierta the events are ignored, including those its own SelectByPK may
    // raise.
    m_listener = m_escuchado->AddListener([this](TDataChange change, TField*) {
        if (m_abierta && (change == TDataChange::Opened || change == TDataChange::Scrolled ||
                          change == TDataChange::DataSetChanged))
            Mostrar();
    });
}

TqzPR051I::~TqzPR051I()
{
    // A shared query can outlive this window while its listener holds this; the QPointer is null
    // if the query went first.
    if (m_escuchado && m_listener) m_escuchado->RemoveListener(m_listener);
}

void TqzPR051I::OpenData()
{
    if (m_propio) dcFichaTecnica->SelectByPK(Link().InputValue);
    m_abierta = true;
    Mostrar();
}

void TqzPR051I::Navigate(int kind)
{
    if (!dcFichaTecnica->Navigate(kind)) WarningBeep();
}

bool TqzPR051I::EnEdicion() const
{
    if (!dcFichaTecnica || !dcFichaTecnica->GetActive() || dcFichaTecnica->IsEmpty()) return false;
    return dcFichaTecnica->FieldByName(QStringLiteral("Estado"))->AsInteger() == kFichaEdicion;
}

void TqzPR051I::Mostrar()
{
    if (!dcFichaTecnica->GetActive() || dcFichaTecnica->IsEmpty()) return;
    const QString codigo = dcFichaTecnica->FieldByName(QStringLiteral("CodProducto"))->AsString();
    const int revision = dcFichaTecnica->FieldByName(QStringLiteral("Revision"))->AsInteger();
    if (codigo.isEmpty()) return;
    ShowLinkedImage(CarpetaFichaTecnica(codigo, revision));
}

} // namespace products
