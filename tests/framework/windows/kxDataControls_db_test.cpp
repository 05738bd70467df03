// A record window over a real table edits every kind of field through data
// edits, and again through a data sheet; each posts and the values read back
// the same from the database, on both backends. A picture of the data sheet
// with a tree and a lookup list open is saved beside the other screenshots.
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxControlsTestKit.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDBLookUpGui.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGridEditor.h"
#include "framework/windows/kxModuls.h"
#include "support/kxTestDb.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"
#include "support/ui/kxTestShots.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

using T = TFieldType;

// The warehouses a record points at.
const TkxTableDecl& AlmacenesTable()
{
    // Built on the first call and kept for the rest of the run. GetParams hands out the address of
    // this object, so it must outlive every component made from it.
    static const TkxTableDecl t =
        KxTestTable(QStringLiteral("PruebaAlmacenes"),
                    {NotNull(SchemaColumn("Codigo", T::Integer)), SchemaColumn("Nombre", T::String, 40)},
                    {QStringLiteral("Codigo")}, true);
    return t;
}

// One column of every kind the controls edit.
const TkxTableDecl& ControlesTable()
{
    // The column names are the keys that tie the tests together: DefineFields, the edits, the
    // sheet rows and ReadBack all look fields up by these strings, so a rename has to be made in
    // each of them. Almacen holds a Codigo of PruebaAlmacenes, and Tipo holds a number picked from
    // a list of texts.
    static const TkxTableDecl t = KxTestTable(QStringLiteral("PruebaControles"),
                                              {NotNull(SchemaColumn("Codigo", T::Integer)),
                                               SchemaColumn("Nombre", T::String, 40),
                                               SchemaColumn("Cantidad", T::Integer),
                                               SchemaColumn("Importe", T::BCD),
                                               SchemaColumn("Fecha", T::Date),
                                               SchemaColumn("Momento", T::DateTime),
                                               SchemaColumn("Activo", T::Boolean),
                                               SchemaColumn("Notas", T::Memo),
                                               SchemaColumn("Almacen", T::Integer),
                                               SchemaColumn("Tipo", T::Smallint)},
                                              {QStringLiteral("Codigo")}, true);
    return t;
}

class TdcPruebaAlmacenes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &AlmacenesTable(); }
};

class TdcPruebaControles : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    // The function that builds the warehouse list receives only an owner, so it takes its
    // connection from here. SetUp must set it before a list is dropped down, and TearDown clears
    // it before the connection goes.
    static inline TkxConnection* listConnection = nullptr;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &ControlesTable(); }
    void DefineFields() override
    {
        DeclaredField(QStringLiteral("Codigo"))->SetDisplayLabel(QStringLiteral("Código"));
        DeclaredField(QStringLiteral("Nombre"))->SetDisplayLabel(QStringLiteral("Nombre"));
        DeclaredField(QStringLiteral("Importe"))->SetDisplayLabel(QStringLiteral("Importe"));
        DeclaredField(QStringLiteral("Momento"))->SetDisplayLabel(QStringLiteral("Fecha y hora"));
        // The column is declared Boolean but handled as a small integer marked as yes/no. That is
        // why ReadBack takes it with AsInteger and the tests expect 1 after typing S.
        DeclaredField<TkxSmallintField>(QStringLiteral("Activo"))->GetAnnex()->SetIsBoolean(true);
        DeclaredField(QStringLiteral("Notas"))->SetDisplayLabel(QStringLiteral("Notas"));
        auto* almacen = DeclaredField<TkxIntegerField>(QStringLiteral("Almacen"));
        almacen->SetDisplayLabel(QStringLiteral("Almacén"));
        // The list of warehouses, made by the edit that drops it down.
        almacen->GetAnnex()->LookupListClass = [](QObject* owner) -> TkxLookUpList* {
            // The list reads its rows through a warehouse component of its own, so dropping it
            // down does not move the record being edited.
            auto* list = new TkxDataComponentLookUpList(
                owner,
                [](QObject* o, TkxConnection* c) -> TkxDataComponent* {
                    return CreateDataComponent<TdcPruebaAlmacenes>(o, c);
                },
                QStringLiteral("Codigo"), QStringLiteral("Codigo;Nombre"), QStringLiteral("Codigo"));
            list->SetConnection(listConnection);
            return list;
        };
        // The field stores a number while the user picks a text. In the tests two {Down} presses
        // in the list store 1 and three store 2, so adding or reordering texts changes what those
        // keys save.
        DeclaredField(QStringLiteral("Tipo"))->SetDisplayFormat(QStringLiteral("|Normal|Urgente|Diferido"));
        DeclaredField(QStringLiteral("Tipo"))->SetDisplayLabel(QStringLiteral("Tipo"));
    }
};

