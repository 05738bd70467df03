// "Cancelar Efectos" (CA702) and "Borrar Efectos Cancelados" (CA701) on
// both backends, offscreen: each lists only the bills of its state (pending
// or cancelled) of both portfolios, and "Confirma" goes back to No whenever
// a stored query is loaded, so that no stored query runs a cancellation or
// a deletion by itself. "Buscar Efecto Impagado" (CA643) lists only the
// cancelled receivables not yet returned unpaid.
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "masters/mastersSchema.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxTestMainWindow.h"
#include "treasury/ui/qzCA701.h"
#include "treasury/ui/qzCA702.h"
#include "treasury/ui/qzCA643.h"
#include "treasury/ui/treasuryUiLibrary.h"

#include <QPushButton>

namespace {

class UtilidadesEfectos : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override { return masters::MastersTables() + portfolio::PortfolioTables(); }
    TkxLibraryList Libraries() const override { return {&FrameworkWindowsLibrary(), &treasury::UiLibrary()}; }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        // 1 and 3 receivables, 2 a payable; 3 cancelled.
        for (const auto& [numero, cartera, cancelado] : {std::tuple{1, 0, 0}, std::tuple{2, 1, 0}, std::tuple{3, 0, 1}})
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, ImporteInicial, ImportePdte, Cancelado) "
                                "VALUES (1, %1, %2, '43000001', 10, 10, %3)")
                     .arg(numero)
                     .arg(cartera)
                     .arg(cancelado));
    }
    // The wizard's rows after "Siguiente >": "Numero|Cartera".
    static QStringList Filas(TkxModuleQueryWizard* w)
    {
        w->btnNext->click();
        QApplication::processEvents();
        QStringList l;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return l;
        for (ds->First(); !ds->Eof(); ds->Next())
            l << ds->FieldByName(QStringLiteral("Numero"))->AsString() + u'|' + ds->FieldByName(QStringLiteral("Cartera"))->AsString();
        return l;
    }
};

TEST_F(UtilidadesEfectos, EachListsItsBillsAndALoadedQueryNeverCarriesTheConfirmation)
{
    const struct {
        const char* clase;
        QStringList filas;
    } casos[] = {{"TqzCA702", {"1|0", "2|1"}}, {"TqzCA701", {"3|0"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.clase);
        auto* w = Open<treasury::TqzCA700Base>(QString::fromLatin1(c.clase));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Filas(w), c.filas);
        w->FinishOptions().FindByName(QStringLiteral("Confirma"))->SetValue(Variant(true));
        ASSERT_TRUE(w->Confirmado());
        w->SelectView(QString());
        EXPECT_FALSE(w->Confirmado());
        w->close();
        FlushDeletes();
    }
}

// "Buscar Efecto Impagado" lists the cancelled bills to collect not yet
// returned unpaid: not 1 (pending), 2 (a payable), 4 (already returned).
TEST_F(UtilidadesEfectos, TheUnpaidFinderListsCancelledReceivablesNotReturned)
{
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, ImporteInicial, ImportePdte, Cancelado, "
                        "ImpagoNuevoEfecto) VALUES (1, 4, 0, '43000001', 10, 10, 1, 5)"));
    Exec(QStringLiteral("UPDATE Efectos SET Cancelado = 1 WHERE Numero = 2"));
    auto* w = Open<treasury::TqzCA643>(QStringLiteral("TqzCA643"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Efecto Impagado"));
    w->ExecuteQuery();
    QApplication::processEvents();
    QStringList filas;
    TDataSet* ds = w->QueryMaker()->GetQuery();
    ASSERT_NE(ds, nullptr);
    for (ds->First(); !ds->Eof(); ds->Next()) filas << ds->FieldByName(QStringLiteral("Numero"))->AsString();
    EXPECT_EQ(filas, QStringList{QStringLiteral("3")});
}

} // namespace
