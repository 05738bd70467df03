// The yearly declaration of operations with third parties as a user meets
// it, through the menus, keys and clicks only, on a new database whose
// first company the program made: "Impuestos > Declaración > Declaración
// 347" opens with no year (nothing computed) and the minimum 3.000,00;
// the year typed, the grid shows the customers and the supplier above the
// minimum, with the totals by key; the contact typed (its blanks kept),
// "Acciones > Generar Archivo" writes the file to the name typed in the
// save dialog (read back at its positions); "Declarados > Generar
// Cartas.." asks the key and the folder in "Carta 347" and writes one PDF
// letter per customer of key B (read back with pdftotext, a page drawn
// with pdftoppm). A row deleted by hand changes the totals and closing
// then asks "¿Desea Salir?". A double click on a sales row opens the
// issued invoices' listing filtered on the row for the whole year. The windows' pictures are checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxExecut.h"
#include "framework/windows/kxUMFData.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestQuestions.h"
#include "support/ui/kxTestShots.h"
#include "tax/ui/qzZEV563.h"
#include "tax/ui/qzZEV569.h"
#include "framework/data/kxClass.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J347(const QStringList& list) { return list.join(u'|').toStdString(); }

class Form347Menu : public KxDatedMenuWalk {
protected:
    Form347Menu() : KxDatedMenuWalk(QDateTime(QDate(2027, 2, 10), QTime(10, 0))) {}

    // Two customers above the minimum (one of them with cash), one below
    // it and a supplier, all of 2026.
    void Datos()
    {
        EjercicioNatural(2026);
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NombreComercial, Estatus, NIF, Pais, CPostal, Poblacion, "
                            "DirFiscal1, EMail1) VALUES "
                            "(%1, '43000001', 'FERRETERIA LOPEZ SL', 'El Martillo', 0, '10000001S', 'ES', '46001', 'VALENCIA', "
                            "'CALLE MAYOR 1', 'compras@martillo.es'), "
                            "(%1, '43000002', 'CONSTRUCCIONES RIO SA', NULL, 0, '10000002Q', 'ES', '28001', 'MADRID', "
                            "'AVENIDA DEL RIO 9', NULL), "
                            "(%1, '43000003', 'PEQUENO CLIENTE', NULL, 0, '10000003V', 'ES', '46002', 'VALENCIA', NULL, NULL), "
                            "(%1, '40000001', 'MADERAS NORTE SL', NULL, 0, '10000004H', 'ES', '48001', 'BILBAO', NULL, NULL)")
                 .arg(e));
        struct TFactura {
            int Libro, Numero;
            QDate Fecha;
            const char *Cuenta, *Nombre, *Base, *Cuota, *Metalico;
        };
        const TFactura facturas[] = {
            {1, 1, QDate(2026, 2, 10), "43000001", "FERRETERIA LOPEZ SL", "5000", "1050", "7000"},
            {1, 2, QDate(2026, 8, 10), "43000001", "FERRETERIA LOPEZ SL", "1000", "210", "NULL"},
            {1, 3, QDate(2026, 5, 10), "43000002", "CONSTRUCCIONES RIO SA", "3000", "630", "NULL"},
            {1, 4, QDate(2026, 5, 10), "43000003", "PEQUENO CLIENTE", "1000", "210", "NULL"},
            {0, 1, QDate(2026, 11, 10), "40000001", "MADERAS NORTE SL", "4000", "840", "NULL"},
        };
        for (const TFactura& f : facturas) {
            Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Cuenta, "
                                "Nombre, TipoNIF, ImporteMetalico) VALUES (%1, 2026, %2, %3, %4, %4, 0, '%5', '%6', 1, %7)")
                     .arg(e)
                     .arg(f.Libro)
                     .arg(f.Numero)
                     .arg(Fecha(f.Fecha), QLatin1String(f.Cuenta), QLatin1String(f.Nombre), QLatin1String(f.Metalico)));
            Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA) "
                                "VALUES (%1, 2026, %2, %3, 1, %4, 21, %5)")
                     .arg(e)
                     .arg(f.Libro)
                     .arg(f.Numero)
                     .arg(QLatin1String(f.Base), QLatin1String(f.Cuota)));
        }
    }
    // The name typed in the file dialog that shows, then Enter.
    void NombreEnDialogo(const QString& fichero, bool* visto)
    {
        KxWhenShown<QFileDialog>(form.get(), [fichero, visto](QFileDialog* d) {
            auto* nombre = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nombre, nullptr);
            Clic(nombre);
            Tecla(Qt::Key_A, Qt::ControlModifier);
            Teclear(fichero);
            Tecla(Qt::Key_Return);
            *visto = true;
        });
    }
    static TkxBaseDBGrid* Declarados(QWidget* w)
    {
        auto* ventana = dynamic_cast<TkxMFData*>(w);
        auto* lista = ventana ? dynamic_cast<TkxModuleFormGrid*>(ventana->FindDockedModule(QStringLiteral("TqzZEV569L"))) : nullptr;
        return lista ? Rejilla(lista) : nullptr;
    }
};

