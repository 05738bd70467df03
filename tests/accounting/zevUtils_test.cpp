// The accounting utilities on a chart of 5 levels and sub-accounts of 8
// digits (the defaults); expected values worked out by hand from the rules.
#include "accounting/zevUtils.h"

#include "accounting/accountingOptions.h"
#include "framework/data/kxExceptions.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>

using namespace accounting;

namespace {

// The utilities read the chart shape from one active company record shared by the whole process.
// Tests change that record freely, so the fixture saves and restores it, and no test depends on
// which one ran before.
class ZevUtils : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy must come before the two assignments below; taken later, it would save the test
        // values and TearDown would put those back.
        saved = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().ContableSubcuentasLong = 8;
        masters::RegistroEmpresaActiva().ContableNivelesPC = 5;
    }
    // GoogleTest calls TearDown after a failed assertion too, so a failing test leaves no altered
    // settings behind.
    void TearDown() override { masters::RegistroEmpresaActiva() = saved; }
    masters::TqzRegistroEmpresaActiva saved;
};

TEST_F(ZevUtils, AccountCodesOfTheChartShape)
{
    for (const char* ok : {"4", "4300", "43000001"}) EXPECT_TRUE(IsCodigoCuentaValido(QString::fromLatin1(ok))) << ok;
    // With 5 levels, valid lengths are 1 to 4, or exactly 8. Here 5, 7 and 9 digits miss those
    // lengths, and "4300A001" has the right length but contains a letter.
    for (const char* bad : {"", "43000", "4300001", "4300A001", "430000012"})
        EXPECT_FALSE(IsCodigoCuentaValido(QString::fromLatin1(bad))) << bad;
    // The parent of a sub-account drops from 8 digits straight to 4, as no level lies between;
    // shorter codes lose one digit.
    EXPECT_EQ(GetCuentaPadre(QStringLiteral("43000001")), QStringLiteral("4300"));
    EXPECT_EQ(GetCuentaPadre(QStringLiteral("430")), QStringLiteral("43"));
    EXPECT_EQ(GetCuentaPadre(QStringLiteral("4")), QString());
    // The level comes from length alone, without validation: the 7-digit code and the empty one
    // both count as level 5.
    const std::pair<const char*, int> levels[] = {{"430", 3}, {"43000001", 5}, {"4300000", 5}, {"", 5}, {"4300", 4}};
    for (const auto& [code, level] : levels) EXPECT_EQ(GetNivelCuenta(QString::fromLatin1(code)), level) << code;
    masters::RegistroEmpresaActiva().ContableNivelesPC = 6;
    masters::RegistroEmpresaActiva().ContableSubcuentasLong = 12;
    EXPECT_EQ(GetNivelCuenta(QStringLiteral("4300000")), 6); // longer than 6
    EXPECT_FALSE(IsValidSubcuenta(QStringLiteral("43000001")));
    EXPECT_TRUE(IsValidSubcuenta(QStringLiteral("430000000001")));
    EXPECT_FALSE(IsValidSubcuenta(QStringLiteral("43000000000A")));
}

TEST_F(ZevUtils, LevelConditionsInSql)
{
    // The last level uses >= while the group levels need an exact length. The result has no outer
    // parentheses, so a caller joining it with AND must add them.
    EXPECT_EQ(BuildNivelesCuentaSQL(QStringLiteral("1;3;5"), QStringLiteral("C")),
              QStringLiteral("LENGTH(C.Cuenta) = 1 OR LENGTH(C.Cuenta) = 3 OR LENGTH(C.Cuenta) >= 8"));
    // Levels outside 1 to 5 and non-numeric entries are skipped; when none remain, the condition
    // is empty.
    EXPECT_EQ(BuildNivelesCuentaSQL(QStringLiteral("0;9;x"), QStringLiteral("C")), QString());
    EXPECT_EQ(GetNivelesGrupo(), QStringLiteral("1;2;3;4"));
    EXPECT_EQ(GetLongitudUltimoNivel(QStringLiteral("1;3")), 3);
    EXPECT_EQ(GetLongitudUltimoNivel(QStringLiteral("2;5")), 8);
    EXPECT_EQ(GetLongitudUltimoNivel(QString()), 8);
}

TEST_F(ZevUtils, PeriodsOfAYearFromJulyToJune)
{
    const QDate open(2025, 7, 1), close(2026, 6, 30);
    EXPECT_EQ(GetPeriodoAsiento(1, close, open, QDate(2025, 7, 15)), 1);
    EXPECT_EQ(GetPeriodoAsiento(1, close, open, QDate(2026, 6, 15)), 12);
    // The first argument picks the period: 0 gives 0, 1 counts months from the opening, 2 gives
    // 13, and 3 gives 99. A date outside the year gives 99 even when the first argument is 0.
    EXPECT_EQ(GetPeriodoAsiento(0, close, open, QDate(2026, 6, 15)), 0);
    EXPECT_EQ(GetPeriodoAsiento(2, close, open, QDate(2026, 6, 15)), 13);
    EXPECT_EQ(GetPeriodoAsiento(3, close, open, QDate(2026, 6, 15)), 99);
    EXPECT_EQ(GetPeriodoAsiento(1, close, open, QDate(2026, 7, 1)), 99);
    EXPECT_EQ(GetPeriodoAsiento(0, close, open, QDate(2025, 6, 30)), 99);
    int mes = 0, anio = 0;
    // Period 7 is six months after July: 7 + 6 = 13, less 12 is January, in the following year.
    // Periods 0 and 13 keep their number and take the opening and closing year.
    GetMesNatural(7, mes, anio, open, close);
    EXPECT_EQ(std::pair(mes, anio), std::pair(1, 2026));
    GetMesNatural(6, mes, anio, open, close);
    EXPECT_EQ(std::pair(mes, anio), std::pair(12, 2025));
    GetMesNatural(13, mes, anio, open, close);
    EXPECT_EQ(std::pair(mes, anio), std::pair(13, 2026));
    GetMesNatural(0, mes, anio, open, close);
    EXPECT_EQ(std::pair(mes, anio), std::pair(0, 2025));
}

