// The customers' labels and discount listings of "Ventas > Clientes" as a
// user meets them on a new database, reached with F12 and clicks: the
// labels ("Etiquetas", VE021) print one label per customer with its postal
// address; the quick label ("Etiqueta Rápida", VE021E) writes the label of
// the customer whose code is typed and prints it; the listings of special
// prices ("Listado Dtos. Producto", VE022) and of category discounts
// ("Listado Dtos. Categoria", VE023) show a line per row with the customer
// and the product or category. A user limited to his own sales agent's
// customers gets only those in the labels and both listings. Prospects
// never appear.
#include "app/dmUsuarios.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxModulPageLabels.h"
#include "framework/reports/ui/kxModulPrintFreeLabel.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "sales/ui/qzVE021.h"
#include "sales/ui/qzVE021E.h"
#include "sales/ui/qzVE022.h"
#include "sales/ui/qzVE023.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

using namespace app;
using namespace kxpaseo;

namespace {

class CustomerListingsWalk : public KxDatedMenuWalk {
protected:
    CustomerListingsWalk() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void SetUp() override
    {
        KxDatedMenuWalk::SetUp();
        previousPrint = QueryPageReportHooks().PrintPages;
        // The printer is a PDF file, whose text is read back.
        QueryPageReportHooks().PrintPages = [this](const TkxPreparedPages& pages, const QString&) {
            const QString pdf = dir.filePath(QStringLiteral("etiquetas%1.pdf").arg(++printed));
            ExportPagesToPDF(pdf, &pages);
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            p.waitForFinished(60000);
            printedText = QString::fromUtf8(p.readAllStandardOutput());
        };
    }
    void TearDown() override
    {
        QueryPageReportHooks().PrintPages = previousPrint;
        KxDatedMenuWalk::TearDown();
    }
    // "Ventas > Clientes > <caption>" reached with F12 and clicks.
    QWidget* Entry(const char* caption)
    {
        return Menu(form.get(), QStringLiteral("Ventas"), QStringLiteral("Clientes"), QString::fromUtf8(caption));
    }
    // Customers 1 Ana (agent V1), 2 Beto (V2), 3 Carla (v1, the agent's
    // code in another case) and the prospect -1 Pablo (V1), each with a
    // special price of product P1 and a discount of category CAT.
    void Datos()
    {
        const int e = Session().CurrentCompany;
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, Vendedor, DirFiscal1, CPostal, Poblacion) VALUES "
                            "(%1, 1, 'Ana Ruiz', 'V1', 'Calle Sol 1', '30001', 'Murcia'), "
                            "(%1, 2, 'Beto Gil', 'V2', 'Calle Luna 2', '03001', 'Alicante'), "
                            "(%1, 3, 'Carla Paz', 'v1', 'Calle Mar 3', '46001', 'Valencia'), "
                            "(%1, -1, 'Pablo Prospecto', 'V1', 'Calle Rio 4', '28001', 'Madrid')")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (%1, 'P1', 'Tornillo largo')").arg(e));
        Exec(QStringLiteral("INSERT INTO ProductosCategorias (Empresa, Codigo, Descripcion) VALUES (%1, 'CAT', 'Ferreteria fina')").arg(e));
        for (int cliente : {1, 2, 3, -1}) {
            Exec(QStringLiteral("INSERT INTO ClientesPrecios (Empresa, Cliente, Producto, Precio) VALUES (%1, %2, 'P1', 7)")
                     .arg(e)
                     .arg(cliente));
            Exec(QStringLiteral("INSERT INTO ClientesDtos (Empresa, Cliente, CategoriaProducto, Dto1) VALUES (%1, %2, 'CAT', 5)")
                     .arg(e)
                     .arg(cliente));
        }
    }
    // The logged user limited to the customers of his sales agent V1.
    void LimitarAlVendedor()
    {
        Exec(QStringLiteral("UPDATE Usuarios SET Vendedor = 'V1', Parametros = 'CRMClientes=1' WHERE ID = %1").arg(CurrentUserNumber()));
        TdcUsuarios2 user(nullptr, form->Connection());
        ASSERT_TRUE(user.SelectByPK(Variant(CurrentUserNumber())));
        LoadCurrentUser(&user);
        ASSERT_TRUE(Session().CRMOwnCustomersOnly);
    }
    // A listing run to the screen ("Visualizar"): the customers' names its
    // preview shows, one per line, each line's cells joined by "|"; the
    // preview and the listing left with Esc.
    QStringList Shown(QWidget* window)
    {
        auto* listing = dynamic_cast<TkxModuleLinesReport*>(window);
        if (!listing) return {QStringLiteral("not a listing")};
        Clic(Boton(listing, QStringLiteral("Visualizar")));
        auto* preview = dynamic_cast<TkxModuleLReportPreview*>(Activa(form.get()));
        if (!preview || !preview->Viewer()) return {QStringLiteral("no preview: ") + messages.join(u'|')};
        QStringList lines;
        QAbstractItemModel* m = preview->Viewer()->Model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString().trimmed();
            const QString line = cells.join(u'|');
            for (const char* name : {"Ana Ruiz", "Beto Gil", "Carla Paz", "Pablo Prospecto"})
                if (line.contains(QString::fromLatin1(name))) lines << line;
        }
        CerrarVentana(form.get(), preview);
        CerrarVentana(form.get(), listing);
        return lines;
    }
    // The names among the customers' that the text holds, in order.
    static QStringList Names(const QString& text)
    {
        QStringList names;
        for (const char* name : {"Ana Ruiz", "Beto Gil", "Carla Paz", "Pablo Prospecto"})
            if (text.contains(QString::fromLatin1(name))) names << QString::fromLatin1(name);
        return names;
    }
    // The labels window: its copies rows, then "Imprimir"; what it printed.
    QString Labels(int& rows)
    {
        auto* labels = dynamic_cast<sales::TqzVE021*>(Entry("Etiquetas"));
        if (!labels) return QStringLiteral("no labels window");
        TkxDataSheetNode* master = labels->OptionSheet->FindNode(TkxModulePageLabels::MasterNodeName);
        rows = master ? master->ChildCount() : -1;
        printedText.clear();
        Clic(Boton(labels, QStringLiteral("Imprimir")));
        QTest::qWait(50);
        return printedText;
    }

    std::function<void(const TkxPreparedPages&, const QString&)> previousPrint;
    QTemporaryDir dir;
    int printed = 0;
    QString printedText;
};

