// The import windows of suppliers on both backends, offscreen: their rows
// kept per user; "&Estrucura" without a file to import says so and, with
// one, ends in the wizard's class-not-found message; the start button
// imports and tells the count.
#include "purchases/ui/qzPV070.h"
#include "purchases/ui/qzPV072.h"

#include "framework/data/kxExceptions.h"
#include "framework/windows/kxDSheet.h"
#include "purchasesWindowsFixture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace purchases;

namespace {

class SupplierImports : public PurchasesWindows {
protected:
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 1, 'Uno')"));
    }
    QString Write(const char* name, const QByteArray& text)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(SupplierImports, TheStructureMenuNeedsAFileAndTheImportTellsItsCount)
{
    const QString fichero = Write("cuentas.txt", "1\tA\tES9121000418450200051332\r\n1\tB\tES9121000418450200051332\r\n");
    const QString estructura =
        Write("cuentas.edd", "[Structure]\r\nOrigin=0\r\n[Fields]\r\n0=Proveedor,0\r\n1=Codigo,0\r\n2=NumeroCuenta,0\r\n");
    auto* w = Open<TqzPV072>(QStringLiteral("TqzPV072"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Importar Dir. Pago Proveedores"));
    asked.clear();
    w->Estructura(false);
    EXPECT_EQ(asked, QStringList{"Primero debe indicar que fichero se debe Importar"});
    w->Fichero()->SetValue(Variant(fichero));
    w->EstructuraRow()->SetValue(Variant(estructura));
    try {
        w->Estructura(true);
        ADD_FAILURE() << "the wizard opened";
    } catch (const EkxBase& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TfrmImportDlg"))) << e.Message().toStdString();
    }
    asked.clear();
    w->Execute();
    EXPECT_EQ(asked, QStringList{"2 Registros Importados."});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Proveedor, Codigo FROM ProveedoresCtaPago ORDER BY Codigo")), (QStringList{"1|A", "1|B"}));
    w->close();
    QApplication::processEvents();

    // The rows come back for the user.
    auto* again = Open<TqzPV072>(QStringLiteral("TqzPV072"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Fichero()->GetValue().ToString(), fichero);
    EXPECT_EQ(again->EstructuraRow()->GetValue().ToString(), estructura);
}

} // namespace
