// A company of the tests, written through the companies' data component as
// the company editor writes it. Header only: it needs the masters library,
// which the support library does not link.
#pragma once

#include "framework/data/kxDBConnection.h"
#include "masters/dmEmpresa.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>

// Company `id` with its name and tax number, amounts in two decimals.
inline void KxAltaEmpresa(TkxConnection& connection, int id, const QString& nombre, const QString& nif)
{
    std::unique_ptr<masters::TdcEmpresa> empresa(CreateDataComponent<masters::TdcEmpresa>(nullptr, &connection));
    empresa->AppendRecord();
    empresa->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    empresa->FieldByName(QStringLiteral("Nombre"))->SetAsString(nombre);
    empresa->FieldByName(QStringLiteral("NIF"))->SetAsString(nif);
    empresa->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
    empresa->Post();
}

// The protected stock date of company `id` (null: none), typed into the
// company's record as the company editor writes it; a company without a
// record gets one.
inline void KxPeriodoProtegido(TkxConnection& connection, int id, const QDate& fecha)
{
    std::unique_ptr<masters::TdcEmpresa> empresa(CreateDataComponent<masters::TdcEmpresa>(nullptr, &connection));
    if (empresa->SelectByPK(Variant(id))) {
        empresa->Edit();
    } else {
        empresa->AppendRecord();
        empresa->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        empresa->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Empresa %1").arg(id));
        empresa->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
    }
    TField* periodo = empresa->FieldByName(QStringLiteral("PeriodoProtegido"));
    if (fecha.isValid()) periodo->SetAsDateTime(QDateTime(fecha, QTime(0, 0)));
    else periodo->Clear();
    empresa->Post();
}
