// The grid windows of the product-side masters and of the technical
// sheets' code tables (analysis codes, allergens, hazard classes,
// characteristics, nutrition types, standards): each opens by its class
// name with its title, columns and order, takes a new row, an edit and a
// deletion; per-company tables show only the company's rows, shared ones
// the same rows everywhere; the hazard classes are written without a
// question, the characteristics file and the nutrition types only after
// the question is answered Yes.
#include "masters/ui/qzGN038.h"
#include "masters/ui/qzGN047.h"
#include "masters/ui/qzGN052.h"
#include "masters/ui/qzGN054.h"
#include "masters/ui/qzGN055.h"
#include "masters/ui/qzGN056.h"
#include "mastersWindowsFixture.h"

#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"

#include <QFile>
#include <QPointer>

using namespace masters;

namespace {

QStringList Listed(TDataSet* ds, const QString& field)
{
    QStringList l;
    for (ds->First(); !ds->Eof(); ds->Next()) l << ds->FieldByName(field)->AsString();
    return l;
}

class ProductSideWindows : public MastersWindows {
protected:
    void SetUp() override
    {
        MastersWindows::SetUp();
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return answer;
        });
    }
    int answer = mrNo;
};

// One window of the family: its row of the table, the SQL of two rows of
// another company (or of every company) and the values of a new row.
struct GridCase {
    const char* window;
    const char* title;
    QStringList columns;
    const char* table;
    const char* keyField;
    // Rows put in the table first: the first two belong to the company
    // shown (or to all companies); the third, when given, to company 2.
    const char* insert;
    QStringList orderedKeys; // as the window lists them
    QStringList newRow;      // field=value of the new row
    const char* editField;
    const char* editValue;
};

TEST_F(ProductSideWindows, EachGridWindowAddsEditsAndDeletesRows)
{
    const GridCase cases[] = {
        {"TqzGN038", "Códigos Análisis", {"Codigo"}, "CodigosAnalisis", "Codigo",
         "INSERT INTO CodigosAnalisis (Empresa, Codigo, Orden) VALUES (1, 'Zinc', 1), (1, 'Acidez', 2), (2, 'Ajeno', 1)",
         {"Acidez", "Zinc"}, {"Codigo=Humedad", "Orden=3"}, "CodigoInterno", "H-01"},
        {"TqzGN047", "Tabla Alergenos", {"Nombre", "Descripcion"}, "Alergenos", "Nombre",
         "INSERT INTO Alergenos (Nombre, Descripcion) VALUES ('Soja', 'Legumbre'), ('Gluten', 'Cereales')",
         {"Gluten", "Soja"}, {"Nombre=Mostaza"}, "Descripcion", "Semillas"},
        {"TqzGN056", "Tabla Ficha Técnica Normas", {"Grupo", "Clave", "Texto"}, "FichaTecnicaNormas", "Clave",
         "INSERT INTO FichaTecnicaNormas (Grupo, Clave, Posicion) VALUES (2, 'A', 1), (1, 'B', 5)", {"B", "A"},
         {"Grupo=1", "Clave=C", "Posicion=2"}, "Texto", "Norma C"},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.window);
        conn->ExecuteDirect(QString::fromUtf8(c.insert));
        auto* w = Open<TkxModuleFormGrid>(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8(c.title));
        EXPECT_EQ(GridColumns(w->Grid()), c.columns);
        TDataSet* ds = w->GetGridDataSet();
        ASSERT_NE(ds, nullptr);
        const QString key = QString::fromLatin1(c.keyField);
        EXPECT_EQ(Listed(ds, key), c.orderedKeys);

        ds->Append();
        for (const QString& pair : c.newRow) ds->FieldByName(pair.section(u'=', 0, 0))->SetAsString(pair.section(u'=', 1));
        w->SaveData();
        EXPECT_EQ(ds->State(), TDataSetState::Browse);
        const QString where = QStringLiteral(" FROM %1 WHERE %2 = '%3'").arg(QString::fromLatin1(c.table), key,
                                                                           c.newRow[key == QStringLiteral("Clave") ? 1 : 0].section(u'=', 1));
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*)") + where), QStringList{"1"});

        ds->Edit();
        ds->FieldByName(QString::fromLatin1(c.editField))->SetAsString(QString::fromUtf8(c.editValue));
        w->SaveData();
        EXPECT_EQ(Rows(QStringLiteral("SELECT ") + QString::fromLatin1(c.editField) + where),
                  QStringList{QString::fromUtf8(c.editValue)});

        ds->Delete();
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*)") + where), QStringList{"0"});
        w->close();
        FlushDeletes();
    }
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
}

TEST_F(ProductSideWindows, PerCompanyAndSharedTablesAcrossCompanies)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO CodigosAnalisis (Empresa, Codigo) VALUES (1, 'Uno'), (2, 'Dos')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Alergenos (Nombre) VALUES ('Gluten')"));
    for (int company : {1, 2}) {
        SCOPED_TRACE(company);
        Session().CurrentCompany = company;
        auto* codes = Open<TqzGN038>(QStringLiteral("TqzGN038"));
        ASSERT_NE(codes, nullptr);
        EXPECT_EQ(Listed(codes->GetGridDataSet(), QStringLiteral("Codigo")),
                  QStringList{company == 1 ? QStringLiteral("Uno") : QStringLiteral("Dos")});
        // A new code belongs to the company shown.
        codes->GetGridDataSet()->Append();
        EXPECT_EQ(codes->GetGridDataSet()->FieldByName(QStringLiteral("Empresa"))->AsInteger(), company);
        codes->GetGridDataSet()->Cancel();
        auto* alergenos = Open<TqzGN047>(QStringLiteral("TqzGN047"));
        ASSERT_NE(alergenos, nullptr);
        EXPECT_EQ(Listed(alergenos->GetGridDataSet(), QStringLiteral("Nombre")), QStringList{"Gluten"});
        codes->close();
        alergenos->close();
        FlushDeletes();
    }
}

