// The company chooser window: its first search lists the companies the
// group may open and stands on the open company, typing narrows the list,
// accepting returns the highlighted company, and "Establecer empresa
// inicial" saves it for the next start only when the user agrees.
#include "masters/ui/mastersUiLibrary.h"
#include "masters/ui/qzGN900.h"
#include "masters/pcSeleccionEmpresa.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxModuls.h"
#include "support/kxTestConnection.h"

#include <QMdiArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace masters;

// Opens the company chooser as a module inside an MDI area, over four companies of which the
// user's group is denied one. The tests search, highlight and accept through the window's own
// methods, then read its modal result, its link value and the saved setting. The window takes its
// connection, session, denied companies query and message presenter from program-wide state, so
// the fixture sets these before a window is created and puts them back afterwards. The application
// object is a TkxApplication.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

class CompanyChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Moves the user's configuration folder into this test's temporary directory before
        // anything is saved, so that an initial company stored here stays out of the real
        // settings.
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        RegisterLibraries({&UiLibrary()});
        conn = KxConnectTestDatabase(db);
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE Empresa (ID SMALLINT PRIMARY KEY, Nombre VARCHAR(100), NIF VARCHAR(20))"));
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE UsuariosGruposEmpresa (Grupo VARCHAR(50), Empresa SMALLINT)"));
        for (const auto& [id, name] : {std::pair{1, "Ana Frutas"}, {2, "Banana SL"}, {3, "Construcciones"}, {4, "Mariana"}})
            conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (%1, '%2')").arg(id).arg(QLatin1String(name)));
        // Despite the table's name, a row here hides the company from the group: Ventas may open
        // 1, 3 and 4 but not 2.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposEmpresa VALUES ('Ventas', 2)"));
        SetDeniedCompaniesQuery(QStringLiteral("SELECT Empresa FROM UsuariosGruposEmpresa WHERE UsuariosGruposEmpresa.Grupo = :PARAM_GRUPO"));
        SetMainConnection(conn.get());
        Session() = TkxSession();
        Session().CurrentUserGroup = QStringLiteral("Ventas");
        Session().CurrentCompany = 3;
        Session().ProfileRegistryKey = ProfileKeyOf(QString());
        SetModuleMdiArea(&area);
        // Keeps the former presenter for TearDown. Every question is recorded and gets the current
        // value of answer, which a test may change between two calls.
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            questions << r.message;
            return answer;
        });
    }
    // The program-wide pointers are cleared before the connection is destroyed, so nothing is left
    // pointing at it.
    void TearDown() override
    {
        SetMessagePresenter(m_presenter);
        SetModuleMdiArea(nullptr);
        SetMainConnection(nullptr);
        SetDeniedCompaniesQuery(QString());
        Session() = TkxSession();
        conn.reset();
    }
    TqzGN900* Open()
    {
        auto* w = static_cast<TqzGN900*>(CreateModule(QStringLiteral("TqzGN900")));
        w->ShowModule();
        return w;
    }

    QTemporaryDir dir;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QMdiArea area;
    QStringList questions;
    int answer = mrYes;

private:
    TkxMessagePresenter m_presenter;
};

TEST_F(CompanyChooser, FirstSearchListsTheAllowedCompaniesOnTheOpenOne)
{
    TqzGN900* w = Open();
    EXPECT_EQ(w->Title(), QStringLiteral("Seleccionar Empresa"));
    // Company 2 is missing because it is denied, and the highlight falls on 3, the session's
    // current company.
    EXPECT_EQ(w->Listed(), (QList<int>{1, 3, 4}));
    EXPECT_EQ(w->Highlighted(), 3);
    w->RunSearch(QStringLiteral("ana"));
    // The match is anywhere in the name and ignores case: Ana Frutas and Mariana. Banana SL
    // matches too but stays hidden.
    EXPECT_EQ(w->Listed(), (QList<int>{1, 4}));
    // Later searches do not move to the open company again.
    w->RunSearch(QString());
    // Company 3 is back in the list, yet the highlight is on the first row.
    EXPECT_EQ(w->Highlighted(), 1);
    FreeModule(w);
}

TEST_F(CompanyChooser, AcceptingReturnsTheHighlightedCompany)
{
    TqzGN900* w = Open();
    w->Highlight(4);
    w->AcceptRecord();
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(w->Link().ResultValue.ToInt(), 4);
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
}

TEST_F(CompanyChooser, InitialCompanyIsSavedOnlyWhenTheUserAgrees)
{
    TkxApplicationRegistry reg(ProfileKeyOf(QString()));
    TqzGN900* w = Open();
    w->Highlight(4);
    answer = mrNo;
    w->SetInitialCompany();
    EXPECT_EQ(questions, QStringList{"¿Desea que la empresa: 4 se abra automaticamente al iniciar la aplicación?"});
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("EmpresaActiva")));
    // A No leaves the window open with no result, so the same window can be asked again below.
    EXPECT_EQ(w->ModalResult(), 0);
    answer = mrYes;
    w->SetInitialCompany();
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("EmpresaActiva"), 0), 4);
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(w->Link().ResultValue.ToInt(), 4);
}

TEST_F(CompanyChooser, AGroupWithEveryCompanyHiddenSeesNoneAndOkDoesNothing)
{
    // Together with the row for company 2 from SetUp, all four companies are now denied.
    for (int id : {1, 3, 4}) conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposEmpresa VALUES ('Ventas', %1)").arg(id));
    TqzGN900* w = Open();
    EXPECT_TRUE(w->Listed().isEmpty());
    w->AcceptRecord();
    EXPECT_EQ(w->ModalResult(), 0);
    FreeModule(w);
}

} // namespace
