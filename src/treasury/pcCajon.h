// The kick that opens a desk's cash drawer: the bytes ESC p 0 100 250
// written to a device file (a desk whose DispositivoCajon is a path, such
// as /dev/usb/lp0), else sent as a raw job to the printer queue of that
// name through CUPS's lp (an argument list, never a shell). Printer errors
// are not reported: the drawer is opened by hand then.
#pragma once

#include <QByteArray>
#include <QString>

namespace treasury {

QByteArray BytesAperturaCajon();
// True when the bytes were handed over.
bool AbrirCajon(const QString& dispositivo);

} // namespace treasury
