// What the menu walks of the app's tests share: the fixture of a walk on a
// new database at a date, waiting for a window to show (a modal one too),
// saving a window's picture, reading a grid, and (namespace kxpaseo) the
// user's hands: keys into the focused widget, clicks, the main menu reached
// with F12 and clicks, a window's menu, a field typed in its edit, a row of
// an options sheet typed.
#pragma once

#include "app/ui/mainFormTestSupport.h"
#include "app/ui/qzMainForm.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDialect.h"
#include "app/ui/kxMainMenu.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDualList.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxProDlgText.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableView>
#include <QProgressBar>
#include <QPushButton>
#include <QListWidget>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <source_location>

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
    // The walk's company's fiscal year of the calendar year, unless it has it.
    void EjercicioNatural(int ano)
    {
        if (Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVEjercicios WHERE Empresa = %1 AND Ejercicio = %2").arg(e).arg(ano)) ==
            QStringList{QStringLiteral("0")})
            Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) "
                                "VALUES (%1, %2, 0, %3, %4)")
                     .arg(e)
                     .arg(ano)
                     .arg(Fecha(QDate(ano, 1, 1)), Fecha(QDate(ano, 12, 31))));
    }
    // Accounts of the walk's company's chart (code and title), those it
    // lacks.
    void CuentasQueFalten(std::initializer_list<std::pair<const char*, const char*>> cuentas)
    {
        for (const auto& [cuenta, titulo] : cuentas)
            if (Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVCuentas WHERE Empresa = %1 AND Cuenta = '%2'").arg(e).arg(QLatin1String(cuenta))) ==
                QStringList{QStringLiteral("0")})
                Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (%1, '%2', '%3', 0)")
                         .arg(e)
                         .arg(QLatin1String(cuenta), QLatin1String(titulo)));
    }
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
// its own loop) and the keyboard has reached its window, as a user waits
// for it: `act` gets it. Polls, as the window may take a moment to show
// and, on a busy machine, longer to take the keyboard; after five seconds
// without it `act` runs all the same (a window that never takes the
// keyboard).
namespace kxpaseo {
inline bool DevolverTeclado();
inline QWidget* VentanaActiva();
}

template <class T>
void KxWhenShown(QObject* owner, std::function<void(T*)> act)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(20);
    auto esperas = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, esperas] {
        for (QWidget* top : QApplication::allWidgets())
            if (auto* w = dynamic_cast<T*>(top); w && w->isVisible()) {
                QWidget* foco = QApplication::focusWidget();
                const bool teclado = foco && foco->window() == w->window();
                // No window has the keyboard (the dialog before it closed
                // without handing it on): the desktop gives it to the window
                // under, where this one shows.
                if (!teclado && !kxpaseo::VentanaActiva() && !QApplication::activeModalWidget()) kxpaseo::DevolverTeclado();
                if (!teclado && ++*esperas < 250) return;
                if (!teclado) fprintf(stderr, "[ wait     ] %s shown without the keyboard for 5 s\n", typeid(T).name());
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
    if (!grid) return -1;
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns().Item(i)->Title().Caption() == titulo) return i;
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns().Item(i)->FieldName().compare(titulo, Qt::CaseInsensitive) == 0) return i;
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

