// What window tests share: the texts of a window's menu and the
// round trip of a design the program ships in data/designs.
#pragma once

#include "framework/data/kxModulesXML.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TkxConnection;

// The texts of a window's menu (separators as "-"), with their shortcuts.
inline QStringList KxTextosMenu(QWidget* w, const char* nombre)
{
    QStringList r;
    auto* menu = w->findChild<QMenu*>(QString::fromLatin1(nombre));
    if (!menu) return {QStringLiteral("<no menu>")};
    for (QAction* a : menu->actions())
        r << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->shortcut().isEmpty() ? QString() : u' ' + a->shortcut().toString()));
    return r;
}

// data/designs/<fichero> is the window's design as the program's export
// writes it (KX_WRITE_DESIGNS=1 writes it there first).
inline void KxDisenoEnviado(TkxConnection* connection, const QString& clase, const QString& titulo, const QString& fichero)
{
    QTemporaryDir salida;
    const QString escrito = salida.filePath(fichero);
    TkxModulesXML().ExportModule(escrito, 1, connection, titulo, QStringLiteral("Form"), clase);
    QFile nuevo(escrito);
    ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
    const QByteArray bytes = nuevo.readAll();
    EXPECT_TRUE(bytes.contains("object GridPanel: TkxGridPanel"));
    const QString enviado = QStringLiteral(KX_SOURCE_FOLDER "/data/designs/") + fichero;
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(enviado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile f(enviado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes) << fichero.toStdString() << " is not the program's: run this test with KX_WRITE_DESIGNS=1";
}