TEST_F(ZevUtils, MonthRanges)
{
    const struct {
        const char* text;
        int from, to;
    } good[] = {{"3", 3, 3}, {"..6", 0, 6}, {"4..", 4, 12}, {"", 0, 12}, {"00..12", 0, 12}};
    for (const auto& c : good) {
        // Starting from -1, which no case expects, exposes an output that was never written.
        int d = -1, h = -1;
        ParseRangoMeses(QString::fromLatin1(c.text), d, h);
        EXPECT_EQ(std::pair(d, h), std::pair(c.from, c.to)) << c.text;
    }
    for (const char* bad : {"5..3", "13", "-1", "..-2"}) {
        int d, h;
        // EXPECT_THROW checks only the exception type, so the inner catch compares the message and
        // rethrows for the outer check.
        EXPECT_THROW(
            {
                try {
                    ParseRangoMeses(QString::fromLatin1(bad), d, h);
                } catch (const EStop& e) {
                    EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("El Rango de Meses Incorrecto")) << bad;
                    throw;
                }
            },
            EStop)
            << bad;
    }
    int d, h;
    try {
        ParseRangoMeses(QStringLiteral("3.6"), d, h);
        // Without this line, the test would pass silently if nothing were thrown.
        ADD_FAILURE() << "3.6 accepted";
    } catch (const EStop& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("Rango Incorrecto. Falta un punto entre los meses"));
    }
    // A text longer than 252 characters is ignored: 0 to 12, no check.
    ParseRangoMeses(QStringLiteral("9..") + QString(250, u'1'), d, h);
    // The text has 3 + 250 = 253 characters, just past the limit.
    EXPECT_EQ(std::pair(d, h), std::pair(0, 12));
}

TEST_F(ZevUtils, AccountGroups)
{
    // Surrounding spaces are ignored, and the 7-digit code passes although it is no valid
    // sub-account here.
    EXPECT_TRUE(IsCuentaCliente(QStringLiteral("  4300001  ")));
    EXPECT_FALSE(IsCuentaCliente(QString()));
    EXPECT_TRUE(IsCuentaProveedor(QStringLiteral("17300001")));
    EXPECT_FALSE(IsCuentaProveedor(QStringLiteral("43000001")));
    EXPECT_TRUE(IsCuentaIVASoportado(QStringLiteral("47200001")));
    EXPECT_TRUE(IsCuentaAnalitica(QStringLiteral("62900001")));
    EXPECT_FALSE(IsCuentaAnalitica(QStringLiteral("57200001")));
    EXPECT_EQ(PrimerGrupoClientes(), QStringLiteral("43"));
    EXPECT_EQ(PrimerGrupoProveedores(), QStringLiteral("40"));
    EXPECT_EQ(NombreCuentaCompleto(QStringLiteral("Sol SL"), QStringLiteral("SOL sl")), QStringLiteral("Sol SL"));
    EXPECT_EQ(NombreCuentaCompleto(QStringLiteral("Sol SL"), QStringLiteral("Ferretería")),
              QStringLiteral("Ferretería - [Sol SL]"));
    masters::RegistroEmpresaActiva().ContableAnaliticaActivada = false;
    // With analytics off, either a code or a true flag is enough to throw; a blank code counts as
    // none.
    EXPECT_THROW(ComprobarAnalitica(QStringLiteral("C1"), QString(), false), EStop);
    EXPECT_THROW(ComprobarAnalitica(QString(), QString(), true), EStop);
    EXPECT_NO_THROW(ComprobarAnalitica(QStringLiteral(" "), QString(), false));
    masters::RegistroEmpresaActiva().ContableAnaliticaActivada = true;
    EXPECT_NO_THROW(ComprobarAnalitica(QStringLiteral("C1"), QStringLiteral("P"), true));
}

TEST_F(ZevUtils, TextsAndTemporaryFiles)
{
    EXPECT_EQ(JoinLinesTruncated(QStringLiteral("a\r\nb\r\n"), 100), QStringLiteral("a; b"));
    // "a; b" has 4 characters and is already cut at a limit of 4. The dots count towards the
    // limit, leaving room for one letter.
    EXPECT_EQ(JoinLinesTruncated(QStringLiteral("a\r\nb"), 4), QStringLiteral("a..."));
    EXPECT_EQ(GetIndiceSigno(QStringLiteral("D")), 0);
    EXPECT_EQ(GetIndiceSigno(QStringLiteral("H")), 1);
    EXPECT_EQ(GetIndiceSigno(QStringLiteral("d")), 2);
    // Each call leaves an empty file on disk, which the caller has to remove, as the loop does.
    const QString a = GetSIITempFileName(), b = GetSIITempFileName();
    EXPECT_NE(a, b);
    for (const QString& f : {a, b}) {
        EXPECT_TRUE(QFileInfo(f).fileName().startsWith(QStringLiteral("SII_"))) << f.toStdString();
        EXPECT_TRUE(QFileInfo::exists(f));
        EXPECT_EQ(QFileInfo(f).size(), 0);
        QFile::remove(f);
    }
}

} // namespace
