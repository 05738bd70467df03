// A product's stored links opened by their kind: web links only as http or
// https addresses (any other scheme refused before anything opens), e-mail
// addresses as "mailto:" links, documents with their program, and a
// program only after the user has said yes to the question that names it.
#include "products/pcProductosDetalle.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "support/kxTestQuestions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

using namespace products;

namespace {

// Replaces the desktop opener with a recorder, so links are opened without starting a browser or
// mail program and each test reads from the list which addresses were handed over.
class VinculosProducto : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = DesktopOpenHook();
        // Returning true reports the address as opened.
        DesktopOpenHook() = [this](const QUrl& url) {
            opened << url.toString();
            return true;
        };
    }
    void TearDown() override { DesktopOpenHook() = previous; }

    std::function<bool(const QUrl&)> previous;
    QStringList opened;
};

TEST_F(VinculosProducto, WebLinksOnlyAsHttpOrHttps)
{
    struct Case {
        const char* link;
        const char* address; // "" refused
    };
    const Case cases[] = {
        {"www.ejemplo.es/catalogo", "http://www.ejemplo.es/catalogo"},
        {"  https://ejemplo.es/a?b=1 ", "https://ejemplo.es/a?b=1"},
        {"HTTP://EJEMPLO.ES", "HTTP://EJEMPLO.ES"},
        {"ejemplo.es:8080/a", "http://www.ejemplo.es:8080/a"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"ftp://ejemplo.es/f.txt", ""},
        {"httpx://ejemplo.es", ""},
        {"mailto:ana@ejemplo.es", ""},
        {"smb://servidor/compartido", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        opened.clear();
        const QString link = QString::fromLatin1(c.link);
        EXPECT_EQ(DireccionWebVinculo(link), QString::fromLatin1(c.address));
        if (*c.address) {
            AbrirVinculoProducto(3, link);
            EXPECT_EQ(opened, QStringList{QUrl(QString::fromLatin1(c.address)).toString()});
        } else {
            // ADD_FAILURE does not throw, so a link that is not refused fails here and the check
            // on the opened list still runs.
            try {
                AbrirVinculoProducto(3, link);
                ADD_FAILURE() << "not refused";
            } catch (const EStop& e) {
                EXPECT_EQ(e.Message(), WebLinkRefusal(link));
            }
            EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
        }
    }
}

TEST_F(VinculosProducto, MailAndDocumentsOpenWithTheDesktopAndEmptyLinksDoNothing)
{
    // No answers are scripted, since none of these links may ask; Asked is checked at the end.
    TkxScriptedQuestions questions;
    AbrirVinculoProducto(2, QStringLiteral("ana@ejemplo.es"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("mailto:ana@ejemplo.es")});

    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("ficha.txt"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("texto\n");
    f.close();
    opened.clear();
    AbrirVinculoProducto(1, doc);
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(QFileInfo(doc).absoluteFilePath()).toString()});

    opened.clear();
    // Three ways of having nothing to open: a link of blanks, kind 0 with a good address, and a
    // null text.
    AbrirVinculoProducto(3, QStringLiteral("   "));
    AbrirVinculoProducto(0, QStringLiteral("www.ejemplo.es"));
    AbrirVinculoProducto(1, QString());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(questions.Asked.isEmpty());
}

// The program is a script that creates a marker file, so the marker's presence tells whether it
// really ran.
TEST_F(VinculosProducto, AProgramStartsOnlyAfterTheUsersYes)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("arrancado"));
    const QString program = dir.filePath(QStringLiteral("programa.sh"));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    f.close();
    // Without the execute permission the system could not start the script.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TkxScriptedQuestions questions;
    questions.Answers = {mrNo};
    AbrirVinculoProducto(1, program);
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_TRUE(questions.Asked[0].Message.contains(QFileInfo(program).absoluteFilePath()));
    // Gives a program started by mistake time to create its marker before the absence is checked.
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(opened.isEmpty());

    questions.Answers = {mrYes};
    AbrirVinculoProducto(1, program);
    // Asked keeps the first question too, hence 2.
    EXPECT_EQ(questions.Asked.size(), 2);
    QElapsedTimer t;
    // The program runs on its own, so the marker is polled for up to 10 seconds and the wait ends
    // as soon as it appears.
    t.start();
    while (!QFileInfo::exists(marker) && t.elapsed() < 10000) QThread::msleep(50);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

} // namespace
