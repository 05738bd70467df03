// The printed technical and commercial sheets on both backends, from the
// print window to a PDF read back with poppler's tools: each text group as
// one paragraph with its lines joined by a plain ", " and each line in the
// style of its EstiloTexto (pdffonts shows the faces), the texts translated
// with their trailing punctuation kept, the lot and the catalogue norms;
// the copies (2 print two pages with the data loaded once, 0 and 101 one);
// the pictures read only by a design that binds one; the print started for
// one sheet in the view its FormatoImpresion names; the designs shipped in
// data/designs/PR051IT.xml. A printed page is saved as a picture.
//
// No dialog is left to a person: the PDF file name, the opening of the
// file and the e-mail step are the test's, and the modal print window of
// ImprimirFichaTecnica is driven from a timer (a watchdog closes it).
#include "productsWindowsFixture.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductosFichaTecnica.h"
#include "products/ui/qzPR051IT.h"
#include "support/kxTestCertificate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace products;

namespace {

// The page-report hooks a run to PDF needs without a person, restored after.
class PdfHooks {
public:
    explicit PdfHooks(const QString& pdf) : m_saved(QueryPageReportHooks())
    {
        QueryPageReportHooks().AskPDFFileName = [pdf](QString& file) {
            file = pdf;
            return true;
        };
        QueryPageReportHooks().OpenFile = [](const QString&) {};
        QueryPageReportHooks().RunEmailDialog = [](TkxPDFOptionsEmailReport&) {};
    }
    ~PdfHooks() { QueryPageReportHooks() = m_saved; }

private:
    TkxQueryPageReportHooks m_saved;
};

class ImpresionFicha : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        savedOptions = CompanyOptions();
        CompanyOptions().CarpetaVinculos = dir.filePath(QStringLiteral("vinculos"));
        QDir().mkpath(CompanyOptions().CarpetaVinculos);
        Producto(QStringLiteral("P1"), QStringLiteral("Pan de molde"));
        Ficha(QStringLiteral("P1"), 1);
        // Descriptions: one line. Ingredients: bold, then plain. Claims:
        // italic with a colon, then bold italic with a full stop (both
        // translated into English). Process: underlined.
        Texto(0, 1, "Pan blanco de molde", 0);
        Texto(1, 1, "Harina de trigo", 1);
        Texto(1, 2, "Sal", 0);
        Texto(3, 1, "Sin aceite de palma:", 3);
        Texto(3, 2, "Rico en hierro.", 5);
        Texto(2, 1, "Horneado lento", 2);
        Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaCaracteres (Empresa, CodProducto, Revision, GrupoCaracter, "
                            "ClaveCaracter, Valor, Detalles, EstiloTexto, Posicion) VALUES "
                            "(1, 'P1', 1, 0, 'Color', 'Dorado', 'Uniforme', 1, 1), "
                            "(1, 'P1', 1, 1, 'pH', '5,5', NULL, 0, 1), "
                            "(1, 'P1', 1, 7, 'Gluten', 'Contiene', NULL, 3, 1)"));
        // Base 100, serving 200 (a new sheet's): 5 with an intake of 50
        // gives 10 a serving, 10 % and 20 %.
        Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaAnalisisNutricional (Empresa, CodProducto, Revision, Clave, Valor, "
                            "ValorIRAdultos, Posicion) VALUES (1, 'P1', 1, 'Proteinas', 5, 50, 10)"));
        Exec(QStringLiteral("INSERT INTO FichaTecnicaNormas (Grupo, Clave, Texto, Posicion) VALUES "
                            "(0, 'ETQ1', 'Conservar en lugar fresco y seco', 1)"));
        Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaNormas (Empresa, CodProducto, Revision, GrupoNormas, ClaveNorma, "
                            "Posicion) VALUES (1, 'P1', 1, 0, 'ETQ1', 1)"));
        Traduccion(QStringLiteral("Sin aceite de palma"), QStringLiteral("Palm oil free"));
        Traduccion(QStringLiteral("Rico en hierro"), QStringLiteral("High in iron"));
    }
    void TearDown() override
    {
        ProductsWindowsTest::TearDown();
        CompanyOptions() = savedOptions;
    }
    void Ficha(const QString& producto, int revision, const QString& formato = QString())
    {
        std::unique_ptr<TdcProductosFichaTecnica> dc(CreateDataComponent<TdcProductosFichaTecnica>(nullptr, conn.get()));
        dc->SelectAll();
        dc->Append();
        dc->FieldByName(QStringLiteral("CodProducto"))->SetAsString(producto);
        dc->FieldByName(QStringLiteral("Revision"))->SetAsInteger(revision);
        dc->FieldByName(QStringLiteral("FechaRevision"))->SetAsDateTime(QDateTime(QDate(2026, 1, 10), QTime(0, 0)));
        if (!formato.isEmpty()) dc->FieldByName(QStringLiteral("FormatoImpresion"))->SetAsString(formato);
        dc->Post();
    }
    void Texto(int grupo, int posicion, const char* texto, int estilo, int revision = 1)
    {
        Exec(QStringLiteral("INSERT INTO ProductosFichaTecnicaTextos (Empresa, CodProducto, Revision, Grupo, Posicion, Texto, "
                            "EstiloTexto) VALUES (1, 'P1', %1, %2, %3, '%4', %5)")
                 .arg(revision)
                 .arg(grupo)
                 .arg(posicion)
                 .arg(QString::fromUtf8(texto))
                 .arg(estilo));
    }
    void Traduccion(const QString& base, const QString& ingles)
    {
        Exec(QStringLiteral("INSERT INTO Textos (TextoBase) VALUES ('%1')").arg(base));
        Exec(QStringLiteral("INSERT INTO TextosIdiomas (MasterId, Idioma, Texto) SELECT Id, 'EN', '%1' FROM Textos "
                            "WHERE TextoBase = '%2'")
                 .arg(ingles, base));
    }
    // The print window made as the sheet window makes it (by class).
    TqzPR051IT* Ventana(bool comercial)
    {
        auto* w = comercial ? new qzPR051IT::TqzPR051IC(main.get()) : new TqzPR051IT(main.get());
        w->SetClassName(comercial ? QStringLiteral("TqzPR051IC") : QStringLiteral("TqzPR051IT"));
        w->AfterConstruction();
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // The report's options as a user types them in the window's sheet.
    static void Opciones(TqzPR051IT* w, const QString& idioma, const QString& lote, const Variant& copias)
    {
        w->report->LanguageOption()->SetValue(Variant(idioma));
        w->report->Options.FindByName(QStringLiteral("Lote"))->SetValue(Variant(lote));
        w->report->Options.FindByName(QStringLiteral("Copias"))->SetValue(copias);
        w->RebuildSheet();
    }
    // Runs the window to a PDF; the file (absent when nothing was made).
    QString Pdf(TqzPR051IT* w, const QString& name)
    {
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        QFile::remove(pdf);
        PdfHooks hooks(pdf);
        w->report->EmailMode = 0;
        w->StartRun(2);
        QApplication::processEvents();
        return pdf;
    }
    static QString Tool(const QString& program, const QStringList& arguments)
    {
        const TkxToolRun run = KxRunTool(program, arguments);
        EXPECT_EQ(run.Code, 0) << program.toStdString();
        return run.Output;
    }
    static int Paginas(const QString& pdf)
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Tool(QStringLiteral("pdfinfo"), {pdf}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The font names pdffonts lists, without their subset prefixes.
    static QStringList Fuentes(const QString& pdf)
    {
        QStringList faces;
        for (const QString& line : Tool(QStringLiteral("pdffonts"), {pdf}).split(u'\n').mid(2)) {
            QString name = line.section(u' ', 0, 0);
            if (name.contains(u'+')) name = name.section(u'+', 1);
            if (!name.isEmpty() && !faces.contains(name)) faces << name;
        }
        faces.sort();
        return faces;
    }
    // The text of the PDF with its lines as pdftotext lays them out.
    static QString TextoPdf(const QString& pdf) { return Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }
    // A JPEG picture at the sheet's folder.
    static void Imagen(const QString& producto, int revision, const QString& fileName, const QColor& color)
    {
        const QString path = LinkedFilePath(CarpetaFichaTecnica(producto, revision), fileName);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(path, "JPG"));
    }

    TkxCompanyOptions savedOptions;
    QTemporaryDir dir;
};

