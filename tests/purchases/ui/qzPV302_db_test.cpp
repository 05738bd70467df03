// The purchase delivery-note windows on both backends, offscreen: the
// finder "Buscar Albaranes Compras" (the simple search over number,
// supplier's name and supplier's note number, the supplier's code for a
// text of digits, the totals of each note, the text only ever bound), the
// note window's menus in their order with their shortcuts and the actions
// enabled by the note's state, the analyses grid that fills one row per
// analysis code on a line without analyses only, the invoice options'
// values, and the shipped design (data/designs/PV302.xml, written with
// KX_WRITE_DESIGNS=1).
#include "purchases/ui/qzPV301.h"
#include "purchases/ui/qzPV302.h"
#include "purchases/ui/qzPV302A.h"
#include "purchases/ui/qzPV302C.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/windows/kxGrids.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/data/kxClass.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/pcEdicionAlbaranesCompras.h"
#include "purchases/pcVistasCompras.h"

#include "purchasesWindowsFixture.h"
#include "support/ui/kxVentanasTest.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>

using namespace purchases;

namespace {

// One string in place of a list, so that a failed comparison shows both sides on one line. An
// empty list gives an empty string, which is how "no rows" is compared.
std::string J(const QStringList& list) { return list.join(u'/').toStdString(); }

// The tests share the notes written in SetUp: company 1 has four, one for each Estado from 0 to 3,
// and company 2 has AC-9, which no search may show. Search drives the finder and reads its rows
// back; Albaran opens the note window on one note. A changed row here moves the expected values of
// several tests at once.
class VentanasAlbaranesCompras : public PurchasesWindows {
protected:
    // Set in the constructor, which googletest runs before SetUp, so the size is already there
    // when the base prepares its windows.
    VentanasAlbaranesCompras() { MainWindowSize = QSize(1600, 600); }
    void MoreTables(TkxConnection& c) const override
    {
        // The base's tables go first, as the views created next read from them.
        PurchasesWindows::MoreTables(c);
        // The notes' kept totals, which the finder reads.
        CreateViews(c, purchases::PurchasesViews());
    }
    // Extended as MoreTables is, so that this set of tables, with its views, does not go by the
    // same name as the base's.
    QString MoreTablesName() const override { return PurchasesWindows::MoreTablesName() + QStringLiteral(" VentanasAlbaranesCompras"); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00##;; ");
        // Both companies get the same supplier codes and names, so a search that forgot the
        // company would bring in AC-9 through supplier 2024. A single arg() fills each %1 in the
        // text.
        for (int empresa : {1, 2})
            Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (%1, 9, 'Nueve'), (%1, 15, 'Quince'), "
                                "(%1, 2024, 'Uno')")
                     .arg(empresa));
        // Number, date, supplier, name, state, supplier's note number.
        Exec(QStringLiteral(
            "INSERT INTO AlbaranesComprasCab (Empresa, Numero, Serie, Fecha, ComProveedor, FrarProveedor, ComNombre, Estado, ProvAlbaran) "
            "VALUES (1, 'AC-1', 1, '2024-03-01 00:00:00.000', 9, 9, 'Nueve', 0, 'N-100'), "
            "(1, 'AC-2', 1, '2024-03-02 00:00:00.000', 15, 15, '2024 Quince', 1, 'Q_7'), "
            "(1, 'AC-3', 1, '2024-03-03 00:00:00.000', 2024, 2024, 'Uno', 2, '50%'), "
            "(1, 'AC-4', 1, '2024-03-04 00:00:00.000', 2024, 2024, 'Uno', 3, NULL), "
            "(2, 'AC-9', 1, '2024-03-05 00:00:00.000', 2024, 2024, 'Uno', 0, NULL)"));
        // AC-1 adds up to 10.50 + 4.50 = 15 over 2 lines and AC-2 to 1000.25 over 1. AC-3 and AC-4
        // stay without lines on purpose, to show what the finder gives for a note with no totals.
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Descripcion, Importe) VALUES "
                            "(1, 'AC-1', 10000, 'Tornillos', 10.50), (1, 'AC-1', 20000, 'Tuercas', 4.50), "
                            "(1, 'AC-2', 10000, 'Arandelas', 1000.25), (2, 'AC-9', 10000, 'Otra', 99)"));
    }
    // Gives the rows found in the dataset's own order, so the callers check the sorting too.
    // `columns` is a list of field names parted by ";", and each row comes back with its values
    // joined by "|".
    QStringList Search(TkxModuleFind* w, const QString& text, const char* columns = "Numero")
    {
        w->SetSearchMode(true);
        w->edtTexto->setText(text);
        w->Search();
        // Lets the events that the search has queued run before the rows are read.
        QApplication::processEvents();
        QStringList rows;
        TDataSet* ds = w->gridQuery->DataSet();
        // A grid query without a dataset reads as no rows.
        if (!ds) return rows;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList values;
            // A null reads as an empty text but keeps its place: AC-4, with no lines and no
            // supplier's note number, gives "AC-4|||".
            for (const QString& f : QString::fromLatin1(columns).split(u';')) values << ds->FieldByName(f)->AsString();
            rows << values.join(u'|');
        }
        return rows;
    }
    // Opens the note window on the note given. It returns null when the factory gives no window of
    // this class, so callers assert before they use it.
    TqzPV302* Albaran(const char* numero)
    {
        auto* w = dynamic_cast<TqzPV302*>(CreateModule(QStringLiteral("TqzPV302")));
        if (!w) return nullptr;
        // The key has to be in place before ShowModule, which opens the window on it.
        w->Link().InputValue = Variant(QString::fromLatin1(numero));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
};