// A record window: PgUp/PgDn step through the component's rows.
class TqzTSTCTL : public TkxModuleForm, public TkxRecordNavigator {
public:
    explicit TqzTSTCTL(TkxDataComponent* dc) : m_dc(dc) {}
    void Navigate(int direction) override { m_dc->Navigate(direction); }
    bool QueryEscape() override { return false; }

private:
    // Borrowed, not owned: the component belongs to the fixture's owner object, so the window has
    // to be destroyed first.
    TkxDataComponent* m_dc;
};

// What a record holds, read back from the database by a component of its own.
struct Stored {
    QString nombre;
    int cantidad = 0;
    Money importe;
    QDate fecha;
    QDateTime momento;
    // Kept as a number, so a test can tell a stored 1 from any other value that would also count
    // as true.
    int activo = 0;
    QString notas;
    int almacen = 0;
    int tipo = 0;
};

class DataControlsDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared by the whole process. It is copied before the changes below so
        // that TearDown can give later tests the same one back.
        saved = Session();
        // The company matches the Empresa value 1 in the INSERT below, so the warehouses belong to
        // the company in use.
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        // The framework's own tables are created while connecting; these two come afterwards and
        // need the open connection.
        CreateTables(*conn, {AlmacenesTable(), ControlesTable()});
        SetMainConnection(conn.get());
        TdcPruebaControles::listConnection = conn.get();
        // Only the first element names std::pair. That fixes the element type, and the bare braces
        // after it convert to it; with bare braces throughout, the loop would not compile.
        for (auto [code, name] : {std::pair{1, "Central"}, {2, "Norte"}, {3, "Sur"}}) {
            TkxDBCommand cmd;
            cmd.SetConnection(conn.get());
            cmd.SetCommandText(QStringLiteral("INSERT INTO PruebaAlmacenes (Empresa, Codigo, Nombre) VALUES (1, :C, :N)"));
            cmd.ParamByName(QStringLiteral("C")).SetValue(code);
            cmd.ParamByName(QStringLiteral("N")).SetValue(QString::fromLatin1(name));
            cmd.Execute();
        }
        // Holds the lifetime of the components, apart from the window, so TearDown can drop the
        // window first and the components while the connection is still open.
        owner = std::make_unique<QObject>();
        dc = CreateDataComponent<TdcPruebaControles>(owner.get(), conn.get());
        dc->SelectAll();
        source.SetDataSet(dc->DataSet());
        window = std::make_unique<TqzTSTCTL>(dc);
        window->resize(460, 520);
        // Messages are collected and answered with mrOk, so no dialog stops to wait for a user or
        // takes the typed keys. The previous presenter is kept for TearDown, because this one
        // captures the fixture and must not outlive it.
        presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return mrOk;
        });
    }
    // Undoes SetUp from the outside in: window, then components, then the pointers to the
    // connection, then the connection itself. Closing the connection earlier would leave
    // components and the main connection pointing at a destroyed object.
    void TearDown() override
    {
        SetMessagePresenter(presenter);
        window.reset();
        owner.reset();
        TdcPruebaControles::listConnection = nullptr;
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }

    // Uses a fresh component instead of dc, so the values come from a new select and not from the
    // buffer the controls have just written to. The component hangs from a local owner and goes
    // with it on return.
    Stored ReadBack(int code)
    {
        QObject o;
        auto* other = CreateDataComponent<TdcPruebaControles>(&o, conn.get());
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one. A missing record is reported and the reads below
        // still run.
        EXPECT_TRUE(other->SelectByPK(Variant(code)));
        Stored s;
        s.nombre = other->FieldByName(QStringLiteral("Nombre"))->AsString();
        s.cantidad = other->FieldByName(QStringLiteral("Cantidad"))->AsInteger();
        s.importe = other->FieldByName(QStringLiteral("Importe"))->AsCurrency();
        s.fecha = other->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
        s.momento = other->FieldByName(QStringLiteral("Momento"))->AsDateTime();
        s.activo = other->FieldByName(QStringLiteral("Activo"))->AsInteger();
        s.notas = other->FieldByName(QStringLiteral("Notas"))->AsString();
        s.almacen = other->FieldByName(QStringLiteral("Almacen"))->AsInteger();
        s.tipo = other->FieldByName(QStringLiteral("Tipo"))->AsInteger();
        return s;
    }

    TkxSession saved;
    // Declared before conn: members are destroyed in reverse order, so the connection goes before
    // the database it uses.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QObject> owner;
    TkxDataComponent* dc = nullptr;
    TDataSource source;
    std::unique_ptr<TqzTSTCTL> window;
    QStringList messages;
    TkxMessagePresenter presenter;
};

} // namespace

