// A company of the tests, written through the companies' data component as
// the company editor writes it. Header only: it needs the masters library,
// which the support library does not link.
#pragma once

#include "framework/data/kxDBConnection.h"
#include "masters/dmEmpresa.h"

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