TEST_F(ImpresionFicha, TheTechnicalSheetPrintsParagraphsStylesTranslationsLotAndNorms)
{
    TqzPR051IT* w = Ventana(false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Imprimir Ficha Técnica"));
    Opciones(w, QStringLiteral("EN"), QStringLiteral("L-2026-07"), Variant(1));
    const QString pdf = Pdf(w, QStringLiteral("tecnica"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
    const QString text = TextoPdf(pdf);
    // One paragraph a group, the lines joined by ", ".
    EXPECT_TRUE(text.contains(QStringLiteral("Harina de trigo, Sal"))) << text.toStdString();
    // Translated, each keeping its trailing punctuation.
    EXPECT_TRUE(text.contains(QStringLiteral("Palm oil free:, High in iron."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Sin aceite"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pan blanco de molde"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Horneado lento"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("L-2026-07"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Conservar en lugar fresco y seco"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Dorado"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pan de molde"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Proteinas\\s+5\\s+10\\s+10\\s+20\\n"))))
        << text.toStdString();
    for (const char* titulo : {"Caracteres Organolépticos", "Caracteres Físico-Químicos", "Análisis Nutricional", "Alérgenos",
                               "Instrucciones de Etiquetado"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(titulo))) << titulo;
    // Bold, italic and bold italic asked by the lines' styles (paragraph
    // runs and the characteristic values), in the free paragraph font.
    const QStringList faces = Fuentes(pdf);
    for (const char* face : {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSans-Oblique", "DejaVuSans-BoldOblique"})
        EXPECT_TRUE(faces.contains(QString::fromLatin1(face))) << face << " in " << faces.join(u',').toStdString();
    EXPECT_EQ(w->report->CargasDatos, 1);

    // The first page as a picture, under the build folder.
    const QString base = dir.filePath(QStringLiteral("pagina"));
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                                      QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, base});
    const QImage page(base + QStringLiteral("-1.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page.save(KxTestFilePath(QStringLiteral("qzPR051IT_ficha_tecnica.png")), "PNG"));
}

TEST_F(ImpresionFicha, ALinesStyleGivesTheFaceItsValuesPrintIn)
{
    // No paragraphs: only the allergen line's style decides the slanted faces.
    Exec(QStringLiteral("DELETE FROM ProductosFichaTecnicaTextos"));
    const struct {
        int estilo;
        bool negritaCursiva, cursiva;
    } cases[] = {{5, true, false}, {3, false, true}, {7, true, false}, {0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.estilo);
        Exec(QStringLiteral("UPDATE ProductosFichaTecnicaCaracteres SET EstiloTexto = %1 WHERE ClaveCaracter = 'Gluten'").arg(c.estilo));
        TqzPR051IT* w = Ventana(true);
        Opciones(w, QString(), QString(), Variant(1));
        const QString pdf = Pdf(w, QStringLiteral("estilo"));
        ASSERT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
        const QStringList faces = Fuentes(pdf);
        EXPECT_EQ(faces.contains(QStringLiteral("DejaVuSans-BoldOblique")), c.negritaCursiva) << faces.join(u',').toStdString();
        EXPECT_EQ(faces.contains(QStringLiteral("DejaVuSans-Oblique")), c.cursiva) << faces.join(u',').toStdString();
        FreeModule(w);
        FlushDeletes();
    }
}

TEST_F(ImpresionFicha, TheLotIsAskedAnewWheneverAViewIsLoaded)
{
    TqzPR051IT* w = Ventana(false);
    Opciones(w, QString(), QStringLiteral("L-77"), Variant(3));
    w->SaveUserState();
    w->LoadView();
    EXPECT_TRUE(w->report->Options.FindByName(QStringLiteral("Lote"))->GetAsString().isEmpty());
    EXPECT_EQ(w->report->Options.FindByName(QStringLiteral("Copias"))->GetValue().ToInt(), 3);
}

TEST_F(ImpresionFicha, CopiesPrintTwoWithTheDataLoadedOnceAndOutsideOneToAHundredOne)
{
    const struct {
        int copias, paginas;
    } cases[] = {{2, 2}, {0, 1}, {101, 1}, {100, 100}};
    // Both prints: the commercial sheet is short enough for two on a page,
    // so each copy must start its own.
    for (const auto& c : cases) {
        for (const bool comercial : {false, true}) {
            SCOPED_TRACE(c.copias);
            SCOPED_TRACE(comercial);
            TqzPR051IT* w = Ventana(comercial);
            ASSERT_NE(w, nullptr);
            Opciones(w, QString(), QStringLiteral("L1"), Variant(c.copias));
            const QString pdf = Pdf(w, QStringLiteral("copias"));
            ASSERT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
            EXPECT_EQ(Paginas(pdf), c.paginas);
            // The sheet on each of them.
            EXPECT_EQ(TextoPdf(pdf).count(QStringLiteral("Pan de molde")), c.paginas);
            EXPECT_EQ(w->report->CargasDatos, 1);
            FreeModule(w);
            FlushDeletes();
        }
    }
}

TEST_F(ImpresionFicha, OnlyADesignBindingAPictureReadsThePictures)
{
    Imagen(QStringLiteral("P1"), 1, QStringLiteral("Logo.jpg"), Qt::darkGreen);
    // The commercial design binds no picture: none is read, none printed.
    TqzPR051IT* comercial = Ventana(true);
    ASSERT_NE(comercial, nullptr);
    EXPECT_EQ(comercial->Title(), QStringLiteral("Imprimir Ficha Comercial"));
    Opciones(comercial, QString(), QString(), Variant(1));
    const QString pdfComercial = Pdf(comercial, QStringLiteral("comercial"));
    ASSERT_TRUE(QFileInfo::exists(pdfComercial)) << asked.join(u'|').toStdString();
    EXPECT_TRUE(TextoPdf(pdfComercial).contains(QStringLiteral("FICHA COMERCIAL")));
    EXPECT_TRUE(TextoPdf(pdfComercial).contains(QStringLiteral("Harina de trigo, Sal")));
    EXPECT_EQ(comercial->report->LecturasImagenes, 0);
    EXPECT_EQ(Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfComercial}).split(u'\n', Qt::SkipEmptyParts).size(), 2);

    // The technical design binds the logo: read once, printed.
    TqzPR051IT* tecnica = Ventana(false);
    Opciones(tecnica, QString(), QString(), Variant(2));
    const QString pdfTecnica = Pdf(tecnica, QStringLiteral("tecnica"));
    ASSERT_TRUE(QFileInfo::exists(pdfTecnica)) << asked.join(u'|').toStdString();
    EXPECT_EQ(tecnica->report->LecturasImagenes, 1);
    // pdfimages -list: two heading lines, then one line per image drawn.
    EXPECT_EQ(Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfTecnica}).split(u'\n', Qt::SkipEmptyParts).size(), 4);
}

} // namespace

namespace {

// Drives the modal print window ImprimirFichaTecnica shows: once it is up,
// `drive` runs on it and the window is closed; a watchdog closes it if the
// test never gets there.
void ImprimirDesdeFicha(TkxMainForm* main, const QString& producto, int revision, bool comercial,
                        const std::function<void(TqzPR051IT*)>& drive)
{
    bool driven = false;
    const auto ventana = [main] {
        const QList<TqzPR051IT*> all = main->findChildren<TqzPR051IT*>();
        return all.isEmpty() ? nullptr : all.last();
    };
    QTimer::singleShot(0, main, [&] {
        TqzPR051IT* w = ventana();
        if (w && w->InModalLoop()) {
            driven = true;
            drive(w);
        }
        if (w) w->SetModalResult(mrOk);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, main, [&] {
        if (TqzPR051IT* w = ventana()) w->SetModalResult(mrCancel);
    });
    watchdog.start(60000);
    ImprimirFichaTecnica(main, producto, revision, comercial);
    EXPECT_TRUE(driven);
    EXPECT_TRUE(main->findChildren<TqzPR051IT*>().isEmpty());
}

TEST_F(ImpresionFicha, ASheetPrintsItselfInTheViewItsFormatNames)
{
    // Revision 2 (format "Estandard") beside revision 1 (format "Otro"),
    // and the view "Otro" stored for the technical print.
    Ficha(QStringLiteral("P1"), 2, QStringLiteral("Estandard"));
    Texto(0, 1, "Segunda revision", 0, 2);
    Exec(QStringLiteral("UPDATE ProductosFichaTecnica SET FormatoImpresion = 'Otro' WHERE Revision = 1"));
    {
        // Beside the standard view, the one a user would get otherwise.
        TqzPR051IT* w = Ventana(false);
        w->SaveViewUnder(QStringLiteral("Estandard"));
        w->report->Layout.replace(QStringLiteral("'FICHA TÉCNICA'"), QStringLiteral("'FORMATO OTRO'"));
        w->SaveViewUnder(QStringLiteral("Otro"));
        FreeModule(w);
        FlushDeletes();
    }
    const QString pdf = dir.filePath(QStringLiteral("desde_ficha.pdf"));
    QString vista, titulo, clase;
    ImprimirDesdeFicha(main.get(), QStringLiteral("P1"), 1, false, [&](TqzPR051IT* w) {
        vista = w->ActiveView();
        titulo = w->Title();
        clase = w->ClassName();
        Opciones(w, QString(), QStringLiteral("L9"), Variant(1));
        PdfHooks hooks(pdf);
        w->report->EmailMode = 0;
        w->StartRun(2);
    });
    EXPECT_EQ(vista, QStringLiteral("Otro"));
    EXPECT_EQ(clase + u'|' + titulo, QStringLiteral("TqzPR051IT|Imprimir Ficha Técnica"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
    // That one sheet, in that view.
    const QString text = TextoPdf(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("FORMATO OTRO"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pan blanco de molde"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Segunda revision"))) << text.toStdString();
    EXPECT_EQ(Paginas(pdf), 1);

    // The commercial print of revision 2 keeps views of its own: the
    // technical view "Otro" is not among them.
    const QString comercial = dir.filePath(QStringLiteral("comercial_desde_ficha.pdf"));
    ImprimirDesdeFicha(main.get(), QStringLiteral("P1"), 2, true, [&](TqzPR051IT* w) {
        clase = w->ClassName();
        titulo = w->Title();
        EXPECT_FALSE(w->ViewNames().contains(QStringLiteral("Otro")));
        Opciones(w, QString(), QString(), Variant(1));
        PdfHooks hooks(comercial);
        w->report->EmailMode = 0;
        w->StartRun(2);
    });
    EXPECT_EQ(clase + u'|' + titulo, QStringLiteral("TqzPR051IC|Imprimir Ficha Comercial"));
    ASSERT_TRUE(QFileInfo::exists(comercial)) << asked.join(u'|').toStdString();
    const QString textComercial = TextoPdf(comercial);
    EXPECT_TRUE(textComercial.contains(QStringLiteral("FICHA COMERCIAL"))) << textComercial.toStdString();
    EXPECT_TRUE(textComercial.contains(QStringLiteral("Segunda revision"))) << textComercial.toStdString();
    EXPECT_FALSE(textComercial.contains(QStringLiteral("Pan blanco de molde"))) << textComercial.toStdString();
}

} // namespace

#include "framework/reports/ui/kxModulLinesReport.h"
#include "products/ui/qzPR052.h"

namespace {

class ListadoFichas : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        Producto(QStringLiteral("P1"), QStringLiteral("Pan"));
        Producto(QStringLiteral("P2"), QStringLiteral("Sin ficha"));
        Producto(QStringLiteral("P3"), QStringLiteral("Galleta"));
        Producto(QStringLiteral("PR"), QStringLiteral("Reservado"), QString(), QStringLiteral("0"), 1);
        // P1: revision 1 in force, revision 2 historic (the latest);
        // P3: one sheet in Edición; PR restricted. Company 2 holds a later
        // revision of P1 that company 1 never shows.
        Ficha(1, QStringLiteral("P1"), 1, 3, QDate(2026, 1, 10), QStringLiteral("Primera"));
        Ficha(1, QStringLiteral("P1"), 2, 4, QDate(2026, 3, 2), QStringLiteral("Segunda"));
        Ficha(1, QStringLiteral("P3"), 1, 0, QDate(2026, 2, 5), QStringLiteral("Borrador"));
        Ficha(1, QStringLiteral("PR"), 1, 3, QDate(2026, 2, 6), QStringLiteral("Oculta"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable) VALUES "
                            "(2, 'P1', 'Pan dos', 'General', 'Mercaderias')"));
        Ficha(2, QStringLiteral("P1"), 7, 3, QDate(2026, 4, 1), QStringLiteral("Otra empresa"));
    }
    void Ficha(int empresa, const QString& producto, int revision, int estado, const QDate& fecha, const QString& comentario)
    {
        Exec(QStringLiteral("INSERT INTO ProductosFichaTecnica (Empresa, CodProducto, Revision, FechaRevision, Estado, Comentario, "
                            "FechaCreado, FechaModificado, Operador) VALUES (%1, '%2', %3, '%4', %5, '%6', '%4', '%4', 1)")
                 .arg(empresa)
                 .arg(producto)
                 .arg(revision)
                 .arg(fecha.toString(Qt::ISODate))
                 .arg(estado)
                 .arg(comentario));
    }
    // The report's text lines (blanks squeezed), empty ones left out.
    QStringList Lineas(TkxQueryLineReport& report)
    {
        const QString path = dir.filePath(QStringLiteral("listado.txt"));
        QFile::remove(path);
        report.Output = TkxLineReportOutput::lroTextFile;
        report.ExportFileName = path;
        report.Execute();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList out;
        const QString all = QString::fromUtf8(f.readAll());
        for (const QString& line : all.split(u'\n'))
            if (QRegularExpression(QStringLiteral("^P[0-9R]\\t")).match(line).hasMatch()) out << line.simplified();
        if (out.isEmpty()) ADD_FAILURE() << all.toStdString();
        if (!all.contains(QStringLiteral("Código Producto\tDescripción\tNº Revisión\tFecha Revisión\tComentario Revisión\t")))
            ADD_FAILURE() << all.toStdString();
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(ListadoFichas, EachProductShowsItsLatestRevisionWhateverItsState)
{
    auto* w = Open<TqzPR052>(QStringLiteral("TqzPR052"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Listado Fichas Técnicas"));
    qzPR052::TqrListadoFichasTecnicas* r = w->report;
    TkxSession& s = Session();
    const bool before = s.UserRestrictedAreaAccess;
    s.UserRestrictedAreaAccess = true;
    // Only products with a sheet (the default): the historic revision 2 of
    // P1, the draft of P3, the restricted product for a user with the right.
    EXPECT_EQ(Lineas(*r), (QStringList{"P1 Pan 2 02-03-2026 Segunda", "P3 Galleta 1 05-02-2026 Borrador",
                                       "PR Reservado 1 06-02-2026 Oculta"}));
    // Every product, those without a sheet with empty sheet columns.
    r->Options.FindByName(QStringLiteral("SoloConFicha"))->SetValue(false);
    EXPECT_EQ(Lineas(*r), (QStringList{"P1 Pan 2 02-03-2026 Segunda", "P2 Sin ficha", "P3 Galleta 1 05-02-2026 Borrador",
                                       "PR Reservado 1 06-02-2026 Oculta"}));
    // A user without the right to restricted records does not see PR.
    s.UserRestrictedAreaAccess = false;
    const QStringList sinDerecho = Lineas(*r);
    s.UserRestrictedAreaAccess = before;
    EXPECT_EQ(sinDerecho, (QStringList{"P1 Pan 2 02-03-2026 Segunda", "P2 Sin ficha", "P3 Galleta 1 05-02-2026 Borrador"}));
}

TEST_F(ListadoFichas, ARowOpensTheProductsSheetRevisions)
{
    auto* w = Open<TqzPR052>(QStringLiteral("TqzPR052"));
    ASSERT_NE(w, nullptr);
    QString abierta, producto;
    QTimer::singleShot(0, main.get(), [&] {
        for (TkxModuleForm* f : main->findChildren<TkxModuleForm*>())
            if (f->ClassName() == QStringLiteral("TqzPR050") && f->InModalLoop()) {
                abierta = f->ClassName();
                producto = f->Link().InputValue.ToString();
                f->SetModalResult(mrOk);
            }
    });
    w->report->DrillDown(QStringLiteral("P3"));
    EXPECT_EQ(abierta + u'|' + producto, QStringLiteral("TqzPR050|P3"));
}

} // namespace

namespace {

QString Leer(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(f.readAll());
}

// The print designs as the program builds them: for each print window its
// report's design stored as the view "Estandard" (the sheets' default
// FormatoImpresion), exported one window after the other and written as
// one design file.
QString DisenosDelPrograma(TkxMainForm* main, TkxConnection* conn, const QString& folder)
{
    QStringList modulos;
    for (const bool comercial : {false, true}) {
        auto* w = comercial ? new qzPR051IT::TqzPR051IC(main) : new TqzPR051IT(main);
        const QString clase = comercial ? QStringLiteral("TqzPR051IC") : QStringLiteral("TqzPR051IT");
        w->SetClassName(clase);
        w->AfterConstruction();
        w->SaveViewUnder(QStringLiteral("Estandard"));
        const QString titulo = w->Title();
        FreeModule(w);
        const QString file = QDir(folder).filePath(clase + QStringLiteral(".xml"));
        TkxModulesXML().ExportModule(file, kPageReportViewType, conn, titulo, QStringLiteral("Estandard"), clase);
        QStringList lines = Leer(file).split(QStringLiteral("\r\n"));
        const qsizetype open = lines.indexOf(QStringLiteral("<VavazModules Version=\"1.0\">"));
        const qsizetype close = lines.indexOf(QStringLiteral("</VavazModules>"));
        EXPECT_TRUE(open >= 0 && close > open) << Leer(file).toStdString();
        if (open >= 0 && close > open) modulos << lines.mid(open + 1, close - open - 1);
    }
    return QStringList({QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?>"), QStringLiteral("<VavazModules Version=\"1.0\">")})
               .join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\n") + modulos.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n</VavazModules>\r\n");
}

TEST_F(ImpresionFicha, TheShippedDesignsAreTheProgramsAndImportAsTheStandardViews)
{
    const QString shipped = QStringLiteral(KX_DATA_FOLDER "/designs/PR051IT.xml");
    const QString made = DisenosDelPrograma(main.get(), conn.get(), dir.path());
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QDir().mkpath(QFileInfo(shipped).absolutePath());
        QFile f(shipped);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(made.toLatin1());
    }
    EXPECT_EQ(Leer(shipped), made) << "data/designs/PR051IT.xml is not the program's: run this test with KX_WRITE_DESIGNS=1";

    // A database without designs takes them from the file: the view
    // "Estandard" of each print, which the print of a sheet then uses.
    Exec(QStringLiteral("DELETE FROM _Modules"));
    for (const char* clase : {"TqzPR051IT", "TqzPR051IC"})
        EXPECT_TRUE(TkxModulesXML().ImportModule(shipped, kPageReportViewType, conn.get(), QString(), QString::fromLatin1(clase)))
            << clase;
    TkxDCFormStore store(conn.get());
    TkxDCFormStore::Design tecnica, comercial;
    ASSERT_TRUE(store.ReadDesign(QStringLiteral("TqzPR051IT"), QStringLiteral("Estandard"), kPageReportViewType, tecnica));
    ASSERT_TRUE(store.ReadDesign(QStringLiteral("TqzPR051IC"), QStringLiteral("Estandard"), kPageReportViewType, comercial));
    EXPECT_TRUE(tecnica.Object.contains(QStringLiteral("dcFT_Imagenes")));
    EXPECT_FALSE(comercial.Object.contains(QStringLiteral("dcFT_Imagenes")));
    const QString pdf = dir.filePath(QStringLiteral("importada.pdf"));
    QString vista;
    ImprimirDesdeFicha(main.get(), QStringLiteral("P1"), 1, true, [&](TqzPR051IT* w) {
        vista = w->ActiveView();
        Opciones(w, QString(), QString(), Variant(1));
        PdfHooks hooks(pdf);
        w->report->EmailMode = 0;
        w->StartRun(2);
    });
    EXPECT_EQ(vista, QStringLiteral("Estandard"));
    EXPECT_TRUE(TextoPdf(pdf).contains(QStringLiteral("FICHA COMERCIAL")));
}

} // namespace
