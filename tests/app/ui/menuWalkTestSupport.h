// What the menu walks of the app's tests share: the fixture of a walk on a
// new database at a date, waiting for a window to show (a modal one too),
// triggering a menu action as a user's click does, and saving a window's
// picture.
#pragma once

#include "app/ui/mainFormTestSupport.h"
#include "app/ui/qzMainForm.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDialect.h"
#include "framework/windows/kxDBGrids.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A walk of the menus on a new database with the clock set at `now`: the
// main form, made at the start and destroyed at the end, and statements on
// its connection. `e` is the company the walk works in.
class KxDatedMenuWalk : public NewProgramMenu {
protected:
    explicit KxDatedMenuWalk(const QDateTime& now) : m_now(now) {}
    void SetUp() override
    {
        NewProgramMenu::SetUp();
        SetCurrentDateTime(m_now);
        form = std::make_unique<app::TqzMainForm>();
    }
    void TearDown() override
    {
        form.reset();
        SetCurrentDateTime(QDateTime());
        NewProgramMenu::TearDown();
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*form->Connection(), sql, true); }
    void Exec(const QString& sql) { form->Connection()->ExecuteDirect(sql); }
    QString Fecha(const QDate& d) { return form->Connection()->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))); }
    // Customer 1 of the walk's company, paying "Contado", in the VAT regime given.
    void ClienteContado(const char* nombre, int regimenIVA)
    {
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF, NIF, RegimenIVA, GrupoContable) "
                            "VALUES (%1, 1, '%2', 1, 'Contado', 0, '12345678Z', %3, 'General')")
                 .arg(e)
                 .arg(QLatin1String(nombre))
                 .arg(regimenIVA));
    }
    // Products of the walk's company: code, name, VAT type and sale price.
    struct TProductoPaseo {
        const char *Codigo, *Nombre, *TipoIVA, *Precio;
    };
    void Productos(std::initializer_list<TProductoPaseo> productos)
    {
        for (const TProductoPaseo& p : productos)
            Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, TVTarifaVenta, GrupoContable) "
                                "VALUES (%1, '%2', '%3', '%4', %5, 'General')")
                     .arg(e)
                     .arg(QLatin1String(p.Codigo), QLatin1String(p.Nombre), QLatin1String(p.TipoIVA), QLatin1String(p.Precio)));
    }

    std::unique_ptr<app::TqzMainForm> form;
    int e = 0;

private:
    QDateTime m_now;
};

// Runs `act` once a visible window of type T shows (a modal one runs it in
// its own loop): `act` gets it. Polls, as the window may take a moment to
// show.
template <class T>
void KxWhenShown(QObject* owner, std::function<void(T*)> act)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* top : QApplication::allWidgets())
            if (auto* w = dynamic_cast<T*>(top); w && w->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(w);
                return;
            }
    });
    timer->start();
}

// Triggers the action from the event loop, as a click on its menu item
// does, and lets `ms` milliseconds of events run.
inline void KxTriggerMenu(QAction* action, int ms)
{
    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    QTest::qWait(ms);
}

// Saves the window's picture as `name` in the tests' output folder.
inline void KxSaveShot(QWidget* w, const char* name)
{
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(KxTestFilePath(QString::fromLatin1(name)), "PNG")) << name;
}

// The data column of the grid whose title (or field name) is the text; -1
// when none.
inline int KxColumnaRejilla(TkxBaseDBGrid* grid, const QString& titulo)
{
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns().Item(i)->Title().Caption() == titulo) return i;
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns().Item(i)->FieldName() == titulo) return i;
    return -1;
}

// The rows a grid shows, the cells of the columns titled so joined by "|"
// (a missing column named with the titles the grid has).
inline QStringList KxFilasRejilla(TkxBaseDBGrid* grid, const QStringList& titulos)
{
    if (!grid || !grid->model()) return {QStringLiteral("<sin rejilla>")};
    QList<int> columnas;
    for (const QString& t : titulos) {
        columnas << KxColumnaRejilla(grid, t);
        if (columnas.last() < 0) {
            QStringList hay;
            for (int i = 0; i < grid->Columns().Count(); ++i) hay << grid->Columns().Item(i)->Title().Caption();
            return {QStringLiteral("<sin columna ") + t + QStringLiteral("; hay: ") + hay.join(u';') + u'>'};
        }
    }
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        QStringList celdas;
        for (int c : columnas) celdas << grid->CellText(r, c).trimmed();
        out << celdas.join(u'|');
    }
    return out;
}