TEST_F(VentanasAlbaranesCompras, TheFinderFindsNotesByNumberNameSupplierOrTheSuppliersNote)
{
    auto* w = Open<TqzPV301>(QStringLiteral("TqzPV301"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Albaranes Compras"));
    // Were the typed text used as a pattern, "5%" would find AC-3 by its "50%" and "%" would find
    // each note of the company; both must find nothing. "9" finds AC-1 only through supplier 9, as
    // nothing in that note begins with a 9.
    const struct {
        const char* Texto;
        QStringList Filas;
    } casos[] = {
        // The name's prefix, and supplier 2024's notes; newest first; the
        // other company's note never; a note without lines has no totals.
        {"2024", {"AC-4|||", "AC-3|||50%", "AC-2|1000.25|1|Q_7"}},
        // Two words: the first begins, the second comes later.
        {"2024 qui", {"AC-2|1000.25|1|Q_7"}},
        {"qui 2024", {}},
        // The supplier's note number.
        {"n-1", {"AC-1|15|2|N-100"}},
        // "_" and "%" are only text.
        {"Q_7", {"AC-2|1000.25|1|Q_7"}},
        {"Q_", {"AC-2|1000.25|1|Q_7"}},
        {"Qx7", {}},
        {"50%", {"AC-3|||50%"}},
        {"5%", {}},
        {"%", {}},
        // Digits find the supplier of that code as well as the prefixes.
        {"9", {"AC-1|15|2|N-100"}},
    };
    // The searches run one after another in the same window, so each must also replace the text
    // and rows of the one before.
    for (const auto& c : casos)
        EXPECT_EQ(J(Search(w, QString::fromLatin1(c.Texto), "Numero;SumaImportes;Lineas;ProvAlbaran")), J(c.Filas)) << c.Texto;
    // Picked for the note window, a row gives back its key.
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    // This text finds a single note, so the row still current once Search has read to the end can
    // only be AC-2.
    Search(w, QStringLiteral("AC-2"));
    w->SelectRecord();
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("AC-2"));
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
}

// Unlike the pick above, no LOOKUP mode is set here, so choosing the row opens the note window
// instead of giving back a key.
TEST_F(VentanasAlbaranesCompras, TheFindersRowOpensTheNoteWindowOnIt)
{
    auto* w = Open<TqzPV301>(QStringLiteral("TqzPV301"));
    ASSERT_NE(w, nullptr);
    Search(w, QStringLiteral("AC-1"));
    w->SelectRecord();
    QApplication::processEvents();
    QMdiSubWindow* activa = main->MdiArea()->activeSubWindow();
    // Null both when no window is active and when the active one is still the finder; the
    // assertion below catches either.
    auto* albaran = activa ? dynamic_cast<TqzPV302*>(activa->widget()) : nullptr;
    ASSERT_NE(albaran, nullptr);
    EXPECT_EQ(albaran->Numero(), QStringLiteral("AC-1"));
    EXPECT_EQ(albaran->Title(), QString::fromUtf8("Albarán Compra"));
}

TEST_F(VentanasAlbaranesCompras, OpenedOnANoteAndALineTheLinesStandOnThatLine)
{
    const struct {
        Variant Clave;
        const char* Numero;
        int Linea;
    } casos[] = {
        {VarArrayOf({Variant(QStringLiteral("AC-1")), Variant(20000)}), "AC-1", 20000},
        {Variant(QStringLiteral("AC-1")), "AC-1", 10000},
        {Variant(QStringLiteral("AC-2")), "AC-2", 10000},
    };
    for (const auto& c : casos) {
        auto* w = dynamic_cast<TqzPV302*>(CreateModule(QStringLiteral("TqzPV302")));
        ASSERT_NE(w, nullptr);
        w->Link().InputValue = c.Clave;
        w->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(w->Numero(), QString::fromLatin1(c.Numero));
        EXPECT_EQ(w->Edicion->Lin()->FieldByName(QStringLiteral("Linea"))->AsInteger(), c.Linea) << c.Numero;
        // Each case's window is closed and its deletion carried out before the next one opens, so
        // that no case meets the window of another.
        w->close();
        FlushDeletes();
    }
}

// The supplier and product menus are compared with the lists that Edicion gives, so an entry added
// there needs no change here. The other two are written out in full, and a new entry, order or
// shortcut in them has to be changed here as well.
TEST_F(VentanasAlbaranesCompras, TheNoteWindowsMenusInTheirOrderWithTheirShortcuts)
{
    auto* w = Albaran("AC-1");
    ASSERT_NE(w, nullptr);
    // An item with an empty text is a separator, written "-" as in the menu texts it is compared
    // with.
    const auto textos = [](const QList<TItemMenuDocumento>& items) {
        QStringList out;
        for (const TItemMenuDocumento& i : items) out << (i.Texto.isEmpty() ? QStringLiteral("-") : i.Texto);
        return out;
    };
    EXPECT_EQ(KxTextosMenu(w, "maProveedor"), textos(w->Edicion->MenuProveedor()));
    EXPECT_EQ(KxTextosMenu(w, "maProducto"), textos(w->Edicion->MenuProducto()));
    // Compared as one text, so blanks, separators and shortcuts all count.
    EXPECT_EQ(KxTextosMenu(w, "maLineas").join(u'\n').toStdString(),
              "Insertar Ctrl+Ins\n-\nCrear desde Pedidos Pendientes...\n-\n-\nPedidos Ventas  Pendientes\nOrdenes Trabajo Pendientes");
    EXPECT_EQ(KxTextosMenu(w, "maAlbaran").join(u'\n').toStdString(),
              "Nuevo F6\n-\nFacturar... Ctrl+F\nModificar Albarán Facturado\n-\nImpimir Albarán... Ctrl+I\nImpimir Etiquetas... Ctrl+E\n-\n"
              "Cambiar la Serie...\n-\nCrear Albarán de Venta...\nCrear Traspaso...\nCrear Entrada en Empresa...");
}

// One note per state. Invoicing is off only for state 2, new lines and pending orders are on only
// in state 0, and the series can be changed in states 0 and 1.
TEST_F(VentanasAlbaranesCompras, TheActionsFollowTheNotesState)
{
    const struct {
        const char* Numero;
        bool Facturar, Insertar, Pendientes, CambiarSerie;
    } casos[] = {
        {"AC-1", true, true, true, true},     // Edición
        {"AC-2", true, false, false, true},   // Editado: invoiced and renumbered, no new lines
        {"AC-3", false, false, false, false}, // Facturado
        {"AC-4", true, false, false, false},  // Histórico
    };
    for (const auto& c : casos) {
        auto* w = Albaran(c.Numero);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Numero(), QString::fromLatin1(c.Numero));
        EXPECT_EQ(w->actFacturar->isEnabled(), c.Facturar) << c.Numero;
        EXPECT_EQ(w->actInsertar->isEnabled(), c.Insertar) << c.Numero;
        EXPECT_EQ(w->actCrearDesdePendientes->isEnabled(), c.Pendientes) << c.Numero;
        EXPECT_EQ(w->actCambiarSerie->isEnabled(), c.CambiarSerie) << c.Numero;
        // Only an invoiced note can be changed, with the right.
        EXPECT_EQ(w->actModificarFacturado->isEnabled(), w->EstadoActual() == 2 && PuedeModificarAlbaranFacturado()) << c.Numero;
        w->close();
        FlushDeletes();
    }
    // A new header cannot change its series. It takes the user's centre.
    Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion) VALUES (%1, '%2', 'Central')")
             .arg(Session().CurrentCompany)
             .arg(Session().CurrentCentre));
    // AC-1 again, whose series could be changed in the loop above: the action found disabled below
    // is due to the header being inserted, not to the note's state.
    auto* w = Albaran("AC-1");
    ASSERT_NE(w, nullptr);
    w->NuevoAlbaran();
    EXPECT_EQ(w->Edicion->Cab()->GetState(), TDataSetState::Insert);
    EXPECT_FALSE(w->actCambiarSerie->isEnabled());
    // Drops the header never posted, so the test does not end with an insert pending.
    w->Edicion->Cab()->Cancel();
}

