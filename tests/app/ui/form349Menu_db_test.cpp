// Form 349 as a user meets it, through the menus, keys and clicks only, on
// a new database whose first company the program made: "Impuestos >
// Declaración > Declaración 349" refuses an empty period and one of two
// months, takes "Trimestre 1" typed in its row and, with "Seguir >",
// lists the quarter's intra-community operators (one French supplier of
// two accounts in one row, a French customer); "Acciones > Generar
// Archivo 349" opens "Generar Modelo 349" with the year, "1T" and the
// company's data, the save dialog proposes the identifier + "_20261T.349",
// and the file is written to the name typed there (read back at its
// positions). Cancelling the save dialog writes nothing. The windows'
// pictures are checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/windows/kxDSheet.h"
#include "support/kxTestQuestions.h"
#include "support/ui/kxTestShots.h"
#include "tax/ui/qzZEV570.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class Form349Menu : public KxDatedMenuWalk {
protected:
    Form349Menu() : KxDatedMenuWalk(QDateTime(QDate(2026, 4, 10), QTime(10, 0))) {}

    void Datos()
    {
        EjercicioNatural(2026);
        Exec(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion, CodigoFiscal) SELECT 'FR', 'Francia', 'FR' WHERE NOT EXISTS "
                            "(SELECT 1 FROM Paises WHERE Codigo = 'FR')"));
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus, NIF, Pais) VALUES "
                            "(%1, '40000009', 'FOURNISSEUR LYON SA', 0, 'FR11222333444', 'FR'), "
                            "(%1, '40000010', 'FOURNISSEUR LYON SA (2)', 0, 'FR11222333444', 'FR'), "
                            "(%1, '43000002', 'CLIENT PARIS SARL', 0, 'FR40303265045', 'FR')")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Cuenta, "
                            "Nombre, NIF, Pais, Documento, Naturaleza) VALUES "
                            "(%1, 2026, 0, 1, %2, %2, 2, '40000009', 'FOURNISSEUR LYON SA', 'FR11222333444', 'FR', 'L-1', 0), "
                            "(%1, 2026, 0, 2, %3, %3, 2, '40000010', 'FOURNISSEUR LYON SA', 'FR11222333444', 'FR', 'L-2', 0), "
                            "(%1, 2026, 1, 1, %3, %3, 4, '43000002', 'CLIENT PARIS SARL', 'FR40303265045', 'FR', 'P-1', 0), "
                            "(%1, 2026, 0, 3, %4, %4, 2, '40000009', 'FOURNISSEUR LYON SA', 'FR11222333444', 'FR', 'L-3', 0)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 1, 20)), Fecha(QDate(2026, 3, 2)), Fecha(QDate(2026, 4, 2))));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA) VALUES "
                            "(%1, 2026, 0, 1, 1, 1000, 21, 210), (%1, 2026, 0, 2, 1, 250.5, 21, 52.61), "
                            "(%1, 2026, 1, 1, 1, 800, 0, 0), (%1, 2026, 0, 3, 1, 99, 21, 20.79)")
                 .arg(e));
    }
    // The period typed in the options sheet's row and "Seguir >".
    static void Periodo(QWidget* w, const QString& texto)
    {
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* fila = FilaTitulada(w, QStringLiteral("Periodo"), &hoja);
        ASSERT_NE(fila, nullptr);
        EscribirFila(hoja, fila, texto);
        Tecla(Qt::Key_Tab);
    }
    // The save dialog answered with the name typed (empty: cancelled).
    void GuardarComo(const QString& ruta, QString* propuesto)
    {
        KxWhenShown<QFileDialog>(form.get(), [ruta, propuesto](QFileDialog* d) {
            Esperar([d] { return DelanteConTeclado(d); });
            auto* nombre = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nombre, nullptr);
            *propuesto = nombre->text();
            if (ruta.isEmpty()) {
                Tecla(Qt::Key_Escape);
                return;
            }
            Clic(nombre);
            Tecla(Qt::Key_A, Qt::ControlModifier);
            Teclear(ruta);
            Tecla(Qt::Key_Return);
        });
    }
};

