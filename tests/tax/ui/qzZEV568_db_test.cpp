// The designs the declarations' checking windows and the settlement's
// prints ship as data files (data/designs/ZEV568.xml, ZEV564.xml,
// ZEV568L.xml and ZEV568R.xml, written with KX_WRITE_DESIGNS=1): each file
// is the program's own design as its export writes it, and a database that
// imports it holds that design; a window opened on the imported design
// docks its grids. On both backends.
#include "framework/data/kxDCForms.h"
#include "framework/data/kxModulesXML.h"
#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxUMFData.h"
#include "support/kxTestEmpresa.h"
#include "support/ui/kxShippedReportDesign.h"
#include "tax/ui/qzZEV568L.h"
#include "tax/ui/qzZEV568R.h"
#include "tax/ui/taxUiWindows.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The export, the import and the store's reads all take this one number, so they address the same
// stored design; a different value in one of them would compare designs of two different types.
constexpr int kFormType = 1;

class DisenosLiquidacion : public TkxTaxWindowsTest {
protected:
    void SetUp() override
    {
        TkxTaxWindowsTest::SetUp();
        // The totals read through a connection of their own.
        savedSettings = DBSettings();
        // The copy above has to come first: taken after this call, it would hold the test
        // database's settings, and TearDown would put those back.
        KxPointSettingsAtTestDatabase(db);
    }
    void TearDown() override
    {
        // The settings outlive the fixture, so without this line the next test would start with
        // this one's connection.
        DBSettings() = savedSettings;
        TkxTaxWindowsTest::TearDown();
    }
    // A file that can't be opened reads as empty, just like an empty one, so a missing shipped
    // file shows up as a failed comparison and not as a crash.
    static QByteArray Leer(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TkxConnectionSettings savedSettings;
    // Exports are written here first and compared with the source folder's files; the folder goes
    // with the fixture, so no test finds another's exports.
    QTemporaryDir dir;
};

TEST_F(DisenosLiquidacion, TheShippedWindowDesignsAreTheProgramsAndDockTheirGrids)
{
    struct TCaso {
        const char* clase;
        const char* fichero;
        const char* titulo;
        QStringList docked;
    };
    // The titles have accents and are decoded as UTF-8 when passed to the export; class and file
    // names are plain ASCII, for which Latin-1 is enough.
    const QList<TCaso> casos = {
        {"TqzZEV568", "ZEV568.xml", "Cuadre y Liquidación IVA", {"TqzZEV568SF", "TqzZEV568RF", "TqzZEV568SC", "TqzZEV568RC"}},
        {"TqzZEV564", "ZEV564.xml", "Cuadre y Resumen IRPF", {"TqzZEV564F", "TqzZEV564C"}},
    };
    TkxDCFormStore store(conn.get());
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.clase);
        const QString clase = QString::fromLatin1(c.clase);
        // The window stores its design when the database has none.
        auto* w = Open<TkxMFData>(clase);
        ASSERT_NE(w, nullptr) << asked.join(u'|').toStdString();
        TkxDCFormStore::Design propio;
        // This design, read before the table is emptied below, is the reference for the imported
        // one. On the second round _Modules holds just the first window's import, so TqzZEV564
        // still finds none and stores its own.
        ASSERT_TRUE(store.ReadDesign(clase, QStringLiteral("Form"), kFormType, propio));
        // Looks for the docked module by its text in the design, for example Module =
        // 'TqzZEV564F', so a design stored without a grid fails here, ahead of the export.
        for (const QString& d : c.docked) EXPECT_TRUE(propio.Object.contains(QStringLiteral("Module = '%1'").arg(d))) << d.toStdString();
        w->close();
        FlushDeletes();
        const QString escrito = dir.filePath(QString::fromLatin1(c.fichero));
        TkxModulesXML().ExportModule(escrito, kFormType, conn.get(), QString::fromUtf8(c.titulo), QStringLiteral("Form"), clase);
        const QByteArray hecho = Leer(escrito);
        // Must stop the test: an empty export would equal a missing shipped file, and with
        // KX_WRITE_DESIGNS set it would overwrite the shipped design with nothing.
        ASSERT_FALSE(hecho.isEmpty());
        const QString enviado = QStringLiteral(KX_SOURCE_FOLDER "/data/designs/") + QString::fromLatin1(c.fichero);
        // Being set is enough, whatever the value, even 0. The file in the source tree is
        // replaced, and since f is closed at the end of this block, the comparison below reads the
        // complete new file and passes.
        if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
            QFile f(enviado);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(hecho);
        }
        EXPECT_EQ(Leer(enviado), hecho) << "data/designs/" << c.fichero << " is not the program's: run this test with KX_WRITE_DESIGNS=1";
        // A database that imports the file holds the same design, and the
        // window opened on it docks its grids.
        conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));
        // Imports the shipped file, not the export in the temporary folder. The table was emptied
        // first, because otherwise the read below could return the design the window had stored
        // itself.
        ASSERT_TRUE(TkxModulesXML().ImportModule(enviado, kFormType, conn.get(), QStringLiteral("Form"), clase));
        TkxDCFormStore::Design importado;
        ASSERT_TRUE(store.ReadDesign(clase, QStringLiteral("Form"), kFormType, importado));
        // XML parsing turns CR LF into LF, so carriage returns and outer blanks are left out of
        // the comparison. remove() edits in place, hence the copies.
        EXPECT_EQ(QString(importado.Object).remove(u'\r').trimmed(), QString(propio.Object).remove(u'\r').trimmed());
        w = Open<TkxMFData>(clase);
        ASSERT_NE(w, nullptr);
        QStringList grids;
        // Walks the expected names in their order, so the result equals c.docked only if every one
        // is docked as a grid. If TqzZEV564C were absent or of another type, the cast would give
        // null and the list would be just TqzZEV564F.
        for (const QString& d : c.docked)
            if (dynamic_cast<TkxModuleFormGrid*>(w->FindDockedModule(d))) grids << d;
        EXPECT_EQ(grids, c.docked);
        w->close();
        FlushDeletes();
    }
}