TEST_F(VentanasAlbaranesCompras, TheChangeOfAnInvoicedNoteIsOfferedByTheGroupsRightNotTheLogin)
{
    // A user whose login is "ADMIN" but whose group lacks the right.
    Session().UserLoggedIn = true;
    Session().CurrentUserLogin = QStringLiteral("ADMIN");
    Session().CurrentUserGroup = QStringLiteral("COMPRAS");
    // Emptied first, so that the entry added next is the only one the right can be looked up in.
    ModulesCollection().Clear();
    ModulesCollection().Add(2, kPermisoModificarAlbaranFacturado, QString::fromUtf8("Modificar Albarán Facturado"), 0, 0, 0);
    // A destructor does the restoring because a failed ASSERT returns from the test at once. The
    // session and the modules outlive the test, and a logged-in user left there could change which
    // actions later tests find enabled.
    struct Restaurar {
        ~Restaurar()
        {
            ModulesCollection().Clear();
            Session().UserLoggedIn = false;
            Session().CurrentUserGroup.clear();
        }
    } restaurar;
    auto* w = Albaran("AC-3");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->EstadoActual(), 2);
    EXPECT_FALSE(w->actModificarFacturado->isEnabled());
    // The group given the right: offered, and the question asked first.
    ModulesCollection().Find(kPermisoModificarAlbaranFacturado)->Access = 1;
    // The right was changed behind a window already open, so its actions are worked out again by
    // hand.
    w->ActualizarAcciones();
    EXPECT_TRUE(w->actModificarFacturado->isEnabled());
    // The reply is set before the trigger, which asks the question before it returns. "No" must
    // leave the header in Browse; only "Yes" puts it in Edit.
    answer = mrNo;
    w->actModificarFacturado->trigger();
    EXPECT_EQ(w->Edicion->Cab()->GetState(), TDataSetState::Browse);
    answer = mrYes;
    w->actModificarFacturado->trigger();
    EXPECT_EQ(w->Edicion->Cab()->GetState(), TDataSetState::Edit);
    w->Edicion->Cab()->Cancel();
}