// The user's hands on the program's windows: every step a key into the
// widget that has the focus or a click where the user clicks. The offscreen
// platform activates no window by itself: a closed dialog hands the keys to
// the window under it here, as a window manager does.
namespace kxpaseo {

// Waits (running events) until `ready` holds or `ms` pass; the caller's
// place is named when it does not.
inline bool Esperar(const std::function<bool()>& ready, int ms = 5000, std::source_location loc = std::source_location::current())
{
    QElapsedTimer t;
    t.start();
    while (!ready()) {
        if (t.elapsed() > ms) {
            // Said, so that a walk slowed by a wait shows where it waited.
            fprintf(stderr, "[ wait     ] %s:%u not ready after %d ms\n", loc.file_name(), unsigned(loc.line()), ms);
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

// The window under the others, the main one (the largest shown), other
// than `salvo`.
inline QWidget* VentanaDeAbajo(QWidget* salvo = nullptr)
{
    QWidget* abajo = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != salvo && top->isVisible() && top->isWindow() && !top->windowFlags().testFlag(Qt::SplashScreen) &&
            (!abajo || top->width() * top->height() > abajo->width() * abajo->height()))
            abajo = top;
    return abajo;
}

// A dialog closed: the desktop gives the keyboard back to the window under
// it. True when it did.
// The window that has the keyboard, when it still shows. A menu that
// dropped and closed may stay the active one: the offscreen platform
// activates every window it shows, the menu too, a moment after it shows,
// and nothing gives the keyboard back when it closes.
inline QWidget* VentanaActiva()
{
    QWidget* a = QApplication::activeWindow();
    if (!a || !a->isVisible() || (a->windowType() == Qt::Popup && a != QApplication::activePopupWidget())) return nullptr;
    return a;
}

inline bool DevolverTeclado()
{
    if (VentanaActiva() || QApplication::activeModalWidget()) return false;
    QWidget* abajo = VentanaDeAbajo();
    if (!abajo) return false;
    QApplication::setActiveWindow(abajo);
    return true;
}

// The window manager's part: the moment a window that has the keyboard
// closes, the window under it is active again and its focused field takes
// the keys.
class TGestorVentanas : public QObject {
public:
    TGestorVentanas() { qApp->installEventFilter(this); }
    ~TGestorVentanas() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Hide)
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && w->windowType() != Qt::Popup &&
                                                     w->windowType() != Qt::ToolTip && w == QApplication::activeWindow())
                if (QWidget* abajo = VentanaDeAbajo(w)) QApplication::setActiveWindow(abajo);
        return false;
    }
};

// A window in front: the modal one, or the active window of the main
// window's area (a list shown over its caller).
inline bool Delante(QWidget* v)
{
    if (!v->isVisible()) return false;
    if (QApplication::activeModalWidget() == v->window()) return true;
    for (QWidget* p = v; p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
    return false;
}

// A window in front whose control has the keyboard: a user waits for it
// before typing (on a busy machine the focus follows the window a moment
// later).
inline bool DelanteConTeclado(QWidget* v)
{
    QWidget* f = QApplication::focusWidget();
    return Delante(v) && f && (f == v || v->isAncestorOf(f));
}

// The widget that has the keyboard focus, where a user's keys go.
inline QWidget* Foco()
{
    // A modal window that shows takes the keyboard, as the desktop gives it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (QApplication::activeWindow() != modal) {
            modal->activateWindow();
            (void)QTest::qWaitForWindowActive(modal, 500);
        }
        QWidget* f = QApplication::focusWidget();
        if (f && f->window() == modal) return f;
        return modal->focusWidget() ? modal->focusWidget() : modal;
    }
    if (QWidget* f = QApplication::focusWidget(); f && f->isVisible()) return f;
    if (DevolverTeclado())
        if (QWidget* f = QApplication::focusWidget()) return f;
    if (qEnvironmentVariableIsSet("KX_WALK_TRACE")) fprintf(stderr, "no focus widget\n");
    if (QWidget* m = QApplication::activeModalWidget()) return m;
    return QApplication::activeWindow();
}

// The text typed key by key into the focused widget.
inline void Teclear(const QString& texto)
{
    QWidget* f = Foco();
    ASSERT_NE(f, nullptr) << "no widget has the focus for " << texto.toStdString();
    for (const QChar c : texto) {
        if (c.unicode() < 128) {
            QTest::keyClick(f, char(c.unicode()));
        } else {
            // A letter of the Spanish keyboard (í, ñ, é): its text, no key code.
            QTest::sendKeyEvent(QTest::Press, f, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, f, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        f = Foco();
        ASSERT_NE(f, nullptr) << "the focus went nowhere while typing " << texto.toStdString();
    }
    QApplication::processEvents();
}

// A key pressed in the focused widget.
inline void Tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* f = Foco();
    ASSERT_NE(f, nullptr) << "no widget has the focus for key " << key;
    // Named before the key: the key may close its window.
    const QString en = QString::fromLatin1(f->metaObject()->className()) + u'/' + f->objectName();
    QTest::keyClick(f, key, mods);
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("KX_WALK_TRACE")) {
        QWidget* g = QApplication::focusWidget();
        fprintf(stderr, "key %x on %s -> focus %s/%s\n", unsigned(key), qPrintable(en),
                g ? g->metaObject()->className() : "-", g ? qPrintable(g->objectName()) : "-");
    }
}

