// The question whether to add a product's associated product: asked
// through the options question with its texts, answered with the option's
// index, 2 when the dialog is closed, and 2 without asking when the
// installation turns the question off.
#include "products/pcProductoAsociado.h"

#include "framework/data/kxRegist.h"
#include "support/kxTestQuestions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace products;

namespace {

// Points XDG_CONFIG_HOME at a temporary directory of the test's own, so the registry switch
// written by one test is not seen by the other and does not land in the user's settings.
class ProductoAsociado : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", saved); }

    QTemporaryDir config;
    QByteArray saved;
};

TEST_F(ProductoAsociado, AnswersAreTheChosenOption)
{
    // The last row is the closed dialog: index -1 comes back as 2, the same as "&No", so a caller
    // has one value for "do not add".
    const struct {
        int Answer;
        int Expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 2}};
    for (const auto& c : cases) {
        // A new script for each case, so Asked holds just that case's question.
        TkxScriptedQuestions questions;
        questions.Answers = {c.Answer};
        EXPECT_EQ(AskAddProductoAsociado(QStringLiteral("P-7")), c.Expected) << c.Answer;
        ASSERT_EQ(questions.Asked.size(), 1);
        const TkxScriptedQuestions::TAsked& asked = questions.Asked.first();
        EXPECT_TRUE(asked.Options);
        EXPECT_EQ(asked.Message, QStringLiteral("¿Desea añadir el producto asociado P-7?"));
        EXPECT_EQ(asked.Caption, QStringLiteral("Producto Asociado"));
        EXPECT_EQ(asked.Kind, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(asked.OptionTexts, (QStringList{QStringLiteral("&Si, y con las mismas unidades de la línea actual"),
                                                  QStringLiteral("&Si, pero con solo 1 unidad"), QStringLiteral("&No")}));
        // The first option is the one preselected.
        EXPECT_EQ(asked.OptionIndex, 0);
    }
}

TEST_F(ProductoAsociado, TheInstallationMayTurnTheQuestionOff)
{
    TkxApplicationRegistry(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"))
        .WriteInteger(QStringLiteral("NoPreguntarProductoAsociado"), 1);
    TkxScriptedQuestions questions;
    // An answer of 0 is ready on purpose: had the question been asked, the result would be 0, so a
    // 2 can only come from the switch.
    questions.Answers = {0};
    EXPECT_EQ(AskAddProductoAsociado(QStringLiteral("P-7")), 2);
    EXPECT_TRUE(questions.Asked.isEmpty());
}

} // namespace
