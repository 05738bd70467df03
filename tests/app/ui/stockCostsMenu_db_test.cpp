// The stock cost recalculation as a user works it, through the menus, keys
// and clicks only, on a new database whose first company the program made
// and a second company written beside it: "Almacén › Utilidades ›
// Recalcular Costes" with "Empresas" typed "1|2" and "Seguir >" runs both
// companies now (their movements' averages and stocks written, two log
// lines each); again in "Programado" at "Hora Inicio" a minute ahead, not
// repeated, it waits until the program's clock reaches the hour and then
// runs company 2 once; "Ver Logs Recalculo" opens the log file with the
// desktop's program (stubbed), whose lines carry the user. The pictures of
// "Recalcular Costes" and of its log window are checked and saved.
// Scheduled with "Repetir", a run at its hour schedules the next day's,
// which runs when the clock reaches it. The database-side recalculations
// (TqzPR902, opened by its name), of the pending movements and of all.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxExecut.h"
#include "framework/windows/kxDSheet.h"
#include "stock/pcRecalculoCostesLog.h"
#include "stock/ui/qzPR903.h"
#include "support/kxTestEmpresa.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QUrl>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class StockCostsMenu : public KxDatedMenuWalk {
protected:
    StockCostsMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void SetUp() override
    {
        KxDatedMenuWalk::SetUp();
        m_hook = DesktopOpenHook();
        DesktopOpenHook() = [this](const QUrl& url) {
            abiertos << url.toLocalFile();
            return true;
        };
        QFile::remove(stock::RecalculoCostesLogPath());
    }
    void TearDown() override
    {
        DesktopOpenHook() = m_hook;
        KxDatedMenuWalk::TearDown();
    }
    // Company `empresa`'s product P1 in warehouse W1: entries of 10 at 5
    // and 10 at 8, an exit of 20, an entry of 4 at 9 (company 1), or one
    // entry of 3 at 2 (company 2).
    void Movimientos(int empresa)
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (%1, 'P1', 'Tornillos')").arg(empresa));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (%1, 'W1', 'Central', 1)").arg(empresa));
        const QList<std::tuple<int, int, const char*, const char*>> movs =
            empresa == e ? QList<std::tuple<int, int, const char*, const char*>>{{1, 0, "10", "5"}, {2, 0, "10", "8"}, {3, 1, "20", "0"}, {4, 0, "4", "9"}}
                         : QList<std::tuple<int, int, const char*, const char*>>{{1, 0, "3", "2"}};
        for (const auto& [dia, tipo, unidades, precio] : movs)
            Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Origen, Unidades, Cantidad, PrecioNeto) "
                                "VALUES (%1, 'P1', 'W1', %2, %3, %4, %5, %5, %6)")
                     .arg(empresa)
                     .arg(Fecha(QDate(2026, 3, dia)))
                     .arg(tipo)
                     .arg(tipo == 0 ? 4 : 5)
                     .arg(QLatin1String(unidades), QLatin1String(precio)));
    }
    QStringList Costes(int empresa)
    {
        QStringList out;
        for (const QString& r : Rows(QStringLiteral("SELECT CosteMedio, Stock, Recalcular FROM Movimientos WHERE Empresa = %1 "
                                                    "ORDER BY Fecha")
                                         .arg(empresa))) {
            const QStringList c = r.split(u'|');
            out << QString::number(c[0].toDouble()) + u'/' + QString::number(c[1].toDouble()) + u'/' + c[2];
        }
        return out;
    }
    // The rows of the options window given their values by keys.
    void Opciones(QWidget* w, const QList<std::pair<QString, QString>>& filas)
    {
        for (const auto& [titulo, valor] : filas) {
            TkxDataSheet* hoja = nullptr;
            TkxDataSheetNode* fila = FilaTitulada(w, titulo, &hoja);
            ASSERT_NE(fila, nullptr) << titulo.toStdString();
            EscribirFila(hoja, fila, valor);
            const QString visto = fila->Kind() == ntList      ? fila->Items().value(fila->GetAsInteger())
                                  : fila->Kind() == ntBoolean ? (fila->GetValue().ToBool() ? QStringLiteral("Si") : QStringLiteral("No"))
                                                              : fila->GetValue().ToString();
            EXPECT_EQ(visto, valor) << titulo.toStdString();
        }
    }
    // The log window shown by "Seguir >" and its activity texts.
    stock::TqzPR903L* Seguir(QWidget* w)
    {
        const auto abiertas = [] {
            QList<stock::TqzPR903L*> out;
            for (QWidget* v : QApplication::allWidgets())
                if (auto* l = dynamic_cast<stock::TqzPR903L*>(v)) out << l;
            return out;
        };
        const QList<stock::TqzPR903L*> antes = abiertas();
        Clic(Boton(w, QStringLiteral("Seguir >")));
        stock::TqzPR903L* log = nullptr;
        Esperar([&] {
            for (stock::TqzPR903L* l : abiertas())
                if (!antes.contains(l) && l->isVisible()) log = l;
            return log != nullptr;
        });
        return log;
    }
    QStringList Actividad(stock::TqzPR903L* log)
    {
        return KxFilasRejilla(Rejilla(log), {QStringLiteral("Actividad")});
    }
    // A window opened by its class name, as an administrator does it
    // (Ctrl+Alt+F, the name typed in "Formulario").
    template <class T>
    T* AbrirPorNombre(const QString& clase)
    {
        KxWhenShown<QDialog>(form.get(), [clase](QDialog* d) {
            QWidget* f = QApplication::focusWidget();
            if (!f || f->window() != d) f = d;
            QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f, clase);
            QTest::keyClick(f, Qt::Key_Return);
        });
        QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
        T* ventana = nullptr;
        Esperar([&] {
            for (QWidget* v : QApplication::allWidgets())
                if (auto* t = dynamic_cast<T*>(v); t && t->isVisible()) ventana = t;
            return ventana != nullptr;
        });
        return ventana;
    }
    QStringList abiertos;

