// The windows over a supplier's rows on both backends, offscreen: the
// accounts ("Transferencias", PV005) turning a Spanish account code into
// its IBAN with the bank's BIC, keeping a foreign IBAN's BIC and asking
// "Valor Incorrecto" for a wrong account; every window's title, columns and
// order with the rows of its supplier only; the supplier posted before a
// row of its own is inserted or posted; the tariff rows' date stamped on an
// edit and kept by a cancel; the notes, the contacts' e-mail, the links
// opened only as their kind allows; navigation; a read-only user. The
// accounts' picture is saved.
#include "purchases/ui/qzPV002.h"
#include "purchases/ui/qzPV003.h"
#include "purchases/ui/qzPV005.h"
#include "purchases/ui/qzPV006.h"
#include "purchases/ui/qzPV007.h"
#include "purchases/ui/qzPV008.h"
#include "purchases/ui/qzPV009.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzParametrosEmpresa.h"
#include "purchasesWindowsFixture.h"
#include "products/dmProductos.h"
#include "products/dmProductosTarifas.h"
#include "purchases/dmProveedores.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QUrl>

using namespace purchases;

namespace {

class SupplierSubWindows : public PurchasesWindows {
protected:
    SupplierSubWindows() { MainWindowSize = QSize(1100, 600); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        KxPointSettingsAtTestDatabase(db); // the windows' own connections
        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Empresa 1')"));
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("FormaPagoContado"), QStringLiteral("CON"));
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago, TipoNIF, CuentaContable) VALUES "
                            "(1, 1, 'Uno', 'CON', 0, '40000001'), (1, 2, 'Dos', 'CON', 0, '40000002'), "
                            "(1, 3, 'Tres', 'CON', 0, '40000003')"));
        // Hand-checked entities of the Spanish bank register.
        Exec(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs, Nombre) VALUES "
                            "('CAIXESBBXXX', '2100', 'CaixaBank'), ('BSCHESMMXXX', '0049', 'Banco Santander')"));
    }
    void TearDown() override
    {
        Session().UserSuppliersRight = 0;
        MastersWindows::TearDown();
    }
    template <class W>
    W* OpenOn(const QString& className, const Variant& code, QObject* caller = nullptr)
    {
        auto* w = dynamic_cast<W*>(CreateModule(className, caller));
        if (!w) return nullptr;
        w->Link().InputValue = code;
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    TqzPV002* Card(int codigo)
    {
        auto* w = dynamic_cast<TqzPV002*>(CreateModule(QStringLiteral("TqzPV002")));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(codigo);
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
};

// A 20-digit account code becomes its IBAN with the bank's BIC; a foreign
// IBAN keeps the BIC typed; a wrong account is stored as typed after
// "Valor Incorrecto" (IBANs and control digits computed apart by the
// ISO 7064 and Spanish account code rules).
TEST_F(SupplierSubWindows, TransferenciasTurnAnAccountIntoAnIbanWithItsBic)
{
    auto* w = OpenOn<TqzPV005>(QStringLiteral("TqzPV005"), Variant(VariantList{Variant(1), Variant(QStringLiteral("C1"))}));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Transferencias"));
    TDataSet* ds = w->GetGridDataSet();
    const struct {
        const char* codigo;
        const char* swiftAntes;
        const char* tecleado;
        const char* guardado;
        const char* swift;
        bool pregunta;
    } cases[] = {
        {"C1", "", "21000418450200051332", "ES9121000418450200051332", "CAIXESBBXXX", false},
        {"C2", "", " 00491500010512345678 ", "ES7000491500010512345678", "BSCHESMMXXX", false},
        {"C3", "VIEJOBICXXX", "99990001461234567890", "ES8899990001461234567890", "", false},
        {"C4", "BNPAFRPPXXX", "FR7630006000011234567890189", "FR7630006000011234567890189", "BNPAFRPPXXX", false},
        {"C5", "", "21000418460200051332", "21000418460200051332", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tecleado);
        asked.clear();
        ds->Append();
        Fill(ds, (QStringLiteral("Codigo=") + QString::fromLatin1(c.codigo)).toUtf8().constData());
        if (*c.swiftAntes) ds->FieldByName(QStringLiteral("Swift"))->SetAsString(QString::fromLatin1(c.swiftAntes));
        ds->FieldByName(QStringLiteral("NumeroCuenta"))->SetText(QString::fromLatin1(c.tecleado));
        ds->Post();
        EXPECT_EQ(asked, c.pregunta ? QStringList{QStringLiteral("IBAN: Valor Incorrecto")} : QStringList())
            << asked.join(u'|').toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT NumeroCuenta, Swift FROM ProveedoresCtaPago WHERE Proveedor = 1 AND Codigo = '%1'")
                           .arg(QString::fromLatin1(c.codigo))),
                  QStringList{QString::fromLatin1(c.guardado) + u'|' + QString::fromLatin1(c.swift)});
    }
    // A refused "Valor Incorrecto" keeps the row in edit, the old account kept.
    answer = mrNo;
    ds->Edit();
    EXPECT_ANY_THROW(ds->FieldByName(QStringLiteral("NumeroCuenta"))->SetText(QStringLiteral("12345")));
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
    ds->Cancel();
    answer = mrOk;
    // By code, of the supplier only.
    Exec(QStringLiteral("INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo, NumeroCuenta) VALUES (1, 2, 'A0', 'X')"));
    w->LoadRows();
    EXPECT_EQ(Column(ds, QStringLiteral("Codigo")), (QStringList{"C1", "C2", "C3", "C4", "C5"}));
    ds->First();
    Screenshot(QStringLiteral("PV005"), {QStringLiteral("ES9121000418450200051332"), QStringLiteral("CAIXESBBXXX")});
}

