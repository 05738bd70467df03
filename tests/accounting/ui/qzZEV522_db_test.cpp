// The draft diagnosis window on both backends, offscreen: with "Directo"
// every correct draft of the query goes to the journal at once and the
// warning counts the others; with a selection the first entry in error
// stops the run with its first error, shown in the journal-entry window;
// when every ticked entry passes the wizard closes after its message; a
// loaded query sets "Directo" back to no; the program's hook opens the
// window modally. A draft with a line whose account was missing when it was
// posted (CuentaError) says so in the list of a posting run ("Asientos
// Generados") and in its diagnosis. The library registers the rebuild of the balances with
// the recalculations (row "Contable"). A picture of the window with its
// warning is saved.
#include "accounting/accountingSchema.h"
#include "accounting/qmZEV.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/qzAsientosEdicion.h"
#include "accounting/ui/qzZEV521.h"
#include "accounting/ui/qzZEV522.h"
#include "accounting/ui/qzZEVResultadoAsientos.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "app/pcRecalculos.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestEmpresa.h"
#include "support/ui/kxVentanasContables.h"
#include "support/ui/kxTestShots.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

using accounting::TqzZEV522;

class DiagnosisBorradorWindow : public TkxVentanasContablesTest {
protected:
    void SetUp() override
    {
        TkxVentanasContablesTest::SetUp();
        KxPointSettingsAtTestDatabase(db);
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.Decimales = 2;
        KxAltaEmpresa(*conn, 1, QStringLiteral("Uno"), QStringLiteral("B12345678"));
        Fecha(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) VALUES "
                             "(1, 2026, 0, %1, %2)"),
              {QDate(2026, 1, 1), QDate(2026, 12, 31)});
        for (const char* c : {"4", "43", "430", "4300", "43000001", "7", "70", "700", "7000", "70000001"})
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '%1', 'Cuenta')").arg(QLatin1String(c)));
        // Drafts 2 and 4 are correct, 3 has one line; 5 is in the journal.
        for (int n : {2, 3, 4, 5}) {
            Fecha(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha) "
                                 "VALUES (1, 2026, %1, %2, 1, 4, %3)")
                      .arg(n)
                      .arg(n == 5 ? 1 : 0),
                  {QDate(2026, 4, 10 + n)});
            Linea(n, 10000, "43000001", "D");
            if (n != 3) Linea(n, 20000, "70000001", "H");
        }
    }
    // A statement whose %1, %2 ... are dates in the dialect's form.
    void Fecha(QString sql, const QList<QDate>& fechas)
    {
        for (const QDate& f : fechas) sql = sql.arg(conn->Dialect().DateTimeLiteral(QDateTime(f, QTime(0, 0))));
        Exec(sql);
    }
    void Linea(int numero, int linea, const char* cuenta, const char* signo)
    {
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe) "
                            "VALUES (1, 2026, %1, %2, '%3', '%4', 121.5)")
                 .arg(numero)
                 .arg(linea)
                 .arg(QLatin1String(cuenta), QLatin1String(signo)));
    }
    QStringList Estados() { return Rows(QStringLiteral("SELECT Numero, Estado FROM ZEVAsientosCab ORDER BY Numero")); }
    static QStringList Listed(TqzZEV522* w)
    {
        QStringList out;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QStringLiteral("Numero"))->AsString();
        return out;
    }
};

const QString kAviso = QStringLiteral("1 Asientos no se han podido traspasar al Diario debido a que contienen errores");