TEST_F(Form349Menu, AQuarterIsListedAndItsFileWritten)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    QWidget* w = Menu(form.get(), QStringLiteral("Impuestos"), QString::fromUtf8("Declaración"), QString::fromUtf8("Declaración 349"));
    ASSERT_NE(w, nullptr) << J(messages);
    QPointer<QWidget> periodo(w);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Declaración 349"));

    // No period, then two months: refused.
    Clic(Boton(w, QStringLiteral("Seguir >")));
    Esperar([&] { return !messages.isEmpty(); });
    EXPECT_EQ(J(messages), "Debe Introducir un Periodo");
    messages.clear();
    Periodo(w, QStringLiteral("01-02-2026..31-03-2026"));
    Clic(Boton(w, QStringLiteral("Seguir >")));
    Esperar([&] { return !messages.isEmpty(); });
    EXPECT_EQ(J(messages), "El periodo debe ser un mes, un trimestre o el año");
    messages.clear();

    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("modelo349.349"));
    QStringList filas;
    QString propuesto;
    QString propuestoCancelado;
    QStringList valores;
    bool cerrada = false;
    TkxScriptedQuestions preguntas;
    KxWhenShown<tax::TqzZEV570L>(form.get(), [&](tax::TqzZEV570L* lista) {
        Esperar([lista] { return Delante(lista); });
        TkxBaseDBGrid* rejilla = Rejilla(lista);
        ASSERT_NE(rejilla, nullptr);
        Esperar([&] { return rejilla->model() && rejilla->model()->rowCount() > 0; });
        filas = KxFilasRejilla(rejilla, {QString::fromUtf8("País"), QStringLiteral("NIF"), QStringLiteral("Nombre"), QStringLiteral("Clave"),
                                         QStringLiteral("Base Imponible"), QStringLiteral("Cuentas")});
        KxSaveCheckedShot(lista, KxTestFilePath(QStringLiteral("ZEV570L_declaracion_349.png")),
                          {QStringLiteral("11222333444"), QStringLiteral("40303265045")});

        // The file options, their save dialog cancelled first: nothing
        // written, the window left open and closed with Cancelar.
        KxWhenShown<tax::TqzZEV570M>(form.get(), [&](tax::TqzZEV570M* m) {
            Esperar([m] { return Delante(m); });
            for (const char* c : {"Ejercicio", "Periodo", "NIF Declarante", "Nombre Declarante"})
                valores << FilaTitulada(m, QString::fromUtf8(c))->GetValue().ToString();
            GuardarComo(QString(), &propuestoCancelado);
            Clic(Boton(m, QStringLiteral("Aceptar")));
            Esperar([&] { return !propuestoCancelado.isEmpty(); });
            Esperar([m] { return Delante(m); });
            Clic(Boton(m, QStringLiteral("Cancelar")));
        });
        MenuVentana(lista, QStringLiteral("Generar Archivo 349"));
        Esperar([&] { return !propuestoCancelado.isEmpty(); });
        EXPECT_FALSE(QFileInfo::exists(fichero));

        // Again: the picture of the options, the name typed, Aceptar; the
        // end options answered "Salir".
        preguntas.Answers = {2};
        KxWhenShown<tax::TqzZEV570M>(form.get(), [&](tax::TqzZEV570M* m) {
            Esperar([m] { return Delante(m); });
            KxSaveCheckedShot(m, KxTestFilePath(QStringLiteral("ZEV570M_generar_modelo_349.png")),
                              {QStringLiteral("2026"), QStringLiteral("1T")});
            GuardarComo(fichero, &propuesto);
            Clic(Boton(m, QStringLiteral("Aceptar")));
        });
        MenuVentana(lista, QStringLiteral("Generar Archivo 349"));
        Esperar([&] { return QFileInfo::exists(fichero) && !preguntas.Asked.isEmpty(); });
        QTest::keyClick(lista, Qt::Key_Escape);
        cerrada = true;
    });
    Periodo(w, QStringLiteral("Trimestre 1"));
    auto progreso = std::make_unique<KxProgresoVisto>();
    Clic(Boton(w, QStringLiteral("Seguir >")));
    Esperar([&] { return cerrada; }, 20000);
    const QStringList textos = progreso->Textos;
    progreso.reset();
    EXPECT_EQ(J(messages), "");
    // The progress window while the list is computed (the grouped rows
    // read so far) and while the file is written (its two rows).
    EXPECT_TRUE(textos.contains(QString::fromUtf8("Declaración 349|Operaciones - Registros leídos: 1"))) << J(textos);
    EXPECT_TRUE(textos.contains(QString::fromUtf8("Declaración 349|Escribiendo Archivo|2 de 2"))) << J(textos);
    EXPECT_EQ(ModuleStatusBar().ProcessDialog(), nullptr);

    // One row for the supplier of two accounts (1000 + 250,50), the
    // invoice of April left out; the customer.
    EXPECT_EQ(filas, (QStringList{QStringLiteral("FR|11222333444|FOURNISSEUR LYON SA|A - Adquisiciones Bienes|1.250,50|40000009|40000010"),
                                  QStringLiteral("FR|40303265045|CLIENT PARIS SARL|E - Entregas Bienes|800,00|43000002")}));
    ASSERT_EQ(valores.size(), 4);
    EXPECT_EQ(valores[0], QStringLiteral("2026"));
    EXPECT_EQ(valores[1], QStringLiteral("1T"));
    EXPECT_TRUE(QFileInfo(propuestoCancelado).fileName().endsWith(QStringLiteral("_20261T.349"))) << propuestoCancelado.toStdString();
    EXPECT_EQ(QFileInfo(propuestoCancelado).fileName(), valores[2] + QStringLiteral("_20261T.349"));
    ASSERT_FALSE(preguntas.Asked.isEmpty());
    EXPECT_EQ(preguntas.Asked.last().Caption, QStringLiteral("Archivo 349"));

    // The file: the declarant and two operators, 500 characters and CR LF
    // each; the country, the number and the key at their positions.
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << fichero.toStdString();
    const QList<QByteArray> registros = f.readAll().split('\n');
    ASSERT_EQ(registros.size(), 4);
    EXPECT_TRUE(registros[3].isEmpty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(registros[i].size(), 501) << i;
        EXPECT_TRUE(registros[i].endsWith('\r')) << i;
    }
    EXPECT_EQ(registros[0].mid(0, 8), QByteArray("13492026"));
    EXPECT_EQ(registros[0].mid(135, 26), QByteArray("1T000000002000000000205050"));
    EXPECT_EQ(registros[1].mid(75, 17), QByteArray("FR11222333444    "));
    EXPECT_EQ(registros[1].mid(132, 14), QByteArray("A0000000125050"));
    EXPECT_EQ(registros[2].mid(132, 14), QByteArray("E0000000080000"));
    if (periodo) CerrarVentana(form.get(), periodo);
}

} // namespace