// Every window: its title, its default columns and its rows, of its
// supplier only, in its order.
TEST_F(SupplierSubWindows, TitlesColumnsAndOrders)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Tornillo'), (1, 'P2', 'Arandela')"));
    Exec(QStringLiteral("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard) VALUES "
                        "(1, 'P2', 1, 2), (1, 'P1', 1, 1), (1, 'P1', 2, 9)"));
    Exec(QStringLiteral("INSERT INTO ProveedoresVinculos (Empresa, Proveedor, Nombre, Tipo, Vinculo) VALUES "
                        "(1, 1, 'Zeta', 3, 'www.example.com'), (1, 1, 'Alfa', 2, 'a@example.com'), (1, 2, 'Beta', 0, 'x')"));
    Exec(QStringLiteral("INSERT INTO ProveedoresContactos (Empresa, Proveedor, Nombre) VALUES "
                        "(1, 1, 'Rosa'), (1, 1, 'Ana'), (1, 2, 'Otro')"));
    Exec(QStringLiteral("INSERT INTO ProveedoresCategorias (Empresa, Codigo, Descripcion) VALUES (1, 'Z', 'Zeta'), (1, 'A', 'Alfa')"));
    const struct {
        const char* window;
        const char* title;
        const char* columns;
        const char* field;
        QStringList rows;
    } cases[] = {
        {"TqzPV007", "Tarifas Productos",
         "Producto;CALNombreProducto;Referencia;TCCosteEstandard;TCDto1;TCDto2;FechaActualizacion;Comentario", "CALNombreProducto",
         {"Tornillo", "Arandela"}},
        {"TqzPV008", "Vínculos Proveedores", "Nombre;Tipo;Vinculo", "Nombre", {"Alfa", "Zeta"}},
        {"TqzPV009", "Proveedores Contactos", "Nombre;Departamento;Telefono1;Telefono2;EMail;Fax;Comentario", "Nombre",
         {"Ana", "Rosa"}},
        {"TqzPV005", "Transferencias", "Codigo;NumeroCuenta;Swift", "Codigo", {}},
        {"TqzPV006", "Categorias Proveedores", "Codigo;Descripcion", "Codigo", {"A", "Z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        auto* w = OpenOn<TkxModuleFormGrid>(QString::fromLatin1(c.window), Variant(1));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8(c.title));
        EXPECT_EQ(GridColumns(w->Grid()), QString::fromLatin1(c.columns).split(u';'));
        EXPECT_EQ(Column(w->GetGridDataSet(), QString::fromLatin1(c.field)), c.rows);
        w->close();
        FlushDeletes();
    }
    auto* notas = OpenOn<TqzPV003>(QStringLiteral("TqzPV003"), Variant(1));
    ASSERT_NE(notas, nullptr);
    EXPECT_EQ(notas->Title(), QStringLiteral("Notas Proveedores"));
}

// The card's supplier, changed and not saved, is saved before a contact is
// added; a new supplier before its first account is posted.
TEST_F(SupplierSubWindows, TheSupplierIsSavedBeforeARowOfItsOwn)
{
    TqzPV002* card = Card(1);
    ASSERT_NE(card, nullptr);
    card->dcProveedores->Edit();
    card->dcProveedores->FieldByName(QStringLiteral("Nombre"))->SetText(QStringLiteral("Uno Cambiado"));
    auto* contactos = dynamic_cast<TqzPV009*>(card->OpenForProveedor(QStringLiteral("TqzPV009"), false));
    ASSERT_NE(contactos, nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Proveedores WHERE Codigo = 1")), QStringList{QStringLiteral("Uno")});
    contactos->GetGridDataSet()->Append();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Proveedores WHERE Codigo = 1")), QStringList{QStringLiteral("Uno Cambiado")});
    Fill(contactos->GetGridDataSet(), "Nombre=Ana;EMail=ana@example.com");
    contactos->GetGridDataSet()->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Proveedor, Nombre FROM ProveedoresContactos")), QStringList{QStringLiteral("1|Ana")});
    // A new supplier: inserted on the card, posted by the account's post.
    card->dcProveedores->Append();
    ASSERT_EQ(card->dcProveedores->GetState(), TDataSetState::Insert);
    const int nuevo = 50;
    card->dcProveedores->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral("50"));
    card->dcProveedores->FieldByName(QStringLiteral("Nombre"))->SetText(QStringLiteral("Nuevo"));
    card->dcProveedores->FieldByName(QStringLiteral("NIF"))->SetText(QStringLiteral("B12345674"));
    auto* cuentas = OpenOn<TqzPV005>(QStringLiteral("TqzPV005"), Variant(nuevo), card->dcProveedores);
    ASSERT_NE(cuentas, nullptr);
    TDataSet* ds = cuentas->GetGridDataSet();
    ds->Append();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre, CuentaContable FROM Proveedores WHERE Codigo = %1").arg(nuevo)),
              QStringList{QStringLiteral("Nuevo|40000050")});
    Fill(ds, "Codigo=C1;NumeroCuenta=21000418450200051332");
    ds->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Proveedor, NumeroCuenta FROM ProveedoresCtaPago")),
              QStringList{QString::number(nuevo) + QStringLiteral("|ES9121000418450200051332")});
    // The accounts close with the card.
    QPointer<TqzPV005> alive(cuentas);
    card->close();
    FlushDeletes();
    EXPECT_TRUE(alive.isNull());
}

