// A collection remittance as a new user makes it, through the menus, keys
// and clicks only, on a new database whose first company the program made:
// "Cartera > Cobros > Remesar" opens "Remesa Cobros"; F6 and the bank typed,
// Ctrl+G numbers it from counter 16; "Añadir Efectos..." lists the pending
// bills of direct debit in "Seleccionar Efectos a Cobrar", "Todo" ticks
// them and "Finalizar" brings them in with their total; F9 asks "¿Confirma
// Remesa?", takes the folder in "Remesa Báncaria", writes the pain.008 file
// (validated against the official schema) and posts in "Contabilizar
// Remesa", showing the entry; Alt+F9 steps it all back. A second
// remittance whose bill lacks its IBAN shows the incidence window and,
// declined, stops before the posting. The pictures of the window with its
// lines, the wizard, both dialogs and the incidence window are checked and
// saved. The window's shipped design is data/designs/CA640.xml
// (KX_WRITE_DESIGNS=1 writes it there).
#include "accounting/ui/qzZEV521.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxUMFInc.h"
#include "masters/qzParametrosEmpresa.h"
#include "portfolio/bankFilesCheck.h"
#include "support/ui/kxTestShots.h"
#include "treasury/ui/qzCA401.h"
#include "treasury/ui/qzCA640.h"
#include "treasury/ui/qzCA640A.h"
#include "treasury/ui/qzCA640B.h"
#include "treasury/ui/qzCA640C.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class RemittancesMenu : public KxDatedMenuWalk {
protected:
    RemittancesMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    // The year, the accounts, bank 1 with its IBAN, BIC and suffix, the
    // company's fiscal data and three pending direct-debit bills (the
    // second without IBAN when asked).
    void Datos()
    {
        EjercicioNatural(2026);
        CuentasQueFalten({{"4", "ACREEDORES Y DEUDORES"}, {"43", "CLIENTES"}, {"430", "CLIENTES"}, {"4300", "CLIENTES EUROS"},
                          {"43000001", "CLIENTE UNO"}, {"43000002", "CLIENTE DOS"}, {"43000003", "PEÑA & CIA"},
                          {"5", "CUENTAS FINANCIERAS"}, {"57", "TESORERIA"}, {"572", "BANCOS"}, {"5720", "BANCOS EUROS"},
                          {"57200001", "BANCO UNO"}});
        Exec(QStringLiteral("INSERT INTO Bancos (Empresa, Codigo, Nombre, CuentaContable, CCC, Swift, RemesaSufijo) VALUES "
                            "(%1, '1', 'BANCO UNO', '57200001', 'ES9121000418450200051332', 'CAIXESBBXXX', '000')")
                 .arg(e));
        Exec(QStringLiteral("UPDATE Empresa SET NIF = 'B12345674' WHERE ID = %1").arg(e));
        masters::TqzParametrosEmpresa p(form->Connection(), e);
        p.Lista().SetValue(QStringLiteral("Poblacion"), QStringLiteral("Valencia"));
        p.Lista().SetValue(QStringLiteral("DomicilioFiscal"), QStringLiteral("Avenida del Puerto 3"));
        p.Lista().SetValue(QStringLiteral("CPostal"), QStringLiteral("46023"));
        p.Save();
    }
    void Efecto(int numero, const char* cuenta, const char* nombre, const char* importe, const char* iban)
    {
        KxExecWithDates(*form->Connection(),
                        QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, NumeroVto, Cuenta, Nombre, Serie, "
                                       "FechaFra, FechaVto, ImporteInicial, ImportePdte, Cancelado, Situacion, Estado, CCC, Swift, "
                                       "SEPA_TipoMandato, SEPA_ReferenciaMandato, SEPA_FechaFirmaMandato, SEPA_TipoAdeudo, SEPA_Sufijo) "
                                       "VALUES (%1, %2, 0, 'F-%2', 1, '%3', '%4', 1, '2026-03-01 00:00:00', '2026-03-31 00:00:00', "
                                       "%5, %5, 0, 0, 1, '%6', 'CAHMESMMXXX', 0, 'M-%2', '2020-01-01 00:00:00', 'RCUR', '000')")
                            .arg(e)
                            .arg(numero)
                            .arg(QLatin1String(cuenta), QString::fromUtf8(nombre), QLatin1String(importe), QLatin1String(iban)));
    }
    // The wizard: "Siguiente >", "Todo", its picture, "Finalizar".
    void Seleccionar(const char* foto, const QStringList& textos)
    {
        KxWhenShown<treasury::TqzCA640A>(form.get(), [this, foto, textos](treasury::TqzCA640A* a) {
            Esperar([a] { return DelanteConTeclado(a); });
            EXPECT_EQ(a->Title(), QStringLiteral("Seleccionar Efectos a Cobrar"));
            Clic(Boton(a, QStringLiteral("Siguiente >")));
            Clic(Boton(a, QStringLiteral("Todo")));
            if (foto) KxSaveCheckedShot(a, KxTestFilePath(QString::fromLatin1(foto)), textos);
            Clic(Boton(a, QStringLiteral("Finalizar")));
            if (a->isVisible()) {
                ADD_FAILURE() << "the wizard stayed open " << J(messages);
                QTest::keyClick(a, Qt::Key_Escape);
            }
        });
    }
    static void Aceptar(QWidget* d)
    {
        Clic(Boton(d, QStringLiteral("Aceptar")));
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            QTest::keyClick(d, Qt::Key_Escape);
        }
    }
    // The folder typed in "Remesa Báncaria".
    void Carpeta(const QString& carpeta, const char* foto)
    {
        KxWhenShown<treasury::TqzCA640C>(form.get(), [carpeta, foto](treasury::TqzCA640C* d) {
            Esperar([d] { return DelanteConTeclado(d); });
            TkxDataSheet* hoja = nullptr;
            TkxDataSheetNode* fila = FilaTitulada(d, QStringLiteral("Carpeta Destino"), &hoja);
            ASSERT_NE(fila, nullptr);
            EscribirFila(hoja, fila, carpeta);
            if (foto) KxSaveCheckedShot(d, KxTestFilePath(QString::fromLatin1(foto)), {QStringLiteral("Carpeta Destino")});
            Aceptar(d);
        });
    }
    QStringList Efectos()
    {
        return Rows(QStringLiteral("SELECT Numero, Estado, Banco, Cancelado, Remesa FROM Efectos WHERE Empresa = %1 ORDER BY Numero")
                        .arg(e));
    }
};