// Esc, pressed in the window in front as a user would, until it closes
// (three times at most).
inline bool CerrarConEsc(QWidget* w)
{
    QPointer<QWidget> v = w;
    for (int i = 0; i < 3 && v && v->isVisible(); ++i) {
        Tecla(Qt::Key_Escape);
        QTest::qWait(50);
    }
    return !v || !v->isVisible();
}

// A click on the widget (at its centre unless told).
inline void Clic(QWidget* w, QPoint at = QPoint())
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
    QApplication::processEvents();
}

// The rows of a model (a report preview's lines) whose cells that show
// text, joined by "|", hold the text: each row so joined.
inline QStringList FilasConTexto(const QAbstractItemModel* m, const QString& texto)
{
    QStringList lines;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            if (const QString t = m->index(r, c).data().toString().trimmed(); !t.isEmpty()) cells << t;
        if (cells.join(u'|').contains(texto)) lines << cells.join(u'|');
    }
    return lines;
}

// The visible button of the window whose caption (without "&") is the
// text.
inline QAbstractButton* Boton(QWidget* window, const QString& text)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().remove(u'&') == text) return b;
    return nullptr;
}

// Runs `act` once, from the event loop (a modal window's too), on the first
// visible window of type T for which `when` holds.
template <class T>
void Cuando(QObject* owner, std::function<bool(T*)> when, std::function<void(T*)> act)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(25);
    QObject::connect(timer, &QTimer::timeout, [timer, when, act] {
        for (QWidget* top : QApplication::allWidgets())
            if (auto* w = dynamic_cast<T*>(top); w && w->isVisible() && when(w)) {
                timer->stop();
                timer->deleteLater();
                act(w);
                return;
            }
    });
    timer->start();
}

// The window's edit of a field, its page brought to the front with a click
// on its tab as a user does; nullptr when the window has none.
inline TkxMaskDBEdit* Campo(QWidget* ventana, const QString& campo)
{
    TkxMaskDBEdit* edit = nullptr;
    for (TkxMaskDBEdit* c : ventana->findChildren<TkxMaskDBEdit*>())
        if (c->DataField().compare(campo, Qt::CaseInsensitive) == 0 && (!edit || c->isVisible())) edit = c;
    if (!edit) return nullptr;
    for (QWidget* w = edit; w && w != ventana; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
            const int i = tabs->indexOf(w);
            if (i >= 0 && tabs->currentIndex() != i) Clic(tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
        }
    return edit;
}

// What the window shows in a field: its edit's text, or its label's.
inline QString Muestra(QWidget* ventana, const QString& campo)
{
    Campo(ventana, campo);
    for (TkxMaskDBEdit* c : ventana->findChildren<TkxMaskDBEdit*>())
        if (c->DataField().compare(campo, Qt::CaseInsensitive) == 0 && c->isVisible()) return c->Text().trimmed();
    for (TkxBaseDBText* c : ventana->findChildren<TkxBaseDBText*>())
        if (c->DataField().compare(campo, Qt::CaseInsensitive) == 0 && c->isVisible()) return c->text().trimmed();
    return QStringLiteral("<no se ve ") + campo + u'>';
}

// A field typed as a user types it: a click in its edit, what it held
// selected (End, Shift+Home), the text, Tab.
inline void Escribir(QWidget* ventana, const QString& campo, const QString& texto)
{
    TkxMaskDBEdit* edit = Campo(ventana, campo);
    ASSERT_NE(edit, nullptr) << "no edit of " << campo.toStdString();
    Clic(edit->Editor());
    Tecla(Qt::Key_End);
    Tecla(Qt::Key_Home, Qt::ShiftModifier);
    Teclear(texto);
    Tecla(Qt::Key_Tab);
}

// The button of a field's edit clicked (the search or window it opens).
inline void BotonCampo(QWidget* ventana, const QString& campo)
{
    TkxMaskDBEdit* edit = Campo(ventana, campo);
    ASSERT_NE(edit, nullptr) << "no edit of " << campo.toStdString();
    QAbstractButton* boton = nullptr;
    for (QAbstractButton* b : edit->findChildren<QAbstractButton*>())
        if (b->isVisible()) boton = b;
    ASSERT_NE(boton, nullptr) << "no button on " << campo.toStdString();
    Clic(boton);
}

// Tab (or Shift+Tab, back) through the row's cells until the one of the
// column titled so.
inline void TabHasta(TkxBaseDBGrid* grid, const QString& titulo)
{
    const int c = KxColumnaRejilla(grid, titulo);
    ASSERT_GE(c, 0) << "no column " << titulo.toStdString();
    for (int i = 0; i < 30 && grid->SelectedIndex() != c; ++i)
        Tecla(Qt::Key_Tab, grid->SelectedIndex() > c ? Qt::ShiftModifier : Qt::NoModifier);
    ASSERT_EQ(grid->SelectedIndex(), c) << "Tab never reached " << titulo.toStdString();
}

// The first visible grid of the window (that has a column so titled, when
// told).
inline TkxBaseDBGrid* Rejilla(QWidget* ventana, const QString& columna = QString())
{
    for (TkxBaseDBGrid* g : ventana->findChildren<TkxBaseDBGrid*>())
        if (g->isVisible() && (columna.isEmpty() || KxColumnaRejilla(g, columna) >= 0)) return g;
    return nullptr;
}

// Lines typed in a document's grid: a click on the grid, then for each
// line the texts of the columns titled so (an empty text skipped), Tab
// between them, Down storing the line and starting the next; Esc drops the
// last, empty one.
inline void TeclearLineas(TkxBaseDBGrid* grid, const QStringList& columnas, const QList<QStringList>& lineas)
{
    ASSERT_NE(grid, nullptr);
    Clic(grid->viewport(), QPoint(30, 10));
    for (const QStringList& l : lineas) {
        for (int i = 0; i < columnas.size() && i < l.size(); ++i) {
            if (l[i].isEmpty()) continue;
            TabHasta(grid, columnas[i]);
            Teclear(l[i]);
        }
        Tecla(Qt::Key_Down);
    }
    Tecla(Qt::Key_Escape);
}

// The grid's row whose cell of the column titled so reads the text, made
// current with a click on that cell (scrolled to it first); -1 when none.
inline int ClicFila(TkxBaseDBGrid* grid, const QString& titulo, const QString& texto)
{
    const int c = KxColumnaRejilla(grid, titulo);
    if (c < 0 || !grid->model()) return -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->CellText(r, c).trimmed() == texto) {
            const QModelIndex index = grid->model()->index(r, c);
            grid->scrollTo(index);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(index).center());
            QApplication::processEvents();
            return r;
        }
    return -1;
}