TEST_F(VentanasAlbaranesCompras, TheAnalysesGridFillsOneRowPerCodeOnALineWithoutAnalysesOnly)
{
    const int e = Session().CurrentCompany;
    // The Orden values (HUMEDAD 1, PROTEINA 2, GRASA 3) differ from the alphabetical order, so the
    // checks below can tell which of the two sorted the rows.
    Exec(QStringLiteral("INSERT INTO CodigosAnalisis (Empresa, Codigo, Orden) VALUES (%1, 'PROTEINA', 2), (%1, 'HUMEDAD', 1), "
                        "(%1, 'GRASA', 3)")
             .arg(e));
    // AC-1/20000 has one analysis already.
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasLinAnalisis (Empresa, AlbaranNumero, AlbaranLinea, Analisis, Valor) VALUES "
                        "(%1, 'AC-1', 20000, 'GRASA', 4.5)")
             .arg(e));
    // Reads the table itself, not the grid, to show that the rows filled in were really saved. A
    // row with no value yet ends in a bare "|".
    const auto analisis = [&](int linea) {
        return Rows(QStringLiteral("SELECT Analisis, Valor FROM AlbaranesComprasLinAnalisis WHERE Empresa = %1 AND AlbaranNumero = 'AC-1' "
                                   "AND AlbaranLinea = %2 ORDER BY Analisis")
                        .arg(e)
                        .arg(linea));
    };
    // The codes as the window's own dataset holds them, in its order.
    const auto rejilla = [](TqzPV302A* w) {
        QStringList filas;
        TDataSet* ds = w->dcAnalisis->Query();
        for (ds->First(); !ds->Eof(); ds->Next())
            filas << ds->FieldByName(QStringLiteral("Analisis"))->AsString();
        return filas;
    };
    auto* w = dynamic_cast<TqzPV302A*>(CreateModule(QStringLiteral("TqzPV302A")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QString::fromUtf8("Análisis Compra"));
    w->Link().InputValue = VarArrayOf({Variant(QStringLiteral("AC-1")), Variant(10000)});
    w->ShowModule();
    QApplication::processEvents();
    // In the codes' order, each with no value yet.
    EXPECT_EQ(J(rejilla(w)), "HUMEDAD/PROTEINA/GRASA");
    EXPECT_EQ(J(analisis(10000)), "GRASA|/HUMEDAD|/PROTEINA|");
    // The next line has one: it stays alone.
    w->Navigate(2);
    QApplication::processEvents();
    EXPECT_EQ(w->dcLineas->FieldByName(QStringLiteral("Linea"))->AsInteger(), 20000);
    EXPECT_EQ(J(rejilla(w)), "GRASA");
    EXPECT_EQ(J(analisis(20000)), "GRASA|4.5");
    // Back on the first line: its rows, not new ones.
    w->Navigate(0);
    QApplication::processEvents();
    // The same three rows, now in alphabetical order and not in that of Orden, as they were when
    // just filled in.
    EXPECT_EQ(J(rejilla(w)), "GRASA/HUMEDAD/PROTEINA");
    // Still three: filling the line again on coming back would have tried to add the codes a
    // second time.
    EXPECT_EQ(analisis(10000).size(), 3);
}

