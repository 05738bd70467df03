// A journal entry typed as a new user types it, through the menus only, on
// a new database whose first company holds a small chart, two pending
// bills of a customer and two entry models: "Contable > Asientos > Entrar",
// "Nuevo Asiento" (F6); a customer line of the book "Emitida" (its entry
// model's), whose
// invoice window opens when the line is saved and is completed by the user
// (base 100 at 21 %); a line with the model "Venta", whose formula over
// the invoice's VAT gives the amount of the VAT line it appends (its
// balancing line, conditional, stays out); "Cartera > Cancelar Cobros
// Pendientes..." settles the first bill into the entry (the bank account
// chosen in "Buscar Subcuenta"); "Pasar al Diario", "Pasar al Borrador",
// "Pasar al Diario" again; "Duplicar..." with a new date and twice the
// amount, the copy's invoice registered and the copy passed to the journal
// as its window closes; "Buscar..." finds the copy's line. The entries in
// the journal, written as an hledger journal, give per account what the
// window's figures show when the account is typed on a new line, and what
// was worked out by hand. A model whose formula cannot be worked out tells
// the model line, the formula and the position, and writes no line. Every
// window is reached with F12, clicks, the windows' keys and menus; every
// value is typed in its cell or row. The windows are saved as pictures.
#include "../../accounting/kxSaldosHledger.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/qzAsientosEdicion.h"
#include "accounting/dmZEVFacturas.h"
#include "accounting/ui/qzCA642.h"
#include "accounting/ui/qzZEV512C.h"
#include "accounting/ui/qzZEV520.h"
#include "accounting/ui/qzZEV521.h"
#include "accounting/ui/qzZEV521D.h"
#include "accounting/ui/qzZEV521E.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxDSheet.h"
#include "portfolio/dmBancos.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"
#include "tax/ui/qzZEV561.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.ToSqlText().toStdString(); }

using namespace app;
using namespace kxpaseo;

namespace {

using accounting::TqzCA642;
using accounting::TqzZEV512C;
using accounting::TqzZEV520;
using accounting::TqzZEV521;
using accounting::TqzZEV521D;
using accounting::TqzZEV521E;

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }


class EntryMenu : public KxDatedMenuWalk {
protected:
    EntryMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    void Datos()
    {
        if (Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVEjercicios WHERE Empresa = %1 AND Ejercicio = 2026").arg(e)) ==
            QStringList{QStringLiteral("0")})
            Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) "
                                "VALUES (%1, 2026, 0, %2, %3)")
                     .arg(e)
                     .arg(Fecha(QDate(2026, 1, 1)), Fecha(QDate(2026, 12, 31))));
        const char* cuentas[][2] = {{"4", "ACREEDORES Y DEUDORES"}, {"43", "CLIENTES"},      {"430", "CLIENTES"},
                                    {"4300", "CLIENTES EUROS"},     {"47", "ADMINISTRACIONES"}, {"477", "IVA REPERCUTIDO"},
                                    {"4770", "IVA REPERCUTIDO"},    {"47700001", "IVA REPERCUTIDO 21"},
                                    {"5", "CUENTAS FINANCIERAS"},   {"57", "TESORERIA"},     {"572", "BANCOS"},
                                    {"5720", "BANCOS EUROS"},       {"57200001", "BANCO UNO"}, {"7", "VENTAS"},
                                    {"70", "VENTAS"},               {"700", "VENTAS"},       {"7000", "VENTAS"},
                                    {"70000001", "VENTAS MERCADERIAS"}};
        for (const auto& c : cuentas)
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (%1, '%2', '%3', 0)")
                     .arg(e)
                     .arg(QLatin1String(c[0]), QLatin1String(c[1])));
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus, NIF, TipoNIF, Pais, RegimenIVA) "
                            "VALUES (%1, '43000001', 'CLIENTE UNO', 0, 'B95000001', 1, 'ES', 0)")
                     .arg(e));
        // Two pending bills of the customer; the first falls due first.
        const struct {
            int numero;
            QDate vto;
            const char* importe;
        } efectos[] = {{1, QDate(2026, 3, 31), "100.50"}, {2, QDate(2026, 4, 30), "60"}};
        for (const auto& b : efectos)
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Cancelado, Documento, FechaFra, FechaVto, "
                                "ImportePdte, Nombre) VALUES (%1, %2, 0, '43000001', 0, 'V-%2', %3, %4, %5, 'CLIENTE UNO')")
                     .arg(e)
                     .arg(b.numero)
                     .arg(Fecha(QDate(2026, 2, 1)), Fecha(b.vto), QLatin1String(b.importe)));
        // "Venta": the sale on the invoice's bases, its VAT on the invoice's
        // VAT, what is left to balance only when something is; "Error": a
        // formula that cannot be worked out. Numbered past the models a new
        // database brings.
        Modelo(11, "Venta", {"1|Ventas|700|2||0", "2|IVA repercutido|47700001|2|FraTotalCuotas|0",
                            "3|Cuadre|57200001|1|AstCuadre|1"});
        Modelo(12, "Error", {"1|Cliente|430|1||0", "2|Ventas|70000001|2|LN(0)|0", "3|IVA|47700001|2|5|0"});
        // "Emitida": the customer's line of an issued invoice (book 2).
        Modelo(13, "Emitida", {"1|Cliente|430|1||0|2"});
    }
    // An entry model; its lines "Linea|Descripcion|Cuenta|Signo|Importe|Condicion"
    // and, when given, "|LibroFras".
    void Modelo(int codigo, const char* descripcion, const QStringList& lineas)
    {
        Exec(QStringLiteral("INSERT INTO ZEVModelosAsientoCab (Codigo, Descripcion) VALUES (%1, '%2')").arg(codigo).arg(QLatin1String(descripcion)));
        for (const QString& l : lineas) {
            const QStringList p = l.split(u'|');
            Exec(QStringLiteral("INSERT INTO ZEVModelosAsientoLin (Codigo, Linea, Descripcion, Cuenta, Signo, Importe, Condicion, LibroFras) "
                                "VALUES (%1, %2, '%3', '%4', %5, '%6', %7, %8)")
                     .arg(codigo)
                     .arg(p[0], p[1], p[2], p[3], p[4], p[5], p.value(6, QStringLiteral("0"))));
        }
    }
    QStringList Lineas(int numero)
    {
        return Rows(QStringLiteral("SELECT Linea, Cuenta, Signo, Importe FROM ZEVAsientosLin WHERE Empresa = %1 AND Ejercicio = 2026 "
                                   "AND Numero = %2 ORDER BY Linea")
                        .arg(e)
                        .arg(numero));
    }
    QString Estado(int numero)
    {
        return Rows(QStringLiteral("SELECT Estado FROM ZEVAsientosCab WHERE Empresa = %1 AND Ejercicio = 2026 AND Numero = %2")
                        .arg(e)
                        .arg(numero))
            .value(0);
    }
    static void Foto(QWidget* w, const char* nombre) { KxSaveShot(w, nombre); }
    // The user completes the invoice the line made: one base of 100 at 21 %
    // typed in its VAT grid, Down stores it; Esc closes the window.
    void CompletarFactura(tax::TqzZEV561* w, const char* foto)
    {
        facturaTitulo = w->windowTitle();
        TkxBaseDBGrid* iva = Rejilla(w, QStringLiteral("PorcIVA"));
        TeclearLineas(iva, {QStringLiteral("Base"), QStringLiteral("PorcIVA")}, {{QStringLiteral("100"), QStringLiteral("21")}});
        w->resize(900, 560);
        if (foto) Foto(w, foto);
        Tecla(Qt::Key_Escape);
    }
    // The entry's lines grid.
    TkxBaseDBGrid* Grid() const { return Rejilla(asiento, QStringLiteral("Cuenta")); }
    // A line typed in the grid: the cells of the columns given
    // ("Campo=texto", in the order given), Tab between them; the line
    // stays open.
    void Teclea(const QStringList& celdas)
    {
        for (const QString& c : celdas) {
            TabHasta(Grid(), c.section(u'=', 0, 0));
            Teclear(c.section(u'=', 1));
        }
    }
    // A line made current with a click on its account's cell.
    void ALinea(int fila) { ClicCelda(Grid(), fila, QStringLiteral("Cuenta")); }

    accounting::TpcEdicionAsientos* ed() const { return asiento->Edicion; }
    TDataSet* Lin() const { return ed()->Lineas()->DataSet(); }
    TDataSet* Cab() const { return ed()->Cabecera()->DataSet(); }
    TField* L(const char* campo) const { return ed()->Lineas()->FieldByName(QString::fromLatin1(campo)); }
    TField* C(const char* campo) const { return ed()->Cabecera()->FieldByName(QString::fromLatin1(campo)); }
    QString Mostrado() const
    {
        return QStringLiteral("%1/%2 linea %3")
            .arg(C("Ejercicio")->AsString(), C("Numero")->AsString(),
                 Lin()->Active() && !Lin()->IsEmpty() ? L("Linea")->AsString() : QStringLiteral("-"));
    }

    TqzZEV521* asiento = nullptr;
    QString facturaTitulo;
};

