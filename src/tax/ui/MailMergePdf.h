// The PDF writer of the mail merge: a merged HTML letter laid out by the
// text document and printed to a PDF file of A4 pages. The letter is read
// as data only: images, style sheets and other resources it names are
// never fetched.
#pragma once

#include <QString>

namespace tax {

void EscribirCartaPdf(const QString& html, const QString& pdfFile);
// Makes it the merge's writer.
void RegistrarCartasPdf();

} // namespace tax