// A click on the grid's current cell (its first when none), which gives
// the grid the keys and keeps its row and column.
inline void ClicActual(TkxBaseDBGrid* g)
{
    ASSERT_NE(g, nullptr);
    const QModelIndex i = g->currentIndex().isValid() ? g->currentIndex() : g->model()->index(0, 0);
    g->scrollTo(i);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(i).center());
    QApplication::processEvents();
}

// A click on the cell of the row (of the grid's data) and the column
// titled so.
inline void ClicCelda(TkxBaseDBGrid* grid, int fila, const QString& titulo)
{
    ASSERT_NE(grid, nullptr);
    const int c = KxColumnaRejilla(grid, titulo);
    ASSERT_GE(c, 0) << "no column " << titulo.toStdString();
    const QModelIndex index = grid->model()->index(fila, c);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(index).center());
    QApplication::processEvents();
}

// The cell double clicked.
inline void DobleClicCelda(TkxBaseDBGrid* grid, int fila, const QString& titulo)
{
    ClicCelda(grid, fila, titulo);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                       grid->visualRect(grid->model()->index(fila, KxColumnaRejilla(grid, titulo))).center());
    QApplication::processEvents();
}

// The row of the grid whose cells of the columns titled so read the texts
// joined by "|" (as KxFilasRejilla gives them); -1 when none.
inline int FilaRejilla(TkxBaseDBGrid* grid, const QStringList& titulos, const QString& texto)
{
    return static_cast<int>(KxFilasRejilla(grid, titulos).indexOf(texto));
}

// The same row double clicked, on that cell.
inline int DobleClicFila(TkxBaseDBGrid* grid, const QString& titulo, const QString& texto)
{
    const int r = ClicFila(grid, titulo, texto);
    if (r >= 0) {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                           grid->visualRect(grid->model()->index(r, KxColumnaRejilla(grid, titulo))).center());
        QApplication::processEvents();
    }
    return r;
}

