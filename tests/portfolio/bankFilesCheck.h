// The independent reading of the bank files the tests write: the flat-file
// and XML checker in Python (bank_files.py beside this file, with its own
// table of every record), the official SEPA schemas through xmllint, and
// the folder the tests leave their sample files in. A test program that
// includes it defines KX_BANK_FILES_CHECK, KX_SEPA_FOLDER and
// KX_REMITTANCE_OUTPUT (tests/portfolio/CMakeLists.txt shows how).
#pragma once

#include "support/kxTestCertificate.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// The folder of the sample files, made when missing.
inline QString KxRemittanceOutput()
{
    const QString folder = QStringLiteral(KX_REMITTANCE_OUTPUT);
    QDir().mkpath(folder);
    return folder;
}

// What bank_files.py says of a file: its JSON, with "errors" listing every
// fault it found (a checker that did not run adds its output as one).
inline QJsonObject KxCheckBankFile(const QStringList& args)
{
    const TkxToolRun run =
        KxRunTool(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(KX_BANK_FILES_CHECK)} + args);
    const QJsonDocument doc = QJsonDocument::fromJson(run.Output.toUtf8());
    if (!doc.isObject()) {
        QJsonObject o;
        o[QStringLiteral("errors")] = QJsonArray{QStringLiteral("checker: ") + run.Output};
        return o;
    }
    return doc.object();
}

inline QStringList KxErrors(const QJsonObject& o)
{
    QStringList out;
    for (const QJsonValue& v : o[QStringLiteral("errors")].toArray()) out << v.toString();
    return out;
}

// The records of one type of a checked flat file, as field name -> text.
inline QList<QJsonObject> KxRecords(const QJsonObject& o, const QString& type)
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : o[QStringLiteral("records")].toArray())
        if (v.toObject()[QStringLiteral("type")].toString() == type)
            out << v.toObject()[QStringLiteral("fields")].toObject();
    return out;
}

// xmllint's verdict on a file against one of the official schemas; a
// missing schema fails.
inline void KxExpectValidSepa(const QString& schema, const QString& path)
{
    const QString xsd = QStringLiteral(KX_SEPA_FOLDER "/") + schema;
    ASSERT_TRUE(QFile::exists(xsd)) << "missing schema " << xsd.toStdString();
    const TkxToolRun run =
        KxRunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, path});
    EXPECT_EQ(run.Code, 0) << run.Output.toStdString();
}