// A price row put in edit takes today's date and a cancel gives the old one
// back; a new row starts today for the supplier without a product.
TEST_F(SupplierSubWindows, APriceRowEditedIsDatedTodayAndACancelKeepsTheOldDate)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Tornillo')"));
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQL({QStringLiteral("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard, "
                                 "FechaActualizacion) VALUES (1, 'P1', 2, 1.5, :F)")});
        q.ParamByName(QStringLiteral("F")).SetValue(Variant(QDateTime(QDate(2020, 1, 15), QTime(0, 0))));
        q.ExecSQL();
    }
    auto* w = OpenOn<TqzPV007>(QStringLiteral("TqzPV007"), Variant(2));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->GetGridDataSet();
    const QDate antes(2020, 1, 15);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("FechaActualizacion"))->AsDateTime().date(), antes);
    ds->Edit();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("FechaActualizacion"))->AsDateTime().date(), QDate::currentDate());
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("FechaActualizacion"))->AsDateTime().date(), antes);
    ds->Append();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("FechaActualizacion"))->AsDateTime().date(), QDate::currentDate());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Proveedor"))->AsInteger(), 2);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("Producto"))->IsNull());
    ds->Cancel();
    ds->Edit();
    ds->FieldByName(QStringLiteral("TCCosteEstandard"))->SetText(QStringLiteral("1,75"));
    ds->Post();
    w->LoadRows();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("TCCosteEstandard"))->AsFloat(), 1.75);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("FechaActualizacion"))->AsDateTime().date(), QDate::currentDate());
}

// Notes are one memo per supplier; navigation moves the supplier, its rows
// following, and stops at the last.
TEST_F(SupplierSubWindows, NotesFollowTheSupplierMoved)
{
    Exec(QStringLiteral("INSERT INTO ProveedoresNotas (Empresa, Proveedor, Notas) VALUES (1, 2, 'Nota de dos')"));
    auto* w = OpenOn<TqzPV003>(QStringLiteral("TqzPV003"), Variant(1));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->dcNotas->IsEmpty());
    w->Navigate(2);
    EXPECT_EQ(w->Proveedor.Codigo(), 2);
    EXPECT_EQ(w->dcNotas->FieldByName(QStringLiteral("Notas"))->AsString(), QStringLiteral("Nota de dos"));
    w->Navigate(3);
    EXPECT_EQ(w->Proveedor.Codigo(), 3);
    w->Navigate(2);
    EXPECT_EQ(w->Proveedor.Codigo(), 3);
    w->dcNotas->Append();
    w->dcNotas->FieldByName(QStringLiteral("Notas"))->SetText(QStringLiteral("Nota de tres"));
    w->dcNotas->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Proveedor, Notas FROM ProveedoresNotas ORDER BY Proveedor")),
              (QStringList{"2|Nota de dos", "3|Nota de tres"}));
}

