// The binding of the tax agency's library (libveltrix.so, entry points in
// taxlib/veltrix/veltrix.h): loaded on the first SII operation by its
// absolute path in the program's folder, its interface version checked
// ("1.5"), its thirteen exports bound, and one call routine per export the
// program uses. Texts cross whole, as UTF-8.
//
// The library file is the environment variable KX_VELTRIX_LIBRARY when set
// (an absolute path; a relative one is refused), else "libveltrix.so" in the
// folder of the running program. It is never looked up through the system's
// search path.
//
// A library that cannot be loaded, lacks an export or refuses the version
// raises EkxException and stays unloaded: the next operation tries the whole
// load again. The library's error text of a call raises EkxException with
// that text unchanged, and the call's result is dropped.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace tax {

// The file the binding loads (see above).
QString SIILibraryPath();

// Loads and binds the library unless it is loaded (messages above).
void LoadSIILibrary();
// Frees the library when it is loaded.
void UnloadSIILibrary();
// Whether the library is loaded and bound.
bool SIILibraryLoaded();

// The warning the library gives with a call (the certificate expired), for
// the program to show: called after the call, on the thread that made it.
// Set once by the windows; none: nothing is shown.
void SetAvisoSII(std::function<void(const QString&)> aviso);

// The identifier checks: true when the agency identified NIF and name (the
// EU VAT number is valid); the name it holds in nombreSII / nombreOficial.
bool CallValidarNIF(const QString& nif, const QString& nombre, const QString& titularNIF, const QString& fichero,
                    const QString& contrasenya, QString& nombreSII);
bool CallValidarNIF_IVA(const QString& nif, const QString& nombre, const QString& titularNIF,
                        const QString& fichero, const QString& contrasenya, QString& nombreOficial);

// The submissions of the record-set file `ficheroDataSet`: operacion 0
// register, 1 modify, 2 cancel. Result 0 correct, 1 partly correct, 2
// incorrect; the file holds the answer of each record after the call.
int CallLRFacturasEmitidas(quint8 operacion, const QString& titularNIF, const QString& titularNombre,
                           const QString& fichero, const QString& contrasenya, const QString& ficheroDataSet,
                           bool modoPruebas);
int CallLRFacturasRecibidas(quint8 operacion, const QString& titularNIF, const QString& titularNombre,
                            const QString& fichero, const QString& contrasenya, const QString& ficheroDataSet,
                            bool modoPruebas);
int CallLRCobrosMetalico(quint8 operacion, const QString& titularNIF, const QString& titularNombre,
                         const QString& fichero, const QString& contrasenya, const QString& ficheroDataSet,
                         bool modoPruebas);
int CallLRCobrosEmitidas(quint8 operacion, const QString& titularNIF, const QString& titularNombre,
                         const QString& fichero, const QString& contrasenya, const QString& ficheroDataSet,
                         bool modoPruebas);
int CallLRPagosRecibidas(quint8 operacion, const QString& titularNIF, const QString& titularNombre,
                         const QString& fichero, const QString& contrasenya, const QString& ficheroDataSet,
                         bool modoPruebas);

// The queries: the records the agency holds for the month (the year) are
// written into the file `ficheroDataSet`; the result is their number.
int CallLRFacturasEmitidasConsulta(const QString& titularNIF, const QString& titularNombre, const QString& fichero,
                                   const QString& contrasenya, const QString& ficheroDataSet, int ejercicio,
                                   int periodo, bool modoPruebas);
int CallLRFacturasRecibidasConsulta(const QString& titularNIF, const QString& titularNombre, const QString& fichero,
                                    const QString& contrasenya, const QString& ficheroDataSet, int ejercicio,
                                    int periodo, bool modoPruebas);
int CallLRCobrosMetalicoConsulta(const QString& titularNIF, const QString& titularNombre, const QString& fichero,
                                 const QString& contrasenya, const QString& ficheroDataSet, int ejercicio,
                                 bool modoPruebas);

} // namespace tax
