// The purchase-invoice windows on both backends, offscreen, over four
// invoices the test writes in SQL (FC0001 of state 1 with one VAT row of 21
// on a net of 100, FC0002 posted, FC0003 reversed, XF0004 of a supplier
// whose name has a quote): the find window's quick search (a text of digits
// is the supplier, two words the prefix and a later part of the number or
// the name, "*" any text, the text bound) and its pick for the invoice
// window, the moves past the last invoice, the edit check (a posted invoice
// refuses, its remarks still change; the question once per invoice), the
// delete check with the component's audit row and the rights it needs, the
// closing question of an invoice opened by the invoicing only, the VAT
// grid's edit that brings ImporteIVA and TotalFactura with it and warns of
// bills that no longer add up, and the posting accounts kept for all users
// behind the restricted-area permission.
#include "purchases/ui/qzPV401.h"
#include "purchases/ui/qzPV402.h"
#include "purchases/ui/qzPV402C.h"
#include "purchases/ui/qzPV402D.h"
#include "purchases/ui/qzPV403.h"

#include "app/kxDlgAvancedUser.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulEditText.h"
#include "framework/windows/kxModulsFactory.h"
#include "purchases/dmFacturasCompras.h"
#include "purchases/pcIVAFacturaCompras.h"
#include "purchases/qzAsientoCompras.h"

#include "purchasesWindowsFixture.h"
#include "support/kxTestMessage.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <ostream>

using namespace purchases;

static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

std::string J(const QStringList& list) { return list.join(u'/').toStdString(); }

// The visible window of class T, if any.
template <class T>
T* Visible()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

class FacturasComprasVentanas : public PurchasesWindows {
protected:
    FacturasComprasVentanas() { MainWindowSize = QSize(1280, 760); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        answer = mrYes;
        Session().UserRestrictedAreaAccess = true;
        savedDialogo = app::RestrictedAreaDialogHook();
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 7, 'Hierros del Sur'), (1, 8, 'Papeles Oliva'), "
                            "(1, 9, 'O''Brien Hnos')"));
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CONT', 'Contado')"));
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'GEN', 21)"));
        // Number, supplier, name, state, date, net, VAT, total.
        Exec(QStringLiteral(
            "INSERT INTO FacturasCompras (Empresa, Numero, Serie, FechaFra, FechaRegistro, Estado, FraProveedor, Proveedor, Nombre, "
            "FormaPago, ImporteNeto, ImporteIVA, ImporteIRPF, ImporteFinan, ImporteSuplidos, TotalFactura, AsientoEjercicio, AsientoNumero) "
            "VALUES (1, 'FC0001', 1, '2026-03-10 00:00:00.000', '2026-03-10 00:00:00.000', 1, 'P-1', 7, 'Hierros del Sur', 'CONT', "
            "100, 21, 0, 0, 0, 121, 0, 0), "
            "(1, 'FC0002', 1, '2026-03-11 00:00:00.000', '2026-03-11 00:00:00.000', 3, 'P-2', 8, 'Papeles Oliva', 'CONT', "
            "50, 10.5, 0, 0, 0, 60.5, 2026, 5), "
            "(1, 'FC0003', 1, '2026-03-12 00:00:00.000', '2026-03-12 00:00:00.000', 0, 'P-3', 7, 'Hierros del Sur', 'CONT', "
            "10, 2.1, 0, 0, 0, 12.1, 0, 0), "
            "(1, 'XF0004', 1, '2026-03-13 00:00:00.000', '2026-03-13 00:00:00.000', 2, 'P-4', 9, 'O''Brien Hnos', 'CONT', "
            "20, 4.2, 0, 0, 0, 24.2, 0, 0)"));
        Exec(QStringLiteral("INSERT INTO FacturasComprasIVA (Empresa, Numero, Tipo, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE) VALUES "
                            "(1, 'FC0001', 'GEN', 100, 21, 21, 0, 0), (1, 'FC0002', 'GEN', 50, 21, 10.5, 0, 0)"));
    }
    void TearDown() override
    {
        app::RestrictedAreaDialogHook() = savedDialogo;
        PurchasesWindows::TearDown();
    }
    QStringList Search(TkxModuleFind* w, const QString& text)
    {
        w->SetSearchMode(true);
        w->edtTexto->setText(text);
        w->Search();
        QApplication::processEvents();
        QStringList rows;
        TDataSet* ds = w->gridQuery->DataSet();
        if (!ds) return rows;
        for (ds->First(); !ds->Eof(); ds->Next()) rows << ds->FieldByName(QStringLiteral("FraProveedor"))->AsString();
        return rows;
    }
    // The window opened by class name on `numero`, in the link mode given.
    TqzPV402* Factura(const QString& numero, const QString& modo = QString())
    {
        auto* w = dynamic_cast<TqzPV402*>(CreateModule(QStringLiteral("TqzPV402")));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(numero);
        w->Link().SetInputKind(QStringLiteral("PK"));
        if (!modo.isEmpty()) w->Link().SetMode(modo);
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    QString Campos(const char* numero, const char* campos)
    {
        return Rows(QStringLiteral("SELECT %1 FROM FacturasCompras WHERE Numero = '%2'").arg(QLatin1String(campos), QLatin1String(numero)))
            .value(0);
    }
    // Runs `f` while `responder` acts on the modal window of class T it opens.
    template <class T>
    void ConModal(const std::function<void(T*)>& responder, const std::function<void()>& f)
    {
        bool visto = false;
        int vueltas = 0;
        QTimer buscar;
        buscar.setInterval(10);
        QObject::connect(&buscar, &QTimer::timeout, [&] {
            T* m = Visible<T>();
            if (!m && ++vueltas <= 1000) return;
            buscar.stop();
            visto = m != nullptr;
            if (m) responder(m);
        });
        buscar.start();
        f();
        buscar.stop();
        QApplication::processEvents();
        EXPECT_TRUE(visto) << "no " << T::staticMetaObject.className();
    }
    void Cerrar(QWidget* w)
    {
        w->close();
        FlushDeletes();
    }
    app::TRestrictedAreaDialog savedDialogo;
};