TEST_F(DiagnosisBorradorWindow, DirectModePassesEveryCorrectDraftAndCountsTheOthers)
{
    auto* w = Open<TqzZEV522>(QStringLiteral("TqzZEV522"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Diagnosis Asientos Borrador"));
    EXPECT_FALSE(w->Directo());
    w->SetDirecto(true);

    // The warning is drawn over the window when it comes.
    QImage shot;
    const TkxMessagePresenter previous = SetMessagePresenter({});
    SetMessagePresenter([&](const TkxMessageRequest& r) {
        if (r.kind == TMsgDlgType::mtWarning && shot.isNull()) {
            std::unique_ptr<TMessageForm> form(CreateMessageForm(r.message, r.kind, r.buttons));
            form->show();
            QApplication::processEvents();
            shot = KxCheckedShot(w);
            const QImage box = KxCheckedShot(form.get());
            QPainter p(&shot);
            p.drawImage((shot.width() - box.width()) / 2, (shot.height() - box.height()) / 2, box);
        }
        return previous(r);
    });
    w->btnNext->click();
    QApplication::processEvents();
    SetMessagePresenter(previous);

    EXPECT_EQ(asked, QStringList{kAviso});
    EXPECT_EQ(Estados(), (QStringList{"2|1", "3|0", "4|1", "5|1"}));
    // No rows shown; the progress window is gone.
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_EQ(ModuleStatusBar().ProcessDialog(), nullptr);
    ASSERT_FALSE(shot.isNull());
    const QString file = KxTestFilePath(QStringLiteral("qzZEV522_aviso.png"));
    EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();

    // A loaded query of the user sets "Directo" back to no.
    w->SetDirecto(true);
    w->LoadViewUserData();
    EXPECT_FALSE(w->Directo());
}

TEST_F(DiagnosisBorradorWindow, SelectionStopsAtTheFirstEntryWithErrorsAndClosesWhenAllPass)
{
    auto* w = Open<TqzZEV522>(QStringLiteral("TqzZEV522"));
    ASSERT_NE(w, nullptr);
    w->btnNext->click();
    QApplication::processEvents();
    EXPECT_EQ(Listed(w), (QStringList{"2", "3", "4"})); // drafts only
    w->chkAll->click();
    w->btnFinish->click();
    QApplication::processEvents();
    // Entry 3 opens in the journal-entry window and its first error is
    // shown; 2 went to the journal, 4 was not reached.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Asiento Incompleto")});
    QStringList abiertos;
    for (accounting::TqzZEV521* e : main->findChildren<accounting::TqzZEV521*>())
        abiertos << e->Edicion->Cabecera()->FieldByName(QStringLiteral("Numero"))->AsString();
    EXPECT_EQ(abiertos, QStringList{"3"});
    EXPECT_EQ(Estados(), (QStringList{"2|1", "3|0", "4|0", "5|1"}));
    EXPECT_TRUE(w->isVisible());

    Linea(3, 20000, "70000001", "H");
    asked.clear();
    w->btnPrior->click();
    w->btnNext->click();
    QApplication::processEvents();
    EXPECT_EQ(Listed(w), (QStringList{"3", "4"}));
    QPointer<TqzZEV522> alive(w);
    w->chkAll->click();
    w->btnFinish->click();
    FlushDeletes();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Proceso de Diagnosis y traspaso de asientos al diario finalizado correctamente.")});
    EXPECT_EQ(Estados(), (QStringList{"2|1", "3|1", "4|1", "5|1"}));
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

TEST_F(DiagnosisBorradorWindow, TheProgramsHookOpensTheWindowModally)
{
    ASSERT_TRUE(static_cast<bool>(accounting::AbrirDiagnosisBorrador()));
    bool modal = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::allWidgets())
            if (auto* w = dynamic_cast<TqzZEV522*>(top); w && w->isVisible()) {
                modal = w->InModalLoop();
                w->close();
            }
    });
    accounting::AbrirDiagnosisBorrador()();
    EXPECT_TRUE(modal);
}