TEST_F(Form347Menu, AYearIsDeclaredWrittenAndItsCustomersGetTheirLetters)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J347(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    QWidget* w = Menu(form.get(), QStringLiteral("Impuestos"), QString::fromUtf8("Declaración"), QString::fromUtf8("Declaración 347"));
    ASSERT_NE(w, nullptr) << J347(messages);
    QPointer<QWidget> abierta(w);
    TkxBaseDBGrid* rejilla = nullptr;
    Esperar([&] { return abierta && (rejilla = Declarados(w)) && rejilla->model(); });
    ASSERT_NE(rejilla, nullptr) << J347(messages);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Declaración 347"));
    // A user who never used it: no year, nothing computed, 3.000,00.
    EXPECT_EQ(rejilla->model()->rowCount(), 0);
    EXPECT_EQ(Muestra(w, QStringLiteral("Money1")), QStringLiteral("3.000,00"));

    Escribir(w, QStringLiteral("Entero1"), QStringLiteral("2026"));
    Esperar([&] { return rejilla->model()->rowCount() == 3; });
    const QStringList columnas = {QStringLiteral("NIF"), QStringLiteral("Nombre"), QStringLiteral("Clave"), QStringLiteral("Importe Total"),
                                  QStringLiteral("Importe T1"), QStringLiteral("Importe T3"), QStringLiteral("Importe T4"),
                                  QString::fromUtf8("Importe Metálico"), QStringLiteral("Provincia")};
    EXPECT_EQ(KxFilasRejilla(rejilla, columnas),
              (QStringList{"10000004H|MADERAS NORTE SL|A|4.840,00|||4.840,00|0,00|48",
                           "10000001S|FERRETERIA LOPEZ SL|B|7.260,00|6.050,00|1.210,00||7.000,00|46",
                           "10000002Q|CONSTRUCCIONES RIO SA|B|3.630,00||||0,00|28"}))
        << J347(messages);
    EXPECT_EQ(Muestra(w, QStringLiteral("Entero5")), QStringLiteral("1"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Money6")), QStringLiteral("10.890,00"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Entero6")), QStringLiteral("2"));
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ZEV569_declaracion_347.png")),
                      {QStringLiteral("FERRETERIA LOPEZ SL"), QStringLiteral("10.890,00")});

    // The declarant's contact, its blanks kept; the file to the name typed.
    Escribir(w, QStringLiteral("Texto1"), QStringLiteral("B12345674"));
    Escribir(w, QStringLiteral("Texto3"), QString::fromUtf8("Ana Gómez Ruiz"));
    Escribir(w, QStringLiteral("Texto4"), QStringLiteral("961234567"));
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("declaracion.347"));
    bool guardado = false;
    NombreEnDialogo(fichero, &guardado);
    messages.clear();
    MenuVentana(w, QStringLiteral("Generar Archivo"));
    Esperar([&] { return guardado && !messages.isEmpty(); });
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.constLast().startsWith(QStringLiteral("Fichero Generado Correctamente."))) << J347(messages);
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << J347(messages);
    const QList<QByteArray> lineas = f.readAll().split('\n');
    ASSERT_EQ(lineas.size(), 5); // four records and the empty rest after the last CR LF
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lineas[i].size(), 501) << i;
    const QByteArray declarante = lineas[0];
    EXPECT_EQ(declarante.mid(0, 8), QByteArray("13472026"));
    EXPECT_EQ(declarante.mid(58, 9), QByteArray("961234567"));
    EXPECT_EQ(declarante.mid(67, 40), QByteArray("ANA GOMEZ RUIZ").leftJustified(40, ' '));
    EXPECT_EQ(declarante.mid(135, 9), QByteArray("000000003"));
    EXPECT_EQ(declarante.mid(144, 16), QByteArray(" 000000001573000"));
    const QByteArray lopez = lineas[2];
    EXPECT_EQ(lopez.mid(17, 9), QByteArray("10000001S"));
    EXPECT_EQ(lopez.mid(81, 1), QByteArray("B"));
    EXPECT_EQ(lopez.mid(100, 15), QByteArray("000000000700000"));
    EXPECT_EQ(lopez.mid(131, 4), QByteArray("2026"));

    // The letters of key B to a folder of the walk's, the second item of
    // "Clave" proposed.
    const QString cartas = carpeta.filePath(QStringLiteral("cartas"));
    QUrl mostrada;
    DesktopOpenHook() = [&](const QUrl& url) {
        mostrada = url;
        return true;
    };
    bool pedidas = false;
    KxWhenShown<tax::TqzZEV569C>(form.get(), [&](tax::TqzZEV569C* c) {
        Esperar([c] { return Delante(c); });
        EXPECT_EQ(c->windowTitle(), QStringLiteral("Carta 347"));
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* clave = FilaTitulada(c, QStringLiteral("Clave"), &hoja);
        ASSERT_NE(clave, nullptr);
        EXPECT_EQ(clave->GetValue().ToInt(), 1);
        TkxDataSheetNode* destino = FilaTitulada(c, QStringLiteral("Carpeta Destino Cartas"));
        ASSERT_NE(destino, nullptr);
        EscribirFila(hoja, destino, cartas);
        KxSaveCheckedShot(c, KxTestFilePath(QStringLiteral("ZEV569C_carta_347.png")), {QStringLiteral("B - Ventas")});
        Clic(Boton(c, QStringLiteral("Aceptar")));
        pedidas = true;
    });
    MenuVentana(w, QStringLiteral("Generar Cartas.."));
    Esperar([&] { return pedidas && !mostrada.isEmpty(); }, 20000);
    DesktopOpenHook() = nullptr;
    EXPECT_EQ(mostrada, QUrl::fromLocalFile(QDir(cartas).absolutePath())) << J347(messages);
    const QStringList pdfs = QDir(cartas).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pdfs, (QStringList{QStringLiteral("Carta347_10000001S.pdf"), QStringLiteral("Carta347_10000002Q.pdf")})) << J347(messages);
    QString texto = KxRunTool(QStringLiteral("pdftotext"), {QDir(cartas).filePath(pdfs[0]), QStringLiteral("-")}).Output;
    texto.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const char* visto : {"El Martillo FERRETERIA LOPEZ SL", "CALLE MAYOR 1", "46001 VALENCIA", "10000001S", "7.260,00", "6.050,00",
                              "1.210,00", "7.000,00", "compras@martillo.es"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(visto))) << visto << ": " << texto.toStdString();
    QString segunda = KxRunTool(QStringLiteral("pdftotext"), {QDir(cartas).filePath(pdfs[1]), QStringLiteral("-")}).Output;
    segunda.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    EXPECT_TRUE(segunda.contains(QStringLiteral("CONSTRUCCIONES RIO SA"))) << segunda.toStdString();
    EXPECT_TRUE(segunda.contains(QStringLiteral("3.630,00"))) << segunda.toStdString();
    EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                     QStringLiteral("-singlefile"), QDir(cartas).filePath(pdfs[0]),
                                                     KxTestFilePath(QStringLiteral("ZEV569_carta_347_pagina"))})
                  .Code,
              0);

    // A double click on a sales row opens the issued invoices' listing on
    // the whole year and the row's accounts and identifiers; closed with Esc.
    ActivarVentana(form.get(), w);
    QStringList filtros;
    KxWhenShown<tax::TqzZEV567D>(form.get(), [&](tax::TqzZEV567D* listado) {
        Esperar([listado] { return Delante(listado); });
        for (int i = 0; i < listado->GetFieldFilters().Count(); ++i) {
            const TkxFieldFilter* f = listado->GetFieldFilters()[i];
            filtros << f->TableName + u'.' + f->FieldName + u'=' + f->Expression;
        }
        QTest::keyClick(listado, Qt::Key_Escape);
    });
    ASSERT_GE(DobleClicFila(rejilla, QStringLiteral("NIF"), QStringLiteral("10000001S")), 0);
    Esperar([&] { return !filtros.isEmpty(); });
    EXPECT_EQ(filtros, (QStringList{"ZEVFacturasCab.FechaEmision=01-01-2026..31-12-2026", "ZEVFacturasCab.NIF=",
                                    "ZEVCuentas.NIF=10000001S", "ZEVFacturasCab.Cuenta=43000001"}))
        << J347(messages);

    // A row deleted by hand: the totals follow and closing asks.
    ActivarVentana(form.get(), w);
    ASSERT_GE(ClicFila(rejilla, QStringLiteral("NIF"), QStringLiteral("10000002Q")), 0);
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {mrYes};
        Tecla(Qt::Key_Delete, Qt::ControlModifier);
        Esperar([&] { return rejilla->model()->rowCount() == 2; });
    }
    EXPECT_EQ(rejilla->model()->rowCount(), 2);
    EXPECT_EQ(Muestra(w, QStringLiteral("Entero6")), QStringLiteral("1"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Money6")), QStringLiteral("7.260,00"));
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {mrNo};
        ActivarVentana(form.get(), w);
        Tecla(Qt::Key_Escape);
        Esperar([&] { return !preguntas.Asked.isEmpty(); });
        ASSERT_FALSE(preguntas.Asked.isEmpty());
        EXPECT_EQ(preguntas.Asked.constLast().Message, QString::fromUtf8("¿Desea Salir?"));
    }
    EXPECT_TRUE(abierta && abierta->isVisible());
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {mrYes};
        CerrarVentana(form.get(), w);
    }
}

} // namespace