private:
    std::function<bool(const QUrl&)> m_hook;
};

TEST_F(StockCostsMenu, TwoCompaniesRecalculatedNowAndOneScheduledAMinuteAhead)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    KxAltaEmpresa(*form->Connection(), 2, QStringLiteral("Segunda"), QStringLiteral("B00000002"));
    Movimientos(e);
    Movimientos(2);

    QWidget* w = Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Utilidades"), QStringLiteral("Recalcular Costes"));
    ASSERT_NE(dynamic_cast<stock::TqzPR903*>(w), nullptr) << J(messages);
    ASSERT_TRUE(Esperar([w] { return DelanteConTeclado(w); }));
    EXPECT_EQ(FilaTitulada(w, QStringLiteral("Empresas"))->GetValue().ToString(), QString::number(e));
    Opciones(w, {{QStringLiteral("Empresas"), QStringLiteral("%1|2").arg(e)}});
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("pr903_recalcular_costes.png")),
                      {QStringLiteral("Empresas"), QStringLiteral("Hora Inicio"), QStringLiteral("Repetir Todos los dias")});

    stock::TqzPR903L* log = Seguir(w);
    ASSERT_NE(log, nullptr) << J(messages);
    Esperar([&] { return Actividad(log).size() >= 4; });
    QStringList actividad = Actividad(log);
    ASSERT_EQ(actividad.size(), 4) << J(actividad);
    EXPECT_EQ(actividad[0], QStringLiteral("Recalculando Empresa: %1").arg(e));
    EXPECT_TRUE(actividad[1].startsWith(QStringLiteral("Recalculo Finalizado. Tiempo: 000:00:"))) << J(actividad);
    EXPECT_TRUE(actividad[1].endsWith(QStringLiteral(" - Registros Modificados: 4 - Registros Procesados: 8 - Bucles: 2"))) << J(actividad);
    EXPECT_EQ(actividad[2], QStringLiteral("Recalculando Empresa: 2"));
    EXPECT_EQ(Costes(e), (QStringList{"5/10/0", "6.5/20/0", "6.5/0/0", "9/4/0"}));
    EXPECT_EQ(Costes(2), QStringList{"2/3/0"});
    KxSaveCheckedShot(log, KxTestFilePath(QStringLiteral("pr903l_log_recalculo.png")), {QStringLiteral("Recalculando Empresa: 2"), QStringLiteral("Registros Procesados: 8")});

    // Scheduled for 10:01, once, company 2 only (its movement made pending).
    Exec(QStringLiteral("UPDATE Movimientos SET PrecioNeto = 4 WHERE Empresa = 2"));
    ActivarVentana(form.get(), w);
    Opciones(w, {{QStringLiteral("Empresas"), QStringLiteral("2")},
                 {QStringLiteral("Modo"), QStringLiteral("Programado")},
                 {QStringLiteral("Hora Inicio"), QStringLiteral("10:01")},
                 {QStringLiteral("Repetir Todos los dias"), QStringLiteral("No")}});
    stock::TqzPR903L* programado = Seguir(w);
    ASSERT_NE(programado, nullptr);
    EXPECT_EQ(J(Actividad(programado)), QString::fromUtf8("Próximo Inicio programado para el dia: 10/03/2026 10:01:00").toStdString());
    EXPECT_TRUE(programado->Programado());
    QTest::qWait(1200);
    EXPECT_EQ(Actividad(programado).size(), 1) << "ran before its hour";
    SetCurrentDateTime(QDateTime(QDate(2026, 3, 10), QTime(10, 1, 5)));
    Esperar([&] { return Actividad(programado).size() >= 3; });
    actividad = Actividad(programado);
    ASSERT_EQ(actividad.size(), 3) << J(actividad);
    EXPECT_EQ(actividad[1], QStringLiteral("Recalculando Empresa: 2"));
    EXPECT_TRUE(actividad[2].startsWith(QStringLiteral("Recalculo Finalizado."))) << J(actividad);
    EXPECT_FALSE(programado->Programado());
    EXPECT_EQ(Costes(2), QStringList{"4/3/0"});

    // The log opened with the desktop's program; its lines name the user.
    ActivarVentana(form.get(), w);
    Clic(Boton(w, QStringLiteral("Ver Logs Recalculo")));
    ASSERT_EQ(abiertos, QStringList{stock::RecalculoCostesLogPath()});
    QFile f(abiertos[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 7) << J(lineas);
    EXPECT_EQ(lineas[0], QStringLiteral("10/03/26 10:00\t%1\tRecalculando Empresa: %2").arg(CurrentUserLogin()).arg(e));
    EXPECT_TRUE(lineas[6].startsWith(QStringLiteral("10/03/26 10:01\t"))) << J(lineas);
}