// The recalculation "RegenerarVistasSaldos" that the library registers
// makes the balance sums of the lines again.
TEST_F(DiagnosisBorradorWindow, TheLibraryRegistersTheRebuildOfTheBalances)
{
    ASSERT_TRUE(app::IsRecalculationRegistered(QStringLiteral("RegenerarVistasSaldos")));
    const QString sumas = QStringLiteral("SELECT Estado, Cuenta, Apuntes FROM ZEVSubcuentasSaldos ORDER BY Estado, Cuenta");
    // Drafts 2, 3 and 4 and journal entry 5, as written above.
    const QStringList bien{"0|43000001|3", "0|70000001|2", "1|43000001|1", "1|70000001|1"};
    EXPECT_EQ(Rows(sumas), bien);
    Exec(QStringLiteral("DELETE FROM ZEVSubcuentasSaldos WHERE Estado = 0"));
    EXPECT_EQ(Rows(sumas), (QStringList{"1|43000001|1", "1|70000001|1"}));
    app::RunRecalculation(QStringLiteral("RegenerarVistasSaldos"), *conn);
    EXPECT_EQ(Rows(sumas), bien);
}

// A line whose account was missing from the chart when it was posted: the
// run's list warns on its entry only, and the entry's diagnosis names the
// account.
TEST_F(DiagnosisBorradorWindow, ALineWithoutItsAccountShowsInTheRunsListAndInTheDiagnosis)
{
    Fecha(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha) "
                         "VALUES (1, 2026, 6, 0, 1, 4, %1)"),
          {QDate(2026, 4, 16)});
    Linea(6, 10000, "43000001", "D");
    Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, CuentaError, Signo, Importe) "
                        "VALUES (1, 2026, 6, 20000, '70000009', 'H', 121.5)"));
    Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, CuentaError, Signo, Importe) "
                        "VALUES (1, 2026, 6, 30000, '47700009', 'H', 0)"));

    QObject owner;
    TDataSet* lista = accounting::CreateListaAsientosDataSet(&owner);
    const QDateTime fecha(QDate(2026, 4, 16), QTime());
    accounting::AddListaAsientos(lista, 1, 2026, QStringLiteral("Bar Pepe"), fecha, 2);
    accounting::AddListaAsientos(lista, 1, 2026, QStringLiteral("Bar Pepe"), fecha, 6);
    accounting::AnotarCuentasError(lista, *conn);
    QStringList avisos;
    for (lista->First(); !lista->Eof(); lista->Next())
        avisos << lista->FieldByName(QStringLiteral("Numero"))->AsString() + u'|' + lista->FieldByName(QStringLiteral("Aviso"))->AsString();
    EXPECT_EQ(avisos, (QStringList{"2|", "6|Subcuenta no existe:  70000009, 47700009"}));

    std::unique_ptr<accounting::TdcZEVAsientosCab> cab(CreateDataComponent<accounting::TdcZEVAsientosCab>(nullptr, conn.get()));
    std::unique_ptr<accounting::TdcZEVAsientosLin> lin(CreateDataComponent<accounting::TdcZEVAsientosLin>(nullptr, conn.get()));
    ASSERT_TRUE(cab->SelectByPK(VarArrayOf({Variant(2026), Variant(6)})));
    lin->SelectWhereForCompany(1, {QStringLiteral("Ejercicio"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                               Variant(VariantList{Variant(2026), Variant(6)}),
                               Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    accounting::TqzDiagnosisAsiento diagnosis(nullptr, conn.get());
    diagnosis.Cabecera = cab.get();
    diagnosis.Lineas = lin.get();
    EXPECT_FALSE(diagnosis.Diagnosticar(false));
    QStringList errores;
    for (int i = 0; i < diagnosis.Errores().Count(); ++i) errores << diagnosis.Errores().Item(i).Mensaje();
    EXPECT_TRUE(errores.contains(QStringLiteral("Subcuenta no existe:  70000009"))) << errores.join(u'|').toStdString();
    EXPECT_TRUE(errores.contains(QStringLiteral("Subcuenta no existe:  47700009"))) << errores.join(u'|').toStdString();
}

} // namespace
