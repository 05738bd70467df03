// The rules of the fiscal-data dialog of a cash customer's invoice, without
// a database: the required rows in their order, the national check of the
// tax number with its question (answered by a script), and the number as
// it is stored. Valid and invalid Spanish numbers as python-stdnum's
// stdnum.es.nif says: B12345674 valid, 12345678A not.
#include "sales/pcDatosFiscalesFactura.h"

#include "framework/data/kxExceptions.h"
#include "support/kxTestQuestions.h"

#include "datosFiscalesComprador.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

TEST(DatosFiscalesFactura, TheFirstBlankRequiredRowStopsInTheDialogsOrder)
{
    struct Caso {
        QString TDatosFiscalesFactura::*fila;
        const char* mensaje;
    };
    const Caso casos[] = {
        {&TDatosFiscalesFactura::NombreFiscal, "Nombre Fiscal: No puede quedarse sin rellenar."},
        {&TDatosFiscalesFactura::Direccion, "Dirección: No puede quedarse sin rellenar."},
        {&TDatosFiscalesFactura::CPostal, "Cód. Postal: No puede quedarse sin rellenar."},
        {&TDatosFiscalesFactura::Poblacion, "Población: No puede quedarse sin rellenar."},
        {&TDatosFiscalesFactura::NIF, "NIF: No puede quedarse sin rellenar."},
        {&TDatosFiscalesFactura::Direccion2, ""},
        {&TDatosFiscalesFactura::Provincia, ""},
        {&TDatosFiscalesFactura::Pais, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensaje);
        TDatosFiscalesFactura d = DatosFiscalesComprador();
        d.*c.fila = QStringLiteral("   ");
        EXPECT_EQ(FilaObligatoriaSinRellenar(d), QString::fromUtf8(c.mensaje));
    }
    // All blank: the first of them.
    EXPECT_EQ(FilaObligatoriaSinRellenar(TDatosFiscalesFactura()), QStringLiteral("Nombre Fiscal: No puede quedarse sin rellenar."));
    TDatosFiscalesFactura d;
    d.NIF = QStringLiteral("x");
    d.Poblacion = QStringLiteral("x");
    d.NombreFiscal = QStringLiteral("x");
    EXPECT_EQ(FilaObligatoriaSinRellenar(d), QStringLiteral("Dirección: No puede quedarse sin rellenar."));

    TkxScriptedQuestions preguntas;
    d = DatosFiscalesComprador();
    d.Poblacion.clear();
    try {
        ValidarDatosFiscales(d);
        ADD_FAILURE() << "not stopped";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Población: No puede quedarse sin rellenar."));
    }
    EXPECT_TRUE(preguntas.Asked.isEmpty());
}

TEST(DatosFiscalesFactura, ATaxNumberTheNationalCheckRefusesIsAskedAboutAndStoredNormalised)
{
    struct Caso {
        const char* nif;
        int tipo;
        const char* pais;
        bool pregunta;
        const char* guardado;
    };
    const Caso casos[] = {
        {"b-1234567.4", 1, "ES", false, "B12345674"},
        {" 12345678-a ", 1, "ES", true, "12345678A"},
        {"12345678A", 0, "", true, "12345678A"},
        // Other documents and other countries pass whatever the number.
        {"12345678A", 2, "ES", false, "12345678A"},
        {"fr 123.456", 1, "FR", false, "FR123456"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nif);
        TDatosFiscalesFactura d = DatosFiscalesComprador();
        d.NIF = QString::fromLatin1(c.nif);
        d.TipoNIF = c.tipo;
        d.Pais = QString::fromLatin1(c.pais);
        EXPECT_EQ(PreguntarNIFNoReconocido(d), c.pregunta);

        // Asked, the box's default (Cancel) keeps the dialog open and the
        // number as typed; Ignore goes on.
        TkxScriptedQuestions preguntas;
        if (c.pregunta) {
            EXPECT_THROW(ValidarDatosFiscales(d), EAbort);
            EXPECT_EQ(d.NIF, QString::fromLatin1(c.nif));
            ASSERT_EQ(preguntas.Asked.size(), 1);
            const TkxScriptedQuestions::TAsked& a = preguntas.Asked[0];
            EXPECT_EQ(a.Message, QStringLiteral("NIF: no reconocido"));
            EXPECT_EQ(a.Buttons, mbCancelIgnore);
            EXPECT_EQ(DefaultAnswer(a.Buttons, a.DefaultButton), mrCancel);
            preguntas.Answers.push_back(mrIgnore);
        }
        ValidarDatosFiscales(d);
        EXPECT_EQ(d.NIF, QString::fromLatin1(c.guardado));
        EXPECT_EQ(preguntas.Asked.size(), c.pregunta ? 2 : 0);
    }
}

} // namespace
