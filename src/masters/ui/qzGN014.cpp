/*
 * Keeps one warehouse on screen in dcAlmacenes and moves it to another by link, stored position,
 * navigation, search or typed code. A typed code takes a detour: the field's OnChange calls
 * CodeChanged, which queues CodeTyped for the event loop, and that one passes both components to
 * GoToTypedCode. Find runs the search window modally and selects the key it returns.
 */
#include "masters/ui/qzGN014.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxRecordNavigation.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmAlmacenes.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace masters {

using products::TdcAlmacenes;

// Stands outside the unnamed namespace because the header declares it extern; inside, other files
// couldn't link to it.
const QString kCodigoInexistente = QStringLiteral("Codigo Inexistente: ");

namespace {
const QString kCodigo = QStringLiteral("Codigo");
}

void TqzGN014::mfOnCreate()
{
    RememberPosition = 1;
    dcAlmacenes = CreateDataComponent<TdcAlmacenes>(this, Connection());
    // A second component lets a typed code be looked up without moving the record on screen.
    dcAlmacenesCheck = CreateDataComponent<TdcAlmacenes>(this, Connection());
    DataSets().Add(dcAlmacenes->Query());
    SetDataSet(dcAlmacenes->Query());
    SetTitle(QStringLiteral("Almacenes"));
    SetCaptionFields(QStringLiteral("Codigo;Descripcion"));

    auto* codigo = dcAlmacenes->DeclaredField<TkxStringField>(kCodigo);
    // With the lookup module cleared, the button runs Find, which moves to the chosen warehouse.
    codigo->GetAnnex()->LookupModule.clear();
    codigo->GetAnnex()->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    codigo->OnChange = [this](TField* f) { CodeChanged(f); };

    QMenu* menu = AddMenu(QStringLiteral("Acci&ones"), QStringLiteral("mnuAcciones"));
    actNuevo = AddAction(QStringLiteral("Nuevo"), menu, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"),
                         [this] { dcAlmacenes->Append(); });
    menu->addSeparator();
    actInspecciones = AddAction(QStringLiteral("Inpecciones"), menu, 0, QStringLiteral("actInspecciones"), QString(),
                                [this] { ShowInspections(); });
}

void TqzGN014::OpenData()
{
    // A link value that turns into empty text counts as none: "" falls back to StoredPosition,
    // while "03" is used as it is.
    const Variant key = !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().isEmpty() ? Link().InputValue
                                                                                               : StoredPosition;
    dcAlmacenes->SelectByPK(key);
}

void TqzGN014::DataChanged()
{
    TkxMFData::DataChanged();
    if (!dcAlmacenes->GetActive()) return;
    // A record without a code yet, such as a new one, isn't reported as inactive even if Activo
    // reads 0.
    const bool inactive = !dcAlmacenes->FieldByName(kCodigo)->AsString().isEmpty() &&
                          dcAlmacenes->FieldByName(QStringLiteral("Activo"))->AsInteger() == 0;
    ShowInfoBar(inactive ? QStringLiteral("NO ACTIVO ") : QString());
}

void TqzGN014::DataReloaded()
{
    dcAlmacenes->Refresh();
}

void TqzGN014::Navigate(int kind)
{
    if (!dcAlmacenes->Navigate(kind)) WarningBeep();
}

void TqzGN014::Find()
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzGN014B"));
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    window->Link().SetMode(QStringLiteral("LOOKUP"));
    if (window->ShowModuleModal() == mrOk) {
        const Variant key = window->Link().ResultValue;
        // An OK without a usable key leaves the current record and any edit in it as they were.
        if (!key.IsEmpty() && !key.ToString().isEmpty()) {
            const TDataSetState state = dcAlmacenes->GetState();
            // Unsaved changes are dropped, not posted, before moving to the chosen warehouse.
            if (state == TDataSetState::Edit || state == TDataSetState::Insert) dcAlmacenes->Cancel();
            dcAlmacenes->SelectByPK(key);
        }
    }
    SelectActiveControlText(this);
}

void TqzGN014::ShowInspections()
{
    dcAlmacenes->AbrirInspecciones();
}

void TqzGN014::CodeChanged(TField* field)
{
    // The record is left after the field has taken the value: the dataset
    // is not cancelled from within its own assignment.
    if (m_checking) return;
    // The text is copied now, since the field may hold another value by the time the timer fires.
    const QString code = field->AsString();
    // A zero delay waits for the return to the event loop. With this as context, Qt drops the call
    // if the window is destroyed first.
    QTimer::singleShot(0, this, [this, code] { CodeTyped(code); });
}

void TqzGN014::CodeTyped(const QString& code)
{
    // CodeChanged returns while m_checking is set, so field changes made during that time queue no
    // further check.
    GoToTypedCode(*dcAlmacenes, *dcAlmacenesCheck, kCodigo, code, kCodigoInexistente, m_checking);
}

} // namespace masters