// Pending only, a company whose run fails is logged with its phase and item
// and the next company runs; scheduled and repeated, the log window closed
// before the hour asks and logs the cancellation; "Recalcular Stocks" makes a wrong kept total
// right and says so.
TEST_F(StockCostsMenu, AScheduleClosedBeforeItsHourAndTheKeptStocksRebuilt)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Movimientos(e);

    KxAltaEmpresa(*form->Connection(), 2, QStringLiteral("Segunda"), QStringLiteral("B00000002"));
    Movimientos(2);
    // A pending movement without a warehouse stops its company's run; the
    // next company runs.
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (%1, '', 'Sin código', 1)").arg(e));
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Origen, Unidades, Cantidad, PrecioNeto) "
                        "VALUES (%1, 'P1', '', %2, 0, 4, 1, 1, 1)")
             .arg(e)
             .arg(Fecha(QDate(2026, 3, 5))));

    QWidget* w = Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Utilidades"), QStringLiteral("Recalcular Costes"));
    ASSERT_NE(dynamic_cast<stock::TqzPR903*>(w), nullptr) << J(messages);
    Opciones(w, {{QStringLiteral("Empresas"), QStringLiteral("%1|2").arg(e)}, {QStringLiteral("Recalcular"), QStringLiteral("Solo Pendientes")}});
    stock::TqzPR903L* fallo = Seguir(w);
    ASSERT_NE(fallo, nullptr);
    Esperar([&] { return Actividad(fallo).size() >= 4; });
    const QStringList actividad = Actividad(fallo);
    ASSERT_EQ(actividad.size(), 4) << J(actividad);
    EXPECT_EQ(actividad[1], QStringLiteral("ERROR: Debe Indicar el Almacen. Fase: Recalculando Producto: P1 (). Procesando: P1 -")) << J(actividad);
    EXPECT_EQ(actividad[2], QStringLiteral("Recalculando Empresa: 2"));
    EXPECT_TRUE(actividad[3].startsWith(QStringLiteral("Recalculo Finalizado."))) << J(actividad);
    EXPECT_EQ(Costes(2), QStringList{"2/3/0"});

    ActivarVentana(form.get(), w);
    Opciones(w, {{QStringLiteral("Empresas"), QString::number(e)}, {QStringLiteral("Modo"), QStringLiteral("Programado")},
                 {QStringLiteral("Hora Inicio"), QStringLiteral("09:00")}});
    stock::TqzPR903L* log = Seguir(w);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(J(Actividad(log)), QString::fromUtf8("Próximo Inicio programado para el dia: 11/03/2026 09:00:00").toStdString());
    messages.clear();
    CerrarVentana(form.get(), log);
    Esperar([&] { return !messages.isEmpty(); });
    EXPECT_EQ(J(messages), "Si cierra esta ventana, el recalculo programado no se realizara. ¿Desea Salir?");
    QFile f(stock::RecalculoCostesLogPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("\tEl Recalculo Programado ha sido Cancelado\r\n")));

    Exec(QStringLiteral("UPDATE VistaProductosStocks SET Unidades = 999 WHERE Empresa = %1").arg(e));
    QWidget* stocks = Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Utilidades"), QStringLiteral("Recalcular Stocks"));
    ASSERT_NE(dynamic_cast<stock::TqzPR901*>(stocks), nullptr) << J(messages);
    messages.clear();
    Clic(Boton(stocks, QString::fromUtf8("Iniciar Regeneración")));
    Esperar([&] { return !messages.isEmpty(); });
    EXPECT_EQ(J(messages), "Proceso Finalizado Correctamente.");
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM VistaProductosStocks WHERE Empresa = %1 AND Unidades = 999").arg(e)),
              QStringList{"0"});
}