// The button clicked and, when `item` is given, the item of the menu it
// drops clicked; whether that item was there and enabled (" (greyed)" in
// `gris` when it was there but disabled).
inline bool ClicYElegir(QWidget* boton, const QString& item, QString* gris = nullptr)
{
    bool elegido = item.isEmpty();
    QPointer<QTimer> timer = new QTimer(boton);
    if (!item.isEmpty()) {
        timer->setInterval(25);
        QObject::connect(timer, &QTimer::timeout, [timer, item, &elegido, gris] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!m) return;
            timer->stop();
            for (QAction* a : m->actions())
                if (a->text().remove(u'&').trimmed() == item && a->isEnabled()) {
                    elegido = true;
                    QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(a).center());
                    return;
                } else if (gris && a->text().remove(u'&').trimmed() == item) {
                    *gris = QStringLiteral(" (greyed)");
                }
            m->close();
        });
        timer->start();
    }
    QTest::mouseClick(boton, Qt::LeftButton, Qt::NoModifier, boton->rect().center());
    QApplication::processEvents();
    QTest::qWait(50);
    delete timer.data();
    return elegido;
}

// An item of a window's menu chosen with the mouse: a click on the menu's
// button of the window's bar, then on the item of the menu that drops.
inline void MenuVentana(QWidget* ventana, const QString& item)
{
    QToolButton* boton = nullptr;
    for (QToolButton* b : ventana->findChildren<QToolButton*>())
        if (b->isVisible() && b->menu())
            for (QAction* a : b->menu()->actions())
                if (a->text().remove(u'&').trimmed() == item) boton = b;
    ASSERT_NE(boton, nullptr) << "no menu with " << item.toStdString();
    const QString menu = boton->text();
    QString gris;
    EXPECT_TRUE(ClicYElegir(boton, item, &gris)) << "no item " << item.toStdString() << gris.toStdString() << " in " << menu.toStdString();
}

// An item of the window's menu whose caption (without "&") reads `menu`,
// chosen with the mouse (for an item two menus hold).
inline void MenuVentanaDe(QWidget* ventana, const QString& menu, const QString& item)
{
    QToolButton* boton = nullptr;
    for (QToolButton* b : ventana->findChildren<QToolButton*>())
        if (b->isVisible() && b->menu() && b->text().remove(u'&').trimmed() == menu) boton = b;
    ASSERT_NE(boton, nullptr) << "no menu " << menu.toStdString();
    QString gris;
    EXPECT_TRUE(ClicYElegir(boton, item, &gris)) << "no item " << item.toStdString() << gris.toStdString() << " in " << menu.toStdString();
}

// The title of the window of type T that `abrir` shows, which Esc then
// closes; empty when none showed.
template <class T>
QString TituloAlAbrir(QObject* owner, const std::function<void()>& abrir)
{
    QString titulo;
    KxWhenShown<T>(owner, [&titulo](T* v) {
        Esperar([v] { return Delante(v); });
        titulo = v->Title();
        QTest::keyClick(v, Qt::Key_Escape);
        if (v->isVisible()) v->close();
    });
    abrir();
    Esperar([&] { return !titulo.isEmpty(); });
    return titulo;
}

// The pop-up menu of the field's edit, as the menu key opens it: the item
// that reads `item` clicked when it is enabled. Whether it was (false, the
// menu closed, when the item is greyed or missing; `gris` then says which).
inline bool MenuCampo(QWidget* ventana, const QString& campo, const QString& item, bool* gris = nullptr)
{
    TkxMaskDBEdit* edit = Campo(ventana, campo);
    if (!edit) {
        ADD_FAILURE() << "no edit of " << campo.toStdString();
        return false;
    }
    Clic(edit->Editor());
    QWidget* editor = edit->Editor();
    QContextMenuEvent tecla(QContextMenuEvent::Keyboard, editor->rect().center(), editor->mapToGlobal(editor->rect().center()));
    QApplication::sendEvent(editor, &tecla);
    QApplication::processEvents();
    QMenu* menu = nullptr;
    for (QMenu* m : ventana->findChildren<QMenu*>())
        if (m->isVisible()) menu = m;
    if (!menu) {
        ADD_FAILURE() << "no pop-up menu on " << campo.toStdString();
        return false;
    }
    QAction* accion = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == item) accion = a;
    if (gris) *gris = accion && !accion->isEnabled();
    if (!accion || !accion->isEnabled()) {
        menu->close();
        return false;
    }
    Clic(menu, menu->actionGeometry(accion).center());
    return true;
}

