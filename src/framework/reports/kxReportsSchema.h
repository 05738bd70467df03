// The tables of the report framework.
#pragma once

#include "framework/data/kxSchema.h"

#include <QList>

// TextoEmails: the subject and body of the e-mails that carry documents, one
// row per company, document kind and language.
// FormatosDocumentosCab, FormatosDocumentosLin: the document print formats
// and their page design per document kind, shared by all companies.
const QList<TkxTableDecl>& FrameworkReportsTables();
// One of them by name (TableOf over FrameworkReportsTables()).
const TkxTableDecl& FrameworkReportsTable(const QString& name);