// Scheduled at 10:01 and repeated every day: the run at the hour schedules
// the next day's at once, which runs when the program's clock reaches it,
// with the movements as they are then.
TEST_F(StockCostsMenu, AScheduleRepeatedRunsAgainTheNextDay)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Movimientos(e);
    QWidget* w = Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Utilidades"), QStringLiteral("Recalcular Costes"));
    ASSERT_NE(dynamic_cast<stock::TqzPR903*>(w), nullptr) << J(messages);
    Opciones(w, {{QStringLiteral("Empresas"), QString::number(e)},
                 {QStringLiteral("Modo"), QStringLiteral("Programado")},
                 {QStringLiteral("Hora Inicio"), QStringLiteral("10:01")},
                 {QStringLiteral("Repetir Todos los dias"), QStringLiteral("Si")}});
    stock::TqzPR903L* log = Seguir(w);
    ASSERT_NE(log, nullptr);
    SetCurrentDateTime(QDateTime(QDate(2026, 3, 10), QTime(10, 1, 5)));
    Esperar([&] { return Actividad(log).size() >= 4; });
    QStringList actividad = Actividad(log);
    ASSERT_EQ(actividad.size(), 4) << J(actividad);
    EXPECT_EQ(actividad[1], QStringLiteral("Recalculando Empresa: %1").arg(e));
    EXPECT_EQ(actividad[3], QString::fromUtf8("Próximo Inicio programado para el dia: 11/03/2026 10:01:00"));
    EXPECT_TRUE(log->Programado());
    EXPECT_EQ(Costes(e).value(3), QStringLiteral("9/4/0"));

    // The last entry at 7 instead of 9: the next day's run takes it.
    Exec(QStringLiteral("UPDATE Movimientos SET PrecioNeto = 7 WHERE Empresa = %1 AND Unidades = 4").arg(e));
    SetCurrentDateTime(QDateTime(QDate(2026, 3, 11), QTime(10, 0, 59)));
    QTest::qWait(1200);
    EXPECT_EQ(Actividad(log).size(), 4) << "ran before its hour";
    SetCurrentDateTime(QDateTime(QDate(2026, 3, 11), QTime(10, 1, 2)));
    Esperar([&] { return Actividad(log).size() >= 7; });
    actividad = Actividad(log);
    ASSERT_EQ(actividad.size(), 7) << J(actividad);
    EXPECT_EQ(actividad[4], QStringLiteral("Recalculando Empresa: %1").arg(e));
    EXPECT_TRUE(actividad[5].startsWith(QStringLiteral("Recalculo Finalizado."))) << J(actividad);
    EXPECT_EQ(actividad[6], QString::fromUtf8("Próximo Inicio programado para el dia: 12/03/2026 10:01:00"));
    EXPECT_EQ(Costes(e), (QStringList{"5/10/0", "6.5/20/0", "6.5/0/0", "7/4/0"}));
    messages.clear();
    CerrarVentana(form.get(), log);
    Esperar([&] { return !messages.isEmpty(); });
}