// The window is never shown: the values go in and out through its setters and getters, and
// Execute, called directly, must leave mrOk as the result.
TEST_F(VentanasAlbaranesCompras, TheInvoiceOptionsGiveBackTheNumberAndDate)
{
    auto* w = dynamic_cast<TqzPV302C*>(CreateModule(QStringLiteral("TqzPV302C"), main.get()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QString::fromUtf8("Facturar Albarán Compras"));
    w->SetNumeroFactura(QStringLiteral("F-2024/77"));
    w->SetFechaFactura(QDate(2024, 3, 31));
    EXPECT_EQ(w->GetNumeroFactura(), QStringLiteral("F-2024/77"));
    EXPECT_EQ(w->GetFechaFactura(), QDate(2024, 3, 31));
    w->Execute();
    EXPECT_EQ(w->ModalResult(), mrOk);
    // Freed by hand, as this window was never shown and so is not closed like the others.
    FreeModule(w);
}

TEST_F(VentanasAlbaranesCompras, TheShippedDesignFileIsTheWindowsDesign)
{
    auto* w = Albaran("AC-1");
    ASSERT_NE(w, nullptr);
    // Two steps: the open window must use the design built from its own datasets and variables,
    // then the shipped file is checked against the window's class. A change to that design
    // therefore needs the file written again.
    EXPECT_EQ(w->DesignText(), DisenoAlbaranCompra(w->Edicion->Cab()->Query(), w->Edicion->Lin()->Query(), w->Edicion->Variables()));
    KxDisenoEnviado(conn.get(), w->ClassName(), QString::fromUtf8("Albarán Compra"), QStringLiteral("PV302.xml"));
}

} // namespace
