// The program's connection settings pointed at the test database, as the
// main window tests start the program on it, and the stand-in sales window
// those tests open from the menu.
#pragma once

#include "framework/data/kxDBConnection.h"
#include "framework/windows/kxModulsForm.h"
#include "masters/ui/qzGN901B.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"

#include <QLabel>
#include <QVBoxLayout>

// Stands for a sales window of the program. The window registry is one per
// process, so every test of the program registers this one class under the
// sales windows' names ("TqzVE302", "TqzVE301").
class TqzTstVentas : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Albaranes de Venta"));
        auto* layout = new QVBoxLayout(ClientArea());
        layout->addWidget(new QLabel(QStringLiteral("Ventana abierta desde el menú")));
        resize(360, 160);
    }
};

// The first company of a new database as a user makes it: the company
// editor's proposal ("EMPRESA 1") accepted; what the main window's
// CreateFirstCompany does without showing the editor.
inline bool KxAcceptFirstCompany(TkxConnection& connection)
{
    masters::TGN901B editor(nullptr, &connection);
    editor.PrepareCreate(true);
    editor.PressOk();
    return editor.result() == QDialog::Accepted;
}
