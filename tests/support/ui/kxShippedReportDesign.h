// The round trip of a page report's standard design that the program ships
// as a data file: made by the report, exported as the program exports it,
// compared with the shipped file (rewritten when KX_WRITE_DESIGNS is set)
// and imported back as a new database imports it; and what a label
// window prints, read back from a PDF.
#pragma once

#include "framework/data/kxDCForms.h"
#include "framework/data/kxModulesXML.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "support/kxTestCertificate.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// Writes `report`'s design as window `ventana`'s "Estandard", exports it
// into `dir` under `archivo` with the window's `titulo`, expects it to be
// data/designs/`archivo`, then imports the shipped file into an empty
// _Modules; `importado` is the design read back.
inline void KxShippedReportDesign(TkxConnection& conn, TkxQueryPageReport& report, const QString& ventana,
                                  const QString& titulo, const QString& archivo, const QTemporaryDir& dir,
                                  TkxDCFormStore::Design& importado)
{
    const auto leer = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    TkxQueryPageReportStore store;
    store.Bind(&report, false);
    TkxDCFormStore disenos(&conn);
    ASSERT_TRUE(disenos.WriteDesign(ventana, QStringLiteral("Estandard"), store.DesignText(), kPageReportViewType));
    const QString exportado = dir.filePath(archivo);
    TkxModulesXML().ExportModule(exportado, kPageReportViewType, &conn, titulo, QStringLiteral("Estandard"), ventana);
    const QString made = leer(exportado);
    const QString shipped = QStringLiteral(KX_SOURCE_FOLDER "/data/designs/") + archivo;
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(shipped);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(made.toLatin1());
    }
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(leer(shipped), made) << "data/designs/" << archivo.toStdString()
                                   << " is not the program's: run this test with KX_WRITE_DESIGNS=1";
    conn.ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));
    ASSERT_TRUE(TkxModulesXML().ImportModule(shipped, kPageReportViewType, &conn, QString(), ventana));
    ASSERT_TRUE(disenos.ReadDesign(ventana, QStringLiteral("Estandard"), kPageReportViewType, importado));
}

// The design with the printed field `campo` of data set `datos` moved to
// field `otroCampo` of data set `otrosDatos`.
inline QString KxDisenoConOtroCampo(QString diseno, const QString& datos, const QString& campo, const QString& otrosDatos,
                                    const QString& otroCampo)
{
    diseno.replace(QStringLiteral("DataSet = ") + datos, QStringLiteral("DataSet = ") + otrosDatos);
    diseno.replace(QStringLiteral("DataSetName = ''%1''").arg(datos), QStringLiteral("DataSetName = ''%1''").arg(otrosDatos));
    diseno.replace(QStringLiteral("DataField = ''%1''").arg(campo), QStringLiteral("DataField = ''%1''").arg(otroCampo));
    return diseno;
}

// The pages `imprimir` prints (the window's print button, say) written into
// `pdf` instead of a printer; the text pdftotext reads from it. `asked`
// (the message boxes of the run) tells why when nothing was printed.
inline QString KxTextoImpreso(const QString& pdf, const std::function<void()>& imprimir, const QStringList& asked)
{
    QFile::remove(pdf);
    QueryPageReportHooks().PrintPages = [&](const TkxPreparedPages& pages, const QString&) { ExportPagesToPDF(pdf, &pages); };
    imprimir();
    QApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
    return KxRunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Output;
}

// The page report of window `w` printed in `copias` copies ("Copias") into
// `pdf` instead of a printer, without the print dialog; the text
// pdftotext reads from it, in its layout (empty when nothing was printed).
inline QString KxTextoImpresoEnCopias(TkxModulePageBase* w, TkxQueryPageReport* report, int copias, const QString& pdf)
{
    QFile::remove(pdf);
    report->Options.FindByName(QStringLiteral("Copias"))->SetValue(Variant(copias));
    QueryPageReportHooks().PrintPages = [pdf](const TkxPreparedPages& pages, const QString&) { ExportPagesToPDF(pdf, &pages); };
    w->AskPrinter = false;
    w->StartRun(0);
    QApplication::processEvents();
    if (!QFileInfo::exists(pdf)) return QString();
    return KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
}
