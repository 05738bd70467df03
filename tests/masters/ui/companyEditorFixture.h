// The company editor over a database with the masters' tables (and those
// of the libraries a test registers), an administrator logged in to
// company 1, and every question answered by `answers` in turn (OK when
// none is left): the stage of the company editor's tests.
#pragma once

#include "masters/dmEmpresa.h"
#include "masters/mastersLibrary.h"
#include "masters/mastersSchema.h"
#include "masters/pcEditorEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/qzGN901B.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class CompanyEditorFixture : public ::testing::Test {
protected:
    // Registers the framework's windows, masters and the libraries given,
    // and makes their tables.
    void Prepare(TkxLibraryList libraries)
    {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        savedSteps = masters::ChartOfAccountsSteps();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().CurrentUserLogin = QStringLiteral("jefa");
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        Session().UserLoggedIn = true;
        Session().UserCanDelete = true;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
        });
        SetMainConnection(conn.get());
        libraries.prepend(&masters::Library());
        libraries.prepend(&FrameworkWindowsLibrary());
        RegisterLibraries(libraries);
        // Deleting a company walks the tables of every library the test
        // program registered.
        CreateTables(*conn, DeclaredTables());
        presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            if (answers.isEmpty()) return mrOk;
            return answers.takeFirst();
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(presenter);
        masters::TGN901B::RestrictedCheckHook() = nullptr;
        masters::ChartOfAccountsSteps() = savedSteps;
        SetMainConnection(nullptr);
        conn.reset();
        masters::RegistroEmpresaActiva() = savedRegistro;
        Session() = saved;
    }
    void Insert(int id, const QString& nombre, const QString& parametros)
    {
        std::unique_ptr<masters::TdcEmpresa> dc(CreateDataComponent<masters::TdcEmpresa>(nullptr, conn.get()));
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(nombre);
        dc->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
        dc->FieldByName(QStringLiteral("Parametros"))->SetAsString(parametros);
        dc->Post();
    }
    std::unique_ptr<masters::TGN901B> Editor(int company)
    {
        auto w = std::make_unique<masters::TGN901B>(nullptr, conn.get());
        w->Empresa = company;
        w->PrepareEdit();
        return w;
    }
    QString Stored(int company, const char* key)
    {
        return masters::GetParametroEmpresa(conn.get(), company, QString::fromLatin1(key));
    }
    const masters::TqzRegistroEmpresaActiva& Settings(int company)
    {
        std::unique_ptr<masters::TdcEmpresa> dc(CreateDataComponent<masters::TdcEmpresa>(nullptr, conn.get()));
        dc->SelectByPKOrRaise(company);
        masters::LoadCompanySettings(*dc);
        return masters::RegistroEmpresaActiva();
    }
    // Types a text into a row as the cell editor hands it over.
    static void Type(masters::TGN901B& w, const char* key, const QString& text) { w.Row(QString::fromLatin1(key))->SetText(text); }
    static QString Shown(masters::TGN901B& w, const char* key) { return w.Row(QString::fromLatin1(key))->GetText(); }

    QTemporaryDir dir;
    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    masters::TChartOfAccountsSteps savedSteps;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxMessagePresenter presenter;
    QStringList asked;
    QList<int> answers;
};