// A link opens after the user's yes only as its kind allows: an existing
// file that is no program, a mail address, an http or https address;
// "Adjuntar Documento..." makes the row a document link. The contact's
// "Enviar EMail..." writes to its address.
TEST_F(SupplierSubWindows, LinksOpenOnlyAsTheirKindAllowsAndContactsMail)
{
    const QString documento = dir.filePath(QStringLiteral("contrato.pdf"));
    const QString programa = dir.filePath(QStringLiteral("instalar.sh"));
    for (const QString& f : {documento, programa}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    QFile(programa).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QList<QUrl> opened;
    auto previous = DesktopOpenHook();
    DesktopOpenHook() = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    const struct {
        int tipo;
        QString vinculo;
        QString url; // empty: refused
    } cases[] = {
        {1, documento, QUrl::fromLocalFile(documento).toString()},
        {1, programa, {}},
        {1, dir.filePath(QStringLiteral("no-existe.pdf")), {}},
        {1, QStringLiteral("https://example.com/a.pdf"), {}},
        {2, QStringLiteral("ana@example.com"), QStringLiteral("mailto:ana@example.com")},
        {2, QStringLiteral("javascript:alert(1)@x"), {}},
        {3, QStringLiteral("www.example.com"), QStringLiteral("http://www.example.com")},
        {3, QStringLiteral("https://example.com/a"), QStringLiteral("https://example.com/a")},
        {3, QStringLiteral("ftp://example.com/x"), {}},
        {3, QStringLiteral("javascript:alert(1)"), {}},
        {0, QStringLiteral("www.example.com"), {}},
    };
    auto* w = OpenOn<TqzPV008>(QStringLiteral("TqzPV008"), Variant(1));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->GetGridDataSet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vinculo.toStdString());
        EXPECT_EQ(DireccionVinculoProveedor(c.tipo, c.vinculo).toString().toStdString(), c.url.toStdString());
        ds->Append();
        ds->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Vinculo"));
        ds->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(c.tipo);
        ds->FieldByName(QStringLiteral("Vinculo"))->SetAsString(c.vinculo);
        ds->Post();
        opened.clear();
        asked.clear();
        answer = mrYes;
        w->actAbrir->trigger();
        answer = mrOk;
        if (c.url.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(asked, QStringList{QStringLiteral("Vínculo no válido: ") + c.vinculo}) << asked.join(u'|').toStdString();
        } else {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.first().toString(), c.url);
            // Declined: nothing opens.
            opened.clear();
            answer = mrNo;
            asked.clear();
            w->pmVinculo->defaultAction()->trigger();
            EXPECT_TRUE(opened.isEmpty());
        }
        ds->Delete();
    }
    // Attaching a document.
    auto previousFile = SelectOpenFileHook();
    SelectOpenFileHook() = [&](QString& fileName, const QString&, const QString&) {
        fileName = documento;
        return true;
    };
    ds->Append();
    ds->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Contrato"));
    w->actAdjuntar->trigger();
    ds->Post();
    SelectOpenFileHook() = previousFile;
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre, Tipo, Vinculo FROM ProveedoresVinculos")),
              QStringList{QStringLiteral("Contrato|1|") + documento});
    // The contact's e-mail.
    Exec(QStringLiteral("INSERT INTO ProveedoresContactos (Empresa, Proveedor, Nombre, EMail) VALUES (1, 1, 'Ana', 'ana@example.com')"));
    auto* contactos = OpenOn<TqzPV009>(QStringLiteral("TqzPV009"), Variant(1));
    ASSERT_NE(contactos, nullptr);
    ASSERT_NE(contactos->pmEMail->defaultAction(), nullptr);
    EXPECT_EQ(contactos->pmEMail->defaultAction()->text(), QStringLiteral("Enviar EMail..."));
    opened.clear();
    contactos->pmEMail->defaultAction()->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(), QStringLiteral("mailto:ana@example.com"));
    DesktopOpenHook() = previous;
}

// A user whose suppliers right is read only changes no row of a supplier:
// the windows are read only and the components refuse the write.
TEST_F(SupplierSubWindows, AReadOnlyUserChangesNoRowOfASupplier)
{
    Exec(QStringLiteral("INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo, NumeroCuenta) VALUES "
                        "(1, 1, 'C1', 'ES9121000418450200051332')"));
    Session().UserSuppliersRight = 1;
    for (const char* clase : {"TqzPV005", "TqzPV006", "TqzPV007", "TqzPV008", "TqzPV009"}) {
        SCOPED_TRACE(clase);
        auto* w = OpenOn<TkxModuleFormGrid>(QString::fromLatin1(clase), Variant(1));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ReadOnlyMode(), 1);
        w->close();
        FlushDeletes();
    }
    auto* w = OpenOn<TqzPV005>(QStringLiteral("TqzPV005"), Variant(1));
    ASSERT_NE(w, nullptr);
    EXPECT_ANY_THROW({
        w->dcCuentas->Edit();
        w->dcCuentas->FieldByName(QStringLiteral("Swift"))->SetAsString(QStringLiteral("BSCHESMMXXX"));
        w->dcCuentas->Post();
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT Swift FROM ProveedoresCtaPago")), QStringList{QString()});
}

} // namespace