TEST_F(DisenosLiquidacion, TheShippedPrintDesignsAreTheReportsAndNameTheirDataSets)
{
    struct TCaso {
        const char* ventana;
        const char* fichero;
        const char* titulo;
        QStringList datos;
    };
    const QList<TCaso> casos = {
        {"TqzZEV568L", "ZEV568L.xml", "Liquidación IVA", {"DataSet = dcEmpresa", "DataSet = LIQUIDACION_IVA"}},
        {"TqzZEV568R", "ZEV568R.xml", "Imprimir Resumen IVA",
         {"DataSet = dcEmpresa", "DataSet = CalculoIVASoportado", "DataSet = CalculoIVARepercutido", "DataField = ''Periodo''"}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.ventana);
        std::unique_ptr<TkxQueryPageReport> informe;
        // Any name other than TqzZEV568L gets the summary report, so a third case in the table
        // needs a branch of its own here.
        if (QLatin1String(c.ventana) == QLatin1String("TqzZEV568L"))
            informe = std::make_unique<tax::qzZEV568L::TqrLiquidacionIVA>(nullptr, conn.get());
        else
            informe = std::make_unique<tax::qzZEV568R::TqrResumenIVA>(nullptr, conn.get());
        TkxDCFormStore::Design estandard;
        KxShippedReportDesign(*conn, *informe, QString::fromLatin1(c.ventana), QString::fromUtf8(c.titulo),
                              QString::fromLatin1(c.fichero), dir, estandard);
        // A failed ASSERT inside the helper returns from the helper alone; without this check the
        // loop would go on to examine a design that was never filled in.
        if (HasFatalFailure()) return;
        // The texts are searched literally, so the doubled quotes around Periodo have to appear in
        // the design as written in the table.
        for (const QString& d : c.datos) EXPECT_TRUE(estandard.Object.contains(d)) << d.toStdString();
    }
}

// The 303's folder, bank and monthly-refund mark, and the 340's contact
// and folder, are shared by every user: what one user leaves, another
// finds in the rows on opening.
TEST_F(DisenosLiquidacion, TheDeclarationWindowsRowsAreSharedByEveryUser)
{
    struct TCaso {
        const char* clase;
        QList<std::pair<const char*, const char*>> filas; // variable, value
        QList<std::pair<const char*, const char*>> vistas; // caption, value shown
    };
    // TqzZEV568M3 shows one row more than its string variables: the monthly refund mark is an
    // integer, written apart below as 1 and expected on screen as True.
    const QList<TCaso> casos = {
        {"TqzZEV568M3",
         {{"CarpetaDestino", "/srv/aeat/303"}, {"Banco", "B1"}},
         {{"Carpeta Destino Archivo", "/srv/aeat/303"}, {"Cód. Banco Domiciliación", "B1"}, {"Ins. Rég. Devolución Mensual", "True"}}},
        {"TqzZEV568M",
         {{"CarpetaDestino", "/srv/aeat/340"}, {"PersonaContacto", "RUIZ, ANA"}, {"TelefonoContacto", "944000000"}},
         {{"Carpeta Destino Archivo", "/srv/aeat/340"}, {"Persona Contacto (Apellidos, Nombre)", "RUIZ, ANA"},
          {"Teléfono Contacto", "944000000"}}},
    };
    KxAltaEmpresa(*conn, 1, QStringLiteral("EMPRESA UNO"), QStringLiteral("B95000001"));
    const int usuario = Session().CurrentUserNumber;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.clase);
        // The second half of each round moves to the next user number, so the first user is put
        // back before the next window opens.
        Session().CurrentUserNumber = usuario;
        auto* primero = Open<TkxModuleOptionsForm>(QString::fromLatin1(c.clase));
        ASSERT_NE(primero, nullptr) << asked.join(u'|').toStdString();
        for (const auto& [variable, valor] : c.filas) primero->WriteCommonString(QString::fromLatin1(variable), QString::fromUtf8(valor));
        if (QLatin1String(c.clase) == QLatin1String("TqzZEV568M3")) primero->WriteCommonInteger(QStringLiteral("DevolucionMensual"), 1);
        primero->close();
        FlushDeletes();
        // Another user of the company.
        Session().CurrentUserNumber = usuario + 1;
        auto* otro = Open<TkxModuleOptionsForm>(QString::fromLatin1(c.clase));
        ASSERT_NE(otro, nullptr) << asked.join(u'|').toStdString();
        for (const auto& [caption, valor] : c.vistas) {
            TkxDataSheetNode* fila = nullptr;
            // Stops at the first row whose trimmed caption matches. The rows come from
            // VisibleNode, so the value has to be in a row the sheet shows, and a null node is
            // skipped.
            for (int r = 0; r < otro->OptionSheet->RowCount() && !fila; ++r)
                if (TkxDataSheetNode* n = otro->OptionSheet->VisibleNode(r); n && n->GetCaption().trimmed() == QString::fromUtf8(caption))
                    fila = n;
            // The row is dereferenced next, so a caption that isn't found must end the test here.
            ASSERT_NE(fila, nullptr) << caption;
            EXPECT_EQ(fila->GetValue().ToString(), QString::fromUtf8(valor)) << caption;
        }
        otro->close();
        FlushDeletes();
    }
    Session().CurrentUserNumber = usuario;
}

} // namespace