TEST_F(EntryMenu, AnEntryIsTypedSettledPostedCopiedAndFoundThroughTheMenus)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    // The user answers "Sí" to every question; the formula's box is shown.
    QString cajaFormula;
    const TkxMessagePresenter anterior = SetMessagePresenter([this, &cajaFormula](const TkxMessageRequest& r) {
        messages << r.message;
        if (r.message.startsWith(QStringLiteral("No se puede calcular")) && cajaFormula.isEmpty()) {
            cajaFormula = r.message;
            std::unique_ptr<TMessageForm> caja(CreateMessageForm(r.message, r.kind, r.buttons));
            caja->show();
            Foto(caja.get(), "entry_walk_formula_error.png");
        }
        if (r.buttons.testFlag(TMsgDlgBtn::mbYes)) return int(mrYes);
        return DefaultAnswer(r.buttons, r.defaultButton);
    });

    // 1. F12 and clicks to "Contable > Asientos > Entrar"; "Nuevo Asiento" (F6).
    asiento = dynamic_cast<TqzZEV521*>(Menu(form.get(), QStringLiteral("Contable"), QStringLiteral("Asientos"), QStringLiteral("Entrar")));
    ASSERT_NE(asiento, nullptr) << J(messages);
    Tecla(Qt::Key_F6);
    ASSERT_EQ(Cab()->State(), TDataSetState::Insert);
    EXPECT_EQ(C("Fecha")->AsDateTime().date(), QDate(2026, 3, 10));

    // The customer's line of the book "Emitida" (its model "Emitida"),
    // typed in the grid: its invoice window opens when Down saves it and
    // the user completes it.
    Clic(Grid()->viewport(), QPoint(30, 10));
    Teclea({QStringLiteral("Modelo=13"), QStringLiteral("Cuenta=43000001"), QStringLiteral("Concepto=Factura V-7"),
            QStringLiteral("Documento=V-7"), QStringLiteral("CALDebe=121")});
    EXPECT_EQ(L("FacturaLibro")->AsInteger(), 2);
    bool factura = false;
    KxWhenShown<tax::TqzZEV565>(form.get(), [&](tax::TqzZEV565* w) {
        factura = true;
        CompletarFactura(w, "entry_walk_factura_emitida.png");
    });
    Tecla(Qt::Key_Down);
    QTest::qWait(100);
    EXPECT_TRUE(factura) << J(messages);
    EXPECT_TRUE(facturaTitulo.startsWith(QStringLiteral("Factura Emitida"))) << facturaTitulo.toStdString();
    const int numero = C("Numero")->AsInteger();
    // The year the program made keeps entry 1 for the opening.
    EXPECT_EQ(numero, 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT f.Numero, f.Cuenta, f.Documento, i.Base, i.PorcIVA, i.CuotaIVA FROM ZEVFacturasCab f, "
                                  "ZEVFacturasIVA i WHERE f.Empresa = %1 AND f.Libro = 1 AND i.Empresa = f.Empresa AND "
                                  "i.Ejercicio = f.Ejercicio AND i.Libro = f.Libro AND i.Numero = f.Numero")
                       .arg(e)),
              QStringList{"1|43000001|V-7|100|21|21"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT FacturaLibro, FacturaNumero FROM ZEVAsientosLin WHERE Empresa = %1 AND Numero = %2").arg(e).arg(numero)),
              QStringList{"2|1"});

    // The model "Venta" on the next line: its first line proposes the sales
    // group and the credit side; the user types the account and the bases
    // read on the invoice. Saved (Down), the VAT line takes the invoice's
    // VAT (21) and the balancing line, with nothing left, is not written.
    ActivarVentana(form.get(), asiento);
    ClicCelda(Grid(), Grid()->model()->rowCount() - 1, QStringLiteral("Cuenta"));
    if (Lin()->State() != TDataSetState::Insert) Tecla(Qt::Key_Down);
    Teclea({QStringLiteral("Modelo=11")});
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(L("Cuenta")->AsString(), QStringLiteral("700"));
    EXPECT_EQ(L("Signo")->AsString(), QStringLiteral("H"));
    EXPECT_EQ(ed()->Variables()->FieldByName(QStringLiteral("Modelo"))->AsString(), QStringLiteral("Venta: Ventas"));
    Teclea({QStringLiteral("Cuenta=70000001"), QStringLiteral("CALHaber=100")});
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(J(Lineas(numero)), J({"10000|43000001|D|121", "20000|70000001|H|100", "30000|47700001|H|21"})) << J(messages);
    EXPECT_EQ(ed()->Variable(QStringLiteral("Diferencia")), Money());

    // The account's bills ("Cartera", F7) on the customer's line.
    ALinea(0);
    QStringList pendientes;
    KxWhenShown<TqzZEV521E>(form.get(), [&](TqzZEV521E* w) {
        pendientes = KxFilasRejilla(Rejilla(w), {QStringLiteral("Documento")});
        w->resize(900, 400);
        Foto(w, "entry_walk_cartera.png");
        Tecla(Qt::Key_Escape);
    });
    Tecla(Qt::Key_F7);
    QTest::qWait(80);
    EXPECT_EQ(J(pendientes), "V-1|V-2") << J(messages);

    // 2. Cartera > Cancelar Cobros Pendientes...: on the new line it starts,
    // the pending bills to collect; the first ticked with a click, F4
    // ("Conforme"); the bank account chosen for the line that closes it (a
    // click on its row, Enter).
    ALinea(0);
    QString seleccion, propuesta;
    QStringList listados;
    KxWhenShown<TqzCA642>(form.get(), [&](TqzCA642* w) {
        // (On a busy machine the window takes the keys a moment later.)
        EXPECT_TRUE(Esperar([w] { return DelanteConTeclado(w); }, 10000));
        seleccion = w->windowTitle();
        TkxBaseDBGrid* g = Rejilla(w, QStringLiteral("Documento"));
        listados = KxFilasRejilla(g, {QStringLiteral("Documento")});
        ClicFila(g, QStringLiteral("Documento"), QStringLiteral("V-1"));
        w->resize(900, 400);
        Foto(w, "entry_walk_seleccion_efectos.png");
        KxWhenShown<TqzZEV512C>(form.get(), [&](TqzZEV512C* b) {
            EXPECT_TRUE(Esperar([b] { return DelanteConTeclado(b); }, 10000));
            propuesta = b->Link().InputValue.ToString();
            TkxBaseDBGrid* cuentas = Rejilla(b);
            const int columna = cuentas ? KxColumnaRejilla(cuentas, QStringLiteral("Cuenta")) : -1;
            const QStringList vistas = cuentas ? KxFilasRejilla(cuentas, {QStringLiteral("Cuenta")}) : QStringList();
            if (columna < 0 || ClicFila(cuentas, QStringLiteral("Cuenta"), QStringLiteral("57200001")) < 0) {
                ADD_FAILURE() << "Buscar Subcuenta does not list 57200001: " << J(vistas);
                Tecla(Qt::Key_Escape);
                return;
            }
            Tecla(Qt::Key_Return);
            if (b->isVisible()) {
                ADD_FAILURE() << "Buscar Subcuenta stays open: " << J(vistas);
                b->close();
            }
        });
        Tecla(Qt::Key_F4);
        if (w->isVisible()) {
            ADD_FAILURE() << "the selection stays open: " << J(messages);
            w->close();
        }
    });
    MenuVentana(asiento, QStringLiteral("Cancelar Cobros Pendientes..."));
    QTest::qWait(100);
    EXPECT_TRUE(seleccion.startsWith(QStringLiteral("Seleccionar efectos a Cobrar"))) << seleccion.toStdString() << J(messages);
    EXPECT_EQ(J(listados), "V-1|V-2");
    EXPECT_EQ(propuesta, QStringLiteral("57"));
    // The new line the settling leaves open is left with Escape.
    ActivarVentana(form.get(), asiento);
    if (Lin()->State() == TDataSetState::Insert) {
        ALinea(Grid()->model()->rowCount() - 1);
        Tecla(Qt::Key_Escape);
    }
    EXPECT_EQ(J(Lineas(numero)), J({"10000|43000001|D|121", "20000|70000001|H|100", "30000|47700001|H|21", "40000|43000001|H|100.5",
                                     "50000|57200001|D|100.5"}))
        << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Cancelado FROM Efectos WHERE Empresa = %1 ORDER BY Numero").arg(e)),
              (QStringList{"1|1", "2|0"}));

    // The window with its lines and figures, on the customer's line.
    ALinea(0);
    Foto(form.get(), "entry_walk_asiento.png");
    Foto(form.get(), "entry_walk_asiento_lineas.png");

    // 3. "Pasar al Diario" (Alt+F4), "Pasar al Borrador" (Alt+F9), and to
    // the journal again.
    EXPECT_TRUE(Session().UserRestrictedAreaAccess);
    Tecla(Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(Estado(numero), QStringLiteral("1")) << J(messages);
    EXPECT_TRUE(asiento->actPasarAlBorrador->isEnabled());
    Tecla(Qt::Key_F9, Qt::AltModifier);
    EXPECT_EQ(Estado(numero), QStringLiteral("0")) << J(messages);
    Tecla(Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(Estado(numero), QStringLiteral("1")) << J(messages);

    // 4. "Duplicar..." (Ctrl+D): 20 March, twice the first line's amount,
    // typed in their rows, "Aceptar"; the copy's invoice is registered as
    // its window shows.
    QString dialogo;
    bool facturaCopia = false;
    KxWhenShown<TqzZEV521D>(form.get(), [&](TqzZEV521D* d) {
        dialogo = d->Title();
        EscribirFila(d->OptionSheet, d->OptionSheet->NodeByName(QStringLiteral("NuevaFecha")), QStringLiteral("20/03/2026"));
        EscribirFila(d->OptionSheet, d->OptionSheet->NodeByName(QStringLiteral("NuevoImporte")), QStringLiteral("242"));
        Foto(d, "entry_walk_duplicar.png");
        KxWhenShown<tax::TqzZEV565>(form.get(), [&](tax::TqzZEV565* w) {
            facturaCopia = true;
            Tecla(Qt::Key_Escape);
            if (w->isVisible()) w->close();
        });
        Clic(d->btnOk);
    });
    Tecla(Qt::Key_D, Qt::ControlModifier);
    QTest::qWait(150);
    EXPECT_EQ(dialogo, QStringLiteral("Duplicar Asiento"));
    EXPECT_TRUE(facturaCopia) << J(messages);
    TqzZEV521* copia = nullptr;
    for (TqzZEV521* c : form->findChildren<TqzZEV521*>())
        if (c != asiento) copia = c;
    ASSERT_NE(copia, nullptr) << J(messages);
    const int duplicado = numero + 1;
    EXPECT_EQ(J(Lineas(duplicado)), J({"10000|43000001|D|242", "20000|70000001|H|200", "30000|47700001|H|42", "40000|43000001|H|201",
                                       "50000|57200001|D|201"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Fecha, Estado FROM ZEVAsientosCab WHERE Empresa = %1 AND Numero = %2").arg(e).arg(duplicado)),
              QStringList{"20-03-2026|0"});
    // Closed (Esc) on the copy in the draft: to the journal after the question.
    messages.clear();
    CerrarVentana(form.get(), copia);
    QTest::qWait(50);
    EXPECT_TRUE(messages.contains(QStringLiteral("¿Desea pasar el asiento al Diario?"))) << J(messages);
    EXPECT_EQ(Estado(duplicado), QStringLiteral("1"));

    // 5. "Buscar..." (Ctrl+B): "Buscar" runs the search, a click on the
    // copy's sales line and Enter open it.
    ActivarVentana(form.get(), asiento);
    QString buscar;
    KxWhenShown<TqzZEV520>(form.get(), [&](TqzZEV520* f) {
        buscar = f->Title();
        Clic(f->btnExecute);
        TkxBaseDBGrid* g = Rejilla(f, QStringLiteral("Numero"));
        const int fila = FilaRejilla(g, {QStringLiteral("Numero"), QStringLiteral("Linea")}, QStringLiteral("%1|20000").arg(duplicado));
        f->resize(1000, 500);
        Foto(f, "entry_walk_buscar.png");
        if (fila >= 0) {
            ClicCelda(g, fila, QStringLiteral("Numero"));
            Tecla(Qt::Key_Return);
        }
        if (f->isVisible()) {
            ADD_FAILURE() << "the search stays open on the copy's line (row " << fila
                          << "): " << J(KxFilasRejilla(g, {QStringLiteral("Numero"), QStringLiteral("Linea")}));
            f->close();
        }
    });
    Tecla(Qt::Key_B, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_EQ(buscar, QStringLiteral("Buscar Asientos"));
    EXPECT_EQ(Mostrado(), QStringLiteral("2026/%1 linea 20000").arg(duplicado));

    // The journal for hledger: the entries in it, every line.
    TkxSaldosHledger diario;
    QMap<int, int> indice;
    for (const QString& fila :
         Rows(QStringLiteral("SELECT c.Numero, c.Fecha, l.Cuenta, l.Signo, l.Importe FROM ZEVAsientosCab c, ZEVAsientosLin l "
                             "WHERE c.Empresa = %1 AND c.Estado = 1 AND l.Empresa = c.Empresa AND l.Ejercicio = c.Ejercicio "
                             "AND l.Numero = c.Numero ORDER BY c.Numero, l.Linea")
                  .arg(e))) {
        const QStringList c = fila.split(u'|');
        const int n = c[0].toInt();
        if (!indice.contains(n)) {
            indice.insert(n, int(diario.entradas.size()));
            diario.entradas.push_back({2026, n, 1, 1, 3, QDate::fromString(c[1], QStringLiteral("dd-MM-yyyy")), {}});
        }
        diario.entradas[size_t(indice.value(n))].Lineas.push_back(
            {c[2], QString(), c[3] == QLatin1String("D"), Money::FromSqlText(c[4]).value_or(Money())});
    }
    ASSERT_EQ(indice.keys(), (QList<int>{numero, duplicado}));
    diario.EscribirDiario();
    const auto informes = diario.Hledger({{}, {QStringLiteral("amt:>0")}, {QStringLiteral("amt:<0")}});
    // By hand: 121 + 242 and 100.50 + 201 on the customer; 100 + 200 of
    // sales; 21 + 42 of VAT; 100.50 + 201 into the bank.
    const struct {
        const char* cuenta;
        const char* debe;
        const char* haber;
    } cuentas[] = {{"43000001", "363", "301.5"}, {"70000001", "0", "300"}, {"47700001", "0", "63"}, {"57200001", "301.5", "0"}};
    // What the window shows for an account typed on a new line (F6, the
    // account typed in the grid, Tab).
    ActivarVentana(form.get(), asiento);
    Tecla(Qt::Key_F6);
    Clic(Grid()->viewport(), QPoint(30, 10));
    for (const auto& c : cuentas) {
        const QString cuenta = QString::fromLatin1(c.cuenta);
        Teclea({QStringLiteral("Cuenta=") + cuenta});
        Tecla(Qt::Key_Tab);
        const Money debe = ed()->Variable(QStringLiteral("CuentaDebe"));
        const Money haber = ed()->Variable(QStringLiteral("CuentaHaber"));
        const Money saldo = ed()->Variable(QStringLiteral("CuentaSaldo"));
        EXPECT_EQ(informes.at(1).value(cuenta), M(c.debe)) << c.cuenta;
        EXPECT_EQ(-informes.at(2).value(cuenta), M(c.haber)) << c.cuenta;
        EXPECT_EQ(debe, informes.at(1).value(cuenta)) << c.cuenta;
        EXPECT_EQ(haber, -informes.at(2).value(cuenta)) << c.cuenta;
        EXPECT_EQ(saldo, informes.at(0).value(cuenta)) << c.cuenta;
        if (cuenta == QLatin1String("43000001")) Foto(form.get(), "entry_walk_asiento_saldo.png");
    }
    // Esc leaves the line and the entry (one Esc more would close the
    // window).
    for (int i = 0; i < 4 && (Lin()->State() != TDataSetState::Browse || Cab()->State() != TDataSetState::Browse); ++i)
        Tecla(Qt::Key_Escape);
    ASSERT_NE(Grid(), nullptr);

    // The model "Error": its second line's formula cannot be worked out;
    // Down saving the line, the message names it and no line of the model
    // is written.
    Tecla(Qt::Key_F6);
    Clic(Grid()->viewport(), QPoint(30, 10));
    Teclea({QStringLiteral("Cuenta=43000001"), QStringLiteral("Documento=V-8"), QStringLiteral("CALDebe=50"), QStringLiteral("Modelo=12")});
    Tecla(Qt::Key_Down);
    QTest::qWait(50);
    const int otro = C("Numero")->AsInteger();
    EXPECT_GT(otro, duplicado);
    EXPECT_TRUE(cajaFormula.startsWith(
        QStringLiteral("No se puede calcular el importe de la línea 2 (Ventas) del modelo de asiento 12, fórmula \"LN(0)\": ")))
        << cajaFormula.toStdString() << J(messages);
    EXPECT_TRUE(cajaFormula.contains(QStringLiteral("LN")) && cajaFormula.contains(QStringLiteral("Posición: ")))
        << cajaFormula.toStdString();
    EXPECT_EQ(J(Lineas(otro)), J({"10000|43000001|D|50"}));
    SetMessagePresenter(anterior);
}

} // namespace