TEST_F(DataControlsDb, EveryKindOfFieldThroughDataEdits)
{
    auto* layout = new QVBoxLayout(window->ClientArea());
    QHash<QString, TkxDBEdit*> edits;
    // The order matters: {Enter} moves to the next edit, and the keys typed below follow this same
    // sequence.
    for (const char* f : {"Codigo", "Nombre", "Cantidad", "Importe", "Fecha", "Momento", "Activo", "Notas", "Almacen",
                          "Tipo"}) {
        auto* e = new TkxDBEdit(window->ClientArea());
        const QString name = QString::fromLatin1(f);
        e->setObjectName(QStringLiteral("edt") + name);
        // With several lines allowed, {Ctrl+Enter} breaks the line while a plain {Enter} still
        // leaves the edit.
        if (name == u"Notas") {
            e->SetMultiLine(true);
            e->setMinimumHeight(50);
        }
        e->SetDataSource(&source);
        e->SetDataField(name);
        layout->addWidget(e);
        edits.insert(name, e);
    }
    ASSERT_TRUE(ShowActive(window.get()));
    dc->Append();
    edits["Codigo"]->setFocus();
    // Lets the focus change be delivered, so the first key reaches Codigo.
    QCoreApplication::processEvents();
    const QDate today = QDate::currentDate();
    // One entry per edit, in the order they were created. The point groups thousands and the comma
    // marks decimals, H gives today, and dates are day first, so 03-02-2024 is 3 February. Activo
    // and Almacen are opened with {F2} and take two {Enter}: one ends the entry, the other moves
    // on. One {Enter} too many or too few shifts all later values to the wrong field.
    Keys(QStringLiteral("1{Enter}"
                        "Tornillo{Enter}"
                        "12{Enter}"
                        "1.234,5{Enter}"
                        "H{Enter}"
                        "03-02-2024 10:30{Enter}"
                        "{F2}S{Enter}{Enter}"
                        "Uno{Ctrl+Enter}Dos{Enter}"
                        "{F2}2{Enter}{Enter}"
                        "{Alt+Down}{Down}{Down}{Enter}"));
    // Looked at before posting, so a value refused while typing shows up with the text of its
    // message.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    dc->Post(); // the focused edit's text goes in first
    EXPECT_EQ(dc->GetState(), TDataSetState::Browse);

    const Stored s = ReadBack(1);
    EXPECT_EQ(s.nombre, "Tornillo");
    EXPECT_EQ(s.cantidad, 12);
    // Money counts in ten-thousandths: 1234.5 x 10000 = 12345000.
    EXPECT_EQ(s.importe, Money::FromUnits(12345000));
    EXPECT_EQ(s.fecha, today);
    EXPECT_EQ(s.momento, QDateTime(QDate(2024, 2, 3), QTime(10, 30)));
    EXPECT_EQ(s.activo, 1);
    // The line break is stored as carriage return plus line feed, whatever the platform.
    EXPECT_EQ(s.notas, "Uno\r\nDos");
    EXPECT_EQ(s.almacen, 2);
    EXPECT_EQ(s.tipo, 1);

    // The window's record keys: PgDn with no next record keeps the record.
    edits["Nombre"]->setFocus();
    QCoreApplication::processEvents();
    Keys(QStringLiteral("{PgDn}"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Nombre"))->AsString(), "Tornillo");
}

namespace {

// The record as a property list: rows named after the fields, in groups.
TkxDataSheet* BuildSheet(QWidget* parent, TDataSource* source)
{
    auto* sheet = new TkxDataSheet(parent);
    // The order of the calls below is the order in which {Down} walks the rows, and groups count
    // as rows too. Both sheet tests type by that order. An empty caption is given just to the
    // fields that have a display label in DefineFields.
    sheet->BeginUpdate();
    TkxDataSheetNode* general = sheet->Add(QStringLiteral("General"), QStringLiteral("General"), ntGroup);
    sheet->AddChild(general, QString(), ntInteger, QStringLiteral("Codigo"));
    sheet->AddChild(general, QString(), ntString, QStringLiteral("Nombre"));
    sheet->AddChild(general, QStringLiteral("Cantidad"), ntInteger, QStringLiteral("Cantidad"));
    sheet->AddChild(general, QString(), ntCurrency, QStringLiteral("Importe"));
    TkxDataSheetNode* fechas = sheet->AddChild(general, QStringLiteral("Fechas"), ntGroup, QStringLiteral("Fechas"));
    sheet->AddChild(fechas, QStringLiteral("Fecha"), ntDate, QStringLiteral("Fecha"));
    sheet->AddChild(fechas, QString(), ntString, QStringLiteral("Momento"));
    TkxDataSheetNode* otros = sheet->Add(QStringLiteral("Otros datos"), QStringLiteral("Otros"), ntGroup);
    sheet->AddChild(otros, QStringLiteral("Activo"), ntBoolean, QStringLiteral("Activo"));
    sheet->AddChild(otros, QString(), ntString, QStringLiteral("Notas"));
    sheet->AddChild(otros, QString(), ntInteger, QStringLiteral("Almacen"));
    sheet->AddChild(otros, QString(), ntInteger, QStringLiteral("Tipo"));
    // No column is called Propio, so this row keeps its value in the sheet itself and nothing of
    // it reaches the table.
    sheet->AddChild(otros, QStringLiteral("Comentario propio"), ntString, QStringLiteral("Propio"));
    sheet->EndUpdate();
    // Adds up to 125: all the bits from 1 to 64 except 2.
    sheet->SetDisplayOptions(1 | 4 | 8 | 16 | 32 | 64);
    sheet->SetCaptionWidth(150);
    sheet->SetDataSource(source);
    // The groups must be open, or {Down} would pass over the rows inside them and the typed values
    // would land elsewhere.
    sheet->FullExpand();
    return sheet;
}

} // namespace

TEST_F(DataControlsDb, EveryKindOfFieldThroughADataSheet)
{
    auto* layout = new QVBoxLayout(window->ClientArea());
    TkxDataSheet* sheet = BuildSheet(window->ClientArea(), &source);
    layout->addWidget(sheet);
    ASSERT_TRUE(ShowActive(window.get()));
    dc->Append();
    sheet->Select(sheet->NodeByName(QStringLiteral("Codigo")));
    sheet->setFocus();
    QCoreApplication::processEvents();
    const QDate today = QDate::currentDate();
    // Each {Down} accepts the text and goes one row down; a lone {Down} steps over a group
    // heading. After 99,95 the selection is on Fechas, the next {Down} reaches Fecha, and 15 is
    // typed there. The last text has no {Down} after it, so it is still pending when Post is
    // called.
    Keys(QStringLiteral("2{Down}"
                        "Arandela{Down}"
                        "7{Down}"
                        "99,95{Down}"
                        "{Down}"          // the group of dates
                        "15{Down}"        // a day alone: this month
                        "04-05-2024 08:15{Down}"
                        "{Down}"          // the group of other data
                        "s{Down}"
                        "Nota de prueba{Down}"
                        "{F2}3{Enter}{Down}"
                        "{F2}{Down}{Down}{Down}{Enter}{Down}"
                        "sin campo"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    dc->Post(); // the sheet's pending text goes in first
    EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
    // Read from the node, since ReadBack sees only table fields.
    EXPECT_EQ(sheet->NodeByName(QStringLiteral("Propio"))->GetValue(), Variant(QStringLiteral("sin campo")));

    const Stored s = ReadBack(2);
    EXPECT_EQ(s.nombre, "Arandela");
    EXPECT_EQ(s.cantidad, 7);
    // 99.95 x 10000 = 999500.
    EXPECT_EQ(s.importe, Money::FromUnits(999500));
    EXPECT_EQ(s.fecha, QDate(today.year(), today.month(), 15));
    EXPECT_EQ(s.momento, QDateTime(QDate(2024, 5, 4), QTime(8, 15)));
    EXPECT_EQ(s.activo, 1);
    EXPECT_EQ(s.notas, "Nota de prueba");
    EXPECT_EQ(s.almacen, 3);
    EXPECT_EQ(s.tipo, 2);
}

// The data sheet with its tree and the warehouse list dropped down, grabbed
// to a picture (the list is a window of its own: it is painted in at its place).
TEST_F(DataControlsDb, DataSheetScreenshot)
{
    window->SetTitle(QStringLiteral("Ficha en hoja de datos"));
    auto* layout = new QVBoxLayout(window->ClientArea());
    layout->addWidget(new QLabel(QStringLiteral("Artículo en hoja de datos"), window->ClientArea()));
    TkxDataSheet* sheet = BuildSheet(window->ClientArea(), &source);
    layout->addWidget(sheet);
    ASSERT_TRUE(ShowActive(window.get()));
    dc->Append();
    sheet->Select(sheet->NodeByName(QStringLiteral("Codigo")));
    sheet->setFocus();
    QCoreApplication::processEvents();
    // Momento and Notas are stepped over and stay empty. From 0,35 the keys pass Fechas, put H in
    // Fecha, pass Momento and Otros, put s in Activo, pass Notas and stop on Almacen.
    Keys(QStringLiteral("3{Down}Tuerca M8{Down}40{Down}0,35{Down}{Down}H{Down}{Down}{Down}s{Down}{Down}"));
    TkxDataSheetNode* almacen = sheet->NodeByName(QStringLiteral("Almacen"));
    // Stops here if the rows and the key count no longer agree; otherwise {F2} would open the
    // editor of another row.
    ASSERT_EQ(sheet->CurrentNode(), almacen);
    Keys(QStringLiteral("{F2}"));
    TkxLookUpListPopup* popup = sheet->Editor()->LookupPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    // Rows count from 0, so the second warehouse is highlighted. It is only marked for the
    // picture, not chosen.
    popup->View()->setCurrentCell(1, 0);
    QCoreApplication::processEvents();

    EXPECT_TRUE(sheet->SheetFocused()); // the list is the editor's own
    const QPixmap form = QPixmap::fromImage(KxCheckedShot(window.get()));
    const QPixmap list = QPixmap::fromImage(KxCheckedShot(popup));
    ASSERT_FALSE(form.isNull());
    ASSERT_FALSE(list.isNull());
    // One picture holding the window and the list where the list shows.
    const QRect listRect(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->size());
    // The list may stick out of the window on any side. With a window 520 high and a list ending
    // at 560, the picture is 560 high; a list starting at x = -10 makes the union start at -10
    // too.
    const QRect all = QRect(QPoint(0, 0), window->size()).united(listRect);
    QPixmap shot(all.size());
    shot.fill(QColor(0x80, 0x80, 0x80));
    {
        // The braces end the painter before the pixmap is saved, as it must not be painted on any
        // longer by then.
        QPainter p(&shot);
        // Moves window coordinates into the picture: if the union starts at x = -10, the window is
        // drawn at x = 10 and the list at 0.
        p.drawPixmap(-all.topLeft(), form);
        p.drawPixmap(listRect.topLeft() - all.topLeft(), list);
    }
    const QString file = KxTestFilePath(QStringLiteral("kxDSheet_screenshot.png"));
    ASSERT_TRUE(shot.save(file, "PNG"));
    // Loaded again from disk, to prove that the file is a readable picture of the full size.
    const QImage image(file);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), all.size());
    EXPECT_TRUE(all.contains(listRect));
    // Closes the list without choosing. The appended record is never posted, so this test leaves
    // no row in the table.
    Keys(QStringLiteral("{Esc}"));
    EXPECT_FALSE(popup->isVisible());
}