// The button of the window whose text (without "&", trimmed) reads
// `texto`, clicked; with `item`, the item of the menu it drops, clicked.
inline void Pulsar(QWidget* ventana, const QString& texto, const QString& item = QString())
{
    QAbstractButton* boton = nullptr;
    for (QAbstractButton* b : ventana->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().remove(u'&').trimmed() == texto) boton = b;
    ASSERT_NE(boton, nullptr) << "no button " << texto.toStdString();
    EXPECT_TRUE(ClicYElegir(boton, item)) << "no item " << item.toStdString() << " under " << texto.toStdString();
}

// The main window's menu up to an entry as a user reaches it: F12 brings
// the menu, then clicks on the area and the sub-area. Where the entry's
// row is in the module panel (null when it is not there).
inline QPoint MenuHasta(app::TqzMainForm* form, const QString& area, const QString& subArea, const QString& entrada)
{
    const auto unir = [](const QStringList& l) { return l.join(QStringLiteral(" | ")).toStdString(); };
    Tecla(Qt::Key_F12);
    app::TMainMenuForm* menu = form->MainMenu();
    EXPECT_NE(menu, nullptr);
    if (!menu) return QPoint();
    auto* areas = menu->findChild<QWidget*>(QStringLiteral("gridAreas"));
    const QStringList captions = menu->AreaCaptions();
    const int col = captions.indexOf(area);
    EXPECT_GE(col, 0) << area.toStdString();
    QFont bold = areas->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    int x = 0;
    for (int i = 0; i < col; ++i) x += fm.horizontalAdvance(captions[i]) + 22;
    Clic(areas, QPoint(x + 8, areas->height() / 2));
    EXPECT_EQ(menu->CurrentArea(), col) << area.toStdString();
    const auto fila = [](const QStringList& filas, const QString& caption) {
        int y = 0;
        for (const QString& f : filas) {
            if (f == caption) return QPoint(30, y + 10);
            y += f == QLatin1String("-") ? 10 : 20;
        }
        return QPoint();
    };
    const QPoint sub = fila(menu->SubAreaCaptions(), subArea);
    EXPECT_FALSE(sub.isNull()) << subArea.toStdString() << ": " << unir(menu->SubAreaCaptions());
    Clic(menu->findChild<QWidget*>(QStringLiteral("gridSubAreas")), sub);
    const QPoint mod = fila(menu->ModuleCaptions(), entrada);
    EXPECT_FALSE(mod.isNull()) << entrada.toStdString() << ": " << unir(menu->ModuleCaptions());
    return mod;
}

// The entry's row clicked in the module panel MenuHasta left shown.
inline void ClicEntrada(app::TqzMainForm* form, QPoint fila)
{
    Clic(form->MainMenu()->findChild<QWidget*>(QStringLiteral("gridModuls")), fila);
}

// The entry of the main menu reached with F12 and clicks: the window it
// opened in the area, shown maximized (null when none opened).
inline QWidget* Menu(app::TqzMainForm* form, const QString& area, const QString& subArea, const QString& entrada)
{
    const QPoint mod = MenuHasta(form, area, subArea, entrada);
    if (mod.isNull()) return nullptr;
    app::TMainMenuForm* menu = form->MainMenu();
    QMdiSubWindow* antes = form->MdiArea()->activeSubWindow();
    ClicEntrada(form, mod);
    QMdiSubWindow* sw = form->MdiArea()->activeSubWindow();
    EXPECT_TRUE(sw && sw != antes && sw->widget() != menu) << entrada.toStdString();
    if (!sw || sw == antes || sw->widget() == menu) return nullptr;
    sw->showMaximized();
    QApplication::processEvents();
    return sw->widget();
}