TEST_F(ProductSideWindows, HazardClassesAreWrittenOnceWithoutAQuestion)
{
    auto* w = Open<TqzGN052>(QStringLiteral("TqzGN052"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Tabla Clasificación Fitosanitarios"));
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"Codigo", "Descripcion"}));
    EXPECT_TRUE(asked.isEmpty());
    // Shown by code.
    EXPECT_EQ(Listed(w->GetGridDataSet(), QStringLiteral("Codigo")),
              (QStringList{"C", "Cat. A", "Cat. B", "Cat. C", "E", "F", "T", "T+", "Xi", "Xn"}));
    w->close();
    FlushDeletes();
    conn->ExecuteDirect(QStringLiteral("DELETE FROM ClasificacionFitosanitarios WHERE Codigo <> 'Xn'"));
    auto* again = Open<TqzGN052>(QStringLiteral("TqzGN052"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Listed(again->GetGridDataSet(), QStringLiteral("Codigo")), QStringList{"Xn"});
}

TEST_F(ProductSideWindows, NutritionTypesAreWrittenOnlyWhenTheUserAgrees)
{
    const QString question = QString::fromUtf8("La tabla \"Ficha T\xC3\xA9" "cnica Tipos An\xC3\xA1lisis Nutricional\" esta vacia. "
                                               "\xC2\xBF" "Desea cargarla con datos de ejemplo?");
    auto* no = Open<TqzGN055>(QStringLiteral("TqzGN055"));
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(asked, QStringList{question});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM FichaTecnicaTiposAnalisisNutricional")), QStringList{"0"});
    no->close();
    FlushDeletes();

    asked.clear();
    answer = mrYes;
    auto* w = Open<TqzGN055>(QStringLiteral("TqzGN055"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(asked, QStringList{question});
    EXPECT_EQ(w->Title(), QString::fromUtf8("Tabla Ficha T\xC3\xA9" "cnica - Tipos Anal\xC3\xADsis Nutricional"));
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"Clave", "ValorIRAdultos"}));
    // Listed in the order of their positions.
    EXPECT_EQ(Listed(w->GetGridDataSet(), QStringLiteral("Clave")),
              (QStringList{QString::fromUtf8("Valor energ\xC3\xA9tico (kJ)"), QString::fromUtf8("Valor energ\xC3\xA9tico (kCal)"),
                           "Grasas (g)", "Grasas saturadas (g)", "Hidratos de carbono (g)",
                           QString::fromUtf8("Az\xC3\xBA" "cares (g)"), "Fibra alimentaria (g)", "Proteinas (g)", "Sal (g)"}));
    w->GetGridDataSet()->First();
    Screenshot(QStringLiteral("qzGN055"));
    w->close();
    FlushDeletes();
    asked.clear();
    Open<TqzGN055>(QStringLiteral("TqzGN055"));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ProductSideWindows, CharacteristicsAreLoadedFromTheDataFileWhenTheUserAgrees)
{
    const QString file = dir.filePath(QStringLiteral("VAVAZFichaTecnicaCaracteres.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Grupo\tClave\tPosicion\r\n2\tOlor\t20\r\n1\tColor\t10\r\n2\tSabor\t10\r\nGrupo\tOtra cabecera\t0\r\n");
    }
    const QString question = QString::fromUtf8("La tabla \"Ficha T\xC3\xA9" "cnica (Caracter\xC3\xADsticas)\" esta vacia. "
                                               "\xC2\xBF" "Desea cargarla con datos de ejemplo?");
    answer = mrYes;
    // Without its data file the load stops with the file's error; the
    // table stays empty and the question comes again.
    {
        QPointer<TqzGN054> w = dynamic_cast<TqzGN054*>(CreateModule(QStringLiteral("TqzGN054")));
        ASSERT_NE(w, nullptr);
        w->DataFile = dir.filePath(QStringLiteral("falta.txt"));
        try {
            w->ShowModule();
            QApplication::processEvents();
        } catch (const std::exception&) {
        }
        if (w) w->close();
        FlushDeletes();
    }
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first(), question);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM FichaTecnicaCaracteres")), QStringList{"0"});

    asked.clear();
    auto* w = dynamic_cast<TqzGN054*>(CreateModule(QStringLiteral("TqzGN054")));
    ASSERT_NE(w, nullptr);
    w->DataFile = file;
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringList{question});
    EXPECT_EQ(w->Title(), QString::fromUtf8("Tabla Ficha T\xC3\xA9" "cnica Caracteres"));
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"Grupo", "Clave", "Posicion"}));
    // By group, then position.
    EXPECT_EQ(Listed(w->GetGridDataSet(), QStringLiteral("Clave")), (QStringList{"Color", "Sabor", "Olor"}));
}

} // namespace
