// The rich text of a technical sheet's printed paragraphs: the runs of a
// text group (products::TramosParrafo) written with a rich-text cursor in
// the paragraphs' font, 9 points, each run in its own style. The font is
// DejaVu Sans (Debian's fonts-dejavu-core), free and with bold, oblique
// and bold-oblique faces.
#pragma once

#include "products/pcFichaTecnicaLineas.h"

#include <QString>

namespace products {

// The family and size every paragraph run is written in.
QString FuenteParrafosFichaTecnica();
constexpr int kTamanoFuenteParrafos = 9;

// The paragraph as rich text (HTML), ready for a memo field that a
// data-bound rich-text control prints. No runs: an empty text.
QString ParrafoRichText(const QList<TTramoParrafo>& tramos);

} // namespace products