// The window brought to the front by a click on its title bar, where no
// other window covers it, or else on a part of it that does nothing on a
// click (its frame, a label, a bare panel), or else by its entry in the
// list "Ventanas".
template <typename Activa>
inline void ActivarPorClic(app::TqzMainForm* form, QMdiSubWindow* sub, const Activa& activa)
{
    const int y = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) / 2;
    for (int x = 30; x < sub->width() - 80 && !activa(); x += 15)
        if (QApplication::widgetAt(sub->mapToGlobal(QPoint(x, y))) == sub) Clic(sub, QPoint(x, y));
    const auto inerte = [sub](QWidget* at) {
        if (!at || !sub->isAncestorOf(at)) return at == sub;
        const QByteArray clase = at->metaObject()->className();
        return qobject_cast<QLabel*>(at) || clase == "QWidget" || clase == "QFrame" || clase == "TkxPanel";
    };
    for (int yy = 4; yy < sub->height() && !activa(); yy += 12)
        for (int x = 4; x < sub->width() && !activa(); x += 12)
            if (QWidget* at = QApplication::widgetAt(sub->mapToGlobal(QPoint(x, yy))); inerte(at))
                Clic(at, at->mapFromGlobal(sub->mapToGlobal(QPoint(x, yy))));
    // Covered whole (another window maximized over it): chosen in the list
    // of the toolbar's "Ventanas", by its place among the windows shown.
    if (!activa()) {
        int lugar = 0;
        for (QMdiSubWindow* s : form->MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
            if (s == sub) break;
            if (s->isVisible() || s->isMinimized()) ++lugar;
        }
        QToolButton* ventanas = nullptr;
        for (QToolButton* b : form->findChildren<QToolButton*>())
            if (b->isVisible() && b->text().trimmed() == QLatin1String("Ventanas")) ventanas = b;
        ASSERT_NE(ventanas, nullptr) << "no button \"Ventanas\"";
        Cuando<QMenu>(form, [](QMenu*) { return true; }, [lugar](QMenu* m) {
            const QList<QAction*> items = m->actions();
            if (lugar < items.size()) QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(items[lugar]).center());
            else m->close();
        });
        Clic(ventanas);
        Esperar(activa, 1000);
    }
}

// The window in front with the keyboard, as a user makes sure of before
// pressing its keys.
inline void ActivarVentana(app::TqzMainForm* form, QWidget* w, std::source_location loc = std::source_location::current())
{
    const auto activa = [form, w] {
        QMdiSubWindow* a = form->MdiArea()->activeSubWindow();
        return a && a->widget() == w;
    };
    QMdiSubWindow* sub = nullptr;
    for (QWidget* p = w; p && !sub; p = p->parentWidget()) sub = qobject_cast<QMdiSubWindow*>(p);
    ASSERT_NE(sub, nullptr);
    // Already in front: its control may still be waiting for the keys
    // (a window just closed over it), waited for below.
    if (!activa()) ActivarPorClic(form, sub, activa);
    EXPECT_TRUE(activa()) << "no part of the window shows: " << qPrintable(sub->windowTitle());
    // The keys follow the window a moment later on a busy machine: a user
    // waits for its control to have them.
    // A dialog that closed left no window active: the desktop gives the
    // keyboard back to the main window, as a click on it would.
    DevolverTeclado();
    Esperar([sub] {
        QWidget* f = QApplication::focusWidget();
        return f && (f == sub || sub->isAncestorOf(f));
    }, 5000, loc);
}

// The window closed with Esc.
inline void CerrarVentana(app::TqzMainForm* form, QWidget* w)
{
    QPointer<QWidget> v = w;
    ActivarVentana(form, w);
    Tecla(Qt::Key_Escape);
    QTest::qWait(30);
    EXPECT_TRUE(!v || !v->isVisible()) << "Esc left the window open";
}

// The window of the area in front (the active one).
inline QWidget* Activa(app::TqzMainForm* form)
{
    QMdiSubWindow* sub = form->MdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

// A report's preview left with Esc, as a user leaves it; one Esc did not
// close is deleted, so that the next run does not find it.
inline void CerrarVista(QObject* preview)
{
    QPointer<QObject> p = preview;
    if (auto* vista = qobject_cast<QWidget*>(p.data())) {
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f && (f == vista || vista->isAncestorOf(f)) ? f : vista, Qt::Key_Escape);
        QApplication::processEvents();
    }
    EXPECT_TRUE(!p || !qobject_cast<QWidget*>(p.data()) || !qobject_cast<QWidget*>(p.data())->isVisible())
        << "Esc left the preview open";
    if (p) delete p.data();
    QApplication::processEvents();
}

