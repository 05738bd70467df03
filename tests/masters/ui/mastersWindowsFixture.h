// A main window over a database with the masters' tables, the masters'
// windows registered and an administrator logged in to company 1: the
// stage of the masters' window tests.
#pragma once

#include "masters/mastersLibrary.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersUiLibrary.h"
#include "products/productsLibrary.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/windows/kxModuls.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/ui/kxTestMainWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

class MastersWindows : public TkxMainWindowTest {
protected:
    MastersWindows()
    {
        MainWindowSize = QSize(1100, 600);
        answer = mrNo;
    }
    QList<TkxTableDecl> TestTables() const override { return masters::MastersTables() + products::ProductsTables(); }
    TkxLibraryList Libraries() const override
    {
        return {&FrameworkWindowsLibrary(), &masters::Library(), &products::Library(), &masters::UiLibrary()};
    }
    void SetUp() override
    {
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().ContableSubcuentasLong = 8;
        TkxMainWindowTest::SetUp();
        Session().UserCanDesign = false;
    }
    void TearDown() override
    {
        TkxMainWindowTest::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
    }

    QTemporaryDir dir;
    masters::TqzRegistroEmpresaActiva savedRegistro;
};

// The field names of a grid's columns, in order.
template <class Grid>
QStringList GridColumns(Grid* grid)
{
    QStringList l;
    for (int i = 0; i < grid->Columns().Count(); ++i) l << grid->Columns()[i]->FieldName();
    return l;
}