TEST_F(CustomerListingsWalk, LabelsPrintEachCustomersAddressAndTheAgentsOnlyHis)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    Datos();
    int rows = 0;
    const QString all = Labels(rows);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(Names(all), (QStringList{"Ana Ruiz", "Beto Gil", "Carla Paz"})) << all.toStdString();
    for (const char* line : {"Calle Sol 1", "30001 Murcia", "Calle Luna 2"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(line))) << line << "\n" << all.toStdString();

    LimitarAlVendedor();
    const QString his = Labels(rows);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(Names(his), (QStringList{"Ana Ruiz", "Carla Paz"})) << his.toStdString();
}

TEST_F(CustomerListingsWalk, TheQuickLabelOfATypedCustomerPrints)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    Datos();
    Exec(QStringLiteral("UPDATE Clientes SET Responsable = 'Luis', Telefono1 = '968000000' WHERE Codigo = 1"));
    auto* label = dynamic_cast<sales::TqzVE021E*>(Entry("Etiqueta Rápida"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Title(), QStringLiteral("Etiqueta rápida Cliente"));
    TkxDataSheet* sheet = nullptr;
    TkxDataSheetNode* codigo = FilaTitulada(label, QStringLiteral("Código"), &sheet);
    ASSERT_NE(codigo, nullptr);
    EscribirFila(sheet, codigo, QStringLiteral("1"));
    // The label's text: name, address, postcode and town, telephone, contact.
    EXPECT_EQ(label->MemoLabel->toPlainText(),
              QStringLiteral("Ana Ruiz\nCalle Sol 1\n30001 Murcia\n\nTel.: 968000000\n\nA.A.: Luis"));
    printedText.clear();
    Clic(Boton(label, QStringLiteral("Imprimir")));
    QTest::qWait(50);
    for (const char* line : {"Ana Ruiz", "Calle Sol 1", "30001 Murcia", "Tel.: 968000000", "A.A.: Luis"})
        EXPECT_TRUE(printedText.contains(QString::fromLatin1(line))) << line << "\n" << printedText.toStdString();
    EXPECT_EQ(Names(printedText), QStringList{QStringLiteral("Ana Ruiz")});
}

TEST_F(CustomerListingsWalk, TheDiscountListingsShowEachRowAndTheAgentsOnlyHis)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    Datos();
    const struct {
        const char* entry;
        const char* title;
        const char* what; // the product's or category's text on every line
    } listings[] = {
        {"Listado Dtos. Producto", "Listado Dtos. Clientes/Productos", "Tornillo largo"},
        {"Listado Dtos. Categoria", "Listado Dtos. Categorias Productos", "Ferreteria fina"},
    };
    for (const bool limited : {false, true}) {
        if (limited) LimitarAlVendedor();
        for (const auto& l : listings) {
            SCOPED_TRACE(std::string(l.entry) + (limited ? " (limited)" : ""));
            QWidget* w = Entry(l.entry);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(dynamic_cast<TkxModuleForm*>(w)->Title(), QString::fromLatin1(l.title));
            const QStringList lines = Shown(w);
            const QStringList expected = limited ? QStringList{"Ana Ruiz", "Carla Paz"}
                                                 : QStringList{"Ana Ruiz", "Beto Gil", "Carla Paz"};
            EXPECT_EQ(Names(lines.join(u'\n')), expected) << lines.join(u'\n').toStdString();
            EXPECT_EQ(lines.size(), expected.size()) << lines.join(u'\n').toStdString();
            for (const QString& line : lines) EXPECT_TRUE(line.contains(QString::fromLatin1(l.what))) << line.toStdString();
        }
    }
}

} // namespace