TEST_F(RemittancesMenu, ARemittanceIsMadeProcessedPostedAndSteppedBackThroughTheMenus)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    Efecto(1, "43000001", "CLIENTE UNO", "1234.5", "ES9420805801101234567891");
    Efecto(2, "43000002", "CLIENTE DOS", "100", "ES6000491500051234567892");
    Efecto(3, "43000003", "PEÑA & CIA", "0.5", "ES4001820000900000000000");
    messages.clear();

    // 1. "Cartera > Cobros > Remesar"; F6; the bank typed; Ctrl+G.
    auto* w = dynamic_cast<treasury::TqzCA640*>(
        Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Cobros"), QStringLiteral("Remesar")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Remesa Cobros"));
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Banco"), QStringLiteral("1"));
    Tecla(Qt::Key_G, Qt::ControlModifier);
    const QString numero = Muestra(w, QStringLiteral("Numero"));
    ASSERT_EQ(Rows(QStringLiteral("SELECT Numero, Banco, Estado FROM RemesasCobros WHERE Empresa = %1").arg(e)),
              QStringList{numero + QStringLiteral("|1|0")})
        << J(messages);
    EXPECT_TRUE(numero.startsWith(u'A')) << numero.toStdString();

    // 2. "Añadir Efectos...": the three bills, ticked, brought in.
    Seleccionar("ca640a_walk_seleccion.png", {QStringLiteral("CLIENTE UNO"), QStringLiteral("F-2")});
    MenuVentana(w, QString::fromUtf8("Añadir Efectos..."));
    Esperar([&] { return Efectos().value(2).endsWith(numero); });
    EXPECT_EQ(Efectos(), QStringList({"1|1|<null>|0|" + numero, "2|1|<null>|0|" + numero, "3|1|<null>|0|" + numero})) << J(messages);
    ActivarVentana(form.get(), w);
    TkxBaseDBGrid* g = Rejilla(w);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(KxFilasRejilla(g, {QStringLiteral("Documento")}).size(), 3);
    EXPECT_EQ(Muestra(w, QStringLiteral("TotalRemesa")), QStringLiteral("1.335,00"));
    EXPECT_EQ(Muestra(w, QStringLiteral("CALNombreBanco")), QStringLiteral("BANCO UNO"));
    // A double click on a line shows its bill in "Efecto a Cobrar"; Esc.
    QString efectoVisto;
    KxWhenShown<treasury::TqzCA601>(form.get(), [&efectoVisto](treasury::TqzCA601* v) {
        Esperar([v] { return Delante(v); });
        efectoVisto = Muestra(v, QStringLiteral("Documento"));
        QTest::keyClick(v, Qt::Key_Escape);
        if (v->isVisible()) v->close();
    });
    DobleClicFila(g, QStringLiteral("Documento"), QStringLiteral("F-2"));
    Esperar([&] { return !efectoVisto.isEmpty(); });
    EXPECT_EQ(efectoVisto, QStringLiteral("F-2")) << J(messages);
    ActivarVentana(form.get(), w);
    g = Rejilla(w);
    ASSERT_NE(g, nullptr);
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ca640_walk_remesa.png")),
                      {QStringLiteral("CLIENTE UNO"), QStringLiteral("1.335,00"), QStringLiteral("F-3"), QStringLiteral("BANCO UNO")});

    // 3. F9: confirmed (Enter), the folder, the file, the posting.
    // A folder of the temporary ones, its name short as a user's: the
    // sheet shows it whole.
    QTemporaryDir salida;
    ASSERT_TRUE(salida.isValid());
    const QString carpeta = salida.path();
    Carpeta(carpeta, "ca640c_walk_carpeta.png");
    QDate propuesta;
    KxWhenShown<treasury::TqzCA640D>(form.get(), [&propuesta](treasury::TqzCA640D* d) {
        Esperar([d] { return DelanteConTeclado(d); });
        propuesta = d->FechaAsiento();
        KxSaveCheckedShot(d, KxTestFilePath(QStringLiteral("ca640d_walk_contabilizar.png")),
                          {QStringLiteral("Fecha Asiento"), QStringLiteral("Crear Apuntes Deudas Entidades de Credito (520)")});
        Aceptar(d);
    });
    ActivarVentana(form.get(), w);
    Tecla(Qt::Key_F9);
    QWidget* asiento = nullptr;
    Esperar([&] { return (asiento = Activa(form.get())) && dynamic_cast<accounting::TqzZEV521*>(asiento); });
    ASSERT_NE(dynamic_cast<accounting::TqzZEV521*>(asiento), nullptr) << J(messages);
    EXPECT_EQ(messages.value(0), QStringLiteral("¿Confirma Remesa?"));
    const QString fichero = QDir(carpeta).filePath(QStringLiteral("REMESA_") + numero + QStringLiteral(".xml"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Archivo Generado: ") + fichero)) << J(messages);
    EXPECT_EQ(propuesta, QDate(2026, 3, 13)); // the discount date, three days after today
    KxExpectValidSepa(QStringLiteral("pain.008.001.02.xsd"), fichero);
    EXPECT_EQ(KxErrors(KxCheckBankFile({QStringLiteral("xml"), fichero})), QStringList());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, Banco, Cancelado FROM Efectos WHERE Empresa = %1 ORDER BY Numero").arg(e)),
              QStringList({"3|1|1", "3|1|1", "3|1|1"}));
    const QStringList remesa = Rows(QStringLiteral("SELECT Estado, AsientoNumero FROM RemesasCobros WHERE Empresa = %1").arg(e));
    ASSERT_EQ(remesa.size(), 1);
    EXPECT_EQ(remesa.first().section(u'|', 0, 0), QStringLiteral("2"));
    EXPECT_EQ(Muestra(asiento, QStringLiteral("Numero")), remesa.first().section(u'|', 1, 1));
    CerrarVentana(form.get(), asiento);

    // "Imprimir Lista..." of a processed remittance opens "Listado Remesa
    // Cobros" on it; Esc closes it.
    QString listado;
    KxWhenShown<treasury::TqzCA640B>(form.get(), [&listado](treasury::TqzCA640B* l) {
        Esperar([l] { return Delante(l); });
        listado = l->Title();
        QTest::keyClick(l, Qt::Key_Escape);
        if (l->isVisible()) l->close();
    });
    ActivarVentana(form.get(), w);
    MenuVentana(w, QStringLiteral("Imprimir Lista..."));
    EXPECT_EQ(listado, QStringLiteral("Listado Remesa Cobros")) << J(messages);

    // 4. Alt+F9: both questions answered with Enter; the entry deleted,
    // the bills printed again, in the draft.
    messages.clear();
    ActivarVentana(form.get(), w);
    Tecla(Qt::Key_F9, Qt::AltModifier);
    Esperar([&] { return Rows(QStringLiteral("SELECT Estado FROM RemesasCobros WHERE Empresa = %1").arg(e)) == QStringList{"0"}; });
    EXPECT_EQ(messages.value(0), QStringLiteral("¿Confirma pasar Remesa al Borrador?")) << J(messages);
    EXPECT_EQ(Efectos(), QStringList({"1|1||0|" + numero, "2|1||0|" + numero, "3|1||0|" + numero})) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = %1").arg(e)), QStringList{"0"});

    // 5. "Excluir Efecto" (Enter confirms) takes the current bill out.
    messages.clear();
    MenuVentana(w, QStringLiteral("Excluir Efecto"));
    EXPECT_EQ(messages.value(0), QStringLiteral("¿Desea excluir este efecto de la Remesa?"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Efectos WHERE Empresa = %1 AND Remesa IS NULL").arg(e)), QStringList{"1"});

    // 6. A second remittance whose bill has no IBAN: the incidences are
    // listed, the question's default "No" declines, nothing is posted.
    Efecto(4, "43000001", "CLIENTE UNO", "10", "");
    messages.clear();
    ActivarVentana(form.get(), w);
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Banco"), QStringLiteral("1"));
    Tecla(Qt::Key_G, Qt::ControlModifier);
    Seleccionar(nullptr, {});
    MenuVentana(w, QString::fromUtf8("Añadir Efectos..."));
    Carpeta(carpeta, nullptr);
    bool incidencias = false;
    KxWhenShown<TkxIncidencesForm>(form.get(), [&incidencias](TkxIncidencesForm* i) {
        Esperar([i] { return Delante(i); });
        incidencias = true;
        KxSaveCheckedShot(i, KxTestFilePath(QStringLiteral("ca640_walk_incidencias.png")), {QStringLiteral("Falta Indicar el IBAN")});
        QTest::keyClick(i, Qt::Key_Escape);
    });
    bool contabilizar = false;
    KxWhenShown<treasury::TqzCA640D>(form.get(), [&contabilizar](treasury::TqzCA640D* d) {
        contabilizar = true;
        QTest::keyClick(d, Qt::Key_Escape);
    });
    ActivarVentana(form.get(), w);
    Tecla(Qt::Key_F9);
    Esperar([&] { return messages.contains(QStringLiteral("¿Desea generar el archivo a pesar de las Incidencias?")); });
    EXPECT_TRUE(incidencias) << J(messages);
    EXPECT_FALSE(contabilizar);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM RemesasCobros WHERE Empresa = %1 ORDER BY Numero").arg(e)),
              QStringList({"0", "1"}));

    // 7. The processed remittance takes no typing but its number: a
    // comment typed is refused silently; the first number typed shows that
    // remittance, one that does not exist is named.
    const QString segunda = Muestra(w, QStringLiteral("Numero"));
    ActivarVentana(form.get(), w);
    Escribir(w, QStringLiteral("Comentario"), QStringLiteral("no"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RemesasCobros WHERE Empresa = %1 AND Comentario IS NOT NULL").arg(e)),
              QStringList{"0"});
    Escribir(w, QStringLiteral("Numero"), numero);
    EXPECT_EQ(Muestra(w, QStringLiteral("Numero")), numero) << J(messages);
    EXPECT_EQ(KxFilasRejilla(Rejilla(w), {QStringLiteral("Documento")}).size(), 2);
    messages.clear();
    Escribir(w, QStringLiteral("Numero"), segunda);
    EXPECT_EQ(Muestra(w, QStringLiteral("Numero")), segunda);
    Escribir(w, QStringLiteral("Numero"), QStringLiteral("Z999"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Numero Inexistente: Z999"))) << J(messages);
    EXPECT_EQ(Muestra(w, QStringLiteral("Numero")), segunda);
}

// The window's design as the program ships it: data/designs/CA640.xml is the
// design the window stores in a database without one, as the export writes
// it (KX_WRITE_DESIGNS=1 writes it there).
TEST_F(RemittancesMenu, TheShippedDesignFileIsTheWindowsDesign)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    QWidget* w = Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Cobros"), QStringLiteral("Remesar"));
    ASSERT_NE(w, nullptr) << J(messages);
    QTemporaryDir salida;
    const QString escrito = salida.filePath(QStringLiteral("CA640.xml"));
    TkxModulesXML().ExportModule(escrito, 1, form->Connection(), QStringLiteral("Remesa Cobros"), QStringLiteral("Form"),
                                 QStringLiteral("TqzCA640"));
    QFile nuevo(escrito);
    ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
    const QByteArray bytes = nuevo.readAll();
    for (const char* campo : {"DataField = 'Banco'", "DataField = 'TotalRemesa'", "object GridPanel: TkxGridPanel"})
        EXPECT_TRUE(bytes.contains(campo)) << campo;
    const QString enviado = QStringLiteral(KX_DATA_FOLDER "/designs/CA640.xml");
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(enviado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile f(enviado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    CerrarVentana(form.get(), w);
}

} // namespace