// Digits are the supplier's code; any other text the prefix of the number
// or the name, each blank any text between the words and "*" any text; a
// quote is only text. Newest first.
TEST_F(FacturasComprasVentanas, QuickSearchBySupplierNumberOrName)
{
    auto* w = Open<TqzPV401>(QStringLiteral("TqzPV401"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Facturas Compras"));
    const struct {
        const char* Texto;
        QStringList Filas;
    } casos[] = {
        {"7", {"P-3", "P-1"}},
        {"9", {"P-4"}},
        {"FC", {"P-3", "P-2", "P-1"}},
        // Two words: the first begins the number or the name, the second comes later.
        {"FC 2", {"P-2"}},
        {"Hierros Sur", {"P-3", "P-1"}},
        {"Sur Hierros", {}},
        {"Pap*va", {"P-2"}},
        {"O'B", {"P-4"}},
        {"F%", {}},
    };
    for (const auto& c : casos) EXPECT_EQ(J(Search(w, QString::fromUtf8(c.Texto))), J(c.Filas)) << c.Texto;
    // Picked for the invoice window, a row gives back its key.
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    Search(w, QStringLiteral("FC 2"));
    w->SelectRecord();
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
    EXPECT_TRUE(w->Link().ResultValue.ToString().endsWith(QStringLiteral("FC0002")) ||
                (w->Link().ResultValue.IsArray() && w->Link().ResultValue.ToArray().last().ToString() == QStringLiteral("FC0002")));
}

// A posted invoice refuses "Modificar Factura" and stays as it was; its
// remarks still change through their button.
TEST_F(FacturasComprasVentanas, APostedInvoiceRefusesEditingButItsRemarksChange)
{
    TqzPV402* w = Factura(QStringLiteral("FC0002"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Factura Compras - FC0002 - P-2 - Papeles Oliva"));
    EXPECT_FALSE(w->actContabilizar->isEnabled());
    const QString refusal = QStringLiteral("No es psoible modificar facturas contabilizadas.");
    asked.clear();
    EXPECT_EQ(KxMessageOf([&] { w->actModificar->trigger(); }), refusal);
    EXPECT_TRUE(asked.isEmpty()) << J(asked);
    EXPECT_EQ(w->dcFacturas->GetState(), TDataSetState::Browse);

    asked.clear();
    ConModal<TkxModuleFormEditText>(
        [&](TkxModuleFormEditText* m) {
            m->Memo()->setPlainText(QStringLiteral("Pagada en mano"));
            m->Accept();
        },
        [&] { w->EditarObservaciones(); });
    EXPECT_TRUE(asked.isEmpty()) << J(asked);
    EXPECT_EQ(Campos("FC0002", "Observaciones, Estado"), QStringLiteral("Pagada en mano|3"));
    EXPECT_EQ(w->dcFacturas->GetState(), TDataSetState::Browse);
    // The window's own update let the check through only while it ran.
    EXPECT_EQ(KxMessageOf([&] { w->actModificar->trigger(); }), refusal);
    Cerrar(w->SubWindow());
}

// Editing two fields of an invoice asks once; another invoice asks again,
// and "No" leaves the invoice in browse.
TEST_F(FacturasComprasVentanas, TheModifyQuestionIsAskedOncePerInvoice)
{
    const QString pregunta = QStringLiteral("¿Esta seguro que desea modificar esta Factura?");
    TqzPV402* w = Factura(QStringLiteral("FC0001"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->actContabilizar->isEnabled());
    asked.clear();
    w->actModificar->trigger();
    EXPECT_EQ(asked, QStringList{pregunta});
    ASSERT_EQ(w->dcFacturas->GetState(), TDataSetState::Edit);
    w->dcFacturas->FieldByName(QStringLiteral("LibreTexto1"))->SetAsString(QStringLiteral("uno"));
    w->SaveData();
    w->actModificar->trigger();
    w->dcFacturas->FieldByName(QStringLiteral("LibreTexto2"))->SetAsString(QStringLiteral("dos"));
    w->SaveData();
    EXPECT_EQ(asked, QStringList{pregunta});
    EXPECT_EQ(Campos("FC0001", "LibreTexto1, LibreTexto2"), QStringLiteral("uno|dos"));

    w->Navigate(3); // the last invoice by number: XF0004
    ASSERT_EQ(w->Numero(), QStringLiteral("XF0004"));
    answers = {mrNo};
    EXPECT_THROW(w->actModificar->trigger(), EAbort);
    EXPECT_EQ(asked, (QStringList{pregunta, pregunta}));
    EXPECT_EQ(w->dcFacturas->GetState(), TDataSetState::Browse);
    Cerrar(w->SubWindow());
}

// Moving past the last invoice warns and keeps it; "Ir a... " with a
// number that does not exist raises the key-not-found error.
TEST_F(FacturasComprasVentanas, MovingPastTheLastInvoiceWarnsAndKeepsIt)
{
    TqzPV402* w = Factura(QStringLiteral("FC0003"));
    ASSERT_NE(w, nullptr);
    int avisos = 0;
    w->Aviso = [&] { ++avisos; };
    w->Navigate(2);
    EXPECT_EQ(w->Numero(), QStringLiteral("XF0004"));
    EXPECT_EQ(w->qcLineas->GetQuery()->Active(), true);
    w->Navigate(2);
    EXPECT_EQ(w->Numero(), QStringLiteral("XF0004"));
    EXPECT_EQ(avisos, 1);
    w->Navigate(0);
    EXPECT_EQ(w->Numero(), QStringLiteral("FC0001"));
    w->Navigate(1);
    EXPECT_EQ(w->Numero(), QStringLiteral("FC0001"));
    EXPECT_EQ(avisos, 2);
    EXPECT_FALSE(w->actContabilizar->isEnabled() != (w->Estado() == 1 || w->Estado() == 2));
    Cerrar(w->SubWindow());
}

// "Buscar... " picks an invoice in "Buscar Facturas Compras" (the LOOKUP
// mode) and shows it.
TEST_F(FacturasComprasVentanas, FindPicksTheInvoiceInItsFindWindow)
{
    TqzPV402* w = Factura(QStringLiteral("FC0001"));
    ASSERT_NE(w, nullptr);
    QString modo;
    ConModal<TqzPV401>(
        [&](TqzPV401* f) {
            modo = f->Link().Mode();
            Search(f, QStringLiteral("FC 2"));
            f->SelectRecord();
        },
        [&] { w->Find(); });
    EXPECT_EQ(modo, QStringLiteral("LOOKUP"));
    EXPECT_EQ(w->Numero(), QStringLiteral("FC0002"));
    EXPECT_EQ(w->qcLineas->GetQuery()->Active(), true);
    Cerrar(w->SubWindow());
}

// "¿Desea Contabilizar esta Factura?" on closing only for an invoice of
// state 1 or 2 opened by the invoicing ("Facturando").
TEST_F(FacturasComprasVentanas, TheClosingQuestionOnlyAfterInvoicing)
{
    const QString pregunta = QStringLiteral("¿Desea Contabilizar esta Factura?");
    const struct {
        const char* Numero;
        const char* Modo;
        bool Pregunta;
    } casos[] = {
        {"FC0001", "Facturando", true},
        {"XF0004", "Facturando", true},
        {"FC0001", "", false},
        {"FC0002", "Facturando", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Numero) + " " + c.Modo);
        TqzPV402* w = Factura(QString::fromLatin1(c.Numero), QString::fromLatin1(c.Modo));
        ASSERT_NE(w, nullptr);
        QPointer<QMdiSubWindow> sub = w->SubWindow();
        asked.clear();
        answers = {mrNo};
        sub->close();
        FlushDeletes();
        EXPECT_EQ(asked, c.Pregunta ? QStringList{pregunta} : QStringList{});
        EXPECT_TRUE(sub.isNull());
        answers.clear();
    }
}

// Only a reversed invoice is deleted, after the question, by a user with
// the restricted-area permission and the delete right; the component still
// writes its audit row.
TEST_F(FacturasComprasVentanas, DeletingNeedsAReversedInvoiceTheRightsAndKeepsTheAudit)
{
    // The program's audit writer on the test's connection.
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    Session().CurrentUserLogin = QStringLiteral("admin");
    const QString audit = QStringLiteral("SELECT KeyId FROM _Audit WHERE TableName = 'FacturasCompras' AND Action = 2");
    const struct {
        const char* Numero;
        bool Restringida, Borrar;
        const char* Pregunta;
        bool Borrada;
    } casos[] = {
        {"FC0001", true, true, "Solo es posible borrar facturas que estan retrocedidas.", false},
        {"FC0003", false, true, "El usuario admin no tiene activado el permiso para acceder en areas restringidas", false},
        {"FC0003", true, false, "No tiene permiso para realizar esta acción", false},
        {"FC0003", true, true, "¿Seguro que desea borrar la factura?", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Pregunta);
        Session().UserRestrictedAreaAccess = c.Restringida;
        Session().UserCanDelete = c.Borrar;
        TqzPV402* w = Factura(QString::fromLatin1(c.Numero));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->actBorrar->isEnabled(), c.Restringida);
        asked.clear();
        // A refusal stops with its message, a check's warning or question is asked.
        const QString parada = KxMessageOf([&] { w->BorrarFactura(); });
        QApplication::processEvents();
        EXPECT_EQ(parada.isEmpty() ? asked.value(0) : parada, QString::fromUtf8(c.Pregunta)) << J(asked);
        EXPECT_EQ(Rows(QStringLiteral("SELECT Numero FROM FacturasCompras WHERE Numero = '%1'").arg(QLatin1String(c.Numero))).isEmpty(),
                  c.Borrada);
        EXPECT_EQ(Rows(audit), c.Borrada ? QStringList{QStringLiteral("FC0003")} : QStringList{});
        Cerrar(w->SubWindow());
    }
    // The record's own delete, were it reached, asks the same permission.
    Session().UserRestrictedAreaAccess = false;
    Session().UserCanDelete = true;
    TqzPV402* w = Factura(QStringLiteral("XF0004"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->actDelete->isEnabled());
    EXPECT_EQ(KxMessageOf([&] { w->dcFacturas->Delete(); }), QStringLiteral("El usuario admin no tiene activado el permiso para acceder en areas restringidas"));
    EXPECT_EQ(Campos("XF0004", "Estado"), QStringLiteral("2"));
    Cerrar(w->SubWindow());
    Session().AuditDataChanges = false;
    FreeAuditComponent();
}

// In "IVA" opened from the invoice, the row's quota 21 → 20 lowers
// ImporteIVA by 1 and TotalFactura with it in the same save; bills that no
// longer add up to the total are told.
TEST_F(FacturasComprasVentanas, AVatEditBringsTheTotalAndWarnsOfTheBills)
{
    const struct {
        const char* Efectos; // initial amounts of the invoice's bills
        bool Aviso;
    } casos[] = {
        {"", false},
        {"121", true},
        {"60,60", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Efectos);
        Exec(QStringLiteral("UPDATE FacturasCompras SET ImporteIVA = 21, TotalFactura = 121 WHERE Numero = 'FC0001'"));
        Exec(QStringLiteral("UPDATE FacturasComprasIVA SET CuotaIVA = 21 WHERE Numero = 'FC0001'"));
        Exec(QStringLiteral("DELETE FROM Efectos"));
        int n = 0;
        for (const QString& importe : QString::fromLatin1(c.Efectos).split(u',', Qt::SkipEmptyParts))
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Factura, Cancelado, Situacion, ImporteInicial, ImportePdte) "
                                "VALUES (1, %1, 1, 'FC0001', 0, 0, %2, %2)")
                     .arg(++n)
                     .arg(importe));
        TqzPV402* w = Factura(QStringLiteral("FC0001"));
        ASSERT_NE(w, nullptr);
        asked.clear();
        ConModal<TqzPV403>(
            [&](TqzPV403* iva) {
                EXPECT_EQ(iva->Title(), QStringLiteral("IVA"));
                EXPECT_TRUE(iva->FacturaCompartida());
                TDataSet* ds = iva->dcIVA->DataSet();
                ASSERT_EQ(ds->RecordCount(), 1);
                ds->Edit();
                ds->FieldByName(QStringLiteral("CuotaIVA"))->SetAsCurrency(*Money::FromSqlText(u"20"));
                ds->Post();
                iva->close();
            },
            [&] { w->actIVA->trigger(); });
        EXPECT_EQ(Campos("FC0001", "ImporteIVA, TotalFactura"), QStringLiteral("20|120"));
        QStringList esperado{QStringLiteral("¿Esta seguro que desea modificar esta Factura?")};
        if (c.Aviso) esperado << kEfectosNoSumanTotal;
        EXPECT_EQ(asked, esperado);
        Cerrar(w->SubWindow());
    }
}

// A posted invoice's VAT rows refuse changes in the invoice's "IVA".
TEST_F(FacturasComprasVentanas, APostedInvoiceRefusesVatChanges)
{
    TqzPV402* w = Factura(QStringLiteral("FC0002"));
    ASSERT_NE(w, nullptr);
    asked.clear();
    ConModal<TqzPV403>(
        [&](TqzPV403* iva) {
            TDataSet* ds = iva->dcIVA->DataSet();
            EXPECT_ANY_THROW(ds->Edit());
            EXPECT_EQ(ds->State(), TDataSetState::Browse);
            iva->close();
        },
        [&] { w->actIVA->trigger(); });
    EXPECT_EQ(Campos("FC0002", "ImporteIVA, TotalFactura"), QStringLiteral("10.5|60.5"));
    Cerrar(w->SubWindow());
}

// The three posting accounts: the defaults, the rows of "Asiento Compras
// Parametros" from the record and back, kept for all users; a user without
// the restricted-area permission changes them only when one who has it is
// named in the dialog.
TEST_F(FacturasComprasVentanas, ThePostingAccountsAreSharedBehindTheRestrictedArea)
{
    TAsientoParametros p;
    CargarCuentasPV402C(conn.get(), p);
    EXPECT_EQ(QStringList({p.CuentaPPago, p.CuentaFinan, p.CuentaSuplidos}), QStringList({"76530001", "66900001", "40700001"}));

    const struct {
        bool Restringida;
        bool Autoriza; // the dialog's answer
        const char* Guardadas;
    } casos[] = {
        {false, false, "76530001|66900001|40700001"},
        {false, true, "76530002|66900002|40700002"},
        {true, false, "76530003|66900003|40700003"},
    };
    int vez = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Guardadas);
        ++vez;
        Session().UserRestrictedAreaAccess = c.Restringida;
        app::RestrictedAreaDialogHook() = [&](const QString&, bool) { return c.Autoriza; };
        auto* w = dynamic_cast<TqzPV402C*>(CreateModule(QStringLiteral("TqzPV402C")));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->btnUser->text(), QStringLiteral("Parametros Asiento"));
        if (!c.Restringida && !c.Autoriza) {
            // Nobody authorised: nothing opens and nothing changes (a
            // dialog that opened all the same is cancelled).
            bool abierto = false;
            QTimer cerrar;
            cerrar.setInterval(20);
            QObject::connect(&cerrar, &QTimer::timeout, [&] {
                if (TqzPV402D* d = Visible<TqzPV402D>()) {
                    abierto = true;
                    d->btnCancel->click();
                }
            });
            cerrar.start();
            EXPECT_ANY_THROW(w->EditarParametros());
            cerrar.stop();
            EXPECT_FALSE(abierto);
        } else {
            ConModal<TqzPV402D>(
                [&](TqzPV402D* d) {
                    EXPECT_EQ(d->Title(), QStringLiteral("Asiento Compras Parametros"));
                    const char* const filas[] = {"CuentaPPago", "CuentaFinan", "CuentaSuplidos"};
                    const char* const bases[] = {"7653000", "6690000", "4070000"};
                    for (int i = 0; i < 3; ++i) {
                        TkxDataSheetNode* fila = d->OptionSheet->NodeByName(QString::fromLatin1(filas[i]));
                        EXPECT_EQ(fila->LookupModule, QStringLiteral("TqzZEV512C"));
                        // The rows show the record handed in.
                        EXPECT_TRUE(fila->GetValue().ToString().startsWith(QString::fromLatin1(bases[i]))) << filas[i];
                        fila->SetValue(Variant(QString::fromLatin1(bases[i]) + QString::number(vez)));
                    }
                    d->btnOk->click();
                },
                [&] { w->EditarParametros(); });
        }
        TdcFormsUser vars(conn.get());
        vars.Select(QStringLiteral("TqzPV402C"), -1);
        EXPECT_EQ(QStringList({vars.ReadString(QStringLiteral("CuentaPPago"), QStringLiteral("76530001")),
                               vars.ReadString(QStringLiteral("CuentaFinan"), QStringLiteral("66900001")),
                               vars.ReadString(QStringLiteral("CuentaSuplidos"), QStringLiteral("40700001"))})
                      .join(u'|'),
                  QString::fromLatin1(c.Guardadas));
        FreeModule(w);
    }
    // Written without the permission and no unlock: refused.
    Session().UserRestrictedAreaAccess = false;
    EXPECT_ANY_THROW(GuardarCuentasPV402C(conn.get(), p));
}

} // namespace