// A row of an options sheet reached as a user does: a click on its first
// row, then Down or Up to it.
inline void FilaHoja(TkxDataSheet* sheet, TkxDataSheetNode* n)
{
    ASSERT_NE(n, nullptr);
    // A row of a closed group: the group reached and opened (Right).
    if (sheet->GridRowOf(n) < 0 && n->Parent() && n->Parent() != sheet->Root()) {
        FilaHoja(sheet, n->Parent());
        Tecla(Qt::Key_Right);
    }
    if (!sheet->window()->isActiveWindow()) QApplication::setActiveWindow(sheet->window());
    Clic(sheet->viewport(), QPoint(40, sheet->RowHeight() / 2));
    for (int i = 0; i < sheet->RowCount() + 2 && sheet->CurrentNode() != n; ++i)
        Tecla(sheet->CurrentRow() < sheet->GridRowOf(n) ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(sheet->CurrentNode(), n) << n->GetCaption().toStdString() << " at row " << sheet->GridRowOf(n) << ", the sheet at "
                                       << sheet->CurrentRow() << " of " << sheet->RowCount();
}

// A row of an options sheet given a value: reached, its text selected and
// typed over (left empty with Delete), Tab (Enter would run the window's
// action).
inline void EscribirFila(TkxDataSheet* sheet, TkxDataSheetNode* n, const QString& texto)
{
    FilaHoja(sheet, n);
    Tecla(Qt::Key_A, Qt::ControlModifier);
    if (texto.isEmpty()) Tecla(Qt::Key_Delete);
    else Teclear(texto);
    Tecla(Qt::Key_Tab);
}

// The row of the window's options sheet whose caption reads the text.
inline TkxDataSheetNode* FilaTitulada(QWidget* ventana, const QString& caption, TkxDataSheet** hoja = nullptr)
{
    for (TkxDataSheet* s : ventana->findChildren<TkxDataSheet*>())
        for (int r = 0; s->isVisible() && r < s->RowCount(); ++r)
            if (TkxDataSheetNode* n = s->VisibleNode(r); n && n->GetCaption().trimmed() == caption) {
                if (hoja) *hoja = s;
                return n;
            }
    return nullptr;
}

} // namespace kxpaseo

// The columns titled so moved to the grid's visible ones with "Mostrar
// Columna..." of the menu of a column's title.
inline void KxMostrarColumnas(QObject* owner, TkxBaseDBGrid* grid, const QStringList& titulos)
{
    KxWhenShown<TDlgDualList>(owner, [titulos](TDlgDualList* d) {
        for (const QString& titulo : titulos)
            for (int i = 0; i < d->SrcList->count(); ++i)
                if (d->SrcList->item(i)->text() == titulo) {
                    kxpaseo::Clic(d->SrcList->viewport(), d->SrcList->visualItemRect(d->SrcList->item(i)).center());
                    kxpaseo::Clic(d->IncludeBtn);
                    break;
                }
        kxpaseo::Clic(d->OKBtn);
    });
    auto* cabecera = static_cast<QTableView*>(grid)->horizontalHeader();
    QTest::mouseClick(cabecera->viewport(), Qt::RightButton, Qt::NoModifier,
                      QPoint(cabecera->sectionViewportPosition(1) + 5, cabecera->height() / 2));
    QApplication::processEvents();
    QMenu* menu = nullptr;
    for (QMenu* m : grid->window()->findChildren<QMenu*>())
        if (m->isVisible()) menu = m;
    ASSERT_NE(menu, nullptr);
    QAction* mostrar = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QLatin1String("Mostrar Columna...")) mostrar = a;
    ASSERT_NE(mostrar, nullptr);
    kxpaseo::Clic(menu, menu->actionGeometry(mostrar).center());
    QTest::qWait(300);
    for (const QString& titulo : titulos) ASSERT_GE(KxColumnaRejilla(grid, titulo), 0) << titulo.toStdString();
}

// The texts the progress window showed ("task|phase", and "|" + the bar's
// text while the bar shows), read by a timer
// while a long run keeps the program busy, from creation to destruction.
class KxProgresoVisto {
public:
    KxProgresoVisto()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const TkxProcessDialog* d = ModuleStatusBar().ProcessDialog();
            if (!d || !d->isVisible()) return;
            QString texto = d->GetTask() + u'|' + d->GetPhase();
            if (d->Bar()->isVisible()) texto += u'|' + d->Bar()->text();
            if (!Textos.contains(texto)) Textos << texto;
        });
        m_timer.start(0);
    }
    QStringList Textos;

private:
    QTimer m_timer;
};