// The database-side recalculations, opened by the window's name: of the
// pending movements (a wrong one before them, not pending, stays as it is)
// and of all (which puts it right); each closes its window.
TEST_F(StockCostsMenu, TheDatabaseSideRecalculationsOfThePendingMovementsAndOfAll)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Movimientos(e);
    Exec(QStringLiteral("UPDATE Movimientos SET CosteMedio = 5, Stock = 10, Recalcular = 0 WHERE Empresa = %1 AND Unidades = 10 "
                        "AND PrecioNeto = 5").arg(e));
    Exec(QStringLiteral("UPDATE Movimientos SET CosteMedio = 6.5, Stock = 20, Recalcular = 0 WHERE Empresa = %1 AND PrecioNeto = 8").arg(e));
    // The first entry's figures wrong, and not pending.
    Exec(QStringLiteral("UPDATE Movimientos SET CosteMedio = 99 WHERE Empresa = %1 AND Unidades = 10 AND PrecioNeto = 5").arg(e));

    const struct {
        const char* Recalcular;
        QStringList Costes;
    } casos[] = {{"Pendientes", {"99/10/0", "6.5/20/0", "6.5/0/0", "9/4/0"}}, {"Todos", {"5/10/0", "6.5/20/0", "6.5/0/0", "9/4/0"}}};
    for (const auto& caso : casos) {
        QPointer<stock::TqzPR902> w = AbrirPorNombre<stock::TqzPR902>(QStringLiteral("TqzPR902"));
        ASSERT_NE(w.data(), nullptr) << J(messages);
        EXPECT_EQ(w->Title(), QStringLiteral("Recalcular Stocks y Costes"));
        Opciones(w, {{QStringLiteral("Recalcular"), QString::fromLatin1(caso.Recalcular)}});
        Clic(Boton(w, QStringLiteral("Recalcular")));
        EXPECT_TRUE(Esperar([&] { return w.isNull() || !w->isVisible(); })) << caso.Recalcular;
        EXPECT_EQ(Costes(e), caso.Costes) << caso.Recalcular;
    }
}

} // namespace
